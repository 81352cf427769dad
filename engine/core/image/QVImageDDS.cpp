/*
 * Reads a DDS header and works out where each stored level lies in the file. ParseDDS maps the
 * pixel format to a Direct3D number, takes the unit size from UnitBytes, bounds the sides, depth
 * and level count, and then walks the levels with LevelShape, adding up offsets. The limits must
 * be checked before the walk, because the shifts and products in it depend on them. A returned
 * layout has every level inside the given size.
 */
#include "engine/core/image/QVImageDDS.h"

#include <algorithm>

namespace Quorvane::image {

namespace {

// The 4-byte magic plus the 124-byte header; the first level starts here.
constexpr size_t kHeaderEnd = 128;
constexpr uint32_t kHeaderSize = 124;
// The RGB flag 0x40 plus the alpha flag 0x1. FormatOf compares the flags for equality, so a
// further bit prevents a match.
constexpr uint32_t kColourWithAlpha = 65;
constexpr uint32_t kColour = 64;
// The cube flag 0x200 and the six face flags 0x400 to 0x8000. One of them is enough to mark a
// cube, and six faces are then expected.
constexpr uint32_t kCubeBits = 0xFE00;
constexpr uint32_t kCubeFaces = 6;
constexpr uint32_t kVolumeBit = 0x200000;
constexpr uint32_t kMaxDepth = 2048;

// The Direct3D format of the header's pixel format.
uint32_t FormatOf(const uint8_t* h) {
    const uint32_t flags = Le32(h + 80);
    const uint32_t fourCC = Le32(h + 84);
    const uint32_t bits = Le32(h + 88);
    const uint32_t green = Le32(h + 96);
    const uint32_t alpha = Le32(h + 104);
    // The digit is the top byte: DXT1 is 0x31545844 and DXT5 is 0x35545844. The range test covers
    // the digit and the mask compares the three letters.
    if (fourCC >= dds::kDXT1 && fourCC <= dds::kDXT5 &&
        (fourCC & 0x00FFFFFF) == (dds::kDXT1 & 0x00FFFFFF)) {
        return fourCC;
    }
    if (flags == kColourWithAlpha && bits == 32 && alpha == 0xFF000000) {
        return dds::kA8R8G8B8;
    }
    if (flags == kColourWithAlpha && bits == 16 && alpha == 0x8000) {
        return dds::kA1R5G5B5;
    }
    if (flags == kColourWithAlpha && alpha == 0xF000) {
        return dds::kA4R4G4B4;
    }
    if (flags == kColour && bits == 24) {
        return dds::kR8G8B8;
    }
    if (flags == kColour && bits == 16 && green == 0x07E0) {
        return dds::kR5G6B5;
    }
    if (flags == kColour && bits == 32 && green == 0xFFFF0000) {
        return dds::kG16R16;
    }
    // Formats stored as a plain number in this field, such as 113 for A16B16G16R16F, come out
    // here. UnitBytes gives 0 for numbers it does not know, and ParseDDS then refuses the file.
    return fourCC;
}

// Bytes of a pixel, or of a 4x4 block when compressed; 0 for formats the
// reader does not store.
uint32_t UnitBytes(uint32_t format) {
    switch (format) {
    case dds::kDXT1:
        return 8;
    case dds::kR8G8B8:
        return 3;
    case dds::kA8R8G8B8:
    case dds::kG16R16:
        return 4;
    case dds::kR5G6B5:
    case dds::kA1R5G5B5:
    case dds::kA4R4G4B4:
        return 2;
    case dds::kA16B16G16R16F:
        return 8;
    default:
        return format > dds::kDXT1 && format <= dds::kDXT5 ? 16 : 0;
    }
}

// Levels down to 1x1x1, halving the longest side and rounding down: 256x64 has 9, and a side of 5
// has 3 (5, 2, 1).
uint32_t FullChain(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t levels = 1;
    for (uint32_t side = std::max({width, height, depth}); side > 1; side /= 2) {
        ++levels;
    }
    return levels;
}

// Sides halve per level but stop at 1. Compressed sides round up to whole blocks: a 10x6 DXT1
// level has 3 columns, so 24 bytes a row, and 2 rows. The level must be below 32 for the shifts,
// which the FullChain limit in ParseDDS ensures.
DdsLevel LevelShape(const DdsLayout& layout, uint32_t level, uint32_t unitBytes) {
    DdsLevel shape;
    shape.width = static_cast<uint32_t>(layout.width) >> level;
    shape.height = static_cast<uint32_t>(layout.height) >> level;
    shape.width = shape.width ? shape.width : 1;
    shape.height = shape.height ? shape.height : 1;
    const uint32_t columns = layout.compressed ? (shape.width + 3) / 4 : shape.width;
    shape.rows = layout.compressed ? (shape.height + 3) / 4 : shape.height;
    shape.rowBytes = static_cast<size_t>(columns) * unitBytes;
    shape.depth = std::max(static_cast<uint32_t>(layout.depth) >> level, 1u);
    return shape;
}

} // namespace

std::optional<DdsLayout> ParseDDS(const uint8_t* data, size_t size) {
    if (size < kHeaderEnd || Le32(data) != dds::FourCC('D', 'D', 'S', ' ') ||
        Le32(data + 4) != kHeaderSize) {
        return std::nullopt;
    }
    DdsLayout layout;
    layout.height = static_cast<int32_t>(Le32(data + 12));
    layout.width = static_cast<int32_t>(Le32(data + 16));
    // A stored count of 0 is read as the top level alone.
    layout.mipCount = Le32(data + 28) ? Le32(data + 28) : 1;
    layout.format = FormatOf(data);
    layout.cube = (Le32(data + 112) & kCubeBits) != 0;
    layout.volume = !layout.cube && (Le32(data + 112) & kVolumeBit) != 0;
    // The depth field counts only for volumes; other files get 1 whatever it holds.
    const uint32_t depth = layout.volume ? Le32(data + 24) : 1;
    if (depth == 0 || depth > kMaxDepth) {
        return std::nullopt;
    }
    layout.depth = static_cast<int32_t>(depth);
    const uint32_t unitBytes = UnitBytes(layout.format);
    layout.compressed = unitBytes && layout.format >= dds::kDXT1 && layout.format <= dds::kDXT5;
    // The sides are measured at 4 bytes a pixel, the size of A8R8G8B8 values, whatever the stored
    // format. This test also precedes FullChain, so sides that turned negative in the cast never
    // reach it.
    if (!unitBytes || !ImageBytes(layout.width, layout.height, 4) ||
        layout.mipCount > FullChain(layout.width, layout.height, depth) ||
        (layout.cube && layout.width != layout.height)) {
        return std::nullopt;
    }
    size_t offset = kHeaderEnd;
    // Levels are listed face by face: with 3 levels a face, level 1 of face 2 is entry 2 * 3 + 1 =
    // 7.
    for (uint32_t face = 0; face < (layout.cube ? kCubeFaces : 1); ++face) {
        for (uint32_t level = 0; level < layout.mipCount; ++level) {
            DdsLevel shape = LevelShape(layout, level, unitBytes);
            const size_t bytes = shape.rowBytes * shape.rows * shape.depth;
            // The offset starts at 128, no more than the size, and grows only by levels that fit,
            // so this subtraction cannot wrap.
            if (bytes > size - offset) {
                return std::nullopt;
            }
            shape.offset = offset;
            offset += bytes;
            layout.levels.push_back(shape);
        }
    }
    return layout;
}

} // namespace Quorvane::image
