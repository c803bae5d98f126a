// A picture is a shared, immutable handle: assigning a control's picture to another
// control shares it, and an empty handle means nothing is drawn. The model knows a
// picture only by its resource name and number; the backend owns the pixels.
#pragma once

#include <memory>
#include <string>

// The control kind ControlKind::Picture must be declared before the alias below: GCC's
// -Wshadow takes the enumerator for a shadowing declaration when it comes second.
#include "platform/design.h"

namespace panyon {

struct PictureData {
    std::string resource;  // e.g. "picHeroineFront"
    int id = -1;           // its place among the embedded pictures (assets::pictureNames)
};

using Picture = std::shared_ptr<const PictureData>;

}  // namespace panyon
