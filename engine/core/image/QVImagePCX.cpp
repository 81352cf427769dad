/*
 * Converts between PCX files and rows of palette indices, with the palette in 6-bit components.
 * Reading goes through the 128-byte header, the run-length rows and, on request, the palette
 * behind them, and stops at the first part that is cut short. Writing produces the same parts in
 * the same order. Runs are kept within a row in both directions.
 */
#include "engine/core/image/QVImagePCX.h"

#include <algorithm>
#include <cstring>

namespace Quorvane::image {

namespace {

constexpr size_t kPcxHeaderBytes = 128;
constexpr uint8_t kManufacturer = 10;
// Both top bits mark a count byte, leaving six bits for the count; hence the longest run of 63.
constexpr uint8_t kRunFlag = 0xC0;
constexpr int32_t kMaxRun = 63;

// Decodes one row of `lineBytes` bytes, keeping the first `width`; a run that
// would pass the row's end stops at it.
bool DecodeRow(ByteReader& in, size_t lineBytes, int32_t width, uint8_t* out) {
    for (size_t x = 0; x < lineBytes;) {
        uint8_t value = 0;
        if (!in.U8(value)) {
            return false;
        }
        size_t count = 1;
        if (value >= kRunFlag) {
            // 0xC5 followed by 0x20 gives five bytes of 0x20. A count of 0 writes nothing but has
            // used up two bytes of input, so the loop still ends.
            count = value & 0x3F;
            if (!in.U8(value)) {
                return false;
            }
        }
        for (const size_t end = std::min(x + count, lineBytes); x < end; ++x) {
            // Bytes beyond the width are row padding: they are counted but not stored.
            if (x < static_cast<size_t>(width)) {
                out[x] = value;
            }
        }
    }
    return true;
}

// A value of 0xC0 or more would be read back as a count, so it goes out as a run of one: 0xC8
// becomes 0xC1 0xC8.
void PutSingle(std::vector<uint8_t>& out, uint8_t value) {
    if (value >= kRunFlag) {
        out.push_back(kRunFlag + 1);
    }
    out.push_back(value);
}

// `run` counts the repeats after the first pixel, and the last pixel is always written on its own.
// Five pixels of 7 give run = 4, so the output is 0xC4 7 and then 7.
void EncodePcxRow(std::vector<uint8_t>& out, const uint8_t* row, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        int32_t run = 0;
        while (x + 1 < width && row[x] == row[x + 1] && run < kMaxRun) {
            ++run;
            ++x;
        }
        if (run > 0) {
            out.push_back(static_cast<uint8_t>(kRunFlag + run));
            out.push_back(row[x]);
        }
        PutSingle(out, row[x]);
    }
}

} // namespace

std::optional<IndexedImage> DecodePCX(const uint8_t* data, size_t size, bool withPalette) {
    ByteReader in(data, size);
    const uint8_t* header = in.Take(kPcxHeaderBytes);
    if (!header || header[0] != kManufacturer || header[3] != 8) {
        return std::nullopt;
    }
    // The corners are inclusive: 0 to 639 is a width of 640.
    const int32_t width = Le16(header + 8) - Le16(header + 4) + 1;
    const int32_t height = Le16(header + 10) - Le16(header + 6) + 1;
    const size_t lineBytes = Le16(header + 66);
    const auto total = ImageBytes(width, height, 1);
    // Every encoded byte pair gives at most 63 bytes of a row.
    const uint64_t leastData = uint64_t{2} * ((lineBytes + kMaxRun - 1) / kMaxRun) * height;
    if (!total || leastData > in.Remaining()) {
        return std::nullopt;
    }
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.indices.resize(*total);
    for (int32_t y = 0; y < height; ++y) {
        if (!DecodeRow(in, lineBytes, width, image.indices.data() + size_t(y) * width)) {
            return std::nullopt;
        }
    }
    if (withPalette) {
        // One marker byte stands between the rows and the 768 palette bytes.
        const uint8_t* entries = in.Skip(1) ? in.Take(768) : nullptr;
        if (!entries) {
            return std::nullopt;
        }
        for (int i = 0; i < 768; ++i) {
            // Brings 8-bit components down to 0..63, so 255 becomes 63.
            image.palette[i / 3][i % 3] = entries[i] / 4;
        }
    }
    return image;
}

// Expects palette components of 0..63: 63 is written as 252, and anything above would wrap in the
// byte.
std::vector<uint8_t> EncodePCX(const uint8_t* indices, int32_t width, int32_t height,
                               const uint8_t (*palette)[3]) {
    std::vector<uint8_t> out(kPcxHeaderBytes, 0);
    out[0] = kManufacturer;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    const auto put16 = [&](size_t at, int32_t value) {
        out[at] = static_cast<uint8_t>(value);
        out[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, 75);
    put16(14, 75);
    out[64] = 0x13;
    out[65] = 1;
    // Rows are written without padding, so the bytes per line equal the width.
    put16(66, width);
    for (int32_t y = 0; y < height; ++y) {
        EncodePcxRow(out, indices + static_cast<size_t>(y) * width, width);
    }
    out.push_back(12);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            out.push_back(static_cast<uint8_t>(palette[i][c] * 4));
        }
    }
    return out;
}

} // namespace Quorvane::image
