// The rich-text reader: small inputs for each thing it reads, the malformed inputs it must
// survive, and the help document as the program embeds it.
#include <gtest/gtest.h>

#include "assets/embedded_assets.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rich_text/rtf_reader.h"

namespace panyon {

// Readable failure messages for the model.
void PrintTo(const RichTextRun& run, std::ostream* out)
{
    *out << '"' << run.text << "\" " << (run.format.bold ? "bold " : "") << (run.format.italic ? "italic " : "")
         << run.format.points << "pt '" << run.format.fontName << "'";
}

// googletest finds PrintTo through argument-dependent lookup, so this overload sits in the
// namespace of RtfIssue. Inside the unnamed namespace below it would not be found, and failures
// would show bare numbers.
void PrintTo(RtfIssue issue, std::ostream* out)
{
    // The enumerator's value is the index, so the names must stand in the order of the enum, and a
    // new enumerator needs an entry here or the lookup reads past the end.
    static constexpr const char* kNames[] = {"NotRtf", "UnbalancedGroups", "TruncatedEscape", "InvalidBytes",
                                             "UnsupportedCodePage"};
    *out << kNames[static_cast<int>(issue)];
}

namespace {

using Issues = std::vector<RtfIssue>;

// Names parameterised cases after their table rows.
struct CaseName {
    // A template, so that one functor serves both TextCase and FormatCase; a row type needs
    // nothing but a name member.
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& row) const
    {
        // googletest accepts only letters, digits and underscores in a case name and refuses
        // duplicates within a suite, so the table names are written as single words.
        return row.param.name;
    }
};

// ---- Text: what each paragraph reads as, and what was wrong with the input ----

struct TextCase {
    const char* name;
    // A view made from a plain literal ends at its first NUL byte, so a row holding one would need
    // an explicit length.
    std::string_view rtf;
    std::string_view text;  // paragraphs, each followed by '\n'
    // Compared as a whole vector, so both the order and the number of the issues count: a cut-off
    // escape is expected before the unbalanced group it leaves behind.
    Issues issues;
};

// Without this overload googletest would print a failing row as a dump of its raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ReaderText : public testing::TestWithParam<TextCase> {};

TEST_P(ReaderText, ReadsTheTextAndNotesTheIssues)
{
    const TextCase& c = GetParam();
    const RichTextDocument document = readRtf(c.rtf);
    // plainText() joins the paragraphs with a newline after each, so one string comparison checks
    // the text, the paragraph breaks and the empty paragraphs together.
    EXPECT_EQ(document.plainText(), c.text);
    EXPECT_EQ(document.issues, c.issues);
}

const TextCase kWellFormed[] = {
    {"Paragraphs", R"({\rtf1 Hello\par World\par})", "Hello\nWorld\n", {}},
    {"EmptyParagraphsCount", R"({\rtf1 \par\par x\par})", "\n\nx\n", {}},
    {"TextAfterTheLastParIsAParagraph", R"({\rtf1 a\par b})", "a\nb\n", {}},
    {"LineBreaksInTheSourceAreNoText", "{\\rtf1 a\r\nb\nc\\par\r\n}", "abc\n", {}},
    {"BackslashNewlineIsAParagraph", "{\\rtf1 a\\\nb\\par}", "a\nb\n", {}},
    {"SpaceAfterAControlWordIsItsDelimiter", R"({\rtf1\b  a\b0 b\par})", " ab\n", {}},
    {"ControlSymbols", R"({\rtf1 a\\b\{c\}d\~e\_f\-g\par})", "a\\b{c}d\u00A0e\u2011fg\n", {}},
    {"TabLineAndQuotes", R"({\rtf1 a\tab b\line c\lquote d\rquote\emdash\par})",
     "a\tb\u2028c\u2018d\u2019\u2014\n", {}},
    {"AnsiEscape", R"({\rtf1\ansi caf\'e9\par})", "caf\u00E9\n", {}},
    {"DoubleByteCharacterFromTwoEscapes", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'8d\'73\par})", "あ行\n", {}},
    {"UpperCaseHexDigits", R"({\rtf1\ansi\ansicpg932 \'82\'A0\par})", "あ\n", {}},
    {"TrailByteWrittenAsPlainText", R"({\rtf1\ansi\ansicpg932 \'82c\'82g\par})", "ＤＨ\n", {}},
    {"TrailByteWrittenAsEscapedBackslash", R"({\rtf1\ansi\ansicpg932 \'95\\\par})", "表\n", {}},
    {"FontCharsetChoosesTheCodePage",
     R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset128 J;}}\f1\'82\'a0\f0\'e9\par})",
     "あ\u00E9\n", {}},
    {"UnicodeSkipsOneFallbackByDefault", R"({\rtf1 \u12354?b\par})", "あb\n", {}},
    {"UnicodeSkipsTwoFallbackBytes", R"({\rtf1\ansicpg932\uc2 \u12354\'82\'a0b\par})", "あb\n", {}},
    {"UnicodeWithoutFallback", R"({\rtf1\uc0 \u65\u66 \par})", "AB\n", {}},
    {"UnicodeNegativeParameter", R"({\rtf1 \u-255?\par})", "！\n", {}},
    {"UnicodeSurrogatePair", R"({\rtf1 \u-10179?\u-8704?\par})", "\U0001F600\n", {}},
    {"UnicodeLoneSurrogate", R"({\rtf1 \u-10179?x\par})", "\uFFFDx\n", {}},
    {"UnicodeFallbackEndsWithTheGroup", R"({\rtf1\uc3 {\u12354}ab\par})", "あab\n", {}},
    {"UnicodeFallbackCanBeAnEscape", R"({\rtf1 \u12354\'3fb\par})", "あb\n", {}},
    {"UnicodeFallbackCanBeAControlWord", R"({\rtf1 \u12354\tab b\par})", "あb\n", {}},
    {"UnicodeSkipIsScopedToItsGroup", R"({\rtf1 {\uc0 \u12354}\u12354?\par})", "ああ\n", {}},
    {"IgnorableDestinationsAreSkipped", R"({\rtf1{\*\generator Writer 1.0;}a{\*\bkmkstart x}b\par})", "ab\n", {}},
    {"KnownDestinationsAreSkipped",
     R"({\rtf1{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}}{\info{\title T}}a\par})", "a\n", {}},
    {"ParInsideASkippedGroupIsNoParagraph", R"({\rtf1 a{\*\x b\par c}d\par})", "ad\n", {}},
    {"UnknownControlWordsAreIgnored", R"({\rtf1 a\frobnicate12 b\zz-3\par})", "ab\n", {}},
    {"BinaryDataIsSkippedByLength", R"({\rtf1 a{\pict\bin3 }{}}b\par})", "ab\n", {}},
    {"FontTableIsNoText", R"({\rtf1{\fonttbl{\f0 Arial;}}x\par})", "x\n", {}},
};
INSTANTIATE_TEST_SUITE_P(WellFormed, ReaderText, testing::ValuesIn(kWellFormed),
                         CaseName{});

