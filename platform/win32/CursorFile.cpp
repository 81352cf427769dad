// Windows cursor files: a directory of images, each a device-independent
// bitmap of colour rows followed by a one-bit transparency mask.
#include "platform/win32/Cursor.h"

#include <cstring>

namespace plat {
namespace {

constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr int32_t kMaxCursorSide = 256;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Bytes of one bitmap row of `width` pixels at `bits` per pixel, padded to 4.
size_t RowBytes(int32_t width, uint32_t bits) {
    return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

struct Bitmap {
    int32_t width;
    int32_t height;
    uint32_t bits;
    const uint8_t* palette; // 4 bytes an entry (blue, green, red, unused)
    uint32_t paletteCount;
    const uint8_t* colour; // rows from the bottom
    const uint8_t* mask;   // rows from the bottom
};

// The colour index or BGRA of pixel x in a row.
void PixelAt(const Bitmap& b, const uint8_t* row, int32_t x, uint8_t* rgba) {
    uint32_t index = 0;
    switch (b.bits) {
    case 32:
        rgba[0] = row[x * 4 + 2];
        rgba[1] = row[x * 4 + 1];
        rgba[2] = row[x * 4 + 0];
        rgba[3] = row[x * 4 + 3];
        return;
    case 24:
        rgba[0] = row[x * 3 + 2];
        rgba[1] = row[x * 3 + 1];
        rgba[2] = row[x * 3 + 0];
        rgba[3] = 255;
        return;
    case 8:
        index = row[x];
        break;
    case 4:
        index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        break;
    default:
        index = (row[x / 8] >> (7 - x % 8)) & 1;
        break;
    }
    const uint8_t* entry = index < b.paletteCount ? b.palette + index * 4 : nullptr;
    rgba[0] = entry ? entry[2] : 0;
    rgba[1] = entry ? entry[1] : 0;
    rgba[2] = entry ? entry[0] : 0;
    rgba[3] = 255;
}

CursorImage Compose(const Bitmap& b) {
    CursorImage image;
    image.width = b.width;
    image.height = b.height;
    image.pixels.resize(static_cast<size_t>(b.width) * b.height * 4);
    const size_t colourRow = RowBytes(b.width, b.bits);
    const size_t maskRow = RowBytes(b.width, 1);
    // A 32-bit image with any alpha keeps it; otherwise the mask decides.
    bool hasAlpha = false;
    for (int32_t y = 0; y < b.height && b.bits == 32; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            hasAlpha = hasAlpha || b.colour[y * colourRow + x * 4 + 3] != 0;
        }
    }
    for (int32_t y = 0; y < b.height; ++y) {
        const int32_t source = b.height - 1 - y;
        const uint8_t* row = b.colour + source * colourRow;
        const uint8_t* mask = b.mask + source * maskRow;
        for (int32_t x = 0; x < b.width; ++x) {
            uint8_t* out = &image.pixels[(static_cast<size_t>(y) * b.width + x) * 4];
            PixelAt(b, row, x, out);
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            if (!hasAlpha) {
                out[3] = transparent ? 0 : 255;
            }
        }
    }
    return image;
}

std::optional<Bitmap> ReadBitmap(const uint8_t* data, size_t size) {
    if (size < kInfoHeaderBytes || Le32(data) != kInfoHeaderBytes) {
        return std::nullopt;
    }
    const auto width = static_cast<int32_t>(Le32(data + 4));
    const auto doubledHeight = static_cast<int32_t>(Le32(data + 8));
    const uint32_t bits = Le16(data + 14);
    const uint32_t compression = Le32(data + 16);
    const uint32_t used = Le32(data + 32);
    if (Le16(data + 12) != 1 || compression != 0 || width <= 0 || width > kMaxCursorSide ||
        doubledHeight <= 0 || doubledHeight % 2 != 0 || doubledHeight / 2 > kMaxCursorSide) {
        return std::nullopt;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    const uint32_t maxPalette = bits <= 8 ? 1u << bits : 0;
    const uint32_t paletteCount = bits <= 8 ? (used ? used : maxPalette) : 0;
    if (paletteCount > maxPalette) {
        return std::nullopt;
    }
    Bitmap b{width,        doubledHeight / 2, bits,   data + kInfoHeaderBytes,
             paletteCount, nullptr,           nullptr};
    const size_t colourBytes = RowBytes(width, bits) * b.height;
    const size_t maskBytes = RowBytes(width, 1) * b.height;
    const size_t needed = kInfoHeaderBytes + size_t{paletteCount} * 4 + colourBytes + maskBytes;
    if (needed > size) {
        return std::nullopt;
    }
    b.colour = b.palette + size_t{paletteCount} * 4;
    b.mask = b.colour + colourBytes;
    return b;
}

} // namespace

std::optional<CursorImage> DecodeCursorFile(const uint8_t* data, size_t size) {
    if (!data || size < kDirectoryBytes + kEntryBytes || Le16(data) != 0 || Le16(data + 2) != 2) {
        return std::nullopt;
    }
    const uint16_t count = Le16(data + 4);
    if (count == 0 || kDirectoryBytes + size_t{count} * kEntryBytes > size) {
        return std::nullopt;
    }
    const uint8_t* entry = data + kDirectoryBytes;
    const uint32_t bytes = Le32(entry + 8);
    const uint32_t offset = Le32(entry + 12);
    if (offset < kDirectoryBytes + size_t{count} * kEntryBytes || offset > size ||
        bytes > size - offset) {
        return std::nullopt;
    }
    const std::optional<Bitmap> bitmap = ReadBitmap(data + offset, bytes);
    if (!bitmap) {
        return std::nullopt;
    }
    CursorImage image = Compose(*bitmap);
    image.hotX = Le16(entry + 4);
    image.hotY = Le16(entry + 6);
    if (image.hotX >= image.width || image.hotY >= image.height) {
        return std::nullopt;
    }
    return image;
}

} // namespace plat
