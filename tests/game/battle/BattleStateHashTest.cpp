// The battle state hash: it moves with every simulation field and with
// nothing else, and the fixture battle stepped through the tick gives the
// same hash frame by frame whatever the worker count, inline, and in two
// runs.
#include "game/battle/BattleStateHash.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/threads/ThreadPool.h"
#include "platform/win32/Random.h"
#include "tests/game/battle/CommandFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace unittest {
namespace {

// Compares values of BattleStateHash over the fixture battle. Some tests hash, change something
// and hash again, expecting a different or an equal value; the last one steps the battle frame by
// frame and compares whole sequences of hashes. The unit list, game clock, random generator,
// worker pool and map flag are globals shared by the tests, so Rebuild must bring list, seed and
// clock to the same start before a comparison means anything.
class BattleStateHashTest : public CommandFixture {
protected:
    // Run leaves its last pool working, also when an assertion ends the test early, so the workers
    // are stopped before the base fixture takes the battle down.
    void TearDown() override {
        WorkerPool.Stop();
        BattleMapLoaded = false;
        CommandFixture::TearDown();
    }
    // The fixture battle as it starts, the generator seeded alike.
    void Rebuild() {
        TheUnitList.Clear();
        // Seeding comes before BuildChain because units draw countdowns as they are made; the
        // other way round, two rebuilt battles would start with different numbers.
        Seed();
        BuildChain(CommandRows());
        CurrentGameTime = 7200;
    }
    static void Seed() {
        plat::srand(12345);
        RandDrawCount = 0;
    }
    // The hash after each of the frames of 3,600 ticks in all.
    std::vector<uint64_t> Run(int workers) {
        Rebuild();
        // Ends the pool of an earlier Run first. With workers at 0 it then stays stopped, which is
        // the inline case.
        WorkerPool.Stop();
        if (workers > 0)
            WorkerPool.Start(workers);
        BattleMapLoaded = true;
        std::vector<uint64_t> hashes;
        for (int frame = 0; frame < 100; ++frame) {
            // The clock moves by the same 36 ticks that Update is given; 100 frames take it from
            // 7200 to 10800.
            CurrentGameTime += 36;
            TheUnitList.Update(36, false);
            hashes.push_back(BattleStateHash(TheUnitList));
        }
        BattleMapLoaded = false;
        return hashes;
    }
    // Looked up anew at each call, since Rebuild replaces the units and an older pointer would
    // dangle. The name must exist in the chain, as the result is dereferenced at once.
    static CUnit& Regiment() { return *Named("B1R1"); }
};

TEST_F(BattleStateHashTest, TheHashMovesWithEachSimulationField) {
    // The changes are closures so that they run after Rebuild, on the units of the battle just
    // built.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"id", [] { Regiment().m_id = 99; }},
        {"key", [] { Regiment().m_key.levels[5] = 9; }},
        {"state", [] { Regiment().m_state = 3; }},
        {"unit flags", [] { Regiment().m_unitFlags ^= kUnitShaken; }},
        {"work flags", [] { Regiment().m_flags ^= kWorkVolley; }},
        {"men", [] { Regiment().m_menNow -= 1; }},
        {"figure men", [] { Regiment().m_men[1].men -= 1; }},
        {"figure pose", [] { Regiment().m_men[1].pose.position.x.raw += 1; }},
        {"attribute", [] { Regiment().m_attrValue[3] += 1; }},
        {"ammunition", [] { Regiment().m_ammo -= 1; }},
        {"points", [] { Regiment().m_points += 0.5f; }},
        {"target order", [] { Regiment().m_targetUnitId = Enemy()->m_id; }},
        {"destination", [] { Regiment().m_destination.facing.y.raw += 1; }},
        {"script event", [] { Regiment().m_scriptEvent[kEvtArrived] = 4; }},
        {"near unit", [] { Regiment().m_enemiesSeen.Add(Enemy()->m_id, FixedPos::FromInt(9)); }},
        {"seen", [] { Regiment().m_seen = !Regiment().m_seen; }},
        {"removed", [] { Regiment().m_outOfPlay = true; }},
        {"sight cursor", [] { TheUnitList.sightCursor += 1; }},
        {"beat", [] { TheUnitList.beatCountdown -= 1; }},
        {"visibility", [] { TheUnitList.visibility.raw += 1; }},
        {"game time", [] { CurrentGameTime += 1; }},
        {"generator", [] { plat::rand(); }},
    };
    for (const auto& [field, change] : cases) {
        // A fresh battle for each case keeps one change from hiding or causing the difference seen
        // in the next.
        Rebuild();
        const uint64_t before = BattleStateHash(TheUnitList);
        change();
        EXPECT_NE(BattleStateHash(TheUnitList), before) << field;
    }
}

