// Run-time errors of the forms toolkit.
//
// The game rules have no error handling of their own: a checked number helper or a
// property setter throws RunTimeError, the dispatcher catches it at the event boundary,
// shows the error message box and ends the program.
#pragma once

#include <stdexcept>
#include <string>

namespace panyon {

enum class ErrorNumber : int {
    SubscriptOutOfRange = 9,
    Overflow = 6,
    InvalidPropertyValue = 380,
};

class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(ErrorNumber number);

    int number() const { return static_cast<int>(number_); }
    // The error's text as the message box shows it, e.g. "オーバーフローしました。".
    const std::string& text() const { return text_; }

    static std::string textFor(ErrorNumber number);

private:
    ErrorNumber number_;
    std::string text_;
};

}  // namespace panyon
