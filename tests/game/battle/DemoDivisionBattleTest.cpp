// A division battle that plays itself with the demo plug-in: a division of
// two brigades and an artillery commander with two batteries, standing ahead
// of them, faces an enemy brigade 1600 yards off. The division runs a play
// against the enemy headquarters, its brigades get their places by courier,
// and its batteries take the artillery points it gathered. Two runs leave
// the same trace.
#include "game/app/shared/MapSettings.h"
#include "game/battle/BattleStateHash.h"
#include "game/foundation/log/SyncLog.h"
#include "game/units/Couriers.h"
#include "game/units/UnitList.h"
#include "tests/game/battle/CommandFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace unittest {
namespace {

constexpr int kStepTicks = 180;
constexpr int kSteps = 1100;
// Samples across the terrain: the artillery grid steps 2 x 80 units.
constexpr int32_t kTerrainSamples = 80;

struct DivisionRun {
    std::string trail;
    uint64_t hash = 0;
    int32_t playValue = -1;
    size_t points = 0;
    // Units a rider of the division's courier carried orders to.
    std::set<int32_t> briefed;
    // The artillery point the artillery commander was sent to, and where he
    // and his batteries stand at the end.
    std::optional<FixedVec2> ground;
    FixedVec2 artilleryAt;
    std::vector<FixedVec2> batteriesAt;
};

class DemoDivisionBattleTest : public CommandFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        MapSize = 8000;
        BattleMapLoaded = true;
        savedTerrainWidth = TerrainWidth;
        TerrainWidth = kTerrainSamples;
        // The decision functions the unit-type table names, in place of the
        // fixture's stub.
        ReloadUnitRuleTables();
        TheUnitList.Clear();
    }
    void TearDown() override {
        MpLogOpen(false);
        TerrainWidth = savedTerrainWidth;
        BattleMapLoaded = false;
        CommandFixture::TearDown();
    }
    static OobRow Row(const std::string& key, const std::string& id, const std::string& unitClass,
                      int x, int y) {
        OobRow row = CommandRow(key, id, unitClass, unitClass == "LINEINF" ? 400 : 10, x, y);
        if (unitClass == "BATTERY")
            row.men = 90;
        if (key[0] == '2') {
            row.flag = "FLAG_SIDE2";
            row.facing = "0,-1";
        }
        return row;
    }
    // The division stands ahead of its brigades: it sees the enemy brigade
    // (1600 yards) before its regiments do.
    static std::vector<OobRow> Rows() {
        return {Row("1,0,0,0,0,0", "S1", "SIDEHQ", 4000, 300),
                Row("1,1,1,1,0,0", "D1", "DIVISIONHQ", 4000, 2200),
                Row("1,1,1,1,1,0", "B11", "BRIGADEHQ", 3400, 1200),
                Row("1,1,1,1,1,1", "R111", "LINEINF", 3400, 1000),
                Row("1,1,1,1,2,0", "B12", "BRIGADEHQ", 4600, 1200),
                Row("1,1,1,1,2,1", "R121", "LINEINF", 4600, 1000),
                Row("1,1,1,1,3,0", "A1", "ARTYHQ", 4000, 1400),
                Row("1,1,1,1,3,1", "G11", "BATTERY", 3900, 1300),
                Row("1,1,1,1,3,2", "G12", "BATTERY", 4100, 1300),
                Row("1,1,1,1,4,0", "C1", "COURIER", 4020, 2200),
                Row("2,0,0,0,0,0", "S2", "SIDEHQ", 4000, 7600),
                Row("2,1,1,1,0,0", "D2", "DIVISIONHQ", 4000, 6400),
                Row("2,1,1,1,1,0", "B21", "BRIGADEHQ", 4000, 5400),
                Row("2,1,1,1,1,1", "R211", "LINEINF", 3800, 5600),
                Row("2,1,1,1,1,2", "R212", "LINEINF", 4200, 5600),
                Row("2,1,1,1,2,0", "C2", "COURIER", 4020, 6400)};
    }
    DivisionRun Play() {
        StartTracedBattle(Rows());
        TheUnitList.visibility = FixedPos::FromInt(3500);
        TheUnitList.visibilitySq = FixedPos::FromInt(3500 * 3500);
        DivisionRun run;
        auto& division = dynamic_cast<CUnitDiv&>(*Named("D1"));
        auto& courier = dynamic_cast<CSoldCour&>(*Named("C1"));
        CUnit& artillery = *Named("A1");
        for (int step = 0; step < kSteps; ++step) {
            CurrentGameTime += kStepTicks;
            TheUnitList.Update(kStepTicks, false);
            App.commandQueue.RunCommandQueue(true, false, kStepTicks);
            if (run.playValue < 0 && division.m_play) {
                run.playValue = division.m_play->value;
                run.points = division.m_artyPoints.size();
            }
            for (const auto& rider : courier.m_couriers)
                run.briefed.insert(rider->m_recipientId);
            if (!run.ground)
                run.ground = PointAt(division, artillery.Destination().position);
        }
        run.artilleryAt = artillery.Location();
        for (const char* id : {"G11", "G12"})
            run.batteriesAt.push_back(Named(id)->Location());
        run.hash = BattleStateHash(TheUnitList);
        run.trail = Trail();
        MpLogOpen(false);
        return run;
    }

    // The gathered artillery point at the position, if any.
    static std::optional<FixedVec2> PointAt(const CUnitDiv& division, FixedVec2 position) {
        for (const ArtyPoint& point : division.m_artyPoints)
            if (point.pose.position == position)
                return position;
        return std::nullopt;
    }

    int32_t savedTerrainWidth = 0;
};

TEST_F(DemoDivisionBattleTest, PlayBriefsBrigadesByCourierAndBatteriesTakeTheirGround) {
    const DivisionRun first = Play();
    EXPECT_GE(first.playValue, 0) << "no play was run";
    EXPECT_GT(first.points, 0u) << "no artillery points were gathered";
    for (const char* id : {"B11", "B12", "A1"})
        EXPECT_EQ(first.briefed.count(Named(id)->m_id), 1u) << id << " got no rider";
    EXPECT_NE(first.trail.find(",MOVETOBESTGROUND,"), std::string::npos);
    ASSERT_TRUE(first.ground.has_value()) << "the artillery was never sent to a point";
    EXPECT_EQ(first.artilleryAt, *first.ground) << "the artillery commander did not arrive";
    // The batteries stand in their line, level with the point.
    for (const FixedVec2& at : first.batteriesAt) {
        EXPECT_EQ(at.y, first.ground->y);
        EXPECT_LT(FixedVec2::Distance(at, *first.ground), FixedPos::FromInt(500));
    }
    const DivisionRun second = Play();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.briefed, second.briefed);
    EXPECT_EQ(first.ground, second.ground);
    EXPECT_TRUE(first.trail == second.trail) << "the two runs' traces differ";
}

} // namespace
} // namespace unittest