const TextCase kMalformed[] = {
    {"Empty", "", "", {RtfIssue::NotRtf}},
    {"PlainText", "hello\\par", "", {RtfIssue::NotRtf}},
    {"OtherGroupFirst", R"({\foo {\rtf1 a}})", "", {RtfIssue::NotRtf}},
    {"LeadingWhitespaceIsAllowed", " \r\n{\\rtf1 a\\par}", "a\n", {}},
    {"MissingClosingBrace", R"({\rtf1 abc)", "abc\n", {RtfIssue::UnbalancedGroups}},
    {"InnerGroupLeftOpen", R"({\rtf1 a{\b b\par)", "ab\n", {RtfIssue::UnbalancedGroups}},
    {"ExtraClosingBraceEndsTheDocument", R"({\rtf1 a\par}}b\par)", "a\n", {RtfIssue::UnbalancedGroups}},
    {"OnlyWhitespaceAfterTheDocument", "{\\rtf1 a\\par}\r\n\r\n", "a\n", {}},
    {"EscapeWithOneHexDigit", R"({\rtf1 a\'4xb\par})", "axb\n", {RtfIssue::TruncatedEscape}},
    {"EscapeWithoutHexDigits", R"({\rtf1 a\'zb\par})", "azb\n", {RtfIssue::TruncatedEscape}},
    {"EscapeCutOffAtTheEnd", R"({\rtf1 a\'4)", "a\n", {RtfIssue::TruncatedEscape, RtfIssue::UnbalancedGroups}},
    {"BackslashAtTheEnd", "{\\rtf1 a\\", "a\n", {RtfIssue::TruncatedEscape, RtfIssue::UnbalancedGroups}},
    {"ControlWordAtTheEnd", R"({\rtf1 a\b)", "a\n", {RtfIssue::UnbalancedGroups}},
    {"BinaryLengthBeyondTheEnd", R"({\rtf1 a\bin999 xyz)", "a\n", {RtfIssue::UnbalancedGroups}},
    {"HugeParameter", R"({\rtf1 \fs99999999999999999999 a\u99999999999?\par})", "a\uFFFD\n", {}},
    {"InvalidShiftJisByte", R"({\rtf1\ansicpg932 \'82\'a0\'ffA\par})", "あ\uFFFDA\n", {RtfIssue::InvalidBytes}},
    {"LeadByteWithoutTrail", R"({\rtf1\ansicpg932 A\'82\par})", "A\uFFFD\n", {RtfIssue::InvalidBytes}},
    {"LeadByteBeforeASpace", R"({\rtf1\ansicpg932 \'82 A\par})", "\uFFFD A\n", {RtfIssue::InvalidBytes}},
    {"UnsupportedCodePage", R"({\rtf1\ansicpg99999 a\'e9\par})", "a\uFFFD\n", {RtfIssue::UnsupportedCodePage}},
};
INSTANTIATE_TEST_SUITE_P(Malformed, ReaderText, testing::ValuesIn(kMalformed),
                         CaseName{});

