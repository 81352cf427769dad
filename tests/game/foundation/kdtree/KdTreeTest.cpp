/*
 * Checks the nearest-point search of KdTree on small trees worked out by hand, then against a
 * plain scan of all points. Tree fills in the points and builds, Query sets up a NearestList, and
 * FindNearest fills that list by rising squared distance and returns how many entries it holds.
 * The limit, the tag mask and, for forts, the owner decide which points qualify. The list is both
 * request and result, so its entries carry over from one query to the next.
 */
#include "game/foundation/kdtree/KdTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Distances are squared and fixed-point with 28 fraction bits, so Sq(25) is 25 << 28, the square
// of 5 units.
FixedPos Sq(int64_t units) {
    return FixedPos::FromRaw(units << 28);
}

NearestList Query(int k, int x, int y, uint8_t mask, FixedPos limit, int owner = -1) {
    NearestList list(k);
    list.x = x;
    list.y = y;
    list.mask = mask;
    list.limit = limit;
    list.ownerId = owner;
    return list;
}

KdTree Tree(std::vector<KdPoint> points) {
    KdTree tree;
    // The points must be in place before Build. Their order here gives the indices that queries
    // report.
    tree.points = std::move(points);
    tree.Build();
    return tree;
}

TEST(KdTree, SinglePoint) {
    const KdTree tree = Tree({{5, 7, 1}});
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_EQ(tree.Root()->lowChild, nullptr);
    EXPECT_EQ(tree.Root()->highChild, nullptr);
    EXPECT_EQ(tree.Root()->lowLeaf, -1);
    EXPECT_EQ(tree.Root()->highLeaf, 0);
    // From (8, 11) to (5, 7) is 3 and 4 units, so the squared distance is 25, just under this
    // limit.
    NearestList reach = Query(1, 8, 11, 1, Sq(26));
    EXPECT_EQ(tree.FindNearest(reach), 1);
    EXPECT_EQ(reach.entries[0].distance, Sq(25));
    // A point at exactly the limit is not listed.
    NearestList edge = Query(1, 8, 11, 1, Sq(25));
    EXPECT_EQ(tree.FindNearest(edge), 0);
}

TEST(KdTree, FarQueryVisitsNothing) {
    const KdTree tree = Tree({{0, 0, 1}, {10, 0, 1}, {0, 10, 1}});
    // The points span 0 to 10 on both axes, so (13, 14) lies 3 and 4 units outside, beyond the
    // limit of 24 used below.
    EXPECT_EQ(tree.DistSqToBounds(13, 14), Sq(9 + 16));
    EXPECT_EQ(tree.DistSqToBounds(5, 5), Sq(0));
    NearestList list = Query(2, 13, 14, 1, Sq(24));
    // The stale value shows that visited is reset even when the bounds alone rule the query out.
    list.visited = 99;
    EXPECT_EQ(tree.FindNearest(list), 0);
    EXPECT_EQ(list.visited, 0);
}

TEST(KdTree, TiesMasksAndRepeatedQueries) {
    const KdTree tree = Tree({{-3, 0, 1}, {3, 0, 1}, {0, 1, 2}});
    NearestList one = Query(1, 0, 0, 1, FixedMax);
    // Points 0 and 1 tie at 9, so either may win. Point 2 is nearer but lacks the tag bit.
    EXPECT_EQ(tree.FindNearest(one), 1);
    const int first = one.entries[0].index;
    EXPECT_TRUE(first == 0 || first == 1);
    // Only points with a tag bit in the mask are listed, but all are visited.
    NearestList masked = Query(3, 0, 0, 2, FixedMax);
    EXPECT_EQ(tree.FindNearest(masked), 1);
    EXPECT_EQ(masked.entries[0].index, 2);
    EXPECT_EQ(masked.visited, 3);
    // A second query on the same list adds to what it holds, even the same point.
    masked.x = 100;
    EXPECT_EQ(tree.FindNearest(masked), 2);
    EXPECT_EQ(masked.entries[1].index, 2);
    EXPECT_EQ(masked.entries[1].distance, Sq(100 * 100 + 1));
    masked.mask = 1;
    EXPECT_EQ(tree.FindNearest(masked), 3);
    // From (100, 0) point 1 is at 97 * 97 = 9409, which goes between the held 1 and 10001. That
    // fills the three places, so point 0 at 10609 finds no room.
    EXPECT_EQ(masked.entries[1].index, 1);
}

