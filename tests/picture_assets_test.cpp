// The pictures as the program embeds them: every sprite is a 51 x 51 uncompressed 4-bit
// BMP with the standard 16-colour palette, drawn on navy in its own set of colours; the
// right-leaning heroine is the mirror of the left-leaning one; the window icon is one
// 32 x 32 4-bit image whose mask clears the top corners and a thin strip down each side.
// The headers are parsed here byte by byte, so the checks do not depend on what an image
// reader would forgive.
#include <gtest/gtest.h>

#include "assets/embedded_assets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSpriteSize = 51;
constexpr int kIconSize = 32;
constexpr int kNavy = 4;

// The standard 16-colour palette as red, green, blue.
constexpr std::array<std::array<int, 3>, 16> kPalette{{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
    {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

std::vector<std::uint8_t> resource(const std::string& name) {
    const std::span<const unsigned char> bytes = panyon::assets::embeddedFile("pictures/" + name);
    if (bytes.empty()) ADD_FAILURE() << "pictures/" << name << " is not embedded";
    return {bytes.begin(), bytes.end()};
}

// Little-endian reads that report, rather than overrun, a short file.
class Bytes {
public:
    explicit Bytes(const std::vector<std::uint8_t>& data) : data_(data) {}

    std::size_t size() const { return static_cast<std::size_t>(data_.size()); }

    std::uint32_t u8(std::size_t at) const {
        if (at >= size()) {
            ADD_FAILURE() << "read past the end at byte " << at;
            return 0;
        }
        return data_[at];
    }
    std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

private:
    const std::vector<std::uint8_t>& data_;
};

// Pixels top row first, each a palette index; -1 where the icon mask makes it transparent.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<int> pixels;

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::set<int> colours() const {
        std::set<int> used(pixels.begin(), pixels.end());
        used.erase(-1);
        return used;
    }
};

std::size_t stride(int width, int bits) {
    return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

// Checks a BITMAPINFOHEADER for an uncompressed 4-bit image of width x storedHeight and
// the 16-entry palette after it.
void expectInfoHeaderAndPalette(const Bytes& b, std::size_t at, int width, int storedHeight) {
    EXPECT_EQ(b.u32(at), 40u) << "header size";
    EXPECT_EQ(b.s32(at + 4), width) << "width";
    EXPECT_EQ(b.s32(at + 8), storedHeight) << "height (positive: rows stored bottom-up)";
    EXPECT_EQ(b.u16(at + 12), 1u) << "planes";
    EXPECT_EQ(b.u16(at + 14), 4u) << "bits per pixel";
    EXPECT_EQ(b.u32(at + 16), 0u) << "compression (BI_RGB)";
    const std::uint32_t coloursUsed = b.u32(at + 32);
    EXPECT_TRUE(coloursUsed == 0 || coloursUsed == 16) << "colours used " << coloursUsed;
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        const std::size_t quad = at + 40 + 4 * i;
        const std::array<int, 3> rgb{static_cast<int>(b.u8(quad + 2)),
                                     static_cast<int>(b.u8(quad + 1)),
                                     static_cast<int>(b.u8(quad))};
        EXPECT_EQ(rgb, kPalette[i]) << "palette entry " << i;
        EXPECT_EQ(b.u8(quad + 3), 0u) << "palette entry " << i << " reserved byte";
    }
}

// Reads a 4-bit bitmap stored bottom row first, each row padded to 32 bits.
Image readNibbles(const Bytes& b, std::size_t at, int width, int height) {
    Image image{width, height, std::vector<int>(static_cast<std::size_t>(width * height))};
    const std::size_t rowBytes = stride(width, 4);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = at + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t byte = b.u8(row + static_cast<std::size_t>(x / 2));
            image.pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<int>(x % 2 == 0 ? byte >> 4 : byte & 0x0f);
        }
    }
    return image;
}

