/*
 * Supplies the size check and the bounded little-endian access that the picture decoders build on.
 * In ByteReader, every read goes through Take and every move through Take or Seek, which keep the
 * position at or below the size, so Remaining cannot wrap.
 */
#include "engine/core/image/QVImageBytes.h"

#include <cstring>

namespace Quorvane::image {

// Checking the sides first keeps the product far from 64-bit overflow for small pixel sizes. At 4
// bytes a pixel, 8192x8192 is exactly 256 MiB and passes, while 16384x16384 is refused.
std::optional<size_t> ImageBytes(int64_t width, int64_t height, uint64_t bytesPerPixel) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        return std::nullopt;
    }
    const uint64_t bytes =
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    if (bytesPerPixel == 0 || bytes > kMaxImageBytes) {
        return std::nullopt;
    }
    return static_cast<size_t>(bytes);
}

// The end itself is a valid position, with nothing remaining.
bool ByteReader::Seek(size_t position) {
    if (position > size_) {
        return false;
    }
    position_ = position;
    return true;
}

bool ByteReader::Skip(size_t count) {
    // Compares with what remains before adding, so a huge count cannot wrap the sum.
    return count <= Remaining() && Seek(position_ + count);
}

bool ByteReader::Read(void* out, size_t count) {
    const uint8_t* bytes = Take(count);
    if (!bytes) {
        return false;
    }
    if (count) {
        std::memcpy(out, bytes, count);
    }
    return true;
}

const uint8_t* ByteReader::Take(size_t count) {
    if (count > Remaining()) {
        return nullptr;
    }
    const uint8_t* bytes = data_ + position_;
    position_ += count;
    return bytes;
}

bool ByteReader::U8(uint8_t& out) {
    return Read(&out, 1);
}

bool ByteReader::U16(uint16_t& out) {
    const uint8_t* bytes = Take(2);
    if (bytes) {
        out = Le16(bytes);
    }
    return bytes != nullptr;
}

bool ByteReader::U32(uint32_t& out) {
    const uint8_t* bytes = Take(4);
    if (bytes) {
        out = Le32(bytes);
    }
    return bytes != nullptr;
}

uint16_t Le16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Le32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

// Stores the low 16 bits, low byte first; higher bits are dropped.
void PutLe16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

} // namespace Quorvane::image
