/*
 * Turns TGA bytes into RGBA pixels and RGBA pixels back into TGA bytes. Decoding checks the header
 * and the least possible data size before it allocates the picture, then reads each stored row
 * straight into its final place and mirrors it there if needed. One ByteReader carries the
 * position through header, id field and rows, so rows must be read in stored order, each consuming
 * exactly its own bytes. Encoding writes the header and then the rows in the order given, either
 * pixel by pixel or as packets that stay within a row.
 */
#include "engine/core/image/QVImageTGA.h"

#include <algorithm>
#include <cstring>

namespace Quorvane::image {

namespace {

constexpr size_t kTgaHeaderBytes = 18;
constexpr uint8_t kRunLengthTrueColour = 10;
constexpr uint8_t kTopFirst = 0x20;
constexpr uint8_t kRightToLeft = 0x10;
constexpr int32_t kMaxPacket = 128;

// Swaps blue and red, since TGA stores blue first. Three-byte pixels carry no alpha and become
// opaque.
void ToRgba(const uint8_t* bgr, int32_t bytes, uint8_t* out) {
    out[0] = bgr[2];
    out[1] = bgr[1];
    out[2] = bgr[0];
    out[3] = bytes == 4 ? bgr[3] : 255;
}

bool ReadPlainRow(ByteReader& in, int32_t width, int32_t bytes, uint8_t* row) {
    const uint8_t* source = in.Take(static_cast<size_t>(width) * static_cast<size_t>(bytes));
    if (!source) {
        return false;
    }
    for (int32_t x = 0; x < width; ++x) {
        ToRgba(source + x * bytes, bytes, row + x * 4);
    }
    return true;
}

// Packets that would run past the row's end are read whole, and the pixels
// beyond the row dropped.
bool ReadPackedRow(ByteReader& in, int32_t width, int32_t bytes, uint8_t* row) {
    for (int32_t x = 0; x < width;) {
        uint8_t packet = 0;
        if (!in.U8(packet)) {
            return false;
        }
        // The low seven bits hold the count minus one: 0x83 is a run of 4 pixels, 0x03 is 4
        // separate pixels.
        const int32_t count = (packet & 0x7F) + 1;
        const bool run = (packet & 0x80) != 0;
        // A run stores one pixel however long it is. The full count is taken even past the row's
        // end, so the reader lands on the next packet.
        const uint8_t* source = in.Take(static_cast<size_t>(run ? 1 : count) * bytes);
        if (!source) {
            return false;
        }
        // With width 10, x at 8 and a count of 5, only 2 pixels are kept and x ends exactly at 10.
        const int32_t kept = std::min(count, width - x);
        for (int32_t i = 0; i < kept; ++i, ++x) {
            ToRgba(source + (run ? 0 : i * bytes), bytes, row + x * 4);
        }
    }
    return true;
}

void Mirror(uint8_t* row, int32_t width) {
    // The middle pixel of an odd width stays where it is.
    for (int32_t left = 0, right = width - 1; left < right; ++left, --right) {
        std::swap_ranges(row + left * 4, row + left * 4 + 4, row + right * 4);
    }
}

bool SamePixel(const uint8_t* rgba, int32_t a, int32_t b) {
    return std::memcmp(rgba + a * 4, rgba + b * 4, 4) == 0;
}

void PutBgra(std::vector<uint8_t>& out, const uint8_t* pixel) {
    out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
}

void EncodeTgaRow(std::vector<uint8_t>& out, const uint8_t* row, int32_t width) {
    for (int32_t x = 0; x < width;) {
        int32_t count = 1;
        if (x + 1 < width && SamePixel(row, x, x + 1)) {
            while (count < kMaxPacket && x + count < width && SamePixel(row, x, x + count)) {
                ++count;
            }
            out.push_back(static_cast<uint8_t>(0x80 | (count - 1)));
            PutBgra(out, row + x * 4);
        } else {
            // A literal packet ends just before a pixel equal to its right neighbour, leaving that
            // pair to start a run. Pixels A B C C give header 0x01 with A and B, then header 0x81
            // with C.
            while (count < kMaxPacket && x + count < width &&
                   !(x + count + 1 < width && SamePixel(row, x + count, x + count + 1))) {
                ++count;
            }
            out.push_back(static_cast<uint8_t>(count - 1));
            for (int32_t i = 0; i < count; ++i) {
                PutBgra(out, row + (x + i) * 4);
            }
        }
        x += count;
    }
}

} // namespace

std::optional<RgbaImage> DecodeTGA(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const uint8_t* header = in.Take(kTgaHeaderBytes);
    // Byte 0 is the length of the id field between header and pixels; it must be skipped or every
    // row would be read shifted.
    if (!header || header[1] != 0 || !in.Skip(header[0])) {
        return std::nullopt;
    }
    const int32_t width = Le16(header + 12);
    const int32_t height = Le16(header + 14);
    const int32_t bytes = header[16] / 8;
    const auto total = ImageBytes(width, height, 4);
    if ((header[16] != 24 && header[16] != 32) || !total) {
        return std::nullopt;
    }
    const bool packed = header[2] == kRunLengthTrueColour;
    // The least data the rows take: whole pixels, or one run packet for every
    // 128 pixels.
    const uint64_t perRow = packed ? ((uint64_t(width) + kMaxPacket - 1) / kMaxPacket) * (1 + bytes)
                                   : uint64_t(width) * bytes;
    // A packed row of 300 pixels at 24 bits needs at least (300 + 127) / 128 = 3 packets of 4
    // bytes, so 12 bytes. Testing this first keeps a tiny file that claims a huge size from
    // causing a large allocation.
    if (perRow * uint64_t(height) > in.Remaining()) {
        return std::nullopt;
    }
    RgbaImage image{width, height, std::vector<uint8_t>(*total)};
    for (int32_t stored = 0; stored < height; ++stored) {
        // Without the flag the bottom row is stored first: at height 4, stored row 0 goes to y 3.
        const int32_t y = (header[17] & kTopFirst) ? stored : height - 1 - stored;
        uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * width * 4;
        const bool read =
            packed ? ReadPackedRow(in, width, bytes, row) : ReadPlainRow(in, width, bytes, row);
        if (!read) {
            return std::nullopt;
        }
        if (header[17] & kRightToLeft) {
            Mirror(row, width);
        }
    }
    return image;
}

std::vector<uint8_t> EncodeTGA(const uint8_t* rgba, int32_t width, int32_t height, bool runLength) {
    std::vector<uint8_t> out(kTgaHeaderBytes, 0);
    out[2] = runLength ? kRunLengthTrueColour : 2;
    // Sizes are little-endian 16-bit values, so 640 becomes 0x80, 0x02. Width and height must fit
    // in 16 bits, as higher bits are not written.
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 32;
    out[17] = kTopFirst;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * width * 4;
        if (runLength) {
            EncodeTgaRow(out, row, width);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            PutBgra(out, row + x * 4);
        }
    }
    return out;
}

} // namespace Quorvane::image
