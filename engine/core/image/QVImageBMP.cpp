/*
 * Turns uncompressed bitmap bytes held in memory into palette indices or RGBA, and builds 8-bit
 * bitmaps. Both decoders keep one order: ReadHeader takes the fields, ImageBytes bounds the sides,
 * HoldsRows compares the rows with the file's length, and only then is pixel memory allocated and
 * filled through ForEachRow. The row arithmetic casts the width to unsigned, so it relies on the
 * bounds check having come first. Rows run bottom up in the file and top down in memory, so
 * reading and writing both turn them over.
 */
#include "engine/core/image/QVImageBMP.h"

namespace Quorvane::image {

namespace {

// The 14-byte file header plus the 40-byte info header.
constexpr size_t kBmpHeaderBytes = 54;
// Where the pixels start in a written file: 54 header bytes plus 256 palette entries of 4 bytes.
constexpr uint32_t kPaletteOffset = 1078;

// Header fields as stored, not yet checked. The sides are signed, so a negative height stays
// negative and ImageBytes refuses it.
struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    uint32_t pixelOffset = 0;
};

// The size test comes first so that the fixed offsets below stay inside the data. The field at
// offset 30 is the compression, where 0 means plain rows. The sides and the depth are left for the
// callers to check.
std::optional<BmpHeader> ReadHeader(const uint8_t* data, size_t size) {
    if (size < kBmpHeaderBytes || data[0] != 'B' || data[1] != 'M' || Le32(data + 30) != 0) {
        return std::nullopt;
    }
    return BmpHeader{static_cast<int32_t>(Le32(data + 18)), static_cast<int32_t>(Le32(data + 22)),
                     Le16(data + 28), Le32(data + 10)};
}

// Rounds up to a multiple of 4, as bitmap rows are stored: 5 becomes 8, and 8 stays 8.
size_t PaddedRow(uint64_t bytes) {
    return static_cast<size_t>((bytes + 3) & ~uint64_t{3});
}

// File bytes of one row. A width of 10 gives 4 bytes at 1 bit, 8 at 4 bits, 12 at 8 bits and 32 at
// 24 bits. The default case is 24 bits, since DecodeBMPIndexed lets no other depth through.
size_t IndexedRowBytes(const BmpHeader& h) {
    switch (h.bits) {
    case 1:
        return PaddedRow((static_cast<uint64_t>(h.width) + 7) / 8);
    case 4:
        return PaddedRow((static_cast<uint64_t>(h.width) + 1) / 2);
    case 8:
        return PaddedRow(static_cast<uint64_t>(h.width));
    default:
        return PaddedRow(static_cast<uint64_t>(h.width) * 3);
    }
}

bool ReadPalette(const uint8_t* data, size_t size, const BmpHeader& h, IndexedImage& image) {
    // Makes entry 1 white. With entry 0 still zero from its initialiser, this is the whole palette
    // of a 1-bit picture; the other depths overwrite it.
    image.palette[1][0] = image.palette[1][1] = image.palette[1][2] = 63;
    if (h.bits == 24) {
        // A grey ramp for the indices GreyIndex produces: 0 to 255 maps to 0 to 63, four
        // neighbouring indices sharing a shade.
        for (int i = 0; i < 256; ++i) {
            image.palette[i][0] = image.palette[i][1] = image.palette[i][2] =
                static_cast<uint8_t>(i / 4);
        }
        return true;
    }
    if (h.bits == 1) {
        return true;
    }
    ByteReader in(data, size);
    // The table is taken whole: 16 entries (64 bytes) at 4 bits, 256 entries (1024 bytes) at 8
    // bits. A file too short for it fails.
    const uint8_t* entries =
        in.Seek(kBmpHeaderBytes) ? in.Take((size_t{1} << h.bits) * 4) : nullptr;
    if (!entries) {
        return false;
    }
    for (int i = 0; i < (1 << h.bits); ++i) {
        // File entries are blue, green, red and a spare byte; dividing by 4 turns 255 into the
        // 6-bit 63.
        image.palette[i][0] = entries[i * 4 + 2] / 4;
        image.palette[i][1] = entries[i * 4 + 1] / 4;
        image.palette[i][2] = entries[i * 4] / 4;
    }
    return true;
}

// Weights of 30, 59 and 11 percent for red, green and blue. Each term is truncated on its own, so
// white gives 76 + 150 + 28 = 254 and the sum always fits a byte.
uint8_t GreyIndex(const uint8_t* bgr) {
    return static_cast<uint8_t>((30 * bgr[2]) / 100 + (59 * bgr[1]) / 100 + (11 * bgr[0]) / 100);
}

void ExpandIndexedRow(const uint8_t* source, int32_t bits, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        switch (bits) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of source[1].
            out[x] = (source[x / 8] >> (7 - x % 8)) & 1;
            break;
        case 4:
            // Even pixels sit in the high four bits, odd ones in the low four.
            out[x] = (x % 2 == 0) ? source[x / 2] >> 4 : source[x / 2] & 0x0F;
            break;
        case 8:
            out[x] = source[x];
            break;
        default:
            out[x] = GreyIndex(source + x * 3);
            break;
        }
    }
}

// Swaps the file's blue, green, red order to red, green, blue. A 24-bit source has no alpha and
// becomes opaque; a 32-bit one keeps its fourth byte.
void ExpandRgbaRow(const uint8_t* source, int32_t bytes, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x, source += bytes, out += 4) {
        out[0] = source[2];
        out[1] = source[1];
        out[2] = source[0];
        out[3] = bytes == 4 ? source[3] : 255;
    }
}

