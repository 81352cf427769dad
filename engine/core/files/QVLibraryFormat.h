// The library archive format: a 21-byte header (version, one unread byte, the
// name scrambler's seed, a scrambled 15-byte password) and entries back to
// back, each followed by its data. Version 4 has long entries (names of up to
// 121 bytes), every other version short ones (14 bytes). Names are scrambled
// by adding the outputs of a generator restarted from the seed for each name.
#pragma once

#include "engine/core/files/QVDataKeys.h"

#include <cstdint>

namespace Quorvane::LibraryFormat {

inline constexpr int32_t kHeaderSize = 21;
inline constexpr int32_t kPasswordSize = 15;
inline constexpr uint8_t kLongVersion = 4;
inline constexpr int32_t kLongEntrySize = 126;
inline constexpr int32_t kLongNameSize = 121;
inline constexpr int32_t kShortEntrySize = 19;
inline constexpr int32_t kShortNameSize = 14;
// Entry names are kept to 119 characters.
inline constexpr int32_t kMaxNameLength = 119;

// One step of the name scrambler; `state` starts at the header's seed.
inline int16_t NextScramble(int32_t& state) {
    const uint32_t stepped =
        static_cast<uint32_t>(state) * static_cast<uint32_t>(DataKeys::kScramblerMultiplier) +
        static_cast<uint32_t>(DataKeys::kScramblerAddend);
    state = static_cast<int32_t>(stepped) % DataKeys::kScramblerModulus;
    const auto fraction =
        static_cast<float>(static_cast<double>(state) / DataKeys::kScramblerModulus);
    return static_cast<int16_t>(fraction * DataKeys::kScramblerScale);
}

} // namespace Quorvane::LibraryFormat
