// The result list of a k-d tree nearest query: up to k entries of squared
// distance and point index in ascending order of distance. The user sets the
// query position, tag mask, owner id and distance limit before the query.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>
#include <vector>

struct NearestList {
    struct Entry {
        FixedPos distance;
        int32_t index = 0;
    };

    // Room for k results (one more entry as scratch); a negative k fails to
    // allocate (std::bad_array_new_length).
    explicit NearestList(int32_t k);

    // Puts the entry after all entries of no greater distance; when the list
    // is full the last entry falls out.
    void Insert(FixedPos distance, int32_t index);
    // The k-th distance when the list is full, else FixedMax.
    FixedPos WorstDistance() const;

    int32_t capacity;
    int32_t count = 0;
    std::vector<Entry> entries;
    int32_t current = -1;
    int32_t ownerId = -1;
    uint8_t mask = 0;
    int32_t visited = 0;
    // Only distances below the limit are listed.
    FixedPos limit;
    int32_t x = 0;
    int32_t y = 0;
};
