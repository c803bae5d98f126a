/*
 * Looks embedded files up by exact path in one table, and derives the picture names and numbers
 * from that table's order.
 */
#include "assets/embedded_assets.h"

#include <algorithm>
#include <string>
#include <vector>

namespace panyon::assets {

std::span<const unsigned char> embeddedFile(std::string_view path)
{
    for (const EmbeddedFile& file : embeddedFiles()) {
        if (file.path == path) return file.bytes;
    }
    return {};
}

bool isIcon(std::string_view name) { return name.starts_with("icon"); }

std::span<const unsigned char> picture(std::string_view name)
{
    // "iconHeroine" becomes "pictures/iconHeroine.ico"; an unknown name gives an empty span.
    return embeddedFile("pictures/" + std::string(name) + (isIcon(name) ? ".ico" : ".bmp"));
}

std::span<const std::string_view> pictureNames()
{
    // Built on the first call only; the names are views into the table's paths, which must outlive
    // this list.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> found;
        constexpr std::string_view kFolder = "pictures/";
        for (const EmbeddedFile& file : embeddedFiles()) {
            if (!file.path.starts_with(kFolder)) continue;
            const std::string_view name = file.path.substr(kFolder.size());
            // Without a dot, rfind gives npos and the whole name is kept.
            found.push_back(name.substr(0, name.rfind('.')));
        }
        return found;
    }();
    return names;
}

int pictureNumber(std::string_view name)
{
    const std::span<const std::string_view> names = pictureNames();
    const auto found = std::find(names.begin(), names.end(), name);
    // Counts pictures only, so files outside the folder don't shift it.
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

}  // namespace panyon::assets
