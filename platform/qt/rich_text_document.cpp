#include "platform/qt/rich_text_document.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <string_view>

#include "assets/embedded_assets.h"
#include "platform/design.h"
#include "platform/qt/font_substitution.h"

namespace panyon::qt {

QTextCharFormat charFormat(const RichTextFormat& format, FontSubstitution& fonts)
{
    // A run without a font name takes the default user-interface family but keeps its own
    // size, weight and slant, so it is named "" rather than given the default font.
    Font font;
    font.name = format.fontName.c_str();
    font.points = static_cast<float>(format.points);
    font.bold = format.bold;
    font.italic = format.italic;
    QTextCharFormat result;
    result.setFont(fonts.font(font), QTextCharFormat::FontPropertiesSpecifiedOnly);
    return result;
}

void fillTextDocument(QTextDocument& target, const RichTextDocument& source, FontSubstitution& fonts)
{
    target.clear();
    QTextCursor cursor(&target);
    bool first = true;
    for (const RichTextParagraph& paragraph : source.paragraphs) {
        // The block's own char format is that of its paragraph mark: it gives an empty
        // paragraph its line height.
        const QTextCharFormat mark = charFormat(paragraph.endFormat, fonts);
        if (first) cursor.setBlockCharFormat(mark);
        else cursor.insertBlock(QTextBlockFormat(), mark);
        first = false;
        for (const RichTextRun& run : paragraph.runs)
            cursor.insertText(QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size())),
                              charFormat(run.format, fonts));
    }
}

bool loadTextDocument(QTextDocument& target, std::string_view path, FontSubstitution& fonts)
{
    target.clear();
    const std::span<const unsigned char> rtf = assets::embeddedFile(path);
    if (rtf.empty()) return false;
    fillTextDocument(target, readRtf(std::string_view(reinterpret_cast<const char*>(rtf.data()), rtf.size())), fonts);
    return true;
}

}  // namespace panyon::qt
