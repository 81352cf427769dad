// The 2D module's built-in bitmap font, 128 glyphs of 8x8 pixels, held in the
// engine's bitmap-font file format: the magic, the offset of the glyph table,
// the glyph records (width, height, then the rows padded to whole bytes) and
// the table of 128 record offsets, all little-endian 16-bit values.
#pragma once

#include <array>
#include <cstdint>

namespace Quorvane {

inline constexpr int32_t kBuiltinFontBytes = 1809;

const std::array<uint8_t, kBuiltinFontBytes>& BuiltinFont();

// One glyph of the built-in font: its size in pixels and its rows from the
// top, each padded to whole bytes, the most significant bit leftmost.
struct QVBuiltinGlyph {
    int32_t width;
    int32_t height;
    const uint8_t* rows;
};

// The glyph of a code 0..127, read out of the font file.
QVBuiltinGlyph BuiltinGlyph(int32_t code);

} // namespace Quorvane
