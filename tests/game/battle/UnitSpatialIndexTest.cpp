// The unit spatial index against a brute-force scan over seeded random
// rosters and queries, and its edge cases: units out of the fight, one point
// shared by every unit, an empty tree, far queries, one entry per unit,
// saturating distances and a roster refilled before a rebuild.
#include "game/battle/UnitSpatialIndex.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

// The difference of two 64-bit values can need 65 bits and its square up to 128, hence the wide
// types, with the square unsigned. The product has twice the fraction bits, so the shift brings it
// back to scale. A result too large for FixedPos becomes its largest value.
FixedPos SquaredGap(FixedPos a, FixedPos b) {
    const __int128 gap = __int128{a.raw} - b.raw;
    const unsigned __int128 magnitude = static_cast<unsigned __int128>(gap < 0 ? -gap : gap);
    const unsigned __int128 square = (magnitude * magnitude) >> FixedPos::FractionBits;
    return FixedPos::FromRaw(square > INT64_MAX ? INT64_MAX : static_cast<int64_t>(square));
}

FixedPos DistanceSq(FixedVec2 a, FixedVec2 b) {
    // Two saturated squares would overflow 64 bits, so the sum is also made wide and cut to the
    // same maximum.
    const __int128 sum = __int128{SquaredGap(a.x, b.x).raw} + SquaredGap(a.y, b.y).raw;
    return FixedPos::FromRaw(sum > INT64_MAX ? INT64_MAX : static_cast<int64_t>(sum));
}

