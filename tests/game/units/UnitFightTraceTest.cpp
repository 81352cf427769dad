// A fixed fight between two regiments, traced twice in one process with
// fresh units and the same seed: the trail must not differ by a line, so that
// peers and replays stay in step.
#include "game/foundation/log/SyncLog.h"
#include "tests/game/units/CombatFixture.h"

#include <filesystem>

namespace unittest {
namespace {

class UnitFightTraceTest : public CombatFixture {
protected:
    std::string TraceFight() {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().rfind("vuxmp_log_", 0) == 0)
                std::filesystem::remove(entry.path());
        }
        TheUnitList.Clear();
        CurrentGameTime = 7200;
        StartTrail();
        CUnit* north = Regiment(1, 1, 60, 2000, 2000);
        CUnit* south = Regiment(2, 1, 60, 2000, 2100);
        Sight(*north, *south, 100);
        for (CUnit* unit : {north, south}) {
            unit->m_reloadTicks = 360;
            unit->m_ammo = 400;
            unit->ChangeState(1, 4);
        }
        for (int step = 0; step < 120; ++step) {
            CurrentGameTime += 10;
            north->UpdateState(10);
            south->UpdateState(10);
        }
        const std::string trail = Trail();
        MpLogOpen(false);
        return trail.substr(std::min(trail.find("7200,"), trail.size()));
    }
};

TEST_F(UnitFightTraceTest, AFixedFightTracesAlikeTwice) {
    FixedRandomMode = 0;
    TraceFight(); // binds the test sprites to the class before the traced runs
    const std::string first = TraceFight();
    const std::string second = TraceFight();
    EXPECT_NE(first.find(",CHANGESTATE,"), std::string::npos);
    EXPECT_NE(first.find(",RAND,86,"), std::string::npos) << "shots were rolled";
    EXPECT_NE(first.find(",ENDUPDATE_ANIM,"), std::string::npos);
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace unittest