// ---- Formatting: the runs of each paragraph ----

RichTextFormat plain(double points = 12.0, std::string font = {})
{
    // The fields are given by position as bold, italic, points and font name, so a reordering in
    // RichTextFormat would have to be followed in these four helpers.
    return RichTextFormat{false, false, points, std::move(font)};
}
// The font name stays unset here and in the next two helpers, which suits rows whose document has
// no font table.
RichTextFormat bold(double points = 12.0) { return RichTextFormat{true, false, points, {}}; }
RichTextFormat italic(double points = 12.0) { return RichTextFormat{false, true, points, {}}; }
RichTextFormat boldItalic(double points = 12.0) { return RichTextFormat{true, true, points, {}}; }

struct FormatCase {
    const char* name;
    std::string_view rtf;
    // The outer vector holds paragraphs and the inner one their runs; an empty inner vector
    // expects a paragraph that exists but has no runs.
    std::vector<std::vector<RichTextRun>> paragraphs;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class ReaderFormat : public testing::TestWithParam<FormatCase> {};

// The whole run is compared, text and format together, so a split in the wrong place fails even
// when the joined text is right.
TEST_P(ReaderFormat, SplitsTheTextIntoRuns)
{
    const FormatCase& c = GetParam();
    const RichTextDocument document = readRtf(c.rtf);
    // These inputs are well formed, so an issue here would point at the row or at the parser
    // rather than at the formatting.
    EXPECT_TRUE(document.issues.empty());
    // Must stop the test on a mismatch, because the loop below indexes the document by the
    // expected count.
    ASSERT_EQ(document.paragraphs.size(), c.paragraphs.size());
    for (std::size_t i = 0; i < c.paragraphs.size(); ++i)
        EXPECT_EQ(document.paragraphs[i].runs, c.paragraphs[i]) << "paragraph " << i;
}

const FormatCase kFormats[] = {
    {"GroupsRestoreBoldAndItalic",
     R"({\rtf1 a{\b b{\i c}d}e\par})",
     {{{"a", plain()}, {"b", bold()}, {"c", boldItalic()}, {"d", bold()}, {"e", plain()}}}},
    {"ZeroParameterTurnsOff",
     R"({\rtf1\b\i a\b0 b\i0 c\b1 d\par})",
     {{{"a", boldItalic()}, {"b", italic()}, {"c", plain()}, {"d", bold()}}}},
    {"FormattingCarriesAcrossParagraphs",
     R"({\rtf1\b a\par b\par})",
     {{{"a", bold()}}, {{"b", bold()}}}},
    {"HalfPointSizes",
     R"({\rtf1\fs23 a{\fs40 b}c\fs0 d\par})",
     {{{"a", plain(11.5)}, {"b", plain(20.0)}, {"c", plain(11.5)}, {"d", plain(12.0)}}}},
    {"PlainResetsEverything",
     R"({\rtf1\b\i\fs30 a\plain b\par})",
     {{{"a", boldItalic(15.0)}, {"b", plain()}}}},
    {"SameFormatMergesIntoOneRun",
     R"({\rtf1 a{\b0 b}\i0 c\u256?\'41\par})",
     {{{"abc\u0100A", plain()}}}},
    {"EmptyGroupsMakeNoRuns",
     R"({\rtf1{\b}{}\par})",
     {std::vector<RichTextRun>{}}},
    {"FontTableOfGroups",
     R"({\rtf1\deff1{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fnil\fcharset128 \'82\'6c\'82\'72 Gothic;}}a\f0 b{\f1 c}\f7 d\par})",
     {{{"a", plain(12.0, "ＭＳ Gothic")}, {"b", plain(12.0, "Arial")}, {"c", plain(12.0, "ＭＳ Gothic")},
       {"d", plain(12.0)}}}},
    {"FlatFontTable",
     R"({\rtf1{\fonttbl\f0\froman Times New Roman;\f1\fswiss Arial;}\f1 a\f0 b\par})",
     {{{"a", plain(12.0, "Arial")}, {"b", plain(12.0, "Times New Roman")}}}},
    {"FontTableEntryWithIgnorableGroups",
     R"({\rtf1{\fonttbl{\f0\fcharset128{\*\panose 02020609}\'82\'6c{\*\falt MS Mincho};}}\f0 a\par})",
     {{{"a", plain(12.0, "Ｍ")}}}},
    {"FontNameWithUnicode",
     R"({\rtf1{\fonttbl{\f0 \u12354?x;}}\f0 a\par})",
     {{{"a", plain(12.0, "あx")}}}},
    {"FontEntryClosedWithoutSemicolon",
     R"({\rtf1{\fonttbl{\f0 Arial}}\f0 a\par})",
     {{{"a", plain(12.0, "Arial")}}}},
    {"PlainReturnsToTheDefaultFont",
     R"({\rtf1\deff0{\fonttbl{\f0 Zero;}{\f1 One;}}\f1 a\plain b\par})",
     {{{"a", plain(12.0, "One")}, {"b", plain(12.0, "Zero")}}}},
};
INSTANTIATE_TEST_SUITE_P(Formats, ReaderFormat, testing::ValuesIn(kFormats),
                         CaseName{});

TEST(ReaderParagraphMark, EmptyParagraphKeepsTheFormattingOfItsMark)
{
    // The second \par comes after \b\fs40 with no text between, so the bold 20 pt format can be
    // seen only on the paragraph mark.
    const RichTextDocument document = readRtf(R"({\rtf1 a\par\b\fs40\par})");
    ASSERT_EQ(document.paragraphs.size(), 2u);
    // The first mark was read before \b and \fs40, so the later settings must not reach back to
    // it.
    EXPECT_EQ(document.paragraphs[0].endFormat, plain());
    EXPECT_TRUE(document.paragraphs[1].runs.empty());
    EXPECT_EQ(document.paragraphs[1].endFormat, bold(20.0));
}

// Every strict prefix of a document lacks its closing brace, so each must be read without
// harm and reported; the whole document reads cleanly.
TEST(ReaderRobustness, EveryPrefixOfADocumentIsReadAndReported)
{
    // The sample packs in a font table, an ignorable group, two-byte escapes, Unicode with
    // fallbacks, a surrogate pair, binary data and an escaped backslash as trail byte, so that the
    // cuts fall inside each of these constructs.
    const std::string rtf =
        R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 \'82\'6c;}}{\*\g x}\f0\b\fs23 )"
        R"(\'82\'a0{\i \u12354?\u-10179?\u-8704?}\bin2 {}\'95\\\par})";
    // Starts at the empty prefix and stops one byte short of the full text, which is the one
    // length that must give no issue.
    for (std::size_t length = 0; length < rtf.size(); ++length) {
        const RichTextDocument document = readRtf(std::string_view(rtf).substr(0, length));
        EXPECT_FALSE(document.issues.empty()) << "prefix of " << length << " bytes";
    }
    const RichTextDocument whole = readRtf(rtf);
    EXPECT_TRUE(whole.issues.empty());
    EXPECT_EQ(whole.plainText(), "ああ\U0001F600表\n");
}

TEST(ReaderRobustness, DeepNestingAndStrayBytes)
{
    std::string deep = "{\\rtf1 ";
    // A reader that called itself once per group could run out of stack at this depth.
    deep.append(100000, '{');
    deep += "\\b x";
    const RichTextDocument nested = readRtf(deep);
    EXPECT_EQ(nested.plainText(), "x\n");
    // One entry is expected although more than 100000 groups are left open, so the issue is noted
    // once per document and not once per group.
    EXPECT_EQ(nested.issues, Issues{RtfIssue::UnbalancedGroups});

    std::string bytes = "{\\rtf1\\ansicpg932 ";
    // Braces and the backslash are left out because they are syntax: a stray closing brace would
    // end the document before the remaining bytes were read.
    for (int b = 1; b < 256; ++b)
        if (b != '{' && b != '}' && b != '\\') bytes += static_cast<char>(b);
    // The length is explicit because the literal starts with a NUL, at which a view made without
    // it would stop. The lead byte 82 then stands directly before the closing brace, which must
    // still end the group.
    bytes += std::string_view("\0\x82", 2);
    bytes += "}";
    const RichTextDocument stray = readRtf(bytes);
    // The bytes hold no \par and no backslash before a newline, so they must all land in a single
    // paragraph; the raw line breaks among them are no text.
    EXPECT_EQ(stray.paragraphs.size(), 1u);
    EXPECT_TRUE(stray.has(RtfIssue::InvalidBytes));
}

// ---- The help document as the program embeds it ----

std::string embeddedHelpDocument()
{
    const std::span<const unsigned char> bytes = assets::embeddedFile("help/help.rtf");
    // The size is passed along because the embedded bytes are not assumed to end with a NUL.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reads the embedded document once for the whole suite; the tests only look at it through const
// references, so they do not depend on their order.
class HelpDocument : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Must come before the next line, which parses this string.
        rtf_ = new std::string(embeddedHelpDocument());
        document_ = new RichTextDocument(readRtf(*rtf_));
    }
    static void TearDownTestSuite()
    {
        delete document_;
        delete rtf_;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, since the pointer is null before
    // and dangling after.
    static const std::string& rtf() { return *rtf_; }
    static const RichTextDocument& document() { return *document_; }

private:
    static inline std::string* rtf_ = nullptr;
    static inline RichTextDocument* document_ = nullptr;
};

TEST_F(HelpDocument, IsAsciiRtfInCodePage932)
{
    // Stops here when nothing was embedded, as the checks below would then only repeat that
    // failure in less clear words.
    ASSERT_FALSE(rtf().empty()) << "the help document is not embedded at :/help/help.rtf";
    EXPECT_TRUE(rtf().starts_with(R"({\rtf1\ansi\ansicpg932\deff0\deflang1041)"));
    // The cast matters where char is signed: a byte such as 82 would be negative there and pass
    // the comparison. Japanese text must therefore be written as escapes.
    EXPECT_TRUE(std::all_of(rtf().begin(), rtf().end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_TRUE(document().issues.empty());
}

TEST_F(HelpDocument, HasFiftyThreeParagraphsInFourSections)
{
    const std::vector<RichTextParagraph>& paragraphs = document().paragraphs;
    ASSERT_EQ(paragraphs.size(), 53u);

    const std::string_view headings[] = {
        "----ぱにょんげえむ\u3000のヘルプ----",
        "----ストーリー\u3000----",
        "----操作説明----",
        "----制作秘話----",
    };
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        if (paragraphs[i].text().starts_with("----")) found.push_back(i);
    // Guards headings[s] below, which has exactly four entries.
    ASSERT_EQ(found.size(), 4u) << document().plainText();
    EXPECT_EQ(found.front(), 0u);
    for (std::size_t s = 0; s < found.size(); ++s) {
        const std::size_t at = found[s];
        EXPECT_EQ(paragraphs[at].text(), headings[s]);
        // Keeps the two lookups after the heading inside the vector.
        ASSERT_LT(at + 2, paragraphs.size());
        EXPECT_EQ(paragraphs[at + 1].text(), "") << "after heading " << s;
        EXPECT_NE(paragraphs[at + 2].text(), "") << "the text of section " << s;
        // The first heading opens the document and has nothing before it; the others need one
        // blank paragraph in front, with text ahead of that.
        if (s > 0) {
            EXPECT_EQ(paragraphs[at - 1].text(), "") << "before heading " << s;
            EXPECT_NE(paragraphs[at - 2].text(), "") << "end of section " << s - 1;
        }
    }
    EXPECT_NE(paragraphs.back().text(), "");
}

TEST_F(HelpDocument, NamesWhatTheWindowsCallThings)
{
    const std::string text = document().plainText();
    // The newlines around 基本操作 demand that it is a paragraph of its own, since plainText() ends
    // each paragraph with one; the other words may stand anywhere in a line.
    for (std::string_view words : {"ぱにょんげえむ開発チーム", "\n基本操作\n", "「戻す」", "「へばる」", "ＥＸ", "ＨＰ",
                                   "１６色", "ランク１０"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
}

TEST_F(HelpDocument, IsAllBoldItalicElevenAndAHalfPointBrush)
{
    const RichTextFormat expected{true, true, 11.5, "ＤＨＰ行書体"};
    std::size_t runs = 0;
    for (const RichTextParagraph& paragraph : document().paragraphs) {
        // Checks the paragraph mark as well, which is the only format an empty paragraph has.
        EXPECT_EQ(paragraph.endFormat, expected);
        for (const RichTextRun& run : paragraph.runs) {
            EXPECT_EQ(run.format, expected) << run.text;
            ++runs;
        }
    }
    // Without this the test would pass on a document with no runs, because the inner loop would
    // check nothing.
    EXPECT_GT(runs, 0u);
}

}  // namespace
}  // namespace panyon
