// Puts an embedded rich-text document into a rich-text box.
#pragma once

#include <string>

class QTextBrowser;

namespace panyon::qt {

// Reads the document resource (":/help/<name>") and shows it from its start. A missing or
// unreadable document leaves the box empty.
void loadHelpDocument(QTextBrowser& browser, const std::string& resource);

}  // namespace panyon::qt
