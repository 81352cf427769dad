// The demo battle fights: within two game minutes headless, its batteries
// fire and its lines meet, and both sides lose men.
#include "tests/game/battle/DemoFight.h"
#include "tests/game/battle/HeadlessGameFixture.h"

namespace {

constexpr int32_t kTwoGameMinutes = 43200;

using DemoContactTest = HeadlessGame;

// The run stops at the first frame by which every sign of the fight has
// shown, so the test takes only as long as the armies need to meet.
TEST_F(DemoContactTest, GunsFireAndBothSidesLoseMenWithinTwoGameMinutes) {
    ASSERT_TRUE(Start("Demo", 0, 1));
    const DemoFight start = DemoFight::Survey();
    ASSERT_GT(start.gunRounds, 0);
    std::string missing = start.MissingSince(start);
    int32_t ticks = 0;
    while (ticks < kTwoGameMinutes && App.levelReady && !missing.empty()) {
        Run(kHeadlessFrameTicks);
        ticks += kHeadlessFrameTicks;
        missing = DemoFight::Survey().MissingSince(start);
    }
    EXPECT_EQ(missing, "") << "in " << ticks << " ticks";
    EXPECT_EQ(LogText().find("Game Ended"), std::string::npos)
        << "the battle ended before it was fought";
}

} // namespace
