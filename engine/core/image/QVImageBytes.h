// Bounded reading of picture files held in memory and the size checks every
// picture decoder makes before it allocates: picture files come from maps and
// mods, so no header value is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Quorvane::image {

// The largest width or height any decoder accepts.
inline constexpr uint32_t kMaxImageSide = 16384;
// The largest decoded picture, in bytes.
inline constexpr uint64_t kMaxImageBytes = uint64_t{256} << 20;

// A true-colour picture: rows from the top, 4 bytes per pixel (red, green,
// blue, alpha).
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// A palettised picture: one index byte per pixel, rows from the top, and 256
// palette entries of red, green, blue in 6-bit values (0 to 63).
struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> indices;
    uint8_t palette[256][3] = {};
};

// width × height × bytesPerPixel when both sides lie in 1 .. kMaxImageSide
// and the product stays within kMaxImageBytes; nothing otherwise.
std::optional<size_t> ImageBytes(int64_t width, int64_t height, uint64_t bytesPerPixel);

// Little-endian reads at a position that never pass the end: a read that
// does not fit fails and leaves the position where it was.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return size_ - position_; }
    bool Seek(size_t position);
    bool Skip(size_t count);
    bool Read(void* out, size_t count);
    bool U8(uint8_t& out);
    bool U16(uint16_t& out);
    bool U32(uint32_t& out);
    // The next `count` bytes, or null when fewer remain; the position moves.
    const uint8_t* Take(size_t count);

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

uint16_t Le16(const uint8_t* bytes);
uint32_t Le32(const uint8_t* bytes);
void PutLe16(std::vector<uint8_t>& out, uint32_t value);
void PutLe32(std::vector<uint8_t>& out, uint32_t value);

} // namespace Quorvane::image
