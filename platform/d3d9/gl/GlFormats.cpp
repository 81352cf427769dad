/*
 * Maps Direct3D texture formats to OpenGL upload descriptions through one constant table, kRows.
 * GlFormatOf searches it row by row, GlFloatTarget tests the type that lookup gives, and
 * GlRenderable falls back on GlFloatTarget for formats outside its own short list.
 * GlTextureFormats walks the same table, so a new row is listed and found without further changes.
 * Two rows also name a conversion that rewrites 2-byte source texels as 4-byte ones.
 */
#include "platform/d3d9/gl/GlFormats.h"

#include "platform/d3d9/gl/GlApi.h"

#include <algorithm>

namespace plat::gld3d {

namespace {

constexpr GLenum kDxt1 = 0x83F1; // COMPRESSED_RGBA_S3TC_DXT1
constexpr GLenum kDxt3 = 0x83F2;
constexpr GLenum kDxt5 = 0x83F3;

// Each array gives the sources of the sampled red, green, blue and alpha, in that order; GL_ONE
// and GL_ZERO ignore the texture. With kLuminanceAlpha a stored pair (200, 50) reads as (200, 200,
// 200, 50).
constexpr std::array<int32_t, 4> kRgba{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
constexpr std::array<int32_t, 4> kRgb1{GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
constexpr std::array<int32_t, 4> kLuminance{GL_RED, GL_RED, GL_RED, GL_ONE};
constexpr std::array<int32_t, 4> kLuminanceAlpha{GL_RED, GL_RED, GL_RED, GL_GREEN};
constexpr std::array<int32_t, 4> kAlpha{GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
constexpr std::array<int32_t, 4> kRed{GL_RED, GL_ONE, GL_ONE, GL_ONE};
constexpr std::array<int32_t, 4> kRedGreen{GL_RED, GL_GREEN, GL_ONE, GL_ONE};

// Signed 5-bit U and V, unsigned 6-bit L, to signed bytes U, V, L.
void FromL6V5U5(const uint8_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i, in += 2, out += 4) {
        // Low byte first: U is bits 0 to 4, V bits 5 to 9 and L bits 10 to 15.
        const int32_t v = in[0] | in[1] << 8;
        // -16 .. 15 to -127 .. 127 (both ends read -1 and 1).
        const auto snorm = [](int32_t bits) {
            // Bit 4 is the sign: 31 becomes -1 and scales to -8, while 16 becomes -16, scales to
            // -135 and needs the clamp to end at -127.
            const int32_t value = bits & 16 ? bits - 32 : bits;
            return static_cast<uint8_t>(
                static_cast<int8_t>(std::clamp(value * 127 / 15, -127, 127)));
        };
        out[0] = snorm(v & 31);
        out[1] = snorm(v >> 5 & 31);
        // L stops at 127 because the row uploads signed bytes: 63 gives 127 and 32 gives 64.
        out[2] = static_cast<uint8_t>((v >> 10 & 63) * 127 / 63);
        out[3] = 127;
    }
}

// 3-3-2 colour and 8-bit alpha to B, G, R, A bytes.
void FromA8R3G3B2(const uint8_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i, in += 2, out += 4) {
        // Dividing by the field's maximum makes full bits reach 255: blue 2 of 3 gives 170, green
        // 3 of 7 gives 109.
        out[0] = static_cast<uint8_t>((in[0] & 3) * 255 / 3);
        out[1] = static_cast<uint8_t>((in[0] >> 2 & 7) * 255 / 7);
        out[2] = static_cast<uint8_t>((in[0] >> 5 & 7) * 255 / 7);
        out[3] = in[1];
    }
}

struct Row {
    D3DFORMAT d3d;
    GlFormat gl;
};

// Where a row has a conversion, its format and type describe the converted texels, and the 4 after
// the function must match the bytes it writes per texel. Compressed rows leave format and type 0.
constexpr Row kRows[] = {
    {D3DFMT_A8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kRgba, false}},
    {D3DFMT_X8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kRgb1, false}},
    {D3DFMT_A8B8G8R8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kRgba, false}},
    {D3DFMT_X8B8G8R8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kRgb1, false}},
    {D3DFMT_R5G6B5, {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRgb1, false}},
    {D3DFMT_A1R5G5B5, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgba, false}},
    {D3DFMT_X1R5G5B5, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgb1, false}},
    {D3DFMT_A4R4G4B4, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRgba, false}},
    {D3DFMT_X4R4G4B4, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRgb1, false}},
    {D3DFMT_L8, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, kLuminance, false}},
    {D3DFMT_A8, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, kAlpha, false}},
    {D3DFMT_A8L8, {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, kLuminanceAlpha, false}},
    {D3DFMT_L16, {GL_R16, GL_RED, GL_UNSIGNED_SHORT, kLuminance, false}},
    {D3DFMT_R3G3B2, {GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, kRgb1, false}},
    {D3DFMT_A8R3G3B2, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kRgba, false, FromA8R3G3B2, 4}},
    {D3DFMT_V8U8, {GL_RG8_SNORM, GL_RG, GL_BYTE, kRedGreen, false}},
    {D3DFMT_L6V5U5, {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, kRgb1, false, FromL6V5U5, 4}},
    {D3DFMT_DXT1, {kDxt1, 0, 0, kRgba, true}},
    {D3DFMT_DXT2, {kDxt3, 0, 0, kRgba, true}},
    {D3DFMT_DXT3, {kDxt3, 0, 0, kRgba, true}},
    {D3DFMT_DXT4, {kDxt5, 0, 0, kRgba, true}},
    {D3DFMT_DXT5, {kDxt5, 0, 0, kRgba, true}},
    {D3DFMT_R16F, {GL_R16F, GL_RED, GL_HALF_FLOAT, kRed, false}},
    {D3DFMT_G16R16F, {GL_RG16F, GL_RG, GL_HALF_FLOAT, kRedGreen, false}},
    {D3DFMT_A16B16G16R16F, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, kRgba, false}},
    {D3DFMT_R32F, {GL_R32F, GL_RED, GL_FLOAT, kRed, false}},
    {D3DFMT_G32R32F, {GL_RG32F, GL_RG, GL_FLOAT, kRedGreen, false}},
    {D3DFMT_A32B32G32R32F, {GL_RGBA32F, GL_RGBA, GL_FLOAT, kRgba, false}},
};

} // namespace

bool GlFloatTarget(D3DFORMAT format, GlFormat& out) {
    // `out` is also overwritten when a known format turns out not to be floating-point, so callers
    // must go by the result.
    return GlFormatOf(format, out) && (out.type == GL_HALF_FLOAT || out.type == GL_FLOAT);
}

bool GlRenderable(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return true;
    default: {
        GlFormat gl;
        return GlFloatTarget(format, gl);
    }
    }
}

std::vector<D3DFORMAT> GlTextureFormats() {
    std::vector<D3DFORMAT> formats;
    for (const Row& row : kRows) {
        formats.push_back(row.d3d);
    }
    return formats;
}

bool GlFormatOf(D3DFORMAT format, GlFormat& out) {
    for (const Row& row : kRows) {
        if (row.d3d == format) {
            out = row.gl;
            return true;
        }
    }
    return false;
}

} // namespace plat::gld3d