// Whether the file holds every row from the pixel-data offset on.
bool HoldsRows(size_t size, const BmpHeader& h, size_t rowBytes) {
    // The offset is tested first so the subtraction cannot wrap. Because the callers ask this
    // before sizing the pixels, a short file that claims a large picture is refused without that
    // allocation.
    return h.pixelOffset <= size && uint64_t(rowBytes) * uint64_t(h.height) <= size - h.pixelOffset;
}

// Calls expand(file row, picture row) for every row, bottom row of the file
// first; false when the pixel data ends early.
template <class Expand>
bool ForEachRow(const uint8_t* data, size_t size, const BmpHeader& h, size_t rowBytes,
                Expand expand) {
    ByteReader in(data, size);
    if (!in.Seek(h.pixelOffset)) {
        return false;
    }
    for (int32_t i = 0; i < h.height; ++i) {
        const uint8_t* row = in.Take(rowBytes);
        if (!row) {
            return false;
        }
        // The first file row is the bottom one: at height 3, i = 0 goes to picture row 2.
        expand(row, h.height - 1 - i);
    }
    return true;
}

} // namespace

// Returns the stored depth as it is, so a non-zero result does not mean that either decoder
// accepts the picture.
int32_t BMPBitDepth(const uint8_t* data, size_t size) {
    const auto header = ReadHeader(data, size);
    return header ? header->bits : 0;
}

std::optional<IndexedImage> DecodeBMPIndexed(const uint8_t* data, size_t size) {
    const auto h = ReadHeader(data, size);
    if (!h || (h->bits != 1 && h->bits != 4 && h->bits != 8 && h->bits != 24)) {
        return std::nullopt;
    }
    const auto total = ImageBytes(h->width, h->height, 1);
    IndexedImage image;
    // The order matters: an empty total stops bad sides before IndexedRowBytes casts the width.
    if (!total || !HoldsRows(size, *h, IndexedRowBytes(*h)) ||
        !ReadPalette(data, size, *h, image)) {
        return std::nullopt;
    }
    image.width = h->width;
    image.height = h->height;
    image.indices.resize(*total);
    const bool whole = ForEachRow(data, size, *h, IndexedRowBytes(*h), [&](auto row, int32_t y) {
        ExpandIndexedRow(row, h->bits, h->width, image.indices.data() + size_t(y) * h->width);
    });
    return whole ? std::optional<IndexedImage>(std::move(image)) : std::nullopt;
}

std::optional<RgbaImage> DecodeBMP32(const uint8_t* data, size_t size) {
    const auto h = ReadHeader(data, size);
    // A total exists only when the header does, so testing total below also guards the uses of h.
    const auto total = h ? ImageBytes(h->width, h->height, 4) : std::nullopt;
    if (!total || (h->bits != 24 && h->bits != 32)) {
        return std::nullopt;
    }
    const int32_t bytes = h->bits / 8;
    const size_t rowBytes = PaddedRow(static_cast<uint64_t>(h->width) * bytes);
    if (!HoldsRows(size, *h, rowBytes)) {
        return std::nullopt;
    }
    RgbaImage image{h->width, h->height, std::vector<uint8_t>(*total)};
    const bool whole = ForEachRow(data, size, *h, rowBytes, [&](auto row, int32_t y) {
        ExpandRgbaRow(row, bytes, h->width, image.pixels.data() + size_t(y) * h->width * 4);
    });
    return whole ? std::optional<RgbaImage>(std::move(image)) : std::nullopt;
}

// The caller must supply width * height indices, 256 palette entries and positive sides, as
// nothing here checks them.
std::vector<uint8_t> EncodeBMP8(const uint8_t* indices, int32_t width, int32_t height,
                                const uint8_t (*palette)[3]) {
    const size_t rowBytes = PaddedRow(static_cast<uint64_t>(width));
    std::vector<uint8_t> out{'B', 'M'};
    // The whole file's length: a 5x2 picture has 8-byte rows, so 1078 + 16 = 1094.
    PutLe32(out, static_cast<uint32_t>(kPaletteOffset + rowBytes * height));
    PutLe32(out, 0);
    PutLe32(out, kPaletteOffset);
    PutLe32(out, 40);
    PutLe32(out, static_cast<uint32_t>(width));
    PutLe32(out, static_cast<uint32_t>(height));
    PutLe16(out, 1);
    PutLe16(out, 8);
    PutLe32(out, 0);
    PutLe32(out, static_cast<uint32_t>(width * height));
    // Both resolutions and both colour counts; a zero count of used colours means the full 256.
    // These complete the 54 header bytes.
    for (int i = 0; i < 4; ++i) {
        PutLe32(out, 0);
    }
    for (int i = 0; i < 256; ++i) {
        // Written blue first. 63 becomes 252, which ReadPalette divides back to 63, so 6-bit
        // values survive a round trip.
        out.insert(out.end(), {static_cast<uint8_t>(palette[i][2] * 4),
                               static_cast<uint8_t>(palette[i][1] * 4),
                               static_cast<uint8_t>(palette[i][0] * 4), 0});
    }
    for (int32_t y = height; y-- > 0;) {
        const uint8_t* row = indices + static_cast<size_t>(y) * width;
        out.insert(out.end(), row, row + width);
        out.resize(out.size() + (rowBytes - width), 0);
    }
    return out;
}

} // namespace Quorvane::image