// Holds a roster of units and a plain scan over it that serves as the truth for the index. Tests
// place units, call Rebuild, and then compare Nearest with the scan or with distances worked out
// by hand. Limits and results are squared distances throughout.
class SpatialIndexTest : public ::testing::Test {
protected:
    // A present unit whose footprint is the square of half-size h around
    // (x, y), in world units.
    CUnit* AddUnit(int32_t x, int32_t y, int32_t h, bool commander = false) {
        units.push_back(commander ? std::make_unique<CUnitBrig>() : std::make_unique<CUnit>());
        CUnit* unit = units.back().get();
        // Any morale above the 0 that the tests use for a routed unit would do; it makes a new
        // unit eligible.
        unit->m_moraleLevel = 5;
        Place(*unit, x, y, h);
        roster.push_back(unit);
        return unit;
    }
    static void Place(CUnit& unit, int32_t x, int32_t y, int32_t h) {
        // The corners run round the square from (-h, -h) by way of (h, -h) and (h, h) to (-h, h).
        // With h = 0 all four fall on one point.
        const int32_t dx[4] = {-h, h, h, -h}, dy[4] = {-h, -h, h, h};
        for (size_t c = 0; c < 4; ++c)
            unit.m_extremes[c] =
                FixedVec2{FixedPos::FromInt(x + dx[c]), FixedPos::FromInt(y + dy[c])};
    }
    // The index has to leave out the same units; a new reason for being out of the fight belongs
    // in both places.
    static bool Eligible(const CUnit& unit) {
        return !unit.IsPlaceholder() && !unit.m_outOfPlay && !unit.m_hidden && !unit.IsRouted();
    }
    // The brute-force answer: every eligible unit's nearest corner below the
    // limit, nearest first.
    std::vector<std::pair<FixedPos, CUnit*>> Scan(const SpatialQuery& q) const {
        std::vector<std::pair<FixedPos, CUnit*>> found;
        for (CUnit* unit : roster) {
            if (unit == q.excluded || !Eligible(*unit))
                continue;
            FixedPos best = FixedMax;
            for (const FixedVec2& corner : unit->m_extremes)
                best = std::min(best, DistanceSq(q.point, corner));
            // Strictly below: a unit exactly at the limit is not found, and neither is one whose
            // distance saturated at FixedMax, whatever the limit.
            if (best < q.limit)
                found.emplace_back(best, unit);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // A negative capacity counts as zero, since the cast to size_t would turn it into a huge
        // number.
        if (found.size() > static_cast<size_t>(std::max(q.capacity, 0)))
            found.resize(static_cast<size_t>(std::max(q.capacity, 0)));
        return found;
    }
    void ExpectMatchesScan(UnitSpatialIndex& index, SpatialQuery& q) const {
        const auto expected = Scan(q);
        // Stops here on a wrong count, as the loop below would otherwise read entries that were
        // not filled.
        ASSERT_EQ(index.Nearest(q), static_cast<int32_t>(expected.size()));
        std::map<CUnit*, FixedPos> truth;
        for (CUnit* unit : roster) {
            FixedPos best = FixedMax;
            for (const FixedVec2& corner : unit->m_extremes)
                best = std::min(best, DistanceSq(q.point, corner));
            truth[unit] = best;
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            // Compares distances by rank and not the units themselves, because units at equal
            // distance may come out in either order. The next check then holds each reported unit
            // to its own true distance.
            EXPECT_EQ(q.entries[i].distanceSq, expected[i].first) << i;
            EXPECT_EQ(truth[q.entries[i].unit], q.entries[i].distanceSq) << i;
            EXPECT_NE(q.entries[i].unit, q.excluded);
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(q.entries[i].unit, q.entries[j].unit) << "each unit once";
        }
    }
    static SpatialQuery Query(int32_t x, int32_t y, int32_t capacity, FixedPos limit = FixedMax) {
        SpatialQuery q(capacity);
        q.point = FixedVec2{FixedPos::FromInt(x), FixedPos::FromInt(y)};
        q.limit = limit;
        return q;
    }

    std::vector<std::unique_ptr<CUnit>> units;
    std::vector<CUnit*> roster;
};

TEST_F(SpatialIndexTest, NearestAgreesWithABruteForceScan) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(20261216);
    auto draw = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    for (int round = 0; round < 20; ++round) {
        units.clear();
        roster.clear();
        const int count = draw(1, 300);
        for (int i = 0; i < count; ++i) {
            CUnit* unit = AddUnit(draw(0, 5000), draw(0, 5000), draw(0, 60), draw(0, 9) == 0);
            // Out of 20 states, four take a unit out of the fight, one for each reason, so about a
            // fifth of a large roster is not eligible.
            const int state = draw(0, 19);
            unit->m_moraleLevel = state == 0 ? 0 : 5;
            unit->m_hidden = state == 1;
            unit->m_outOfPlay = state == 2;
            if (state == 3)
                unit->m_unitFlags |= kUnitPlaceholder;
        }
        UnitSpatialIndex index(&roster);
        index.Rebuild();
        for (int query = 0; query < 40; ++query) {
            const int32_t capacity = draw(0, 1) ? 8 : 1;
            // One query in three gets a real limit. It is a squared distance, so a product of two
            // draws up to 2000 covers the range from 1 to 4,000,000.
            const FixedPos limit =
                draw(0, 2) ? FixedMax : FixedPos::FromInt(draw(1, 2000) * draw(1, 2000));
            // Points lie up to 1000 outside the field of 0 to 5000, so queries from beyond the
            // bounds are tried too.
            SpatialQuery q = Query(draw(-1000, 6000), draw(-1000, 6000), capacity, limit);
            q.excluded = draw(0, 1) ? roster[static_cast<size_t>(draw(0, count - 1))] : nullptr;
            ExpectMatchesScan(index, q);
        }
    }
}

