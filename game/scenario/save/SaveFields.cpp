/*
 * Turns single values into little-endian bytes and back for the archive. A typical field routine
 * encodes the current value into a local buffer, hands that to Bytes and decodes whatever the
 * buffer then holds, so an item that is not read gives the old value back. The width of an item is
 * part of the format, since four-byte items alone enter the archive's sum.
 */
#include "game/scenario/save/SaveFields.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace SaveFields {

namespace {

void Put16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t Get16(const uint8_t* in) {
    return static_cast<uint16_t>(in[0] | in[1] << 8);
}

void PutVec2(uint8_t* out, const FixedVec2& value) {
    PutFixed(out, value.x);
    PutFixed(out + 8, value.y);
}

FixedVec2 GetVec2(const uint8_t* in) {
    return FixedVec2{GetFixed(in), GetFixed(in + 8)};
}

} // namespace

void PutWord(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// The raw 64 bits go low word first: 0x0000000100000002 is stored as 02 00 00 00 01 00 00 00.
void PutFixed(uint8_t* out, FixedPos value) {
    const auto raw = static_cast<uint64_t>(value.raw);
    PutWord(out, static_cast<uint32_t>(raw));
    PutWord(out + 4, static_cast<uint32_t>(raw >> 32));
}

FixedPos GetFixed(const uint8_t* in) {
    const uint64_t raw = uint64_t{GetWord(in)} | uint64_t{GetWord(in + 4)} << 32;
    return FixedPos::FromRaw(static_cast<int64_t>(raw));
}

void Int16(SaveArchive& archive, int16_t& value, int32_t minVersion) {
    uint8_t bytes[2];
    Put16(bytes, static_cast<uint16_t>(value));
    archive.Bytes(bytes, sizeof bytes, minVersion);
    value = static_cast<int16_t>(Get16(bytes));
}

void Byte(SaveArchive& archive, uint8_t& value, int32_t minVersion) {
    archive.Bytes(&value, 1, minVersion);
}

void SignedByte(SaveArchive& archive, int8_t& value) {
    auto byte = static_cast<uint8_t>(value);
    archive.Bytes(&byte, 1, 0);
    value = static_cast<int8_t>(byte);
}

void Flag(SaveArchive& archive, bool& value) {
    uint8_t byte = value ? 1 : 0;
    archive.Bytes(&byte, 1, 0);
    value = byte != 0;
}

void UInt(SaveArchive& archive, uint32_t& value) {
    uint8_t bytes[4];
    PutWord(bytes, value);
    archive.Bytes(bytes, sizeof bytes, 0);
    value = GetWord(bytes);
}

void Float(SaveArchive& archive, float& value) {
    auto bits = std::bit_cast<uint32_t>(value);
    UInt(archive, bits);
    value = std::bit_cast<float>(bits);
}

void Fixed(SaveArchive& archive, FixedPos& value) {
    uint8_t bytes[8];
    PutFixed(bytes, value);
    archive.Bytes(bytes, sizeof bytes, 0);
    value = GetFixed(bytes);
}

void Vec2(SaveArchive& archive, FixedVec2& value) {
    uint8_t bytes[16];
    PutVec2(bytes, value);
    archive.Bytes(bytes, sizeof bytes, 0);
    value = GetVec2(bytes);
}

void Pose(SaveArchive& archive, FixedPose& value) {
    uint8_t bytes[32];
    PutVec2(bytes, value.position);
    PutVec2(bytes + 16, value.facing);
    archive.Bytes(bytes, sizeof bytes, 0);
    value.position = GetVec2(bytes);
    value.facing = GetVec2(bytes + 16);
}

void Name(SaveArchive& archive, std::string& text) {
    char field[kNameSize] = {};
    // At most 255 characters fit before the closing zero. The string is assigned back in both
    // directions, so storing one of 300 characters also cuts the caller's string to 255.
    std::memcpy(field, text.data(), std::min<size_t>(text.size(), kNameSize - 1));
    Name(archive, field);
    text.assign(field, strnlen(field, kNameSize));
}

void Name(SaveArchive& archive, char (&field)[kNameSize]) {
    char block[kNameSize] = {};
    // Copying just the text into a zeroed block keeps leftovers behind the terminator out of the
    // file. The same trimming then runs on what was loaded, and the cap of 255 leaves the last
    // byte zero.
    std::memcpy(block, field, strnlen(field, kNameSize - 1));
    archive.Bytes(block, kNameSize, 0);
    const size_t length = strnlen(block, kNameSize - 1);
    std::fill(block + length, block + kNameSize, '\0');
    std::memcpy(field, block, kNameSize);
}

void Reserved(SaveArchive& archive, uint32_t size) {
    uint8_t zeros[kReservedMax] = {};
    archive.Bytes(zeros, std::min<uint32_t>(size, kReservedMax), 0);
}

bool CountFits(SaveArchive& archive, int64_t count, uint32_t itemBytes) {
    if (archive.storing)
        return true;
    // The product is taken in 64 bits, where an int32 count times a 32-bit size cannot wrap. Three
    // items of 4 bytes need 12 bytes left; a count of 0 fits even at the end.
    const bool fits = !archive.Failed() && count >= 0 &&
                      static_cast<uint64_t>(count) * itemBytes <= archive.BytesLeft();
    if (!fits)
        archive.MarkFailed();
    return fits;
}

bool Count(SaveArchive& archive, int32_t& count, int32_t bound, uint32_t itemBytes) {
    archive.Int(count, 0);
    if (archive.storing)
        return true;
    // A count that could not be read still holds the caller's number; CountFits refuses it because
    // the archive has failed.
    const bool fits = count <= bound && CountFits(archive, count, itemBytes);
    if (!fits) {
        archive.MarkFailed();
        count = 0;
    }
    return fits;
}

} // namespace SaveFields
