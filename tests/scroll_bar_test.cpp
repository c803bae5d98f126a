// The scroll bar beside a scrolling view: its thumb for the part of the document shown,
// and what presses, drags and held buttons do to where the view stands.
#include <gtest/gtest.h>

#include "platform/scroll_bar.h"

namespace panyon {
namespace {

// A bar 200 pixels long (arrows of 16 at each end, a track of 168) beside a view of 100
// pixels on a document of 400.
ScrollBar bar(double position = 0)
{
    ScrollBar b;
    b.setLength(200);
    b.setExtent(400, 100, position);
    return b;
}

TEST(ScrollBar, TheThumbStandsForThePartOfTheDocumentShown)
{
    struct Case {
        double document, view, position;
        int thumbTop, thumbHeight;
    };
    const Case cases[] = {
        {400, 100, 0, 16, 42},       // a quarter of the track, at its top
        {400, 100, 300, 142, 42},    // at its end: the thumb touches the lower arrow
        {400, 100, 150, 79, 42},     // half way
        {400, 100, 1000, 142, 42},   // a place beyond the end is held to it
        {400, 100, -50, 16, 42},     // and one before the start to the start
        {100000, 100, 0, 16, 8},     // a long document: the thumb keeps its least height
        {100, 100, 0, 0, 0},         // a document that fits: no thumb
        {50, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScrollBar b;
        b.setLength(200);
        b.setExtent(c.document, c.view, c.position);
        EXPECT_EQ(b.thumbTop(), c.thumbTop) << c.document << " " << c.view << " " << c.position;
        EXPECT_EQ(b.thumbHeight(), c.thumbHeight) << c.document << " " << c.view << " " << c.position;
    }
    ScrollBar tooShort;
    tooShort.setLength(36);
    tooShort.setExtent(400, 100, 0);
    EXPECT_EQ(tooShort.thumbHeight(), 0) << "a track shorter than the least thumb shows none";
    EXPECT_EQ(tooShort.partAt(20), ScrollBar::Part::DownArrow);
}

TEST(ScrollBar, PressesScrollALineAViewOrTakeTheThumb)
{
    struct Case {
        double from;
        int y;
        ScrollBar::Part part;
        double to;
    };
    const Case cases[] = {
        {0, 5, ScrollBar::Part::UpArrow, 0},            // nothing above the start
        {40, 5, ScrollBar::Part::UpArrow, 24},          // a line up
        {0, 195, ScrollBar::Part::DownArrow, 16},       // a line down
        {295, 195, ScrollBar::Part::DownArrow, 300},    // held to the end
        {0, 150, ScrollBar::Part::PageDown, 100},       // the track below the thumb: a view down
        {300, 20, ScrollBar::Part::PageUp, 200},        // above it: a view up
        {0, 30, ScrollBar::Part::Thumb, 0},             // the thumb: a drag begins, nothing moves
        {0, -1, ScrollBar::Part::None, 0},              // off the bar
        {0, 200, ScrollBar::Part::None, 0},
    };
    for (const Case& c : cases) {
        ScrollBar b = bar(c.from);
        EXPECT_EQ(b.press(c.y), c.to) << "press at " << c.y << " from " << c.from;
        EXPECT_EQ(b.held(), c.part) << "press at " << c.y << " from " << c.from;
    }
}

TEST(ScrollBar, ADraggedThumbFollowsThePointerFromWhereItWasTaken)
{
    ScrollBar b = bar();
    b.press(20);  // 4 pixels into the thumb
    EXPECT_EQ(b.drag(20 + 63), 150) << "half the thumb's room (126) down: half the document's room (300)";
    EXPECT_EQ(b.drag(20 + 500), 300) << "past the end: held to it";
    EXPECT_EQ(b.drag(-100), 0);
    b.release();
    EXPECT_EQ(b.drag(120), 0) << "after the release, moves do nothing";
    ScrollBar arrow = bar();
    arrow.press(195);
    EXPECT_EQ(arrow.drag(20), 16) << "a held arrow is no drag";
}

TEST(ScrollBar, AHeldTrackRepeatsUntilTheThumbReachesThePointer)
{
    ScrollBar b = bar();
    EXPECT_EQ(b.press(190 - 16), 100);  // the thumb now 58..100
    EXPECT_EQ(b.repeat(174), 200);      // 100..142
    EXPECT_EQ(b.repeat(174), 300);      // 142..184: the thumb is under the pointer
    EXPECT_EQ(b.repeat(174), 300);
    ScrollBar near = bar();
    near.press(70);                     // the first page brings the thumb (58..100) under the pointer
    EXPECT_EQ(near.repeat(70), 100) << "the thumb reached the pointer: no more paging";
    ScrollBar arrow = bar();
    arrow.press(195);
    EXPECT_EQ(arrow.repeat(195), 32) << "a held arrow goes on a line at a time";
    arrow.release();
    EXPECT_EQ(arrow.repeat(195), 32);
}

TEST(ScrollBar, ADocumentThatFitsTakesNoPress)
{
    ScrollBar b;
    b.setLength(200);
    b.setExtent(90, 100, 0);
    EXPECT_EQ(b.press(195), 0);
    EXPECT_EQ(b.held(), ScrollBar::Part::None);
    b.setExtent(400, 100, 0);
    EXPECT_EQ(b.press(195), 16) << "once the document is longer, it does";
}

}  // namespace
}  // namespace panyon