TEST_F(SpatialIndexTest, UnitsOutOfTheFightAreAbsentUntilARebuildAfterTheyReturn) {
    CUnit* routed = AddUnit(100, 100, 5);
    CUnit* hidden = AddUnit(200, 100, 5);
    CUnit* removed = AddUnit(300, 100, 5);
    AddUnit(5000, 5000, 5);
    routed->m_moraleLevel = 0;
    hidden->m_hidden = true;
    removed->m_outOfPlay = true;
    UnitSpatialIndex index(&roster);
    index.Rebuild();
    SpatialQuery q = Query(200, 100, 8);
    // The unit at (5000, 5000) is the only one left, however far away it is.
    EXPECT_EQ(index.Nearest(q), 1);
    routed->m_moraleLevel = 5;
    hidden->m_hidden = false;
    removed->m_outOfPlay = false;
    // The index goes by the state at the last rebuild and does not look at the flags again during
    // a query.
    EXPECT_EQ(index.Nearest(q), 1) << "not before a rebuild";
    index.Rebuild();
    EXPECT_EQ(index.Nearest(q), 4);
    EXPECT_EQ(q.entries[0].unit, hidden);
}

TEST_F(SpatialIndexTest, ManyUnitsOnOnePointBuildAValidTree) {
    // These are 200 identical points, which no splitting line can separate, so building must not
    // depend on both halves differing.
    for (int i = 0; i < 50; ++i)
        AddUnit(700, 700, 0);
    UnitSpatialIndex index(&roster);
    ASSERT_NE(index.Rebuild(), nullptr);
    for (int32_t capacity : {1, 8}) {
        SpatialQuery q = Query(703, 704, capacity);
        ExpectMatchesScan(index, q);
        EXPECT_EQ(q.count, capacity);
        // From (703, 704) to (700, 700) is 3 and 4, and 9 + 16 = 25.
        EXPECT_EQ(q.entries[0].distanceSq, FixedPos::FromInt(25));
    }
}

TEST_F(SpatialIndexTest, NoEligibleUnitOrNoRoomGivesAnEmptyResult) {
    AddUnit(10, 10, 2)->m_hidden = true;
    UnitSpatialIndex index(&roster);
    EXPECT_EQ(index.Rebuild(), nullptr);
    SpatialQuery q = Query(10, 10, 8);
    EXPECT_EQ(index.Nearest(q), 0);
    // The unit is made eligible first, so the zeros below come from the lack of room and not from
    // an empty tree.
    roster.front()->m_hidden = false;
    index.Rebuild();
    SpatialQuery none = Query(10, 10, 0);
    EXPECT_EQ(index.Nearest(none), 0);
    SpatialQuery negative = Query(10, 10, -3);
    EXPECT_EQ(index.Nearest(negative), 0);
}

TEST_F(SpatialIndexTest, AQueryFartherThanTheLimitFromTheBoundsSearchesNothing) {
    AddUnit(0, 0, 10);
    AddUnit(100, 100, 10);
    UnitSpatialIndex index(&roster);
    index.Rebuild();
    // The bounds end at x = 110, which is 890 away, and 890 squared is 792,100. That is beyond 800
    // squared, 640,000, so no point is tested at all. It is within 900 squared, 810,000, where the
    // corner (110, 110) of the second unit is the one hit.
    SpatialQuery q = Query(1000, 110, 8, FixedPos::FromInt(800 * 800));
    EXPECT_EQ(index.Nearest(q), 0);
    EXPECT_EQ(q.tested, 0);
    SpatialQuery near = Query(1000, 110, 8, FixedPos::FromInt(900 * 900));
    EXPECT_EQ(index.Nearest(near), 1);
    EXPECT_GT(near.tested, 0);
}

