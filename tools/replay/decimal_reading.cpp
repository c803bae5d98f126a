#include "tools/replay/decimal_reading.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace panyon::replay {

std::optional<float> readFloat(std::string_view token)
{
    if (token.empty()) return std::nullopt;
    // strtof also takes leading space, a plus sign and hexadecimal, which a script does not.
    const char first = token.front();
    if (first == '+' || first == ' ' || first == '\t' || first == '\n' || first == '\v' || first == '\f' ||
        first == '\r') {
        return std::nullopt;
    }
    const std::string_view unsignedPart = first == '-' ? token.substr(1) : token;
    if (unsignedPart.size() >= 2 && unsignedPart[0] == '0' && (unsignedPart[1] == 'x' || unsignedPart[1] == 'X')) {
        return std::nullopt;
    }
    const std::string text(token);
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    // Past the float range strtof gives an infinity; "inf" and "nan" read as themselves.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace panyon::replay
