// The demo battle fights: within two game minutes headless, its batteries
// fire and its lines meet, and both sides lose men.
#include "tests/game/battle/HeadlessGameFixture.h"

#include <array>

namespace {

constexpr int32_t kTwoGameMinutes = 43200;

// What the demo's units show of the fight so far.
struct Fight {
    std::array<int32_t, 3> men{};
    int32_t gunRounds = 0;
};

Fight Survey() {
    Fight fight;
    for (const CUnit* unit : TheUnitList.roster) {
        const int side = unit->m_key.levels[0];
        if (side == 1 || side == 2)
            fight.men[static_cast<size_t>(side)] += unit->m_menNow;
        if (unit->IsArtillery())
            fight.gunRounds += unit->m_ammo;
    }
    return fight;
}

using DemoContactTest = HeadlessGame;

// The run stops at the first frame by which every sign of the fight has
// shown, so the test takes only as long as the armies need to meet.
TEST_F(DemoContactTest, GunsFireAndBothSidesLoseMenWithinTwoGameMinutes) {
    ASSERT_TRUE(Start("Demo", 0, 1));
    const Fight start = Survey();
    ASSERT_GT(start.gunRounds, 0);
    Fight now = start;
    int32_t ticks = 0;
    const auto fought = [&] {
        return now.gunRounds < start.gunRounds && now.men[1] < start.men[1] &&
               now.men[2] < start.men[2];
    };
    while (ticks < kTwoGameMinutes && App.levelReady && !fought()) {
        Run(kHeadlessFrameTicks);
        ticks += kHeadlessFrameTicks;
        now = Survey();
    }
    EXPECT_LT(now.gunRounds, start.gunRounds) << "no battery fired in " << ticks << " ticks";
    EXPECT_LT(now.men[1], start.men[1]) << "side 1 lost nobody in " << ticks << " ticks";
    EXPECT_LT(now.men[2], start.men[2]) << "side 2 lost nobody in " << ticks << " ticks";
    EXPECT_EQ(LogText().find("Game Ended"), std::string::npos)
        << "the battle ended before it was fought";
}

} // namespace
