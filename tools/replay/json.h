// A small writer for the one-line JSON objects the replay tool prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panyon::replay {

// A float written so that reading it back as a 32-bit float gives the same value
// (nine significant digits); a value that is not finite is written as null.
std::string jsonFloat(float value);
// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view text);

// The length of the JSON string literal at the start of text, both quotes included; 0 when
// text does not start with one that is closed.
std::size_t jsonStringLength(std::string_view text);
// The text of a JSON string literal that is the whole of literal, or nothing when it is not
// one. Its characters must be printable: control characters only as escapes (which
// jsonString writes back the same way), no DEL, no C1 control, and nothing that is not UTF-8.
std::optional<std::string> readJsonString(std::string_view literal);

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The key of the next value inside an object.
    JsonWriter& key(std::string_view name);

    JsonWriter& integer(std::int64_t value);
    JsonWriter& number(float value);
    JsonWriter& boolean(bool value);
    JsonWriter& string(std::string_view text);
    JsonWriter& null();

    const std::string& text() const { return out_; }

private:
    void beforeValue();
    std::string out_;
    std::vector<bool> empty_;  // per open object or array: nothing written in it yet
    bool keyWritten_ = false;
};

}  // namespace panyon::replay