// Reads a sprite BMP, checking its headers; an empty image if it is not one.
Image readSprite(const std::string& name) {
    const std::vector<std::uint8_t> data = resource(name);
    const Bytes b(data);
    const std::size_t pixelsAt = 14 + 40 + 4 * kPalette.size();
    const std::size_t pixelBytes = stride(kSpriteSize, 4) * kSpriteSize;
    if (b.size() != pixelsAt + pixelBytes) {
        ADD_FAILURE() << name << " is " << b.size() << " bytes, expected "
                      << pixelsAt + pixelBytes;
        return {};
    }
    EXPECT_EQ(b.u8(0), static_cast<std::uint32_t>('B'));
    EXPECT_EQ(b.u8(1), static_cast<std::uint32_t>('M'));
    EXPECT_EQ(b.u32(2), b.size()) << "file size field";
    EXPECT_EQ(b.u32(10), pixelsAt) << "offset of the pixels";
    expectInfoHeaderAndPalette(b, 14, kSpriteSize, kSpriteSize);
    const std::uint32_t imageSize = b.u32(14 + 20);
    EXPECT_TRUE(imageSize == 0 || imageSize == pixelBytes) << "image size " << imageSize;
    return readNibbles(b, pixelsAt, kSpriteSize, kSpriteSize);
}

struct Sprite {
    const char* file;
    std::set<int> colours;
};

// Each sprite's exact colours: navy ground, black outlines and the figure's own colours.
const std::vector<Sprite> kSprites{
    {"picHeroineFront.bmp", {0, 1, 3, 4, 5, 6, 10, 11, 13, 15}},
    {"picHeroineLeft.bmp", {0, 1, 3, 4, 5, 6, 10, 11, 13}},
    {"picHeroineRight.bmp", {0, 1, 3, 4, 5, 6, 10, 11, 13}},
    {"picHeroineHit.bmp", {0, 1, 3, 4, 5, 6, 9, 10, 11, 13, 15}},
    {"picEnemy0.bmp", {0, 2, 4, 9, 10, 11, 15}},
    {"picEnemy1.bmp", {0, 2, 4, 9, 10, 15}},
    {"picEnemy2.bmp", {0, 1, 4, 6, 8, 15}},
    {"picEnemy3.bmp", {0, 4, 11, 15}},
};

// Names the picture when a case fails.
void PrintTo(const Sprite& sprite, std::ostream* out) { *out << sprite.file; }

class SpritePicture : public ::testing::TestWithParam<Sprite> {};

