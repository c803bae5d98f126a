// A picture is a shared, immutable handle: assigning a control's picture to another
// control shares it, and an empty handle means nothing is drawn. The model knows a
// picture only by its resource name; the backend owns the pixels.
#pragma once

#include <memory>
#include <string>

namespace panyon {

struct PictureData {
    std::string resource;  // e.g. "picHeroineFront"
};

using Picture = std::shared_ptr<const PictureData>;

}  // namespace panyon
