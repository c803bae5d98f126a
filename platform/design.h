// Design data of windows and controls: the values a window is built from each time it is
// shown. Every window keeps one table of ControlDesign rows near the top of its file, a
// row per control in design order, so the code can be read beside the window's design.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace panyon {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Colours the toolkit uses where the design names none.
inline constexpr Rgb kWindowText{0, 0, 0};
inline constexpr Rgb kButtonFace{240, 240, 240};
inline constexpr Rgb kWindowBackground{255, 255, 255};

// The Japanese system fonts the design names; the backends substitute installed fonts.
inline constexpr const char* kMsPGothic = "ＭＳ Ｐゴシック";  // proportional gothic
inline constexpr const char* kMsGothic = "ＭＳ ゴシック";     // monospaced gothic

// The faces the program carries, and the one that draws each of the design's font names:
// "ＭＳ ゴシック" the fixed-width gothic, the help document's "ＤＨＰ行書体" the brush face,
// any other name (and the default font) the proportional gothic.
enum class CarriedFace : std::uint8_t { ProportionalGothic, Gothic, Brush };
inline CarriedFace carriedFaceFor(std::string_view designName)
{
    if (designName == kMsGothic) return CarriedFace::Gothic;
    if (designName == "ＤＨＰ行書体") return CarriedFace::Brush;
    return CarriedFace::ProportionalGothic;
}

// The size of the toolkit's default user-interface font, in points.
inline constexpr float kDefaultFontPoints = 9;

// A font as the design names it. The name is the design's own ("ＭＳ Ｐゴシック");
// the backend substitutes an installed font for it. An empty name is the toolkit's
// default user-interface font. Sizes are points at 96 dpi.
struct Font {
    const char* name = nullptr;
    float points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool isDefault() const { return name == nullptr; }
    // Fonts are alike when their names read the same, wherever the names are stored.
    friend bool operator==(const Font& a, const Font& b)
    {
        const bool sameName = a.name == nullptr || b.name == nullptr ? a.name == b.name
                                                                      : std::string_view(a.name) == b.name;
        return sameName && a.points == b.points && a.bold == b.bold && a.italic == b.italic &&
               a.underline == b.underline;
    }
};

enum class ControlKind : std::uint8_t {
    Picture,      // picture control (image)
    Shape,        // oval shape
    Label,
    Frame,        // a child window that holds other controls
    Button,       // command button
    ProgressBar,
    Timer,
    StatusBar,
    RichTextBox,
};

enum class Alignment : std::uint8_t { Left, Centre };

struct ControlDesign {
    ControlKind kind;
    const char* name;
    std::int16_t index = -1;  // element of a control array, or -1
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    const char* container = nullptr;  // the frame it lies in, or nullptr for the window
    std::int16_t tabIndex = -1;
    const char* caption = "";
    Font font{};
    std::optional<Rgb> foreColor{};
    std::optional<Rgb> backColor{};
    bool transparent = false;  // draws no background
    bool autoSize = false;     // fits its size to its caption
    Alignment alignment = Alignment::Left;
    bool visible = true;
    bool stretch = false;          // picture scaled to the control
    bool border = false;           // fixed single-line border
    const char* picture = nullptr; // picture resource name
    std::optional<Rgb> fillColor{};  // shapes: solid fill
    bool enabled = true;           // timers
    std::int32_t interval = 0;     // timers, milliseconds
    bool pacedByTickGate = false;  // timers whose handler passes the program's tick gate first
    float maximum = 100;           // progress bars
    bool tabStop = true;
    const char* document = nullptr;  // rich-text box: the document resource
    float panelWidth = 0;            // status bar: width of its one panel
};

struct WindowDesign {
    const char* caption;
    float clientWidth;   // twips
    float clientHeight;  // twips
    bool systemMenu = false;
    bool closeBox = false;
    bool minimizeBox = false;
    Rgb backColor{0, 0, 0};
    Rgb foreColor = kWindowText;
    const char* icon = nullptr;  // picture resource name of the window icon
    bool keyPreview = false;
    Font font{};
    float screenLeft = 0;  // designed place of the client area on the screen, twips
    float screenTop = 0;
};

}  // namespace panyon