TEST_P(SpritePicture, IsA51By51FourBitBitmapInItsOwnColoursOnNavy) {
    const Sprite& sprite = GetParam();
    const Image image = readSprite(sprite.file);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(kSpriteSize * kSpriteSize));
    EXPECT_EQ(image.colours(), sprite.colours);
    const int last = kSpriteSize - 1;
    for (const auto& [x, y] : {std::array<int, 2>{0, 0}, {last, 0}, {0, last}, {last, last}}) {
        EXPECT_EQ(image.at(x, y), kNavy) << "corner " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(AllSprites, SpritePicture, ::testing::ValuesIn(kSprites),
                         [](const ::testing::TestParamInfo<Sprite>& param) {
                             std::string name = param.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(HeroineLean, RightIsTheMirrorOfLeftAndTheyDiffer) {
    const Image left = readSprite("picHeroineLeft.bmp");
    const Image right = readSprite("picHeroineRight.bmp");
    ASSERT_EQ(left.pixels.size(), right.pixels.size());
    ASSERT_FALSE(left.pixels.empty());
    int mismatches = 0;
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            if (right.at(x, y) != left.at(kSpriteSize - 1 - x, y) && ++mismatches <= 5) {
                ADD_FAILURE() << "right pixel " << x << "," << y << " is " << right.at(x, y)
                              << ", its mirror in the left picture is "
                              << left.at(kSpriteSize - 1 - x, y);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // A symmetric picture would mirror onto itself, and the ship would not lean.
    EXPECT_NE(left.pixels, right.pixels);
}

TEST(SpritePictures, AreAllDifferent) {
    std::vector<Image> images;
    for (const Sprite& sprite : kSprites) {
        images.push_back(readSprite(sprite.file));
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        for (std::size_t j = i + 1; j < images.size(); ++j) {
            EXPECT_NE(images[i].pixels, images[j].pixels)
                << kSprites[i].file << " and " << kSprites[j].file << " are the same picture";
        }
    }
}

// The icon file: one directory entry, then the image with its height doubled, the
// 4-bit colour bitmap and the 1-bit AND mask.
struct Icon {
    Image image;       // -1 where transparent
    Image rawColours;  // the colour bitmap as stored, transparent pixels included
};

Icon readIcon() {
    const std::vector<std::uint8_t> data = resource("iconHeroine.ico");
    const Bytes b(data);
    const std::size_t imageAt = 6 + 16;
    const std::size_t coloursAt = imageAt + 40 + 4 * kPalette.size();
    const std::size_t maskAt = coloursAt + stride(kIconSize, 4) * kIconSize;
    const std::size_t end = maskAt + stride(kIconSize, 1) * kIconSize;
    if (b.size() != end) {
        ADD_FAILURE() << "iconHeroine.ico is " << b.size() << " bytes, expected " << end;
        return {};
    }
    EXPECT_EQ(b.u16(0), 0u) << "reserved";
    EXPECT_EQ(b.u16(2), 1u) << "resource type (icon)";
    EXPECT_EQ(b.u16(4), 1u) << "image count";
    EXPECT_EQ(b.u8(6), static_cast<std::uint32_t>(kIconSize)) << "entry width";
    EXPECT_EQ(b.u8(7), static_cast<std::uint32_t>(kIconSize)) << "entry height";
    EXPECT_EQ(b.u8(8), 16u) << "entry colour count";
    EXPECT_EQ(b.u16(12), 4u) << "entry bits per pixel";
    EXPECT_EQ(b.u32(14), end - imageAt) << "entry image size";
    EXPECT_EQ(b.u32(18), imageAt) << "entry image offset";
    expectInfoHeaderAndPalette(b, imageAt, kIconSize, 2 * kIconSize);

    Icon icon{readNibbles(b, coloursAt, kIconSize, kIconSize), {}};
    icon.rawColours = icon.image;
    const std::size_t maskRow = stride(kIconSize, 1);
    for (int y = 0; y < kIconSize; ++y) {
        const std::size_t row = maskAt + static_cast<std::size_t>(kIconSize - 1 - y) * maskRow;
        for (int x = 0; x < kIconSize; ++x) {
            const std::uint32_t byte = b.u8(row + static_cast<std::size_t>(x / 8));
            if ((byte >> (7 - x % 8)) & 1u) {
                icon.image.pixels[static_cast<std::size_t>(y * kIconSize + x)] = -1;
            }
        }
    }
    return icon;
}

TEST(IconPicture, OpaquePixelsUseBlackMaroonYellowAndWhite) {
    const Icon icon = readIcon();
    ASSERT_FALSE(icon.image.pixels.empty());
    EXPECT_EQ(icon.image.colours(), (std::set<int>{0, 1, 11, 15}));
}

TEST(IconPicture, TransparentPixelsAreBlackInTheColourBitmap) {
    // Under the mask a pixel shows the screen XOR its colour, so it must be colour 0.
    const Icon icon = readIcon();
    ASSERT_FALSE(icon.image.pixels.empty());
    for (std::size_t i = 0; i < icon.image.pixels.size(); ++i) {
        if (icon.image.pixels[i] == -1) {
            EXPECT_EQ(icon.rawColours.pixels[i], 0) << "pixel " << i % kIconSize << ","
                                                    << i / kIconSize;
        }
    }
}

TEST(IconPicture, MaskClearsTheTopCornersAndAThinStripDownEachSide) {
    const Icon icon = readIcon();
    ASSERT_FALSE(icon.image.pixels.empty());
    int transparent = 0;
    bool belowCorners = false;
    for (int y = 0; y < kIconSize; ++y) {
        SCOPED_TRACE("row " + std::to_string(y));
        int fromLeft = 0;
        while (fromLeft < kIconSize && icon.image.at(fromLeft, y) == -1) {
            ++fromLeft;
        }
        int fromRight = 0;
        while (fromRight < kIconSize && icon.image.at(kIconSize - 1 - fromRight, y) == -1) {
            ++fromRight;
        }
        int inRow = 0;
        for (int x = 0; x < kIconSize; ++x) {
            inRow += icon.image.at(x, y) == -1 ? 1 : 0;
        }
        // Only the edges are cut away: no holes inside the picture.
        EXPECT_EQ(inRow, fromLeft + fromRight);
        EXPECT_GE(fromLeft, 1);
        EXPECT_GE(fromRight, 1);
        // The wider cuts are the two corners beside the head, all at the top.
        if (fromLeft <= 3 && fromRight <= 3) {
            belowCorners = true;
        } else {
            EXPECT_FALSE(belowCorners) << "a cut wider than 3 pixels below the top corners";
        }
        transparent += inRow;
    }
    EXPECT_TRUE(icon.image.at(0, 0) == -1 && icon.image.at(kIconSize - 1, 0) == -1);
    EXPECT_NE(icon.image.at(kIconSize / 2, 0), -1) << "the top of the head is opaque";
    EXPECT_EQ(transparent, 154);
}

}  // namespace
