/*
 * Loads an embedded RTF resource into a text browser in one pass: read the bytes, parse them, fill
 * the browser's own document.
 */
#include "platform/qt/help_document.h"

#include <QFile>
#include <QTextBrowser>
#include <QTextCursor>

#include "platform/qt/rich_text_document.h"
#include "platform/rich_text/rtf_reader.h"

namespace panyon::qt {

void loadHelpDocument(QTextBrowser& browser, const std::string& resource)
{
    if (resource.empty()) return;
    QFile file(":/help/" + QString::fromStdString(resource));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    const RichTextDocument document = readRtf(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    fillTextDocument(*browser.document(), document);
    // Filling can leave the cursor elsewhere; moving it to the start also scrolls the view there.
    browser.moveCursor(QTextCursor::Start);
}

}  // namespace panyon::qt
