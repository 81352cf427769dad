/*
 * Keeps a file's bytes in one malloc'ed buffer and serves the stream calls from it. The position
 * counts from the first visible byte, while length and capacity count from the start of the
 * buffer; Offset, 3 with a hidden mark and 0 without, links the two.
 */
#include "game/foundation/files/CWMemFile.h"

#include "game/foundation/log/GameLog.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kGrowStep = 1024;
constexpr uint8_t kMark[3] = {0xEF, 0xBB, 0xBF};

} // namespace

CWMemFile::~CWMemFile() {
    std::free(buffer_);
}

int CWMemFile::Close() {
    std::free(buffer_);
    buffer_ = nullptr;
    mark_ = false;
    // Mark and length are cleared together: a mark left on with length 0 would make Size wrap
    // below zero.
    position_ = capacity_ = length_ = 0;
    return 0;
}

bool CWMemFile::Open(const std::string&, const char*) {
    return false;
}

bool CWMemFile::Write(const void* bytes, uint32_t count) {
    if (count == 0)
        return true;
    // The sum is taken in 64 bits, so a position near the 32-bit limit is refused instead of
    // wrapping to a small offset.
    const uint64_t offset = uint64_t{position_} + Offset();
    const uint64_t end = offset + count;
    if (end > UINT32_MAX || !Reserve(static_cast<uint32_t>(end))) {
        Log("Memory file: cannot hold %llu bytes", static_cast<unsigned long long>(end));
        return false;
    }
    std::memcpy(buffer_ + offset, bytes, count);
    position_ += count;
    if (end > length_)
        length_ = static_cast<uint32_t>(end);
    return true;
}

uint32_t CWMemFile::Read(void* bytes, uint32_t count) {
    const uint32_t size = Size();
    // Seek accepts positions past the end; stopping here keeps the subtraction below from
    // wrapping.
    if (count == 0 || position_ >= size)
        return 0;
    if (count > size - position_)
        count = size - position_;
    std::memcpy(bytes, buffer_ + Offset() + position_, count);
    position_ += count;
    return count;
}

uint32_t CWMemFile::Size() const {
    return length_ - Offset();
}

void CWMemFile::Attach(uint8_t* buffer, uint32_t length, bool checkMark) {
    if (buffer_ != buffer)
        std::free(buffer_);
    buffer_ = buffer;
    capacity_ = length_ = length;
    position_ = 0;
    // Three bytes holding just the mark stay visible as data.
    mark_ = checkMark && buffer && length > 3 && std::memcmp(buffer, kMark, 3) == 0;
}

uint8_t* CWMemFile::Detach() {
    uint8_t* buffer = buffer_;
    // Cleared first, so that Close frees nothing and the caller's buffer survives.
    buffer_ = nullptr;
    Close();
    return buffer;
}

bool CWMemFile::Reserve(uint32_t needed) {
    if (capacity_ >= needed)
        return true;
    // Rounds the shortfall up to whole steps: from capacity 1024, a need of 1025 gives one step
    // and 2048 bytes.
    const uint64_t steps = (uint64_t{needed} - capacity_ + kGrowStep - 1) / kGrowStep;
    const uint64_t grown = capacity_ + steps * kGrowStep;
    if (grown > UINT32_MAX)
        return false;
    // The result is held apart because a failed realloc leaves the old block valid and still owned
    // here.
    void* buffer = std::realloc(buffer_, static_cast<size_t>(grown));
    if (!buffer)
        return false;
    buffer_ = static_cast<uint8_t*>(buffer);
    capacity_ = static_cast<uint32_t>(grown);
    return true;
}

void PutU32(CWMemFile& stream, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.Write(bytes, 4);
}
