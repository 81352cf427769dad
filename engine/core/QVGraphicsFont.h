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

} // namespace Quorvane
