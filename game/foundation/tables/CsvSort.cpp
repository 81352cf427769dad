/*
 * Orders texts and key/value pairs through two comparison functions, each of which the sorts
 * reduce to a "less than" test.
 */
#include "game/foundation/tables/CsvSort.h"

#include <algorithm>

namespace {

int Lowered(char c) {
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    // The signed value puts bytes from 0x80 up below ASCII even where plain char is unsigned: 0xE9
    // counts as -23.
    return static_cast<signed char>(c);
}

} // namespace

int CompareTextNoCase(const std::string& a, const std::string& b) {
    for (size_t i = 0;; ++i) {
        if (i == a.size())
            return i == b.size() ? 0 : -1;
        // Reached only while a still has characters, so b is the shorter text and sorts first.
        if (i == b.size())
            return 1;
        const int difference = Lowered(a[i]) - Lowered(b[i]);
        if (difference != 0)
            return difference;
    }
}

void SortStrings(std::vector<std::string>& texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return CompareTextNoCase(a, b) < 0;
    });
}

int PairKeyCompare(const KeyPair& a, const KeyPair& b) {
    return (a.key > b.key) - (a.key < b.key);
}

void SortPairsByKey(KeyPair* pairs, int count) {
    if (count <= 1)
        return;
    std::sort(pairs, pairs + count,
              [](const KeyPair& a, const KeyPair& b) { return PairKeyCompare(a, b) < 0; });
}
