// Writes an 8-bit grayscale bitmap: the 14-byte file header, the 40-byte
// information header, a 256-entry gray palette and the rows padded to four
// bytes, bottom row first (or top row first for a top-down image).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vuxgray {

inline void Put32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>(value >> shift & 0xFF));
    }
}

inline void Put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// `pixels` holds the image's rows, top row first, `width` bytes each.
inline std::string GrayscaleBmp(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                bool topDown = false) {
    const uint32_t stride = (static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t dataOffset = 14 + 40 + 1024;
    std::string out = "BM";
    Put32(out, dataOffset + stride * static_cast<uint32_t>(height));
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(topDown ? -height : height));
    Put16(out, 1);
    Put16(out, 8);
    for (int i = 0; i < 6; ++i) {
        Put32(out, i == 4 ? 256 : 0);
    }
    for (uint32_t level = 0; level < 256; ++level) {
        Put32(out, level << 16 | level << 8 | level);
    }
    for (int32_t i = 0; i < height; ++i) {
        const int32_t row = topDown ? i : height - 1 - i;
        const auto* from = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        out.append(reinterpret_cast<const char*>(from), static_cast<size_t>(width));
        out.append(stride - static_cast<uint32_t>(width), '\0');
    }
    return out;
}

} // namespace vuxgray
