// The files the program carries inside itself: the nine pictures, the help document and, in
// the desktop program, the help document's brush font and the two gothic faces
// (fonts/help_brush.ttf, fonts/panyon_pgothic.ttf, fonts/panyon_gothic.ttf). Every backend
// reads them from here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace panyon::assets {

struct EmbeddedFile {
    std::string_view path;  // as in assets/: "pictures/picHeroineFront.bmp"
    std::span<const unsigned char> bytes;
};

std::span<const EmbeddedFile> embeddedFiles();

// The bytes of the file at a path, or an empty span when there is none.
std::span<const unsigned char> embeddedFile(std::string_view path);

// A picture by its resource name ("picHeroineFront", "iconHeroine"): a BMP, or the ICO of
// the window icon.
std::span<const unsigned char> picture(std::string_view name);
bool isIcon(std::string_view name);
// The pictures' resource names, in the order they are carried: a draw list names a picture
// by its place here.
std::span<const std::string_view> pictureNames();
// The place of a picture in that list, or -1 when there is none of that name.
int pictureNumber(std::string_view name);

}  // namespace panyon::assets
