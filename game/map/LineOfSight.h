// Sight across the ground between two units: a march along the line between
// them over the map cells, where rising ground hides the target and cover
// adds up a sight cost; and the map's cache of answers per pair of units,
// reused while neither unit has moved more than a little. The sight pass
// asks from the worker pool beside the main thread.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/threads/CritSection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct LosCacheEntry {
    // Where the seen unit and the viewer stood when the answer was made.
    FixedVec2 secondPosition;
    FixedVec2 firstPosition;
    bool answer = false;
};

// The answers by pair of unit ids, spread over parts by pair so that the
// sight jobs of the worker pool seldom wait for each other; every read and
// write holds its part's lock, made with the map at start-up.
class LosCache {
public:
    // Copies the pair's entry into `out`; false when it has none.
    bool Find(int32_t firstId, int32_t secondId, LosCacheEntry& out);
    void Store(int32_t firstId, int32_t secondId, const LosCacheEntry& entry);
    void Clear();
    size_t Size();

private:
    // Both ids whole, so that no two pairs share an entry.
    static uint64_t Key(int32_t firstId, int32_t secondId);

    struct Part {
        std::unique_ptr<CritSection> lock = std::make_unique<CritSection>();
        std::unordered_map<uint64_t, LosCacheEntry> entries;
    };
    static constexpr size_t kParts = 16;
    Part& PartOf(uint64_t key) { return parts_[(key ^ (key >> 32)) % kParts]; }

    std::array<Part, kParts> parts_;
};

// The march from `from` to `to`, `distance` apart.
bool ComputeLineOfSight(FixedVec2 from, FixedVec2 to, FixedPos distance);
// Empties the map's cache.
void ClearLosCache();
