/*
 * Checks the sorting of texts and of key pairs together with the comparisons that define their
 * order. Sorting is done in place.
 */
#include "game/foundation/tables/CsvSort.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvSort, StringsSortWithoutRegardToCaseAndStably) {
    std::vector<std::string> texts = {"beta", "Alpha", "alpha"};
    SortStrings(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    texts = {"ab", "a", "\xe9t\xe9", "B", "b", ""};
    SortStrings(texts);
    // Bytes above 127 sort before ASCII letters, as they would when read as signed characters. The
    // end of a text still comes before such a byte, so "ab" precedes "ab\xe9".
    EXPECT_EQ(texts, (std::vector<std::string>{"", "\xe9t\xe9", "a", "ab", "B", "b"}));
    std::vector<std::string> none;
    SortStrings(none);
    EXPECT_TRUE(none.empty());

    EXPECT_EQ(CompareTextNoCase("ABC", "abc"), 0);
    EXPECT_LT(CompareTextNoCase("abc", "abd"), 0);
    EXPECT_LT(CompareTextNoCase("ab", "ab\xe9"), 0);
    EXPECT_GT(CompareTextNoCase("ab\xe9", "ab"), 0);
}

TEST(CsvSort, PairsSortByKeyEvenAtTheExtremes) {
    KeyPair pairs[] = {{5, 0}, {INT32_MIN, 1}, {INT32_MAX, 2}, {-3, 3}, {5, 4}};
    SortPairsByKey(pairs, 5);
    const int32_t keys[] = {INT32_MIN, -3, 5, 5, INT32_MAX};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pairs[i].key, keys[i]);
    // Subtracting the keys would overflow here and turn the sign around, so they have to be
    // compared directly. Only the key decides; pairs that differ in the other value are equal.
    EXPECT_LT(PairKeyCompare({INT32_MIN, 0}, {INT32_MAX, 0}), 0);
    EXPECT_GT(PairKeyCompare({INT32_MAX, 0}, {-1, 0}), 0);
    EXPECT_EQ(PairKeyCompare({4, 1}, {4, 2}), 0);
}

} // namespace
