/*
 * Keeps the best k results sorted by insertion, with one spare slot so that a full list can shift
 * before its last entry drops off.
 */
#include "game/foundation/kdtree/NearestList.h"

#include <cstddef>
#include <new>

namespace {

size_t EntryCount(int32_t k) {
    if (k < 0) {
        throw std::bad_array_new_length();
    }
    return static_cast<size_t>(k) + 1;
}

} // namespace

NearestList::NearestList(int32_t k) : capacity(k), entries(EntryCount(k)) {}

void NearestList::Insert(FixedPos distance, int32_t index) {
    int32_t i = count;
    // With capacity 2 and distances 4 and 9, inserting 6 moves 9 into the spare slot and count
    // stays 2, which drops it.
    while (i > 0 && entries[i - 1].distance > distance) {
        entries[i] = entries[i - 1];
        --i;
    }
    entries[i] = Entry{distance, index};
    if (count < capacity) {
        ++count;
    }
}

FixedPos NearestList::WorstDistance() const {
    if (capacity == 0) {
        // A list without room accepts nothing.
        return FixedPos::FromRaw(INT64_MIN);
    }
    return count == capacity ? entries[capacity - 1].distance : FixedMax;
}
