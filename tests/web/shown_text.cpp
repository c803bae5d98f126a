// Prints every text the program can show, as one JSON object: "shown" holds the window
// captions, the captions of every control as designed and as the battle and the ending
// write them, the message boxes (the quit box and a run-time error's box); "help" holds
// the help document's text. The page's fonts are cut to these characters, and a test
// holds the cut fonts to them.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_assets.h"
#include "platform/headless/headless_backend.h"
#include "platform/rich_text/rtf_reader.h"
#include "screens/program.h"
#include "tools/replay/json.h"

namespace {

using namespace panyon;

using replay::jsonString;

// The captions a window shows now: its own and its labels', frames', buttons' and status bar's.
void collectShown(const Window& window, std::vector<std::string>& texts)
{
    texts.push_back(window.caption());
    for (const auto& control : window.controls()) {
        if (const auto* label = dynamic_cast<const Label*>(control.get())) texts.push_back(label->caption());
        if (const auto* frame = dynamic_cast<const Frame*>(control.get())) texts.push_back(frame->caption());
        if (const auto* button = dynamic_cast<const CommandButton*>(control.get())) texts.push_back(button->caption());
        if (const auto* bar = dynamic_cast<const StatusBar*>(control.get())) texts.push_back(bar->panelText());
    }
}

}  // namespace

int main()
{
    std::vector<std::string> texts;
    HeadlessBackend backend;
    backend.setClock(100000);
    Program program(backend);
    for (int number = 1; number <= Program::kWindowCount; ++number) {
        const Window& window = program.window(number);
        texts.push_back(window.design().caption);
        for (const ControlDesign& design : window.controlDesigns()) texts.push_back(design.caption);
    }
    texts.push_back(Form1::kPauseCaption);
    texts.push_back(Form1::kResumeCaption);

    // The battle writes its HUD, panel caption and rank label; the ending its score line.
    program.start();
    program.toolkit.input(program.form3, Input::click(*program.form3.Command1(0)));
    program.toolkit.random().queue(std::vector<float>(400, 0.5f));
    backend.advance(500);
    collectShown(program.form1, texts);
    program.toolkit.dispatch([&] { program.toolkit.show(program.form5); });
    collectShown(program.form5, texts);

    // A run-time error's message box, then the quit box of a fresh program.
    program.toolkit.dispatch([&] { program.form1.LIFE->setValue(-1); });
    HeadlessBackend quitBackend;
    Program quitting(quitBackend);
    quitting.start();
    quitting.toolkit.input(quitting.form3, Input::click(*quitting.form3.Command2));
    for (const HeadlessBackend* b : {&backend, &quitBackend}) {
        for (const HeadlessBackend::MessageBox& box : b->messageBoxes()) {
            texts.push_back(box.text);
            texts.push_back(box.title);
        }
    }

    const std::span<const unsigned char> rtf = assets::embeddedFile("help/help.rtf");
    const RichTextDocument help = readRtf(std::string_view(reinterpret_cast<const char*>(rtf.data()), rtf.size()));

    std::string out = "{\"shown\": [";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + jsonString(texts[i]);
    out += "], \"help\": " + jsonString(help.plainText()) + "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