TEST(KdTree, FortQueries) {
    KdTree tree = Tree({{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 1}});
    // Forts at x 0 and 1 are held by side 1; the one at 1 is full.
    tree.terrainAtCell = [](int32_t x, int32_t) {
        return KdFortCell{x < 2 ? 1 : 0, x == 1 ? 100 : 10, 100};
    };
    // Mask 8 shares no bit with tag 4, so it is the fort rule that lets these three points
    // through.
    NearestList any = Query(4, 3, 0, 8, FixedMax);
    EXPECT_EQ(tree.FindNearest(any), 3) << "no owner: every tag with bit 4";
    NearestList side1 = Query(4, 3, 0, 8, FixedMax, 1);
    // Point 1 is full at 100 of 100 and point 2 belongs to side 0, which leaves point 0.
    EXPECT_EQ(tree.FindNearest(side1), 1);
    EXPECT_EQ(side1.entries[0].index, 0);
    tree.terrainAtCell = nullptr;
    NearestList unknown = Query(4, 3, 0, 8, FixedMax, 1);
    EXPECT_EQ(tree.FindNearest(unknown), 0) << "without a terrain lookup forts are refused";
}

struct Found {
    FixedPos distance;
    int32_t index;
};

std::vector<Found> BruteForce(const std::vector<KdPoint>& points, const NearestList& q) {
    std::vector<Found> all;
    for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i) {
        const KdPoint& p = points[i];
        const int64_t dx = p.x - q.x, dy = p.y - q.y;
        const FixedPos d = Sq(dx * dx + dy * dy);
        // The limit is exclusive here too, or points exactly on it would make the two results
        // differ.
        if ((p.tag & q.mask) != 0 && d < q.limit) {
            all.push_back({d, i});
        }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Found& a, const Found& b) { return a.distance < b.distance; });
    all.resize(std::min<size_t>(all.size(), q.capacity));
    return all;
}

TEST(KdTree, MatchesBruteForce) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> coordinate(-2000, 2000);
    std::vector<KdPoint> points(5000);
    for (KdPoint& p : points) {
        p = {coordinate(random), coordinate(random), static_cast<uint8_t>(1 << (random() % 4))};
    }
    // Clusters and duplicates exercise the sliding cut.
    for (int i = 0; i < 300; ++i) {
        // These 300 points share x 7 and only five y values, so many coincide and no cut along x
        // can part them.
        points.push_back({7, static_cast<int32_t>(random() % 5), 1});
    }
    const KdTree tree = Tree(points);
    // Tags are 1, 2, 4 or 8, so mask 16 matches nothing and the last shape expects empty lists.
    // The limits 40000 and 900 are radii of 200 and 30 units.
    const struct {
        int k;
        uint8_t mask;
        FixedPos limit;
    } shapes[] = {{1, 0xFF, FixedMax},
                  {8, 1, FixedMax},
                  {20, 6, Sq(40000)},
                  {50, 0xF, Sq(900)},
                  {5, 16, FixedMax}};
    for (const auto& shape : shapes) {
        for (int n = 0; n < 60; ++n) {
            NearestList list =
                Query(shape.k, coordinate(random) * 2, coordinate(random), shape.mask, shape.limit);
            const std::vector<Found> want = BruteForce(points, list);
            ASSERT_EQ(tree.FindNearest(list), static_cast<int32_t>(want.size()));
            std::set<int32_t> seen;
            for (size_t i = 0; i < want.size(); ++i) {
                const auto& got = list.entries[i];
                ASSERT_EQ(got.distance, want[i].distance) << "rank " << i;
                // Among equal distances the tree may pick others than the
                // brute force, but each must be a real, distinct match.
                const KdPoint& p = points[got.index];
                const int64_t dx = p.x - list.x, dy = p.y - list.y;
                EXPECT_EQ(Sq(dx * dx + dy * dy), got.distance);
                EXPECT_NE(p.tag & shape.mask, 0);
                EXPECT_TRUE(seen.insert(got.index).second);
            }
            // A full list lets the search skip whatever lies beyond its worst entry, so fewer than
            // 5300 / 4 = 1325 points may be visited. A list that stays short gives no such bound.
            if (list.count == shape.k) {
                EXPECT_LT(list.visited, static_cast<int32_t>(points.size()) / 4);
            }
        }
    }
}

} // namespace
