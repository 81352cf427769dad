// One node of an order of battle's command tree: a row of the store with its
// branch, its men, its commander, its subordinate commands and companies and
// the ammunition wagons attached to it.
#pragma once
#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <vector>

struct OobEntry {
    OobEntry(int32_t rowIndex, const OobKey& key);

    // The row's Head Count.
    int32_t men = 0;
    // Branch: 0 officer, 1 infantry, 2 cavalry, 3 artillery, 4 ammunition
    // wagon, 5 courier; a command takes the strongest branch of its companies.
    int32_t kind = 0;
    int32_t rowIndex = -1;
    OobKey key;
    // Null for an army entry.
    OobEntry* parent = nullptr;
    // Subordinate commands and companies in row order; owned by the store.
    std::vector<OobEntry*> children;
    // Rows of the ammunition wagons attached to this command.
    std::vector<int32_t> attachedRows;
};
