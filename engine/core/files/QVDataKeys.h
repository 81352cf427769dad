// The constants that the engine's data files are made with: the scrambler of
// library-archive entry names and the weights and start value of the
// level-data check sum. Archives and level data built with other values do not
// read back, so they are kept here, once, for the engine and the tools.
#pragma once

#include <cstdint>

namespace Quorvane::DataKeys {

// Name scrambler: state = state × multiplier + addend, kept to the remainder
// modulo 2^16; each output is state / 2^16 × scale.
inline constexpr int32_t kScramblerMultiplier = 4271;
inline constexpr int32_t kScramblerAddend = 859;
inline constexpr int32_t kScramblerModulus = 65536;
inline constexpr float kScramblerScale = 61.0f;

inline constexpr int32_t kCheckWeightCount = 25;
inline constexpr int32_t kCheckWeights[kCheckWeightCount] = {
    7,    13,   31,   61,   127,  251,  509,  1021, 2039, 4093,  8191,  16381, 32749,
    1009, 2003, 3001, 4001, 5003, 6007, 7001, 8009, 9001, 10007, 11003, 12007};
inline constexpr int64_t kCheckStart = 0x5155524B56414E45LL;

} // namespace Quorvane::DataKeys
