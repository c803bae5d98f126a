/*
 * Turns RTF bytes into paragraphs of formatted UTF-8 runs in one forward pass. Each step reads one
 * token: braces push and pop a stack of group states, control words change the top state, and text
 * goes to the body, to a font entry or nowhere, as that state's destination says. Text bytes
 * gather undecoded until a flush, because their code page depends on the font in force and a
 * character may take several bytes; so they are flushed before a format or paragraph changes.
 * Broken input is noted as an issue and reading goes on, except when the opening is not RTF.
 */
#include "platform/rich_text/rtf_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "platform/rich_text/code_page_decoder.h"
#include "platform/utf8_encoding.h"

namespace panyon {

std::string RichTextParagraph::text() const
{
    std::string result;
    for (const RichTextRun& run : runs) result += run.text;
    return result;
}

bool RichTextDocument::has(RtfIssue issue) const
{
    return std::find(issues.begin(), issues.end(), issue) != issues.end();
}

// The last paragraph gets its newline too: paragraphs "a" and "b" give "a\nb\n".
std::string RichTextDocument::plainText() const
{
    std::string result;
    for (const RichTextParagraph& paragraph : paragraphs) {
        result += paragraph.text();
        result += '\n';
    }
    return result;
}

namespace {

constexpr int kAnsiCodePage = 1252;
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxParameterDigits = 10;
constexpr char32_t kReplacement = 0xFFFD;

// The code page of a font's \fcharset, or nothing when the charset leaves it to the
// document's \ansicpg.
std::optional<int> codePageOfCharset(int charset)
{
    static constexpr std::pair<int, int> kTable[] = {
        {0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},
        {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
    };
    for (const auto& [set, codePage] : kTable)
        if (set == charset) return codePage;
    return std::nullopt;
}

// Byte text in a code page to UTF-8: what the build's converter makes of it, and for a code
// page it cannot convert the ASCII bytes as they are and U+FFFD for every other byte.
class Decoder {
public:
    struct Result {
        bool invalidBytes = false;
        bool unsupportedCodePage = false;
    };

    Result decode(int codePage, std::string_view bytes, std::string& out)
    {
        Result result;
        if (const std::optional<bool> invalidBytes = converter_.decode(codePage, bytes, out)) {
            result.invalidBytes = *invalidBytes;
            return result;
        }
        result.unsupportedCodePage = true;
        for (char byte : bytes) {
            if (static_cast<unsigned char>(byte) < 0x80) out += byte;
            else appendUtf8(out, kReplacement);
        }
        return result;
    }

private:
    CodePageDecoder converter_;
};

enum class Destination : std::uint8_t { Body, FontTable, Skipped };

// What a group changes and a closing brace restores.
struct GroupState {
    bool bold = false;
    bool italic = false;
    int halfPoints = kDefaultHalfPoints;
    int font = -1;  // -1: the document's default font
    int unicodeSkip = 1;
    Destination destination = Destination::Body;
};

struct FontEntry {
    int number = 0;
    std::optional<int> codePage;
    std::string name;  // UTF-8
};

// Destinations whose text is not part of the shown document.
bool isSkippedDestination(std::string_view word)
{
    // The words are matched whole and by case. Of a field only the instruction is listed, so its
    // result, in a \fldrslt group, stays in the body.
    static constexpr std::string_view kSkipped[] = {
        "author",    "buptim",    "colortbl",  "comment",   "creatim",  "doccomm",
        "fldinst",   "footer",    "footerf",   "footerl",   "footerr",  "footnote",
        "ftncn",     "ftnsep",    "ftnsepc",   "header",    "headerf",  "headerl",
        "headerr",   "info",      "keywords",  "listtable", "listoverridetable",
        "object",    "operator",  "pict",      "printim",   "private",  "revtbl",
        "revtim",    "rsidtbl",   "stylesheet", "subject",  "title",    "xe",
    };
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

std::optional<char32_t> specialCharacter(std::string_view word)
{
    static constexpr std::pair<std::string_view, char32_t> kTable[] = {
        {"tab", U'\t'},        {"line", 0x2028},      {"emdash", 0x2014},
        {"endash", 0x2013},    {"emspace", 0x2003},   {"enspace", 0x2002},
        {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},    {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
    };
    for (const auto& [name, c] : kTable)
        if (name == word) return c;
    return std::nullopt;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}

    RichTextDocument read()
    {
        std::size_t start = 0;
        while (start < input_.size() && isSpace(input_[start])) ++start;
        // The first byte must be an opening brace, so the first step pushes a group and state()
        // has a top to return until the last one closes. Only the prefix is compared, so {\rtf1
        // passes.
        if (input_.substr(start, 5) != "{\\rtf") {
            note(RtfIssue::NotRtf);
            return std::move(document_);
        }
        position_ = start;
        while (position_ < input_.size() && !finished_) step();
        // The outermost brace has closed. Only white space may follow; the first other byte notes
        // the issue and ends the scan, and none of it becomes text.
        if (finished_) {
            for (; position_ < input_.size(); ++position_) {
                if (!isSpace(input_[position_])) {
                    note(RtfIssue::UnbalancedGroups);
                    break;
                }
            }
        } else {
            // The document ended with groups still open: keep what was read.
            note(RtfIssue::UnbalancedGroups);
            // These two still need the open group on top of the stack, for its destination, font
            // and format.
            dropSurrogate();
            flushBody();
        }
        finishFontEntry();
        endDocument();
        return std::move(document_);
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void note(RtfIssue issue)
    {
        if (!document_.has(issue)) document_.issues.push_back(issue);
    }

    GroupState& state() { return groups_.back(); }

    // One token: a brace, a control word or symbol, or one byte of text.
    void step()
    {
        const char c = input_[position_];
        if (c == '{') {
            ++position_;
            openGroup();
        } else if (c == '}') {
            ++position_;
            closeGroup();
        } else if (c == '\\') {
            control();
        } else {
            ++position_;
            if (c != '\r' && c != '\n') textByte(c);
        }
    }

    void openGroup()
    {
        dropSurrogate();
        flushBody();
        unicodeFallbackLeft_ = 0;
        // The new group starts as a copy, so formatting and a skipped destination carry into
        // nested groups while changes inside stay inside.
        groups_.push_back(groups_.empty() ? GroupState{} : state());
    }

    void closeGroup()
    {
        // A waiting surrogate and pending bytes belong to the closing group, so they are written
        // before the pop brings back the outer font and format.
        dropSurrogate();
        flushBody();
        unicodeFallbackLeft_ = 0;
        // A font's own group inside the table ends its entry even without the semicolon; when the
        // semicolon came, there is no entry left to finish.
        if (state().destination == Destination::FontTable) finishFontEntry();
        groups_.pop_back();
        if (groups_.empty()) finished_ = true;
    }

    void control()
    {
        // position_ is at the backslash.
        if (position_ + 1 >= input_.size()) {
            note(RtfIssue::TruncatedEscape);
            position_ = input_.size();
            return;
        }
        const char next = input_[position_ + 1];
        if (isLetter(next)) {
            controlWord();
        } else if (next == '\'') {
            hexByte();
        } else {
            position_ += 2;
            controlSymbol(next);
        }
    }

    void controlWord()
    {
        std::size_t end = position_ + 1;
        while (end < input_.size() && isLetter(input_[end])) ++end;
        const std::string_view word = input_.substr(position_ + 1, end - position_ - 1);
        bool hasParameter = false;
        bool negative = false;
        std::int64_t value = 0;
        // A minus belongs to the parameter only with a digit after it; in \b-x the hyphen stays as
        // text.
        if (end + 1 < input_.size() && input_[end] == '-' && isDigit(input_[end + 1])) {
            negative = true;
            ++end;
        }
        int digits = 0;
        while (end < input_.size() && isDigit(input_[end])) {
            // Ten digits fit in 64 bits; further ones are passed over without being added.
            // \fs3000000000 is read whole and then clamped to 2147483647.
            if (digits < kMaxParameterDigits) value = value * 10 + (input_[end] - '0');
            ++digits;
            ++end;
            hasParameter = true;
        }
        // One space after the word is its delimiter and is swallowed; a second one is text.
        if (end < input_.size() && input_[end] == ' ') ++end;
        // Set before the word is handled, because \bin skips its data from here.
        position_ = end;
        if (negative) value = -value;
        value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max());
        handleWord(word, hasParameter, static_cast<int>(value));
    }

    void hexByte()
    {
        // position_ is at the backslash of "\'".
        const int high = position_ + 2 < input_.size() ? hexValue(input_[position_ + 2]) : -1;
        const int low = high >= 0 && position_ + 3 < input_.size() ? hexValue(input_[position_ + 3]) : -1;
        if (high < 0 || low < 0) {
            note(RtfIssue::TruncatedEscape);
            // Only the readable part of the escape is passed over: after \'4g reading goes on at
            // g, and after \'g1 also at g.
            position_ += high >= 0 ? 3 : 2;
            return;
        }
        position_ += 4;
        // \'e9 gives 14 * 16 + 9 = 233. The byte joins the pending ones like plain text, so
        // \'82\'a0 in code page 932 is decoded as one character.
        textByte(static_cast<char>(high * 16 + low));
    }

    void controlSymbol(char symbol)
    {
        if (unicodeFallbackLeft_ > 0) {
            --unicodeFallbackLeft_;
            return;
        }
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            textByte(symbol);
            break;
        case '~':
            character(0x00A0);
            break;
        case '_':
            character(0x2011);
            break;
        case '*':
            // The mark says that a reader may ignore the destination, and here it is always
            // ignored: the rest of the group, nested groups too, is skipped even when the word
            // that follows is a known one.
            state().destination = Destination::Skipped;
            break;
        case '\r':
        case '\n':
            handleWord("par", false, 0);
            break;
        default:
            break;  // \- optional hyphen, \| and \: index marks, anything unknown
        }
    }

    void handleWord(std::string_view word, bool hasParameter, int parameter)
    {
        // This comes before the fallback and skipped tests, since the data may hold braces or
        // backslashes that would otherwise be read as tokens, in a skipped picture too.
        if (word == "bin") {
            // Raw binary data follows; it is never text.
            flushBody();
            const std::size_t length = hasParameter && parameter > 0 ? static_cast<std::size_t>(parameter) : 0;
            position_ += std::min(length, input_.size() - position_);
            return;
        }
        if (unicodeFallbackLeft_ > 0) {
            --unicodeFallbackLeft_;
            return;
        }
        GroupState& group = state();
        // No word inside a skipped group can change its destination back; its closing brace
        // restores the outer one.
        if (group.destination == Destination::Skipped) return;
        // The bytes so far belong to the state before this word, so they are decoded first;
        // otherwise \f or \b would also apply to the text ahead of it.
        flushBody();

        if (word == "fonttbl") {
            group.destination = Destination::FontTable;
        } else if (isSkippedDestination(word)) {
            group.destination = Destination::Skipped;
        } else if (word == "ansicpg") {
            if (hasParameter && parameter > 0) codePage_ = parameter;
        } else if (word == "deff") {
            defaultFont_ = parameter;
        } else if (word == "uc") {
            group.unicodeSkip = std::max(parameter, 0);
        } else if (word == "u") {
            unicode(parameter);
            unicodeFallbackLeft_ = group.unicodeSkip;
        } else if (group.destination == Destination::FontTable) {
            fontTableWord(word, parameter);
        } else {
            bodyWord(word, hasParameter, parameter);
        }
    }

    void fontTableWord(std::string_view word, int parameter)
    {
        if (word == "f") {
            finishFontEntry();
            fontEntry_ = FontEntry{parameter, std::nullopt, {}};
        } else if (word == "fcharset") {
            if (fontEntry_) fontEntry_->codePage = codePageOfCharset(parameter);
        } else if (word == "cpg") {
            if (fontEntry_ && parameter > 0) fontEntry_->codePage = parameter;
        }
    }

    void bodyWord(std::string_view word, bool hasParameter, int parameter)
    {
        GroupState& group = state();
        const bool on = !hasParameter || parameter != 0;
        if (word == "par" || word == "sect" || word == "page") {
            endParagraph();
        } else if (word == "b") {
            group.bold = on;
        } else if (word == "i") {
            group.italic = on;
        } else if (word == "fs") {
            group.halfPoints = hasParameter && parameter > 0 ? parameter : kDefaultHalfPoints;
        } else if (word == "f") {
            group.font = parameter;
        } else if (word == "plain") {
            group.bold = false;
            group.italic = false;
            group.halfPoints = kDefaultHalfPoints;
            group.font = -1;
        } else if (const std::optional<char32_t> c = specialCharacter(word)) {
            character(*c);
        }
        // Any other control word changes nothing that the document model holds.
    }

    // A \uN value: signed 16 bits as RTF writes them, surrogate pairs as two of them.
    void unicode(int parameter)
    {
        if (parameter < -32768 || parameter > 65535) {
            character(kReplacement);
            return;
        }
        // -10179 becomes 0xD83D and -8704 becomes 0xDE00; as a pair they give 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        const char32_t unit = static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter) & 0xFFFF;
        if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
            const char32_t high = *highSurrogate_;
            // Cleared before the call, or character() would first write U+FFFD for the half just
            // used.
            highSurrogate_.reset();
            character(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            dropSurrogate();
            // Held until more text comes. Fallback characters between the two halves do not drop
            // it, because they are counted off before dropSurrogate() is reached.
            highSurrogate_ = unit;
        } else {
            character(unit);
        }
    }

    // A high surrogate that no low one followed stands for no character: U+FFFD.
    void dropSurrogate()
    {
        if (!highSurrogate_) return;
        highSurrogate_.reset();
        writeText(kReplacement);
    }

    void character(char32_t c)
    {
        dropSurrogate();
        writeText(c);
    }

    void writeText(char32_t c)
    {
        std::string text;
        appendUtf8(text, c);
        switch (state().destination) {
        case Destination::Body:
            // Bytes waiting from before this character go out first, to keep the order.
            flushBody();
            appendBodyText(text);
            break;
        case Destination::FontTable:
            if (!fontEntry_) break;
            flushFontName();
            fontEntry_->name += text;
            break;
        case Destination::Skipped:
            break;
        }
    }

    void textByte(char byte)
    {
        if (unicodeFallbackLeft_ > 0) {
            --unicodeFallbackLeft_;
            return;
        }
        dropSurrogate();
        switch (state().destination) {
        case Destination::Body:
            pendingBody_ += byte;
            break;
        case Destination::FontTable:
            if (!fontEntry_) break;
            // The semicolon ends the name; text after it is dropped until \f starts another entry.
            if (byte == ';') finishFontEntry();
            else pendingFontName_ += byte;
            break;
        case Destination::Skipped:
            break;
        }
    }

    int bodyCodePage()
    {
        // The group's font decides, or the default font when the group has none. A font of charset
        // 204 reads its bytes as 1251; one that is unknown or names no code page leaves them to
        // \ansicpg, or to 1252 without that.
        const int font = state().font >= 0 ? state().font : defaultFont_;
        if (const FontEntry* entry = findFont(font); entry && entry->codePage) return *entry->codePage;
        return codePage_;
    }

    void decodeInto(int codePage, std::string_view bytes, std::string& out)
    {
        const Decoder::Result result = decoder_.decode(codePage, bytes, out);
        if (result.invalidBytes) note(RtfIssue::InvalidBytes);
        if (result.unsupportedCodePage) note(RtfIssue::UnsupportedCodePage);
    }

    void flushBody()
    {
        if (pendingBody_.empty()) return;
        std::string text;
        decodeInto(bodyCodePage(), pendingBody_, text);
        pendingBody_.clear();
        appendBodyText(text);
    }

    void appendBodyText(const std::string& text)
    {
        RichTextFormat format = currentFormat();
        std::vector<RichTextRun>& runs = paragraph_.runs;
        // Neighbours of equal format are merged, so flushes at braces and at words that change no
        // format do not split a run.
        if (!runs.empty() && runs.back().format == format) runs.back().text += text;
        else runs.push_back({text, std::move(format)});
    }

    void flushFontName()
    {
        if (!fontEntry_ || pendingFontName_.empty()) return;
        // The name's bytes have waited for this, so an \fcharset after \f can still set the page
        // they are read in.
        decodeInto(fontEntry_->codePage.value_or(codePage_), pendingFontName_, fontEntry_->name);
        pendingFontName_.clear();
    }

    void finishFontEntry()
    {
        if (!fontEntry_) return;
        flushFontName();
        std::string& name = fontEntry_->name;
        const std::size_t first = name.find_first_not_of(' ');
        // A name of spaces alone is erased whole here. The next line then finds nothing, and npos
        // + 1 wraps to 0, a valid start for erase.
        name.erase(0, first == std::string::npos ? name.size() : first);
        name.erase(name.find_last_not_of(' ') + 1);
        fonts_.push_back(std::move(*fontEntry_));
        fontEntry_.reset();
    }

    // When a number is defined twice the first entry wins. The pointer holds only until fonts_
    // grows.
    const FontEntry* findFont(int number) const
    {
        for (const FontEntry& entry : fonts_)
            if (entry.number == number) return &entry;
        return nullptr;
    }

    RichTextFormat currentFormat()
    {
        const GroupState& group = state();
        RichTextFormat format;
        format.bold = group.bold;
        format.italic = group.italic;
        // \fs25 is 12.5 points.
        format.points = group.halfPoints / 2.0;
        if (const FontEntry* entry = findFont(group.font >= 0 ? group.font : defaultFont_))
            format.fontName = entry->name;
        return format;
    }

    void endParagraph()
    {
        dropSurrogate();
        flushBody();
        // Taken from the state at the \par itself, so a paragraph without runs has a format too.
        paragraph_.endFormat = currentFormat();
        document_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = RichTextParagraph{};
    }

    void endDocument()
    {
        // Text after the last \par still makes a paragraph, while a document that ends with \par
        // gains no empty one.
        if (paragraph_.runs.empty()) return;
        // Once the outermost brace has closed the stack is empty and there is no current format,
        // so the last run's stands in.
        if (!groups_.empty()) paragraph_.endFormat = currentFormat();
        else paragraph_.endFormat = paragraph_.runs.back().format;
        document_.paragraphs.push_back(std::move(paragraph_));
    }

    std::string_view input_;
    std::size_t position_ = 0;
    bool finished_ = false;
    std::vector<GroupState> groups_;
    int codePage_ = kAnsiCodePage;
    int defaultFont_ = -1;
    std::vector<FontEntry> fonts_;
    std::optional<FontEntry> fontEntry_;
    std::string pendingFontName_;
    std::string pendingBody_;
    int unicodeFallbackLeft_ = 0;
    std::optional<char32_t> highSurrogate_;
    RichTextParagraph paragraph_;
    RichTextDocument document_;
    Decoder decoder_;
};

}  // namespace

RichTextDocument readRtf(std::string_view rtf) { return Reader(rtf).read(); }

}  // namespace panyon
