/*
 * Converts one pixel at a time between a packed format and A8R8G8B8. ReadArgb loads the pixel's
 * bytes into an integer, cuts out the fields and widens each to 8 bits; WriteArgb takes the high
 * bits of each channel, packs them and stores the bytes. Callers should ask IsConvertibleFormat
 * first, since for other formats ReadArgb gives 0 and WriteArgb leaves the pixel untouched. The
 * three switches must therefore list the same formats.
 */
#include "platform/d3dx9/SurfacePixels.h"

namespace plat::d3dx9 {

namespace {

// Builds the value from the last byte down, so the lowest address ends up in the low bits whatever
// the host's byte order, and the pixel needs no alignment.
uint32_t Load(const uint8_t* pixel, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | pixel[i];
    }
    return value;
}

void Store(uint32_t value, uint8_t* pixel, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        pixel[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Widens a field of `bits` bits to 8 bits, repeating its high bits below.
uint32_t Widen(uint32_t field, int bits) {
    // With 5 bits, 16 becomes 128 | 128 >> 5 = 132, and 31 becomes 248 | 7 = 255, so full
    // intensity stays full. The original field remains in the top bits, which lets Channel recover
    // it exactly.
    uint32_t value = field << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits) {
        value |= value >> filled;
    }
    return value & 0xFF;
}

// Keeps the top `bits` bits of the 8-bit channel starting at `shift`, cutting rather than
// rounding: 132 in red with 5 bits gives 132 >> 3 = 16.
uint32_t Channel(uint32_t argb, int shift, int bits) {
    return (argb >> (shift + 8 - bits)) & ((1u << bits) - 1);
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

bool IsConvertibleFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return true;
    default:
        return false;
    }
}

uint32_t ReadArgb(D3DFORMAT format, const uint8_t* pixel) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return Load(pixel, 4);
    case D3DFMT_X8R8G8B8:
        return Load(pixel, 4) | 0xFF000000u;
    case D3DFMT_R8G8B8:
        return Load(pixel, 3) | 0xFF000000u;
    case D3DFMT_R5G6B5: {
        const uint32_t v = Load(pixel, 2);
        return Pack(0xFF, Widen(v >> 11 & 31, 5), Widen(v >> 5 & 63, 6), Widen(v & 31, 5));
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        const uint32_t v = Load(pixel, 2);
        // The single alpha bit means fully opaque or fully transparent; in X1R5G5B5 the bit is
        // ignored.
        const uint32_t a = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFF : 0;
        return Pack(a, Widen(v >> 10 & 31, 5), Widen(v >> 5 & 31, 5), Widen(v & 31, 5));
    }
    case D3DFMT_A4R4G4B4: {
        const uint32_t v = Load(pixel, 2);
        return Pack(Widen(v >> 12 & 15, 4), Widen(v >> 8 & 15, 4), Widen(v >> 4 & 15, 4),
                    Widen(v & 15, 4));
    }
    default:
        return 0;
    }
}

void WriteArgb(D3DFORMAT format, uint32_t argb, uint8_t* pixel) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // X8R8G8B8 gets the alpha byte too, in the place ReadArgb overrides with 0xFF.
        Store(argb, pixel, 4);
        break;
    case D3DFMT_R8G8B8:
        Store(argb, pixel, 3);
        break;
    case D3DFMT_R5G6B5:
        Store(Channel(argb, 16, 5) << 11 | Channel(argb, 8, 6) << 5 | Channel(argb, 0, 5), pixel,
              2);
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One bit of alpha is its top bit, so an alpha of 128 or more is stored as opaque and
        // anything lower as transparent.
        Store(Channel(argb, 24, 1) << 15 | Channel(argb, 16, 5) << 10 | Channel(argb, 8, 5) << 5 |
                  Channel(argb, 0, 5),
              pixel, 2);
        break;
    case D3DFMT_A4R4G4B4:
        Store(Channel(argb, 24, 4) << 12 | Channel(argb, 16, 4) << 8 | Channel(argb, 8, 4) << 4 |
                  Channel(argb, 0, 4),
              pixel, 2);
        break;
    default:
        break;
    }
}

} // namespace plat::d3dx9
