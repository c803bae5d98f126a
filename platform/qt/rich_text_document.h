// The help document's rich text as a QTextDocument for the rich-text box: one block per
// paragraph, and per run a char format with the substituted family, the pixel size at
// 96 dpi, bold and italic.
#pragma once

#include <QString>
#include <QTextCharFormat>
#include <string_view>

#include "platform/rich_text/rtf_reader.h"

class QTextDocument;

namespace panyon::qt {

class FontSubstitution;

// The char format of a run: the design's font name substituted with installed families.
QTextCharFormat charFormat(const RichTextFormat& format, FontSubstitution& fonts);

// Replaces the contents of target with the paragraphs of source.
void fillTextDocument(QTextDocument& target, const RichTextDocument& source, FontSubstitution& fonts);

// Reads the embedded RTF document at a path ("help/help.rtf") into target. Returns false,
// leaving target empty, when there is no such document.
bool loadTextDocument(QTextDocument& target, std::string_view path, FontSubstitution& fonts);

}  // namespace panyon::qt
