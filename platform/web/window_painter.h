// Paints one open window's client area on its canvas of the page, in CSS pixels at 15
// twips to the pixel: the background, the drawn controls bottom to top in stacking order,
// then the child windows (the status panel with its labels, buttons and bars, the buttons,
// the progress bars, the status bar). Only what changed since the last paint is painted
// again: the places a changed control was and now is.
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/scroll_bar.h"
#include "platform/window.h"

namespace panyon::web {

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool intersects(const PixelRect& other) const;
    PixelRect united(const PixelRect& other) const;
    PixelRect intersected(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A place or size in twips as whole CSS pixels; both edges of a control are rounded, so
// neighbours meet without gaps.
int toPixels(float twips);
PixelRect pixelRect(const Control& control);

// The page's font for a design font: the CSS font shorthand of the shipped face at the
// font's pixel size (points at 96 dpi), e.g. "italic bold 16px PanyonPGothic".
std::string cssFont(const Font& font);
// The same for a rich-text run's font name ("" for the default face), size and style.
std::string cssFont(const std::string& name, double points, bool bold, bool italic);

class WindowPainter {
public:
    WindowPainter(int id, Window& window);
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    // Compares the controls with how they were painted and notes where to paint again.
    void noteChanges();
    // Paints every noted area; true when something was painted.
    bool paint();
    void invalidateAll();

    // The rich-text box's scroll bar, drawn beside the page's text. The page tells where
    // its text stands (CSS pixels of the document, the view, its top); the left button on
    // the bar scrolls the text, in the page, to where the bar says. Each returns whether
    // the bar's look changed; the pointer ones also whether the bar took the event.
    bool richTextScrolled(double top, double document, double view);
    struct BarInput {
        bool taken = false;
        bool changed = false;
    };
    BarInput scrollBarPointer(int kind, int button, float x, float y);
    void scrollBarRepeat();

private:
    struct Look {
        PixelRect rect;
        bool visible = false;
        const void* picture = nullptr;
        std::string text;
        int value = 0;  // progress bars: filled pixels; buttons: pressed and focused
        friend bool operator==(const Look&, const Look&) = default;
    };
    Look lookOf(const Control& control) const;
    // A frame's look with everything inside it, as one.
    std::vector<Look> frameLooks(const Frame& frame) const;
    void addDirty(const PixelRect& rect);
    void paintArea(const PixelRect& area);
    void paintDrawn(const Control& control, int originX, int originY);
    void paintChildWindow(const Control& control, int originX, int originY, const PixelRect& area);
    void paintFrame(const Frame& frame, const PixelRect& area);
    void paintButton(const CommandButton& button, int originX, int originY);
    void paintProgressBar(const ProgressBar& bar, int originX, int originY);
    void paintStatusBar(const StatusBar& bar, int originX, int originY);
    void openRichText(const RichTextBox& box);
    void paintRichTextBox(const RichTextBox& box, int originX, int originY);
    void paintScrollBar(const PixelRect& bar);
    // The box's sunken frame, the page's text inside it and the bar at its right.
    PixelRect textViewOf(const RichTextBox& box) const;
    PixelRect scrollBarOf(const RichTextBox& box) const;
    const RichTextBox* richTextBox() const;
    void scrollTo(double position);
    // The button's look as the model has it (Toolkit::pressedButton, Window::showsFocus).
    bool looksPressed(const CommandButton& button) const;

    int id_;
    Window& window_;
    std::vector<Look> drawnLooks_;
    std::vector<std::vector<Look>> childLooks_;
    std::vector<PixelRect> dirty_;
    bool richTextOpened_ = false;
    ScrollBar scrollBar_;
    int barPointerY_ = 0;  // where the left button holds the bar, on the bar
};

}  // namespace panyon::web