TEST_F(SpatialIndexTest, AUnitIsListedOnceAtItsNearestCorner) {
    CUnit* wide = AddUnit(0, 0, 0);
    // One corner moves to (40, 0) while three stay at the origin. From x = 45 it is 5 away, giving
    // 25, and the unit at 30 is 15 away, giving 225. The far corners must neither add a second
    // entry for the unit nor decide its rank.
    wide->m_extremes[2] = FixedVec2{FixedPos::FromInt(40), FixedPos::FromInt(0)};
    AddUnit(30, 0, 0);
    UnitSpatialIndex index(&roster);
    index.Rebuild();
    SpatialQuery q = Query(45, 0, 8);
    EXPECT_EQ(index.Nearest(q), 2);
    EXPECT_EQ(q.entries[0].unit, wide);
    EXPECT_EQ(q.entries[0].distanceSq, FixedPos::FromInt(25));
    EXPECT_EQ(q.entries[1].distanceSq, FixedPos::FromInt(225));
    // The same query is used again, so the search must start its results afresh.
    q.excluded = wide;
    EXPECT_EQ(index.Nearest(q), 1);
    EXPECT_NE(q.entries[0].unit, wide);
}

TEST_F(SpatialIndexTest, DistancesSaturateInsteadOfWrapping) {
    CUnit* low = AddUnit(0, 0, 0);
    // The lowest raw value against the highest is the widest gap there is, 2^64 - 1, which does
    // not fit a signed 64-bit difference.
    for (FixedVec2& corner : low->m_extremes)
        corner = FixedVec2{FixedPos::FromRaw(INT64_MIN), FixedPos::FromRaw(INT64_MIN)};
    AddUnit(0, 0, 0);
    UnitSpatialIndex index(&roster);
    index.Rebuild();
    SpatialQuery q(8);
    q.point = FixedVec2{FixedPos::FromRaw(INT64_MAX), FixedPos::FromRaw(INT64_MAX)};
    EXPECT_EQ(index.Nearest(q), 0) << "every distance is FixedMax, never below the limit";
    EXPECT_EQ(UnitSpatialIndex::BoxDistanceSq(index.Bounds(), q.point), FixedMax);
    // From the origin the second unit is at distance 0 and is found, while the first still
    // saturates and stays out.
    q.point = FixedVec2{};
    ExpectMatchesScan(index, q);
    EXPECT_EQ(q.count, 1);
}

TEST_F(SpatialIndexTest, ARosterRefilledBeforeARebuildIsRegisteredAfresh) {
    UnitList list;
    list.spatialIndex = std::make_unique<UnitSpatialIndex>(&list.roster);
    for (int i = 0; i < 6; ++i) {
        auto unit = std::make_unique<CUnit>();
        unit->m_moraleLevel = 5;
        Place(*unit, 10 * i, 0, 1);
        list.AddUnit(std::move(unit));
    }
    list.spatialIndex->Rebuild();
    // Six units with four corners each.
    EXPECT_EQ(list.spatialIndex->Points().size(), 24u);
    list.DeleteAllUnits();
    // The points go at once, without a rebuild, so the index keeps none that belong to deleted
    // units.
    EXPECT_TRUE(list.spatialIndex->Points().empty());
    auto unit = std::make_unique<CUnit>();
    unit->m_moraleLevel = 5;
    Place(*unit, 500, 500, 1);
    CUnit* refilled = unit.get();
    list.AddUnit(std::move(unit));
    list.spatialIndex->Rebuild();
    SpatialQuery q = Query(0, 0, 8);
    // The one hit must be the new unit, with nothing left of the six that stood closer to the
    // query point.
    EXPECT_EQ(list.spatialIndex->Nearest(q), 1);
    EXPECT_EQ(q.entries[0].unit, refilled);
    EXPECT_EQ(list.spatialIndex->Points().size(), 4u);
    list.Clear();
}

TEST_F(SpatialIndexTest, PointsCarryTheUnitsKind) {
    AddUnit(0, 0, 1, true);
    AddUnit(5, 0, 1);
    UnitSpatialIndex index(&roster);
    index.Rebuild();
    EXPECT_EQ(index.Points()[0].kind, kSpatialHeadquarters);
    // Points follow the roster, four to a unit, so number 4 is the first corner of the second
    // unit.
    EXPECT_EQ(index.Points()[4].kind, kSpatialInfantry);
}

} // namespace
