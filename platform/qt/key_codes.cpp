/*
 * Translates Qt's keyboard values into the model's, with no state kept between calls. Modifiers
 * become a sum of bits, and keys go through three contiguous ranges first, then a table of single
 * cases.
 */
#include "platform/qt/key_codes.h"

#include <Qt>

namespace panyon::qt {

std::int16_t shiftState(Qt::KeyboardModifiers modifiers)
{
    // Each modifier has its own bit, so combinations stay distinct: Shift with Alt gives 1 | 4 =
    // 5.
    std::int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= 1;
    if (modifiers & Qt::ControlModifier) shift |= 2;
    if (modifiers & Qt::AltModifier) shift |= 4;
    return shift;
}

VirtualKey virtualKey(int qtKey)
{
    // Relies on both enumerations keeping these keys in unbroken order: Qt::Key_C is 2 past
    // Qt::Key_A, so it becomes the key 2 past VirtualKey::A. The digits and function keys below
    // work the same way.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return offsetKey(VirtualKey::A, qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return offsetKey(VirtualKey::Digit0, qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return offsetKey(VirtualKey::F1, qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VirtualKey::Backspace;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the model gets the same Tab and learns of Shift from
    // shiftState.
    case Qt::Key_Backtab: return VirtualKey::Tab;
    case Qt::Key_Clear: return VirtualKey::Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VirtualKey::Enter;
    case Qt::Key_Shift: return VirtualKey::Shift;
    case Qt::Key_Control: return VirtualKey::Control;
    case Qt::Key_Alt: return VirtualKey::Alt;
    case Qt::Key_Pause: return VirtualKey::Pause;
    case Qt::Key_CapsLock: return VirtualKey::CapsLock;
    case Qt::Key_Escape: return VirtualKey::Escape;
    case Qt::Key_Space: return VirtualKey::Space;
    case Qt::Key_PageUp: return VirtualKey::PageUp;
    case Qt::Key_PageDown: return VirtualKey::PageDown;
    case Qt::Key_End: return VirtualKey::End;
    case Qt::Key_Home: return VirtualKey::Home;
    case Qt::Key_Left: return VirtualKey::Left;
    case Qt::Key_Up: return VirtualKey::Up;
    case Qt::Key_Right: return VirtualKey::Right;
    case Qt::Key_Down: return VirtualKey::Down;
    case Qt::Key_Print: return VirtualKey::PrintScreen;
    case Qt::Key_Insert: return VirtualKey::Insert;
    case Qt::Key_Delete: return VirtualKey::Delete;
    case Qt::Key_Meta: return VirtualKey::Meta;
    case Qt::Key_Menu: return VirtualKey::Menu;
    case Qt::Key_NumLock: return VirtualKey::NumLock;
    case Qt::Key_ScrollLock: return VirtualKey::ScrollLock;
    // Qt names punctuation keys by the character typed, so from here on two characters share one
    // virtual key, and holding Shift does not change which key the model sees.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VirtualKey::Semicolon;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VirtualKey::Equals;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VirtualKey::Comma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VirtualKey::Minus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VirtualKey::Period;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VirtualKey::Slash;
    case Qt::Key_QuoteLeft:
    // At is paired with the backquote here, not with a digit.
    case Qt::Key_At: return VirtualKey::Backquote;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VirtualKey::LeftBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VirtualKey::Backslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VirtualKey::RightBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VirtualKey::Quote;
    // Keys without a case, such as the media keys, end here.
    default: return VirtualKey::None;
    }
}

}  // namespace panyon::qt
