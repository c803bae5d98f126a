#include "tools/replay/decimal_reading.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace panyon::replay {

std::optional<double> readDecimalByStrtod(std::string_view token)
{
    if (token.empty()) return std::nullopt;
    // strtod also takes what from_chars does not: leading space, a plus sign, hexadecimal.
    const char first = token.front();
    if (first == '+' || first == ' ' || first == '\t' || first == '\n' || first == '\v' || first == '\f' ||
        first == '\r') {
        return std::nullopt;
    }
    const std::string_view unsigned_part = first == '-' ? token.substr(1) : token;
    if (unsigned_part.size() >= 2 && unsigned_part[0] == '0' && (unsigned_part[1] == 'x' || unsigned_part[1] == 'X')) {
        return std::nullopt;
    }
    const std::string text(token);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    // from_chars refuses a value too large for a double and one too small that comes out 0.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    if (value == 0) {
        for (const char c : unsigned_part) {
            if (c == 'e' || c == 'E') break;
            if (c >= '1' && c <= '9') return std::nullopt;
        }
    }
    return value;
}

std::optional<double> readDecimal(std::string_view token)
{
#if defined(__cpp_lib_to_chars)
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
#else
    return readDecimalByStrtod(token);
#endif
}

}  // namespace panyon::replay
