/*
 * Checks a bounded list that keeps the closest entries sorted by distance and rejects what is no
 * nearer than its worst one once full. The cases cover the fresh state, insertion with ties, and a
 * capacity of zero.
 */
#include "game/foundation/kdtree/NearestList.h"

#include <gtest/gtest.h>

#include <new>

namespace {

FixedPos R(int64_t r) {
    return FixedPos::FromRaw(r);
}

TEST(NearestList, StartsEmpty) {
    const NearestList list(3);
    EXPECT_EQ(list.capacity, 3);
    EXPECT_EQ(list.count, 0);
    // One entry more than the capacity is allocated.
    EXPECT_EQ(list.entries.size(), 4u);
    for (const auto& e : list.entries) {
        EXPECT_EQ(e.distance.raw, 0);
    }
    EXPECT_EQ(list.ownerId, -1);
    EXPECT_EQ(list.current, -1);
    EXPECT_EQ(list.mask, 0);
    EXPECT_EQ(list.limit.raw, 0);
    EXPECT_EQ(list.x, 0);
    EXPECT_EQ(list.y, 0);
    EXPECT_EQ(list.WorstDistance(), FixedMax);
    EXPECT_THROW(NearestList(-1), std::bad_array_new_length);
}

TEST(NearestList, KeepsTheNearestInOrder) {
    NearestList list(3);
    // After three inserts the list holds 20, 20, 50; 70 is refused, 10 pushes out 50, and the last
    // 20 only ties with the worst.
    const int64_t distances[] = {50, 20, 20, 70, 10, 20};
    for (int i = 0; i < 6; ++i) {
        list.Insert(R(distances[i]), i);
    }
    ASSERT_EQ(list.count, 3);
    // Equal distances keep the order they came in; the rest fell out.
    EXPECT_EQ(list.entries[0].index, 4);
    EXPECT_EQ(list.entries[1].index, 1);
    EXPECT_EQ(list.entries[2].index, 2);
    EXPECT_EQ(list.WorstDistance().raw, 20);
}

TEST(NearestList, WithoutRoomAcceptsNothing) {
    NearestList list(0);
    list.Insert(R(5), 1);
    EXPECT_EQ(list.count, 0);
    EXPECT_LT(list.WorstDistance(), R(0));
}

} // namespace
