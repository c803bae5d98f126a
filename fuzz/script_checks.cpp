/*
 * Turns arbitrary bytes into a script, holds the replay tool to its own promises about reading and
 * printing, and aborts the process at the first one broken. Numbers make a round trip between the
 * tool's script parser and its JSON float printer, both for the loose words of the input and for
 * the commands of a script that reads. A full run then plays the parsed script in a fresh tool
 * with its output and errors caught in strings, and checks the exit status, the error text and
 * each output line. A refused script is an accepted outcome as long as its message is well formed.
 */
#include "fuzz/script_checks.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/replay/json.h"
#include "tools/replay/replay.h"
#include "tools/replay/script.h"

namespace panyon::fuzz {

namespace {

using replay::ScriptLine;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "panyon script check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Reads `text` the way a script reads a coordinate; false when the reader refuses it.
bool readsAsFloat(const std::string& text, float& value)
{
    try {
        // The word stands as the X of a whole command with a fixed Y of 0, so the tool's real
        // parser decides what counts as a number.
        const std::optional<replay::Command> command = replay::parseLine("move Form1 " + text + " 0");
        value = std::get<replay::MouseCommand>(*command).x;
        return true;
    } catch (const replay::ScriptError&) {
        return false;
    }
}

// Compares bytes, not values: 0 and -0 differ here though == calls them equal, and a NaN matches
// itself when its bits do.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A float the tool holds, printed as the tool prints it, must read back as the same float.
void checkPrintedFloat(float value, const char* where)
{
    const std::string text = replay::jsonFloat(value);
    float back = 0;
    if (!readsAsFloat(text, back)) fail(std::string(where) + ": the printed float " + text + " does not read");
    if (!sameBits(back, value)) fail(std::string(where) + ": the printed float " + text + " reads as another float");
}

// An error message of the tool: one line, short, without control bytes.
void checkMessage(std::string_view message, const char* where)
{
    if (message.size() > 600) fail(std::string(where) + ": a message of " + std::to_string(message.size()) + " bytes");
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        // A newline passes only as the very last byte; one anywhere earlier would make the message
        // two lines. Bytes from 0x80 up pass.
        const bool lineEnd = byte == '\n' && i + 1 == message.size();
        if ((byte < 0x20 || byte == 0x7F) && !lineEnd) {
            fail(std::string(where) + ": a control byte " + std::to_string(byte) + " at " + std::to_string(i) +
                 " of the message");
        }
    }
}

// The script, or nothing when the reader refuses it (its message checked).
std::optional<std::vector<ScriptLine>> readChecked(std::span<const std::uint8_t> bytes)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::vector<ScriptLine> script;
    try {
        // Only a ScriptError counts as a refusal; an exception of another type leaves this
        // function uncaught.
        script = replay::readScript(in);
    } catch (const replay::ScriptError& error) {
        checkMessage(error.what(), "reading");
        return std::nullopt;
    }
    // Starting at 0 makes the first number at least 1. Numbers must rise strictly, so a repeat
    // fails, while a gap (1, then 4) passes.
    std::int64_t lastLine = 0;
    for (const ScriptLine& line : script) {
        if (line.number <= lastLine) fail("line numbers out of order");
        lastLine = line.number;
        if (const auto* rand = std::get_if<replay::RandCommand>(&line.command)) {
            for (const float value : rand->values) checkPrintedFloat(value, "a random value");
        } else if (const auto* mouse = std::get_if<replay::MouseCommand>(&line.command)) {
            checkPrintedFloat(mouse->x, "a mouse X");
            checkPrintedFloat(mouse->y, "a mouse Y");
        }
    }
    return script;
}

// The members the tool prints as 32-bit floats; every other number it prints is whole.
bool isFloatMember(std::string_view key)
{
    return key == "Left" || key == "Top" || key == "Width" || key == "Height" || key == "Max" || key == "Value";
}

