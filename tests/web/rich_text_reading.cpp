// Reads a rich-text document from standard input and prints what the reader made of it: a
// line with the numbers of the issues it noted, in the order noted, then the document's
// plain text. The WebAssembly build prints it under Node; a test holds it to the native one.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/rich_text/rtf_reader.h"

int main()
{
    const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const panyon::RichTextDocument document = panyon::readRtf(input);
    std::string out = "issues:";
    for (const panyon::RtfIssue issue : document.issues) {
        out += ' ';
        out += std::to_string(static_cast<int>(issue));
    }
    out += '\n';
    out += document.plainText();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
