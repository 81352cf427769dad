/*
 * Turns an RGBE file in memory into half floats, one scanline at a time. The text header is read
 * first and gives the size, which is checked against the bytes left before the pixels are
 * allocated. Each scanline is then unpacked into a shared 4-byte-per-pixel buffer and converted
 * into its row of the result. All steps advance the same reader, so their order is the order of
 * the file, and the first failure ends the decoding.
 */
#include "engine/core/image/QVImageHDR.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quorvane::image {

namespace {

// One less than the word buffers in ReadHeader, so a word filling the whole line still fits with
// its terminator.
constexpr size_t kMaxLine = 199;
constexpr const char* kFormatLine = "FORMAT=32-bit_rle_rgbe";

// One line without its end, at most kMaxLine characters; false at the end of
// the data.
bool ReadLine(ByteReader& in, std::string& line) {
    line.clear();
    uint8_t c = 0;
    if (in.Remaining() == 0) {
        return false;
    }
    // The length is tested before a byte is taken, so the rest of an overlong line stays in the
    // reader for the next call.
    while (line.size() < kMaxLine && in.U8(c) && c != '\n') {
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// A decimal number, kept only when it fits a picture side.
bool ParseSide(const char* text, int32_t& out) {
    char* end = nullptr;
    // `end` has to reach the terminator, so "12x" is refused.
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > static_cast<long>(kMaxImageSide)) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

// Reads lines up to the first empty one, with the format line allowed anywhere among them, and
// then the size line. In "-Y 480 +X 640" the second word is the height and the fourth the width.
bool ReadHeader(ByteReader& in, int32_t& width, int32_t& height, std::string& error) {
    std::string line;
    bool format = false;
    while (ReadLine(in, line) && !line.empty()) {
        format = format || line == kFormatLine;
    }
    if (!format) {
        error = "RGBE: no format specifier found";
        return false;
    }
    char words[4][200] = {};
    if (!ReadLine(in, line) ||
        std::sscanf(line.c_str(), "%199s %199s %199s %199s", words[0], words[1], words[2],
                    words[3]) < 4 ||
        !ParseSide(words[1], height) || !ParseSide(words[3], width)) {
        error = "RGBE: unknown image size";
        return false;
    }
    return true;
}

// One colour component of a run-length scanline, stored at every 4th byte.
bool ReadComponent(ByteReader& in, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width;) {
        uint8_t count = 0;
        uint8_t value = 0;
        if (!in.U8(count) || count == 0) {
            return false;
        }
        // A count above 128 repeats one value, so 131 stands for three copies; 1 to 128 announces
        // that many separate bytes.
        const bool run = count > 128;
        const int32_t length = run ? count - 128 : count;
        // Keeps the writes below within the row, as neither kind of packet may cross its end.
        if (length > width - x) {
            return false;
        }
        for (int32_t i = 0; i < length; ++i, ++x) {
            // A run reads its value only on the first turn and reuses it afterwards; separate
            // bytes are read on each turn.
            if ((run && i > 0) || in.U8(value)) {
                out[x * 4] = value;
            } else {
                return false;
            }
        }
    }
    return true;
}

// The first four bytes are either the first pixel of a flat scanline or the mark of a run-length
// one: 2, 2 and the width.
bool ReadScanline(ByteReader& in, int32_t width, uint8_t* rgbe, std::string& error) {
    const uint8_t* start = in.Take(4);
    if (!start) {
        error = "RGBE: not enough data to read in the simple format.";
        return false;
    }
    if (start[0] != 2 || start[1] != 2) {
        std::memcpy(rgbe, start, 4);
        // The first pixel has been taken already. The width is at least 1, so the subtraction
        // cannot wrap.
        if (!in.Read(rgbe + 4, static_cast<size_t>(width) * 4 - 4)) {
            error = "RGBE: not enough data to read in the simple format.";
            return false;
        }
        return true;
    }
    // The width is stored high byte first: 2 and 128 make 640.
    if ((start[2] << 8 | start[3]) != width) {
        error = "RGBE: widths of scanline and image are different.";
        return false;
    }
    // The components follow one another, all of the row's red first and the exponents last; `c` is
    // the offset at which each is interleaved.
    for (int c = 0; c < 4; ++c) {
        if (!ReadComponent(in, width, rgbe + c)) {
            error = "RGBE: difference in size while reading RLE scanline";
            return false;
        }
    }
    return true;
}

// The bias of 136 is 128 for the exponent plus 8 for the byte's scale of 256: a byte of 128 with
// exponent 129 gives 128 / 128 = 1.0. Exponent 0 means black.
void ToHalf(const uint8_t* rgbe, int32_t width, Imath::half* out) {
    for (int32_t x = 0; x < width; ++x, rgbe += 4, out += 4) {
        const int exponent = rgbe[3];
        for (int c = 0; c < 3; ++c) {
            out[c] = exponent == 0 ? 0.0f : std::ldexp(static_cast<float>(rgbe[c]), exponent - 136);
        }
        out[3] = 0.0f;
    }
}

} // namespace

std::optional<HalfImage> DecodeHDR(const uint8_t* data, size_t size, std::string& error) {
    ByteReader in(data, size);
    HalfImage image;
    if (!ReadHeader(in, image.width, image.height, error)) {
        return std::nullopt;
    }
    const auto total = ImageBytes(image.width, image.height, 4 * sizeof(Imath::half));
    // A scanline takes 4 bytes a pixel when flat, and at least 4 bytes and 2
    // per component when run-length coded.
    const uint64_t leastLine = std::min<uint64_t>(uint64_t{4} * image.width, 12);
    // Tested before the allocation, so a short file cannot ask for a huge picture: 640 by 480
    // needs at least 12 * 480 = 5760 bytes.
    if (!total || leastLine * static_cast<uint64_t>(image.height) > in.Remaining()) {
        error = "RGBE: unknown image size";
        return std::nullopt;
    }
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    std::vector<uint8_t> rgbe(static_cast<size_t>(image.width) * 4);
    for (int32_t y = 0; y < image.height; ++y) {
        if (!ReadScanline(in, image.width, rgbe.data(), error)) {
            return std::nullopt;
        }
        ToHalf(rgbe.data(), image.width,
               image.pixels.data() + static_cast<size_t>(y) * image.width * 4);
    }
    return image;
}

} // namespace Quorvane::image
