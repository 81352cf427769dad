/*
 * Turns message fields into big-endian bytes and back. Writes append to an owned vector, while
 * reads move pos_ through borrowed bytes after Take has granted all the bytes a field needs. Both
 * ends must use the same fields in the same order, as nothing in the bytes tells their types.
 */
#include "platform/net/BitStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

BitStream::BitStream(const uint8_t* data, size_t size) : in_(data), inSize_(size), reading_(true) {}

// Sends the low `count` bytes of the value, highest first: 0x1234 with a count of 2 gives 12, then
// 34.
void BitStream::WriteBigEndian(uint64_t value, size_t count) {
    for (size_t i = count; i-- > 0;)
        out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void BitStream::Write(uint8_t value) {
    out_.push_back(value);
}

void BitStream::Write(uint16_t value) {
    WriteBigEndian(value, 2);
}

void BitStream::Write(uint32_t value) {
    WriteBigEndian(value, 4);
}

void BitStream::Write(uint64_t value) {
    WriteBigEndian(value, 8);
}

void BitStream::Write(float value) {
    Write(std::bit_cast<uint32_t>(value));
}

void BitStream::WriteBytes(const uint8_t* data, size_t size) {
    out_.insert(out_.end(), data, data + size);
}

void BitStream::WriteText(const std::string& text, size_t maxChars) {
    const size_t count = std::min({text.size(), maxChars, size_t{0xFFFF}});
    // The count is already capped at 0xFFFF, so the cast loses nothing; it also picks the two-byte
    // overload.
    Write(static_cast<uint16_t>(count));
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), count);
}

// pos_ never passes inSize_, so the subtraction cannot wrap, while pos_ + count could. A stream
// made for writing fails here too.
bool BitStream::Take(size_t count) {
    if (failed_ || !reading_ || inSize_ - pos_ < count) {
        failed_ = true;
        return false;
    }
    return true;
}

// Checks nothing itself: Take must have granted `count` bytes just before.
uint64_t BitStream::ReadBigEndian(size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | in_[pos_++];
    return value;
}

bool BitStream::Read(uint8_t& value) {
    if (!Take(1))
        return false;
    value = in_[pos_++];
    return true;
}

bool BitStream::Read(uint16_t& value) {
    if (!Take(2))
        return false;
    value = static_cast<uint16_t>(ReadBigEndian(2));
    return true;
}

bool BitStream::Read(uint32_t& value) {
    if (!Take(4))
        return false;
    value = static_cast<uint32_t>(ReadBigEndian(4));
    return true;
}

bool BitStream::Read(uint64_t& value) {
    if (!Take(8))
        return false;
    value = ReadBigEndian(8);
    return true;
}

bool BitStream::Read(int32_t& value) {
    uint32_t raw = 0;
    // When this fails raw is still 0, so the caller's value becomes 0, whereas the unsigned reads
    // leave it as it was.
    const bool ok = Read(raw);
    value = static_cast<int32_t>(raw);
    return ok;
}

bool BitStream::Read(int64_t& value) {
    uint64_t raw = 0;
    const bool ok = Read(raw);
    value = static_cast<int64_t>(raw);
    return ok;
}

bool BitStream::Read(float& value) {
    uint32_t raw = 0;
    const bool ok = Read(raw);
    value = std::bit_cast<float>(raw);
    return ok;
}

bool BitStream::ReadBytes(uint8_t* data, size_t size) {
    if (!Take(size))
        return false;
    std::memcpy(data, in_ + pos_, size);
    pos_ += size;
    return true;
}

bool BitStream::ReadText(std::string& text, size_t maxChars) {
    uint16_t count = 0;
    if (!Read(count))
        return false;
    if (count > maxChars) {
        failed_ = true;
        return false;
    }
    if (!Take(count))
        return false;
    text.assign(reinterpret_cast<const char*>(in_ + pos_), count);
    pos_ += count;
    return true;
}