// One output line: a JSON object whose float members read back as the floats printed.
void checkOutputLine(std::string_view line)
{
    // Does not return, since fail aborts, so the code after a call can rely on the condition it
    // tested.
    const auto bad = [&](const char* what) {
        fail(std::string("output line ") + what + ": " + std::string(line.substr(0, 200)));
    };
    if (!line.starts_with('{') || !line.ends_with('}')) bad("is not an object");
    std::string lastString;
    std::string key;
    for (std::size_t at = 0; at < line.size();) {
        const char c = line[at];
        if (c == '"') {
            lastString.clear();
            for (++at; at < line.size() && line[at] != '"'; ++at) {
                const auto byte = static_cast<unsigned char>(line[at]);
                if (byte < 0x20) bad("holds a raw control byte in a string");
                // Steps over the backslash and takes the next byte as it is, so an escaped quote
                // does not end the string.
                if (line[at] == '\\') ++at;
                if (at < line.size()) lastString += line[at];
            }
            if (at >= line.size()) bad("ends inside a string");
            ++at;
            // Only a string directly followed by a colon becomes the key. It stays until the next
            // one, so all the numbers of an array are judged by the key before it.
            if (at < line.size() && line[at] == ':') key = lastString;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // The line is known to end in '}', so a byte that ends the number is always found.
            const std::size_t end = line.find_first_not_of("-+.eE0123456789", at);
            const std::string number(line.substr(at, end - at));
            at = end;
            if (isFloatMember(key)) {
                float value = 0;
                if (!readsAsFloat(number, value)) bad("has a float that does not read");
                // Compares the text, not the value: another spelling of the same float fails too.
                if (replay::jsonFloat(value) != number) bad("has a float that does not print back the same");
            } else if (number.find_first_not_of("-0123456789") != std::string::npos) {
                bad("has a whole number that is not whole");
            }
        } else {
            ++at;
        }
    }
}

}  // namespace

// Every word of the bytes that the reader takes as a coordinate, wherever it stands, must
// print back as itself: so a number is tried however mangled the line around it is.
void checkEveryNumber(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (std::size_t at = 0; at < text.size();) {
        // The last word has no separator after it; min turns npos into the text's size, and the
        // step to end + 1 then ends the loop. Two separators in a row give an empty word, which is
        // skipped.
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
        if (end > at && end - at <= 64) {
            float value = 0;
            if (readsAsFloat(std::string(text.substr(at, end - at)), value)) checkPrintedFloat(value, "a number");
        }
        at = end + 1;
    }
}

void checkScriptReading(std::span<const std::uint8_t> bytes)
{
    readChecked(bytes);
    checkEveryNumber(bytes);
}

void checkScriptRun(std::span<const std::uint8_t> bytes, std::uint64_t mostWaitMs)
{
    // Comes before the reading, so the numbers of a script that is then refused are tried as well.
    checkEveryNumber(bytes);
    const std::optional<std::vector<ScriptLine>> script = readChecked(bytes);
    if (!script) return;
    std::uint64_t waits = 0;
    for (const ScriptLine& line : *script) {
        if (const auto* wait = std::get_if<replay::WaitCommand>(&line.command)) waits += wait->ms;
    }
    // Too long a play is passed over, not failed: with a limit of 20000, waits of 15000 and 6000
    // add up to 21000 and the script is not run.
    if (waits > mostWaitMs) return;

    std::ostringstream out, err;
    int status = 0;
    {
        // The block destroys the tool before its output is read, so anything written up to then is
        // checked too.
        replay::Replay tool(out);
        status = tool.run(*script, err);
    }
    if (status != replay::kExitDone && status != replay::kExitBadScript && status != replay::kExitOutOfRandom &&
        status != replay::kExitCheckFailed) {
        fail("exit status " + std::to_string(status));
    }
    // Fails both ways: on a finished run that left a message, and on any other status that left
    // none.
    if ((status == replay::kExitDone) != err.str().empty()) fail("an error message and an exit status disagree");
    if (!err.str().empty()) checkMessage(err.str(), "running");
    std::istringstream lines(out.str());
    // An empty line among the output fails as not an object, but no output at all passes.
    for (std::string line; std::getline(lines, line);) checkOutputLine(line);
}

}  // namespace panyon::fuzz
