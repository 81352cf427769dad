// Sight across the fixture battlefield along row 20, from cell 5 to cell 25:
// ground above the line, building and vegetation cover, forts, and the
// cache of answers per pair of units.
#include "game/map/BattleMap.h"
#include "game/map/MapDefinition.h"
#include "game/units/UnitSight.h"
#include "tests/game/map/SightFixture.h"

namespace {

using namespace sighttest;

// Checks sight over a battlefield whose cell heights and cover each test edits before it asks.
// Most questions run along row 20 from x = 5 to x = 25, so a change at x = 15 sits at the middle
// of the line. Sees reflects the ground as it stands at the call, while HasLineOfSightCached keeps
// an answer for an ordered pair of units until one has moved far enough or the map is freed. An
// edit to a cell alone therefore leaves a cached answer as it was.
class LineOfSightTest : public SightFixture {};

TEST_F(LineOfSightTest, GroundAboveTheSightLineHidesTheTarget) {
    EXPECT_TRUE(Sees(5, 20, 25, 20)) << "open level ground";
    Cell(15, 20).height = 7;
    EXPECT_TRUE(Sees(5, 20, 25, 20)) << "a rise below the eyes";
    Cell(15, 20).height = 100;
    EXPECT_FALSE(Sees(5, 20, 25, 20)) << "a hill above the line";
    // Half way along, at x = 15, this line is at row 22, two rows off the hill.
    EXPECT_TRUE(Sees(5, 20, 25, 24)) << "a line that passes beside the hill";
    Cell(15, 20).height = 0;
    Cell(25, 20).height = 40;
    EXPECT_TRUE(Sees(5, 20, 25, 20)) << "looking up at a target on a rise";
}

TEST_F(LineOfSightTest, CoverAboveAnEyeAddsUpItsSightCost) {
    // Costs of cover above the eyes add up along the line: 3 * 2500 = 7500 still lets the target
    // be seen, 4 * 2500 = 10000 hides it. Cover below both eyes adds nothing, whatever its cost.
    struct Case {
        const char* what;
        int cells;
        int32_t cover;
        int16_t cost;
        bool seen;
    };
    const Case cases[] = {
        {"one building cell", 1, 30, 10000, false},
        {"three vegetation cells", 3, 20, 2500, true},
        {"four vegetation cells", 4, 20, 2500, false},
        {"four cells of cover below both eyes", 4, 7, 2500, true},
        {"a building lower than the eyes", 1, 5, 10000, true},
    };
    for (const Case& c : cases) {
        // Clears the whole stretch the cases use (x = 10 to 16), so that cover from one case does
        // not add to the next.
        for (int x = 10; x < 20; ++x) {
            Cover(x, 20, 0, 0);
        }
        for (int i = 0; i < c.cells; ++i) {
            Cover(10 + 2 * i, 20, c.cover, c.cost);
        }
        EXPECT_EQ(Sees(5, 20, 25, 20), c.seen) << c.what;
    }
    // The last case left its building here; without this the view would cross two covered cells
    // instead of the one at x = 12.
    Cover(10, 20, 0, 0);
    Cell(25, 20).height = 40;
    Cover(12, 20, 20, 10000);
    EXPECT_FALSE(Sees(5, 20, 25, 20)) << "cover under the higher eye still counts";
}

TEST_F(LineOfSightTest, AUnitInAFortSeesOverItsOwnWorksFromHigher) {
    Fort(40, {{5, 20}, {6, 20}, {7, 20}});
    // These two cells would cost 20000 together, twice what closes a view, if they were counted.
    Cover(6, 20, 30, 10000);
    Cover(7, 20, 30, 10000);
    EXPECT_TRUE(Sees(5, 20, 25, 20)) << "its own fort's cells are skipped";
    EXPECT_TRUE(Sees(25, 20, 5, 20)) << "and so are the target's";
    Fort(41, {{8, 20}});
    Cover(8, 20, 30, 10000);
    EXPECT_FALSE(Sees(5, 20, 25, 20)) << "another fort's works close the view";
    // With the cover gone, the rise at x = 15 is the only thing left that can hide the target.
    for (int x = 6; x <= 8; ++x) {
        Cover(x, 20, 0, 0);
    }
    Cell(15, 20).height = 30;
    EXPECT_TRUE(Sees(5, 20, 25, 20)) << "the fort's 40 units carry the eye over 30";
    EXPECT_FALSE(Sees(4, 20, 25, 20)) << "outside the fort the rise hides the target";
}

TEST_F(LineOfSightTest, ThePairCacheAnswersUntilAUnitMoves) {
    StandingUnit first(1, Centre(5, 20));
    StandingUnit second(2, Centre(25, 20));
    const FixedPos d = FixedVec2::Distance(first.at, second.at);
    EXPECT_TRUE(HasLineOfSightCached(first, second, d));
    Cell(15, 20).height = 100;
    EXPECT_TRUE(HasLineOfSightCached(first, second, d)) << "answered without a march";
    first.at.x += FixedPos::FromInt(2);
    EXPECT_TRUE(HasLineOfSightCached(first, second, d)) << "a squared move of 4 is within 6";
    second.at.y += FixedPos::FromInt(3);
    EXPECT_FALSE(HasLineOfSightCached(first, second, d)) << "a squared move of 9 marches again";
    // The entry was remade while the hill stood, so the pair stays hidden from each other in this
    // direction although the ground is level again.
    Cell(15, 20).height = 0;
    EXPECT_FALSE(HasLineOfSightCached(first, second, d)) << "the new answer is kept";
    // No entry exists for this order yet, so it marches over the level ground and sees, while the
    // first order still holds false.
    EXPECT_TRUE(HasLineOfSightCached(second, first, d)) << "the other way round is its own pair";
    EXPECT_EQ(TheMap.losCache.Size(), 2u);
    FreeMap();
    EXPECT_EQ(TheMap.losCache.Size(), 0u);
    EXPECT_TRUE(HasLineOfSightCached(first, second, d)) << "marched afresh after the free";
}

// A key of viewer plus 10000 times target would come to 10000 for both (10000, 0) and (0, 1). The
// two answers differ, so a shared entry would show up as a wrong one.
TEST_F(LineOfSightTest, PairsOfLargeIdsKeepTheirOwnEntries) {
    StandingUnit big(10000, Centre(5, 20));
    StandingUnit zero(0, Centre(25, 20));
    StandingUnit one(1, Centre(25, 21));
    Cell(15, 20).height = 100;
    const FixedPos d = FixedVec2::Distance(big.at, zero.at);
    EXPECT_FALSE(HasLineOfSightCached(big, zero, d));
    EXPECT_TRUE(HasLineOfSightCached(zero, one, FixedVec2::Distance(zero.at, one.at)));
    EXPECT_EQ(TheMap.losCache.Size(), 2u);
    EXPECT_FALSE(HasLineOfSightCached(big, zero, d)) << "(0, 1) left (10000, 0) alone";
}

// Many pairs, spread over the cache's parts: each keeps its own answer, they
// all count, and one clear empties every part.
TEST(LosCache, EveryPairKeepsItsEntryUntilTheClear) {
    LosCache cache;
    for (int32_t id = 0; id < 64; ++id) {
        // The ids of a pair add up to 63, so each pair is also stored the other way round, such as
        // (1, 62) and (62, 1). A count of 64 needs both orders kept apart.
        cache.Store(id, 63 - id, LosCacheEntry{{}, {}, id % 3 == 0});
    }
    EXPECT_EQ(cache.Size(), 64u);
    for (int32_t id = 0; id < 64; ++id) {
        LosCacheEntry entry;
        ASSERT_TRUE(cache.Find(id, 63 - id, entry)) << id;
        EXPECT_EQ(entry.answer, id % 3 == 0) << id;
    }
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    LosCacheEntry entry;
    EXPECT_FALSE(cache.Find(0, 63, entry));
}

} // namespace
