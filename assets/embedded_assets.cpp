#include "assets/embedded_assets.h"

#include <string>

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
    return embeddedFile("pictures/" + std::string(name) + (isIcon(name) ? ".ico" : ".bmp"));
}

}  // namespace panyon::assets
