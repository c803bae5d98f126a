// The page's events as the model's inputs: every key the desktop gives a virtual key gets
// the same one from the page, and pointer places come in as twips.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/web/page_input.h"

#ifdef PANYON_HAS_QT_KEYS
#include <Qt>

#include "platform/qt/key_codes.h"
#endif

namespace {

using panyon::web::PointerKind;
using panyon::web::pointerInput;
using panyon::web::virtualKey;

// One expected mapping, used for two checks: domKey goes through the page's virtualKey, qtKey
// through the desktop's, and both must give code. A qtKey of 0 means there is no Qt key to
// compare, so only the page half runs. A code of 0 is the expected answer for a key that has no
// virtual key.
struct KeyCase {
    std::string_view domKey;  // KeyboardEvent.key
    int qtKey;                // the Qt key the desktop sees for the same key press
    std::int16_t code;
};

#ifdef PANYON_HAS_QT_KEYS
#define QT_KEY(name) Qt::name
#else
// Without the Qt headers the Key_ names don't exist, so the macro drops its argument and the same
// table still compiles, with 0 in every row.
#define QT_KEY(name) 0
#endif

// Both characters of one key share a code: ";" and ":" are each 186. Function keys run in
// sequence, F1 at 112, F12 at 123 and F24 at 135, and stop there: F25 gives 0, not 136. "F0" and
// "Fx" check that a leading F alone is not enough.
const KeyCase kKeys[] = {
    {"a", QT_KEY(Key_A), 65},           {"A", QT_KEY(Key_A), 65},          {"z", QT_KEY(Key_Z), 90},
    {"0", QT_KEY(Key_0), 48},           {"9", QT_KEY(Key_9), 57},          {" ", QT_KEY(Key_Space), 32},
    {"Enter", QT_KEY(Key_Return), 13},  {"Tab", QT_KEY(Key_Tab), 9},       {"Backspace", QT_KEY(Key_Backspace), 8},
    {"Escape", QT_KEY(Key_Escape), 27}, {"Shift", QT_KEY(Key_Shift), 16},  {"Control", QT_KEY(Key_Control), 17},
    {"Alt", QT_KEY(Key_Alt), 18},       {"Pause", QT_KEY(Key_Pause), 19},  {"CapsLock", QT_KEY(Key_CapsLock), 20},
    {"PageUp", QT_KEY(Key_PageUp), 33}, {"PageDown", QT_KEY(Key_PageDown), 34}, {"End", QT_KEY(Key_End), 35},
    {"Home", QT_KEY(Key_Home), 36},     {"ArrowLeft", QT_KEY(Key_Left), 37}, {"ArrowUp", QT_KEY(Key_Up), 38},
    {"ArrowRight", QT_KEY(Key_Right), 39}, {"ArrowDown", QT_KEY(Key_Down), 40}, {"Insert", QT_KEY(Key_Insert), 45},
    {"Delete", QT_KEY(Key_Delete), 46}, {"Meta", QT_KEY(Key_Meta), 91},    {"ContextMenu", QT_KEY(Key_Menu), 93},
    {"NumLock", QT_KEY(Key_NumLock), 144}, {"ScrollLock", QT_KEY(Key_ScrollLock), 145},
    {"F1", QT_KEY(Key_F1), 112},        {"F12", QT_KEY(Key_F12), 123},     {"F24", QT_KEY(Key_F24), 135},
    {";", QT_KEY(Key_Semicolon), 186},  {":", QT_KEY(Key_Colon), 186},     {"=", QT_KEY(Key_Equal), 187},
    {"+", QT_KEY(Key_Plus), 187},       {",", QT_KEY(Key_Comma), 188},     {"<", QT_KEY(Key_Less), 188},
    {"-", QT_KEY(Key_Minus), 189},      {"_", QT_KEY(Key_Underscore), 189}, {".", QT_KEY(Key_Period), 190},
    {">", QT_KEY(Key_Greater), 190},    {"/", QT_KEY(Key_Slash), 191},     {"?", QT_KEY(Key_Question), 191},
    {"`", QT_KEY(Key_QuoteLeft), 192},  {"@", QT_KEY(Key_At), 192},        {"[", QT_KEY(Key_BracketLeft), 219},
    {"{", QT_KEY(Key_BraceLeft), 219},  {"\\", QT_KEY(Key_Backslash), 220}, {"|", QT_KEY(Key_Bar), 220},
    {"]", QT_KEY(Key_BracketRight), 221}, {"}", QT_KEY(Key_BraceRight), 221}, {"'", QT_KEY(Key_Apostrophe), 222},
    {"\"", QT_KEY(Key_QuoteDbl), 222},
    // Keys the model is not told of, on either side.
    {"!", QT_KEY(Key_Exclam), 0},       {"#", QT_KEY(Key_NumberSign), 0},  {"F25", QT_KEY(Key_F25), 0},
    {"é", QT_KEY(Key_Eacute), 0},       {"Dead", QT_KEY(Key_Dead_Acute), 0}, {"Process", 0, 0},
    {"Unidentified", QT_KEY(Key_unknown), 0}, {"", 0, 0}, {"F0", 0, 0}, {"Fx", 0, 0},
};

TEST(PageInput, KeysHaveTheDesktopsCodes)
{
    for (const KeyCase& key : kKeys) {
        EXPECT_EQ(panyon::codeOf(virtualKey(key.domKey)), key.code) << "page key \"" << key.domKey << "\"";
#ifdef PANYON_HAS_QT_KEYS
        // Both sides are held to the same key.code, so a row that passes here also proves that
        // page and desktop agree with each other.
        if (key.qtKey != 0) {
            EXPECT_EQ(panyon::codeOf(panyon::qt::virtualKey(key.qtKey)), key.code) << "Qt key of \"" << key.domKey << "\"";
        }
#endif
    }
}

TEST(PageInput, PointerEventsBecomeInputsInTwips)
{
    // At 15 twips to the pixel, 10.5 becomes 157.5 and 20 becomes 300. The half pixel must
    // survive, so places can't be rounded to whole pixels or twips on the way.
    const panyon::Input press = pointerInput(PointerKind::Press, 2, 3, 1, 10.5, 20);
    EXPECT_EQ(press.kind, panyon::InputKind::MouseDown);
    EXPECT_EQ(press.button, 2);
    EXPECT_EQ(press.shift, 1);
    EXPECT_EQ(press.x, 157.5);
    EXPECT_EQ(press.y, 300);
    // The held value 5 and the button value 0 differ on purpose, so swapping the two fields would
    // fail here.
    const panyon::Input move = pointerInput(PointerKind::Move, 0, 5, 0, 1, 2);
    EXPECT_EQ(move.kind, panyon::InputKind::MouseMove);
    EXPECT_EQ(move.held, 5) << "a move carries the buttons held";
    EXPECT_EQ(move.button, 0);
    EXPECT_EQ(pointerInput(PointerKind::Release, 4, 0, 0, 0, 0).kind, panyon::InputKind::MouseUp);
}

}  // namespace
