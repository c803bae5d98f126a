/*
 * Turns script text into a list of numbered commands, all of it before any command runs. The bytes
 * come in chunks to readChunks, which joins them into lines and gives each line that is not
 * skipped as empty to parseLine. That returns a command, returns nothing for a blank or comment
 * line, or throws ScriptError. The parsers know no line numbers: readChunks puts the number in
 * front of their messages. The first error ends the reading, and no partial script is returned.
 */
#include "tools/replay/script.h"

#include "tools/replay/decimal_reading.h"
#include "tools/replay/json.h"
#include "tools/replay/members.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <optional>

namespace panyon::replay {

namespace {

std::string quoted(std::string_view token) { return quoteForMessage(token); }

// Spaces and tabs separate the words; a carriage return (which readScript takes as a line end)
// is blank too.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words are views into the line, so they hold only as long as its text does; what a command
// keeps of them has to be copied or converted.
std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) ++at;
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end])) ++end;
        // Blanks at the end of the line leave end equal to at, and the test keeps them from adding
        // an empty word.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A plain decimal integer that is the whole token, or nothing.
std::optional<std::int64_t> wholeNumber(std::string_view token)
{
    std::int64_t value = 0;
    // from_chars takes neither a leading plus nor blanks, and reports a number too big for 64 bits
    // through ec. Comparing end with the token's end refuses leftovers: 12x and 5.0 both stop
    // early and give nothing.
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

// A whole decimal integer in [low, high].
std::int64_t parseInteger(std::string_view token, std::int64_t low, std::int64_t high, const std::string& what)
{
    const std::optional<std::int64_t> value = wholeNumber(token);
    if (!value || *value < low || *value > high) {
        throw ScriptError(what + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not " + quoted(token));
    }
    return *value;
}

// A decimal number rounded to the nearest 32-bit float, which must be finite: the range is
// that of the rounded value, so every float the tool prints (3.40282347e38 among them) reads
// back. A value too small for a float rounds to 0 or to the nearest subnormal.
float parseFloat(std::string_view token, const std::string& what)
{
    const std::optional<float> value = readFloat(token);
    if (!value) {
        throw ScriptError(what + " must be a decimal number within the 32-bit float range, not " + quoted(token));
    }
    return *value;
}

// The position counts from 1, so a message names the value as a reader of the line would count it.
float parseRandomValue(std::string_view token, std::size_t position)
{
    const std::string what = "rand: value " + std::to_string(position);
    // The value is judged after rounding: 0.99999999 becomes 1 as a float and is refused, while
    // 0.99999994 stays below 1 and passes. The sign bit is tested because a comparison with 0
    // would let -0 through.
    const float value = parseFloat(token, what);
    // The generator gives floats in [0, 1): a value that rounds to 1 as a float is out.
    if (std::signbit(value) || value >= 1.0f) {
        throw ScriptError(what + " must be a 32-bit float from 0 up to but not including 1, not " + quoted(token));
    }
    return value;
}

// The limits count the words after the command's name, so words must hold at least that name, or
// the subtraction wraps. The message reads "low or high", which is right only while the two are
// equal or one apart, as in the calls here.
void expectArguments(const std::vector<std::string_view>& words, std::size_t low, std::size_t high,
                     const char* usage)
{
    const std::size_t given = words.size() - 1;
    if (given >= low && given <= high) return;
    const std::string wanted =
        low == high ? std::to_string(low) : std::to_string(low) + " or " + std::to_string(high);
    throw ScriptError(std::string(words[0]) + " takes " + wanted + " argument" + (high == 1 ? "" : "s") + ", not " +
                      std::to_string(given) + " (usage: " + usage + ")");
}

// One press or release concerns one button, so 3 is refused here although HELD in a move line may
// be such a sum.
std::int16_t parseButton(std::string_view token)
{
    const std::optional<std::int64_t> value = wholeNumber(token);
    if (!value || (*value != 1 && *value != 2 && *value != 4)) {
        throw ScriptError("BUTTON must be 1 (left), 2 (right) or 4 (middle), not " + quoted(token));
    }
    return static_cast<std::int16_t>(*value);
}

// The ranges are spelled out so that the answer does not depend on the locale, as isalpha's would.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

// A negative index stands for a control named without one: Owa stays Owa, while index 0 of
// Command1 gives Command1(0). parseControlName reads both forms back.
std::string ControlName::text() const
{
    return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

// The match is exact, case included. Form3 gives 3; Form10 fails on its length, so the digit is
// never read from a longer number.
int parseFormName(std::string_view token)
{
    if (token.size() == 5 && token.substr(0, 4) == "Form" && token[4] >= '1' && token[4] <= '6') return token[4] - '0';
    throw ScriptError("unknown window " + quoted(token) + " (the windows are Form1 to Form6)");
}

ControlName parseControlName(std::string_view token)
{
    const auto bad = [&] {
        return ScriptError("bad control name " + quoted(token) +
                           " (a name such as Owa, or an element such as Command1(0))");
    };
    std::size_t end = 0;
    if (token.empty() || !isNameStart(token[0])) throw bad();
    while (end < token.size() && isNameChar(token[end])) ++end;
    ControlName control{std::string(token.substr(0, end))};
    if (end == token.size()) return control;
    // For Command1(0) the name ends at 8 and the size is 11, so there is room for one character
    // between the parentheses, and the digits are the 1 character from 9. Command1() has size 10,
    // which end + 2 reaches, so it is refused here.
    if (token[end] != '(' || token.back() != ')' || end + 2 >= token.size()) throw bad();
    std::string_view digits = token.substr(end + 1, token.size() - end - 2);
    // The minus is taken off before the digits are checked, so Owa(-1) is reported as an index out
    // of range and not as a bad name. Owa(-0) is refused the same way.
    const bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) throw bad();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int16_t>::max();
    // Only digits are left by now, so no value means that the number did not fit in 64 bits, which
    // is out of range too. The upper limit makes the cast to 16 bits below lossless.
    const std::optional<std::int64_t> index = wholeNumber(digits);
    if (negative || !index || *index > kHighest) {
        throw ScriptError("the index of " + quoted(token) + " is out of range (an index runs from 0 to " +
                          std::to_string(kHighest) + ")");
    }
    control.index = static_cast<std::int16_t>(*index);
    return control;
}

namespace {

// check NAME VALUE: VALUE is written as a step line writes it, and a string there may hold
// spaces and #, so the words of a check are cut here rather than at every blank.
Command parseCheck(std::string_view rest)
{
    const auto skipBlanks = [&](std::size_t at) {
        while (at < rest.size() && isBlank(rest[at])) ++at;
        return at;
    };
    // Outside a string a # begins a comment. wordEnd stops there as well, so in "check clock 5#x"
    // the value is 5.
    const auto ended = [&](std::size_t at) { return at == rest.size() || rest[at] == '#'; };
    const auto wordEnd = [&](std::size_t at) {
        while (at < rest.size() && !isBlank(rest[at]) && rest[at] != '#') ++at;
        return at;
    };
    const auto wrongCount = [](std::size_t given) {
        return ScriptError("check takes 2 arguments, not " + std::to_string(given) + " (usage: check NAME VALUE)");
    };
    std::size_t at = skipBlanks(0);
    if (ended(at)) throw wrongCount(0);
    const std::size_t nameEnd = wordEnd(at);
    const std::string_view name = rest.substr(at, nameEnd - at);
    at = skipBlanks(nameEnd);
    if (ended(at)) throw wrongCount(1);
    std::size_t valueEnd = 0;
    // The first character decides how the value's end is found: a quote reads one string, a
    // bracket reads a list, anything else runs to the next blank or #.
    if (rest[at] == '"') {
        const std::size_t length = jsonStringLength(rest.substr(at));
        if (length == 0) {
            throw ScriptError("check " + quoteForMessage(name) + ": VALUE holds a string that is not closed: " +
                              quoteForMessage(rest.substr(at)));
        }
        valueEnd = at + length;
    } else if (rest[at] == '[') {
        valueEnd = at + 1;
        while (valueEnd < rest.size() && rest[valueEnd] != ']') {
            // A string in the list is stepped over whole, so the ] in ["a]b"] does not close the
            // list. If the string has no end, the break leaves valueEnd on its quote, and the test
            // after the loop reports the list as not closed.
            if (rest[valueEnd] == '"') {
                const std::size_t length = jsonStringLength(rest.substr(valueEnd));
                if (length == 0) break;
                valueEnd += length;
            } else {
                ++valueEnd;
            }
        }
        if (valueEnd >= rest.size() || rest[valueEnd] != ']') {
            throw ScriptError("check " + quoteForMessage(name) + ": VALUE holds a list that is not closed: " +
                              quoteForMessage(rest.substr(at)));
        }
        ++valueEnd;
    } else {
        valueEnd = wordEnd(at);
    }
    const std::string_view value = rest.substr(at, valueEnd - at);
    std::size_t after = skipBlanks(valueEnd);
    if (!ended(after)) {
        // Something directly after the closing quote or bracket, as in "a"b, is part of no word,
        // so it gets its own message. A bare value cannot come here, since it ends only at a
        // blank, a # or the end.
        if (valueEnd == after) {
            throw ScriptError("check " + quoteForMessage(name) + ": VALUE must end before " +
                              quoteForMessage(rest.substr(after, wordEnd(after) - after)));
        }
        // The name and the value are the first 2, and the loop adds each further word: "check
        // clock 1 2 3" is reported as 4 arguments.
        std::size_t given = 2;
        while (!ended(after)) {
            ++given;
            after = skipBlanks(wordEnd(after));
        }
        throw wrongCount(given);
    }
    // Looked up while the script is read, so an unknown member is refused before any command runs.
    const Member* member = findMember(name);
    if (member == nullptr) {
        throw ScriptError("check: unknown member " + quoteForMessage(name) +
                          " (the members are those of a step line, as clock, open, module1.totalPoint, "
                          "form1.tickCount or battle.ANT.Left)");
    }
    return CheckCommand{member, canonicalValue(*member, value)};
}

int parseWindowOnly(const std::vector<std::string_view>& words, const char* usage)
{
    expectArguments(words, 1, 1, usage);
    return parseFormName(words[1]);
}

}  // namespace

// A check line is recognised first and handed over uncut, because its value may hold a # inside a
// string. Any other line is cut at its first #, and gives nothing if no word is left.
std::optional<Command> parseLine(std::string_view line)
{
    {
        std::size_t at = 0;
        while (at < line.size() && isBlank(line[at])) ++at;
        const std::string_view first = line.substr(at, 5);
        const std::size_t after = at + 5;
        // The character after the word is tested so that "checks" is not taken for a check. A
        // match means that all 5 characters were there, so after is at most the line's size, and
        // the size test guards the read.
        if (first == "check" && (after == line.size() || isBlank(line[after]) || line[after] == '#')) {
            return parseCheck(line.substr(after));
        }
    }
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> words = splitWords(line);
    if (words.empty()) return std::nullopt;
    const std::string_view name = words[0];

    if (name == "rand") {
        if (words.size() < 2) throw ScriptError("rand takes at least 1 value (usage: rand V1 V2 ...)");
        RandCommand rand;
        for (std::size_t i = 1; i < words.size(); ++i) rand.values.push_back(parseRandomValue(words[i], i));
        return rand;
    }
    if (name == "wait") {
        expectArguments(words, 1, 1, "wait MS");
        // The limit is the largest 32-bit value, 4294967295. The recorder writes its waits as the
        // difference of two 32-bit clock readings, so they always fit.
        return WaitCommand{static_cast<std::uint64_t>(
            parseInteger(words[1], 0, std::numeric_limits<std::uint32_t>::max(), "MS"))};
    }
    if (name == "move") {
        expectArguments(words, 3, 4, "move FORM X Y [HELD]");
        const int form = parseFormName(words[1]);
        const float x = parseFloat(words[2], "X");
        const float y = parseFloat(words[3], "Y");
        // The buttons held: any combination of 1 (left), 2 (right) and 4 (middle).
        const std::int64_t held = words.size() == 5 ? parseInteger(words[4], 0, 7, "HELD") : 0;
        // The third field holds the sum of the held buttons for a move, but the single button
        // pressed or released for a down or up.
        return MouseCommand{MouseKind::Move, form, static_cast<std::int16_t>(held), x, y};
    }
    if (name == "down" || name == "up") {
        expectArguments(words, 4, 4, name == "down" ? "down FORM BUTTON X Y" : "up FORM BUTTON X Y");
        const int form = parseFormName(words[1]);
        const std::int16_t button = parseButton(words[2]);
        // Braces evaluate their contents from left to right, so when both places are bad the
        // message is about X.
        return MouseCommand{name == "down" ? MouseKind::Down : MouseKind::Up, form, button,
                            parseFloat(words[3], "X"), parseFloat(words[4], "Y")};
    }
    if (name == "key") {
        expectArguments(words, 2, 3, "key FORM CODE [SHIFT]");
        const int form = parseFormName(words[1]);
        // The same ranges as the recorder's inputLine tests before it writes a key line, so its
        // lines read back; change the two together.
        const auto code = static_cast<std::int16_t>(parseInteger(words[2], 1, 255, "CODE"));
        // The shift state: any sum of 1 (Shift), 2 (Ctrl) and 4 (Alt).
        const std::int64_t shift = words.size() == 4 ? parseInteger(words[3], 0, 7, "SHIFT") : 0;
        return KeyCommand{form, code, static_cast<std::int16_t>(shift)};
    }
    if (name == "click") {
        expectArguments(words, 2, 2, "click FORM CONTROL");
        const int form = parseFormName(words[1]);
        // Only the spelling is checked here, not whether the window has such a control.
        return ClickCommand{form, parseControlName(words[2])};
    }
    if (name == "close") return WindowRequestCommand{WindowRequestKind::Close, parseWindowOnly(words, "close FORM")};
    if (name == "lost") return WindowRequestCommand{WindowRequestKind::Lost, parseWindowOnly(words, "lost FORM")};
    throw ScriptError("unknown command " + quoted(name) +
                      " (the commands are rand, wait, move, down, up, key, click, close, lost, check)");
}

namespace {

// Only the size of a read. A line may run over several chunks, so the commands and their numbers
// do not depend on it.
constexpr std::size_t kChunkBytes = 1 << 16;

// The lines are cut at LF, CR LF and a lone CR. Runs of empty lines, as long as they come, are
// counted without looking at each one, and the count is 64-bit. nextChunk gives the script's
// bytes a chunk at a time, an empty chunk at its end.
template <class NextChunk>
std::vector<ScriptLine> readChunks(NextChunk nextChunk)
{
    std::vector<ScriptLine> script;
    std::int64_t ended = 0;      // lines ended so far
    std::string line;            // the text of the line being read
    bool open = false;           // a line has begun that has not ended
    bool afterCr = false;        // the last line ended at a CR that closed a chunk: an LF may follow
    std::size_t scriptBytes = 0;  // the bytes of the lines that are not empty, their ends included
    // The line being read is not yet counted in ended, hence the 1 added.
    const auto tooLong = [&](const std::string& what) {
        return ScriptError("line " + std::to_string(ended + 1) + ": " + what);
    };
    // Both limits are tested before the text is added, so a line with no end in sight is refused
    // at the chunk that passes the limit and is never gathered whole.
    const auto take = [&](std::string_view text) {
        if (line.size() + text.size() > kLongestLineBytes) {
            throw tooLong("the line is longer than " + std::to_string(kLongestLineBytes) +
                          " bytes, the most a line may hold");
        }
        // The line's end is counted with the line.
        if (scriptBytes + text.size() + 1 > kLongestScriptBytes) {
            throw tooLong("the script goes on past " + std::to_string(kLongestScriptBytes) +
                          " bytes (empty lines not counted), the most the tool reads");
        }
        scriptBytes += text.size();
        line.append(text);
    };
    // The count goes up first, so ended is this line's own number, from 1, both in the stored
    // command and in an error. Lines without a command store nothing, so the numbers in the script
    // may have gaps.
    const auto endLine = [&] {
        ++ended;
        ++scriptBytes;
        try {
            if (std::optional<Command> command = parseLine(line)) script.push_back({ended, std::move(*command)});
        } catch (const ScriptError& error) {
            throw ScriptError("line " + std::to_string(ended) + ": " + error.what());
        }
        line.clear();
        open = false;
    };

    for (;;) {
        const std::string_view text = nextChunk();
        if (text.empty()) break;
        std::size_t at = 0;
        // The CR that closed the last chunk has already ended its line. An LF opening this one
        // belongs to the same line end, and counting it would put every later number one too high.
        if (afterCr && text[0] == '\n') at = 1;
        afterCr = false;
        while (at < text.size()) {
            if (!open) {
                const std::size_t blank = text.find_first_not_of('\n', at);
                const std::size_t stop = blank == std::string_view::npos ? text.size() : blank;
                ended += static_cast<std::int64_t>(stop - at);
                at = stop;
                if (at == text.size()) break;
            }
            open = true;
            const std::size_t end = text.find_first_of("\r\n", at);
            // The line goes on in the next chunk: its text so far is kept, and open stays true so
            // that the next chunk adds to it.
            if (end == std::string_view::npos) {
                take(text.substr(at));
                break;
            }
            take(text.substr(at, end - at));
            endLine();
            at = end + 1;
            if (text[end] == '\r') {
                // Whether an LF follows cannot be seen from this chunk, so the question is left to
                // the start of the next one.
                if (at == text.size()) {
                    afterCr = true;
                } else if (text[at] == '\n') {
                    ++at;
                }
            }
        }
    }
    // The last line counts even without a line end. After a finished line open is false, so a
    // script that ends in a line end gets no extra line.
    if (open) endLine();
    return script;
}

}  // namespace

// The short read at the end of the stream still yields its bytes through gcount; the call after it
// yields none, and that empty chunk ends the loop. Each read overwrites the buffer, which works
// because readChunks copies what it keeps before it asks for more.
std::vector<ScriptLine> readScript(std::istream& in)
{
    std::string chunk(kChunkBytes, '\0');
    return readChunks([&] {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        return std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount()));
    });
}

std::vector<ScriptLine> readScript(std::string_view text)
{
    return readChunks([&] {
        // Once text is used up, substr gives an empty view, which is the end mark readChunks waits
        // for. The chunks point into the caller's text, which has to stay in place until the call
        // returns.
        const std::string_view chunk = text.substr(0, kChunkBytes);
        text.remove_prefix(chunk.size());
        return chunk;
    });
}

}  // namespace panyon::replay
