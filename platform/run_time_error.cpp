/*
 * Gives error numbers their Japanese messages and builds exceptions carrying the message as both
 * what() and text(); a number outside the switch gets the general application-defined message.
 */
#include "platform/run_time_error.h"

namespace panyon {

std::string RunTimeError::textFor(ErrorNumber number)
{
    switch (number) {
    case ErrorNumber::Overflow: return "オーバーフローしました。";
    case ErrorNumber::SubscriptOutOfRange: return "インデックスが有効範囲にありません。";
    case ErrorNumber::InvalidPropertyValue: return "プロパティの値が不正です。";
    }
    return "アプリケーション定義またはオブジェクト定義のエラーです。";
}

RunTimeError::RunTimeError(ErrorNumber number)
    : std::runtime_error(textFor(number)), number_(number), text_(textFor(number))
{
}

}  // namespace panyon
