// The field kinds of saved records, each encoded byte by byte in
// little-endian order and handed to the archive as one item of its width:
// the same call writes the field when storing and reads it when loading, and
// a field the archive does not read (a later version's, or after a failure)
// keeps its value. Counts read from a file are checked against their bound
// and the bytes left before anything is sized by them.
#pragma once
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/fixed/FixedVec.h"
#include "game/scenario/save/SaveArchive.h"

#include <cstdint>
#include <string>

namespace SaveFields {

inline constexpr int kNameSize = 256;
// A stored command: four ints, two points, an amount, three ints, an int and
// two texts.
inline constexpr uint32_t kCommandBytes = 4 * 4 + 16 + 16 + 8 + 3 * 4 + 4 + 2 * kNameSize;

void Int16(SaveArchive& archive, int16_t& value, int32_t minVersion = 0);
void Byte(SaveArchive& archive, uint8_t& value, int32_t minVersion = 0);
void SignedByte(SaveArchive& archive, int8_t& value);
// A bool as one byte; any non-zero byte reads as true.
void Flag(SaveArchive& archive, bool& value);
void UInt(SaveArchive& archive, uint32_t& value);
// A float's IEEE bits as a summed 4-byte item.
void Float(SaveArchive& archive, float& value);
void Fixed(SaveArchive& archive, FixedPos& value);
void Vec2(SaveArchive& archive, FixedVec2& value);
void Pose(SaveArchive& archive, FixedPose& value);
// A 256-byte zero-filled text field; a loaded text ends at its first zero
// byte and at 255 characters.
void Name(SaveArchive& archive, std::string& text);
void Name(SaveArchive& archive, char (&field)[kNameSize]);
// One item of zero bytes (at most 16), read and dropped; a 4-byte one still
// feeds the sum.
inline constexpr uint32_t kReservedMax = 16;
void Reserved(SaveArchive& archive, uint32_t size);
// A 4-byte count of items of `itemBytes` bytes each. Loading refuses (and
// marks the archive failed) a negative count, one above `bound` or one whose
// items cannot fit in the bytes left; false then, and `count` is 0.
bool Count(SaveArchive& archive, int32_t& count, int32_t bound, uint32_t itemBytes);

// Loading: whether `count` items of `itemBytes` bytes each can still be in
// the file; marks the archive failed when not (or when the count is
// negative). Always true when storing.
bool CountFits(SaveArchive& archive, int64_t count, uint32_t itemBytes);

// Encoding helpers for raw blocks made of several elements.
void PutFixed(uint8_t* out, FixedPos value);
FixedPos GetFixed(const uint8_t* in);
void PutWord(uint8_t* out, uint32_t value);
uint32_t GetWord(const uint8_t* in);

} // namespace SaveFields
