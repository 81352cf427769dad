/*
 * Converts the font description between its byte form and its fields. Parse and Bytes walk the
 * same fields in the same order through small little-endian helpers, so a change to one must be
 * made in the other.
 */
#include "engine/render/QVFontFile.h"

#include <bit>
#include <cstring>

namespace Quorvane {
namespace {

int32_t Get32(const uint8_t*& at) {
    // Assembling single bytes works for any alignment and host byte order: 00 01 00 00 gives 256.
    // The casts to unsigned keep the shift by 24 out of the sign bit of an int.
    const uint32_t value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    at += 4;
    return static_cast<int32_t>(value);
}

float GetFloat(const uint8_t*& at) {
    return std::bit_cast<float>(Get32(at));
}

void Put32(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

void PutFloat(std::vector<uint8_t>& out, float value) {
    Put32(out, std::bit_cast<int32_t>(value));
}

} // namespace

bool QVFontFile::Parse(const uint8_t* bytes, int32_t size) {
    // This one test covers every read below: 128 + 12 + 256 * 20 = 5260 bytes. The values
    // themselves are not checked here.
    if (!bytes || size < kFontDatSize) {
        return false;
    }
    std::memcpy(fontName, bytes, kFontNameSize);
    const uint8_t* at = bytes + kFontNameSize;
    pageCount = Get32(at);
    lowest = Get32(at);
    highest = Get32(at);
    for (QV_GLYPH& glyph : glyphs) {
        glyph.page = Get32(at);
        glyph.left = GetFloat(at);
        glyph.top = GetFloat(at);
        glyph.right = GetFloat(at);
        glyph.bottom = GetFloat(at);
    }
    return true;
}

std::vector<uint8_t> QVFontFile::Bytes() const {
    std::vector<uint8_t> out(fontName, fontName + kFontNameSize);
    out.reserve(kFontDatSize);
    Put32(out, pageCount);
    Put32(out, lowest);
    Put32(out, highest);
    for (const QV_GLYPH& glyph : glyphs) {
        Put32(out, glyph.page);
        PutFloat(out, glyph.left);
        PutFloat(out, glyph.top);
        PutFloat(out, glyph.right);
        PutFloat(out, glyph.bottom);
    }
    return out;
}

} // namespace Quorvane