TEST_F(BattleStateHashTest, DrawingAndPassCopiesLeaveTheHashAlone) {
    Rebuild();
    const uint64_t before = BattleStateHash(TheUnitList);
    Regiment().m_flagFrame += 3;
    Regiment().m_drawnMark = 1;
    Regiment().m_selected = true;
    Regiment().m_seenAtPass = !Regiment().m_seen;
    Regiment().m_soundPos[0] += 1.0f;
    EXPECT_EQ(BattleStateHash(TheUnitList), before);
}

// A loaded game writes its units' description rows to the new recording
// again and computes the visibility at its next tick.
TEST_F(BattleStateHashTest, WhatASavedGameLeavesOutLeavesTheHashAlone) {
    Rebuild();
    // With visibilitySq at zero, the change of visibility below is expected to leave the hash
    // alone; the first test makes the same change without clearing it and expects the hash to
    // move.
    TheUnitList.visibilitySq = FixedPos{};
    const uint64_t before = BattleStateHash(TheUnitList);
    Regiment().m_unitFlags ^= kUnitRecorded;
    TheUnitList.visibility.raw += 1;
    EXPECT_EQ(BattleStateHash(TheUnitList), before);
}

TEST_F(BattleStateHashTest, TheMapLocationsRunStateIsHashed) {
    Rebuild();
    MapLocationSet set;
    set.locations.push_back(std::make_unique<MapLocation>());
    const uint64_t before = BattleStateHash(TheUnitList);
    // The location is already in place for the first hash, so holdTime is the one difference
    // between the two.
    set.locations[0]->holdTime = 36;
    EXPECT_NE(BattleStateHash(TheUnitList), before);
}

// Two rosters alike, their units allocated in opposite orders and their
// near lists filled in opposite orders.
TEST_F(BattleStateHashTest, AllocationAndInsertionOrderLeaveTheHashAlone) {
    const auto build = [](bool reversed) {
        TheUnitList.DeleteAllUnits();
        std::vector<std::unique_ptr<CUnit>> units(3);
        // Reversed, slot 2 is allocated first and slot 0 last; the slots themselves keep their
        // meaning.
        for (int i = 0; i < 3; ++i)
            units[static_cast<size_t>(reversed ? 2 - i : i)] = std::make_unique<CUnit>();
        for (int i = 0; i < 3; ++i) {
            units[static_cast<size_t>(i)]->m_men.assign(2, ManRecord{});
            // Strengths of 0, 10 and 20 tell the units apart, so a mix-up of slots would show.
            units[static_cast<size_t>(i)]->m_menNow = 10 * i;
            // Overwrites the countdown drawn at construction, which would otherwise depend on the
            // order of allocation.
            units[static_cast<size_t>(i)]->m_aiCountdown = 100;
        }
        // Ids go in as 1, 2 or as 2, 1, and the distance follows the id, so both lists hold the
        // same pairs.
        const int16_t order[2] = {reversed ? int16_t{2} : int16_t{1},
                                  reversed ? int16_t{1} : int16_t{2}};
        for (int16_t id : order)
            units[0]->m_targets.Add(id, FixedPos::FromInt(id));
        for (auto& unit : units)
            TheUnitList.AddUnit(std::move(unit));
        Seed(); // units draw their first countdowns as they are made
        return BattleStateHash(TheUnitList);
    };
    EXPECT_EQ(build(false), build(true));
}

TEST_F(BattleStateHashTest, TheBattleStepsAlikeWithAnyWorkerCountInlineAndInTwoRuns) {
    const std::vector<uint64_t> inlineRun = Run(0);
    ASSERT_EQ(inlineRun.size(), 100u);
    // A hash that stood still would make the comparisons below pass without proving anything.
    EXPECT_NE(inlineRun.front(), inlineRun.back());
    // The closing 0 is the second inline run, made after the pools of 1, 2 and 8 workers.
    for (int workers : {1, 2, 8, 0}) {
        const std::vector<uint64_t> run = Run(workers);
        for (size_t frame = 0; frame < run.size(); ++frame)
            ASSERT_EQ(run[frame], inlineRun[frame]) << workers << " workers, frame " << frame;
    }
}

} // namespace
} // namespace unittest
