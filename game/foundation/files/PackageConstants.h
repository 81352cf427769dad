// The fixed values that every data package, its builder and reader and every
// multiplayer peer share: the scrambler table, the directory byte offset and
// the weights and addend of the integrity sums. Changing any of them makes
// every existing package and check sum unreadable or different.
#pragma once
#include <array>
#include <cstdint>

namespace package {

// XOR bytes of the scrambler; a 0 stands for 0x80.
constexpr std::array<uint8_t, 50> kScramblerTable = {
    0x3A, 0x91, 0x5C, 0x07, 0xE4, 0x22, 0xB8, 0x6F, 0x00, 0x4D, 0xA3, 0x19, 0xD6,
    0x71, 0x2E, 0xC5, 0x88, 0x13, 0xFA, 0x64, 0x9B, 0x37, 0x00, 0xE9, 0x52, 0x0C,
    0xB1, 0x7D, 0x46, 0xDF, 0x2A, 0x95, 0x68, 0xC3, 0x1E, 0xA7, 0x5B, 0xF0, 0x39,
    0x84, 0x0D, 0x6A, 0xCE, 0x27, 0xB3, 0x4F, 0x96, 0xE1, 0x5D, 0x72};

// Added to every byte of the directory records as stored.
constexpr uint8_t kDirectoryOffset = 0x5B;

// The integrity sums: the addend A and the weights W[0..24].
constexpr uint64_t kSumAddend = 0x3C6EF372FE94F82BULL;
constexpr std::array<int32_t, 25> kSumWeights = {
    1103, -2281, 3517, 97,    -4513, 6007, -719, 8191, -15,   2039, -3301, 127, 5653,
    -881, 4099,  -61,  10007, -2749, 1301, -37,  7919, -6131, 433,  -1009, 2801};

} // namespace package
