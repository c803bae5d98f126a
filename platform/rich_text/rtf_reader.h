// A reader for the rich text of the help document: RTF as word processors write it in
// code page 932, read into a plain model of paragraphs and runs. It knows groups, control
// words and symbols, \'hh bytes in the document's code page (or the font's character
// set), \uN with \ucN, \par, bold, italic, size and the font table; it skips
// destinations it does not show ({\*\...}, the colour table, the style sheet, pictures)
// and ignores control words it does not know.
//
// Malformed input never stops the reader: it returns what it could read and notes what
// was wrong in the document's issues.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panyon {

// The character formatting of a run of text.
struct RichTextFormat {
    bool bold = false;
    bool italic = false;
    double points = 12.0;  // RTF's default size, \fs24
    std::string fontName;  // UTF-8, as the font table names it; empty when no font is given
    friend bool operator==(const RichTextFormat&, const RichTextFormat&) = default;
};

// Text of one formatting. Neighbouring runs of a paragraph always differ in format.
struct RichTextRun {
    std::string text;  // UTF-8
    RichTextFormat format;
    friend bool operator==(const RichTextRun&, const RichTextRun&) = default;
};

struct RichTextParagraph {
    std::vector<RichTextRun> runs;  // empty for an empty paragraph
    // The formatting at the paragraph mark, which sets an empty paragraph's height.
    RichTextFormat endFormat;

    std::string text() const;
};

enum class RtfIssue : std::uint8_t {
    NotRtf,               // empty, or does not open with "{\rtf"
    UnbalancedGroups,     // a group still open at the end, or text after the document closed
    TruncatedEscape,      // "\'" without two hex digits, or a backslash at the very end
    InvalidBytes,         // bytes that are no text in their code page; shown as U+FFFD
    UnsupportedCodePage,  // a code page the build cannot convert; its non-ASCII bytes become U+FFFD
};

struct RichTextDocument {
    // Every paragraph that ends with \par, and the text after the last \par if there is any.
    std::vector<RichTextParagraph> paragraphs;
    std::vector<RtfIssue> issues;  // each at most once, in the order first met

    bool has(RtfIssue issue) const;
    // The paragraphs' text, each followed by a line feed.
    std::string plainText() const;
};

RichTextDocument readRtf(std::string_view rtf);

}  // namespace panyon
