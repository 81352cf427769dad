// The bitmap font's description file "font.dat", little-endian: the font name
// (128 bytes, NUL-terminated, the prefix of the page texture names), the page
// count, the lowest and highest character codes printed, then one 20-byte
// glyph record per character code 0..255. Read by the font loader; written by
// the font builder and the tests.
#pragma once

#include <cstdint>
#include <vector>

namespace Quorvane {

// A glyph: its page and the texture coordinates of its edges on that page,
// 0..1 over the page's 256 pixels.
struct QV_GLYPH {
    int32_t page;
    float left;
    float top;
    float right;
    float bottom;
};

inline constexpr int32_t kFontNameSize = 128;
inline constexpr int32_t kFontGlyphs = 256;
inline constexpr int32_t kGlyphRecordSize = 20;
inline constexpr int32_t kFontDatSize = kFontNameSize + 12 + kFontGlyphs * kGlyphRecordSize;
// The pixels across a glyph page, which the texture coordinates divide.
inline constexpr int32_t kFontPagePixels = 256;
// No font needs more pages than it has glyphs.
inline constexpr int32_t kMaxFontPages = kFontGlyphs;

struct QVFontFile {
    // Reads every field from the file's bytes; false, changing nothing, when
    // there are fewer than kFontDatSize. Bytes past the format are ignored.
    bool Parse(const uint8_t* bytes, int32_t size);
    std::vector<uint8_t> Bytes() const;

    char fontName[kFontNameSize] = {};
    int32_t pageCount = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
    QV_GLYPH glyphs[kFontGlyphs] = {};
};

} // namespace Quorvane
