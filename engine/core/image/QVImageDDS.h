// DDS files: the header read into a description of every stored level (the
// six faces of a cube map one after the other, each with all its levels; a
// volume's levels each with all their slices), checked against the file's
// length; and the decoding of the top level of DXT and plain colour files
// into A8R8G8B8 for devices without DXT support.
#pragma once

#include "engine/core/image/QVImageBytes.h"

namespace Quorvane::image {

// Direct3D format numbers the DDS reader hands out.
namespace dds {
inline constexpr uint32_t kR8G8B8 = 20;
inline constexpr uint32_t kA8R8G8B8 = 21;
inline constexpr uint32_t kR5G6B5 = 23;
inline constexpr uint32_t kA1R5G5B5 = 25;
inline constexpr uint32_t kA4R4G4B4 = 26;
inline constexpr uint32_t kG16R16 = 34;
inline constexpr uint32_t kA16B16G16R16F = 113;
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
inline constexpr uint32_t kDXT1 = FourCC('D', 'X', 'T', '1');
inline constexpr uint32_t kDXT5 = FourCC('D', 'X', 'T', '5');
} // namespace dds

struct DdsLevel {
    size_t offset = 0;   // first byte in the file
    uint32_t width = 0;  // pixels
    uint32_t height = 0; // pixels
    size_t rowBytes = 0; // bytes of one row, or of one row of 4x4 blocks
    uint32_t rows = 0;   // rows, or rows of blocks
    uint32_t depth = 1;  // slices, one after the other
};

struct DdsLayout {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t format = 0;
    uint32_t mipCount = 0;
    int32_t depth = 1; // slices of a volume
    bool cube = false;
    bool volume = false;
    bool compressed = false;
    std::vector<DdsLevel> levels; // face-major for cube maps
};

// Nothing without the magic and a 124-byte header, for a format the reader
// does not store, a size or level count out of bounds, or a level that the
// file does not hold whole.
std::optional<DdsLayout> ParseDDS(const uint8_t* data, size_t size);
// The first level of every face (cube maps) or slice (volumes) as A8R8G8B8
// values (blue in the low byte), layer after layer, or nothing for formats
// it cannot decode.
std::optional<std::vector<uint32_t>> DecodeDDSTopLevel(const uint8_t* data, size_t size,
                                                       DdsLayout& layout);

} // namespace Quorvane::image
