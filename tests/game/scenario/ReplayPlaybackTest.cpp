// Replay playback: the speed commands, the clamped snapshot index, the chain
// of command of the shown units and the flag entities' names.
#include "game/app/shared/CommandVocabulary.h"
#include "tests/game/scenario/ReplayFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace unittest {
namespace {

constexpr int kSnapshots = 10;
// The closing comma is needed because the row helpers append the recorded identifier directly to
// the key.
constexpr const char* kBrigadeKey = "1,1,1,1,1,0,";
constexpr const char* kRegimentKey = "1,1,1,1,1,1,";

class ReplayPlaybackTest : public ReplayFixture {
protected:
    // A brigade and its regiment over ten snapshots 100 ticks apart; the
    // brigade is not recorded in the second.
    void PlayTen() {
        // The brigade's row comes first so that it takes roster place 0 and the regiment place 1,
        // which Brigade and Regiment rely on.
        std::string rows = FirstRow(200, kBrigadeKey, 1, State(1000, 1000, 10), "BRIGADEHQ") +
                           FirstRow(200, kRegimentKey, 2, State(1000, 1200, 400));
        for (int k = 1; k < kSnapshots; ++k) {
            const int time = 200 + 100 * k;
            if (k != 1)
                rows += LaterRow(time, kBrigadeKey, 1, State(1000, 1000, 10));
            // The regiment moves by one and loses one man per snapshot, so its values tell which
            // snapshot is shown: 400 men in snapshot 0, 391 in snapshot 9.
            rows += LaterRow(time, kRegimentKey, 2, State(1000 + k, 1200, 400 - k));
        }
        // A failed ASSERT leaves only PlayTen; the calling test would still run on.
        ASSERT_TRUE(Play(rows));
        ASSERT_EQ(TheUnitList.snapshots.size(), static_cast<size_t>(kSnapshots));
    }
    static void Command(int32_t code, const char* argument) {
        GameCommand command = FreshGameCommand();
        command.code = code;
        std::strcpy(command.text, argument);
        EXPECT_TRUE(TheUnitList.ExecuteCommand(command));
    }
    static CUnit& Regiment() { return *TheUnitList.roster.at(1); }
    // The cast to a reference throws std::bad_cast if the first unit was not built as a CUnitBrig.
    static CUnitBrig& Brigade() { return dynamic_cast<CUnitBrig&>(*TheUnitList.roster.at(0)); }
};

TEST_F(ReplayPlaybackTest, FrameStepsBackAndHoldsAtTheFirstSnapshot) {
    PlayTen();
    TheUnitList.replaySnapshot = 1;
    Command(CmdReplayFrame, "-3");
    // From snapshot 1 a step of -3 would reach -2, which is held at 0. The step then falls back to
    // 0, so the long wait that follows moves nothing.
    TheUnitList.StepReplay(36);
    EXPECT_EQ(TheUnitList.replaySnapshot, 0);
    EXPECT_EQ(TheUnitList.replayStep, 0);
    EXPECT_EQ(CurrentGameTime, 200);
    TheUnitList.StepReplay(1800);
    EXPECT_EQ(TheUnitList.replaySnapshot, 0) << "step 0 holds the picture";
}

TEST_F(ReplayPlaybackTest, PlayMovesByTheStepEvery360TicksAndStopsAtTheLast) {
    PlayTen();
    Command(CmdReplayPlay, "4");
    TheUnitList.recordCountdown = 360;
    // The countdown starts at 360: 359 ticks leave one and still show 0, the next tick moves to 4,
    // and a full wait to 8. Another step would be 12 and is held at 9, the last snapshot.
    const std::vector<std::pair<int32_t, int32_t>> steps = {
        {359, 0}, {1, 4}, {360, 8}, {360, kSnapshots - 1}, {360, kSnapshots - 1}};
    for (const auto& [ticks, shown] : steps) {
        TheUnitList.StepReplay(ticks);
        EXPECT_EQ(TheUnitList.replaySnapshot, shown) << ticks;
        EXPECT_EQ(CurrentGameTime, 200 + 100 * shown);
    }
    EXPECT_EQ(Regiment().m_menNow, 400 - (kSnapshots - 1));
}

TEST_F(ReplayPlaybackTest, HugeStepsAndTicksStayWithinTheSnapshots) {
    PlayTen();
    // The cases run on the same state, so their order matters. The third puts the next step so far
    // off that the 360 ticks of the fourth do not reach it either.
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> cases = {
        {INT32_MAX, INT32_MAX, kSnapshots - 1},
        {INT32_MIN, INT32_MAX, 0},
        // Negative ticks put the next step far off.
        {INT32_MAX, INT32_MIN, 0},
        {INT32_MAX, 360, 0},
    };
    for (const auto& [step, ticks, shown] : cases) {
        TheUnitList.replayStep = step;
        TheUnitList.StepReplay(ticks);
        EXPECT_EQ(TheUnitList.replaySnapshot, shown) << step << " " << ticks;
    }
    // An index set from outside is brought into range even when the step is 0.
    TheUnitList.replaySnapshot = INT32_MIN;
    TheUnitList.replayStep = 0;
    TheUnitList.StepReplay(1);
    EXPECT_EQ(TheUnitList.replaySnapshot, 0);
}

TEST_F(ReplayPlaybackTest, OnlyShownCommandersTakeSubordinates) {
    PlayTen();
    EXPECT_EQ(Regiment().m_superior, &Brigade()) << "snapshot 0 after the load";
    EXPECT_EQ(TheUnitList.sideCount, 1);
    // With a step of 0, StepReplay shows the snapshot set by hand instead of moving on.
    TheUnitList.replayStep = 0;
    TheUnitList.replaySnapshot = 1;
    TheUnitList.StepReplay(1);
    EXPECT_FALSE(Brigade().m_seen);
    EXPECT_EQ(Regiment().m_superior, nullptr);
    EXPECT_TRUE(Brigade().m_subordinates.empty());
    TheUnitList.replaySnapshot = 2;
    TheUnitList.StepReplay(1);
    // Showing the same snapshot twice must not enter the regiment twice among the brigade's
    // subordinates.
    TheUnitList.StepReplay(1);
    EXPECT_EQ(Regiment().m_superior, &Brigade());
    EXPECT_EQ(Brigade().m_subordinates, std::vector<CUnit*>{&Regiment()}) << "linked once";
}

TEST_F(ReplayPlaybackTest, FlagEntitiesAreNamedPerKindAndSide) {
    const char* kinds[] = {"_infantry", "_artillery", "_cavalry", "_inf-fire", "_arty-fire",
                           "_cav-fire", "_ammo",      "_courier", "_officer"};
    for (int i = 0; i < kFlagEntityCount; ++i) {
        const std::string prefix = i % 2 == 0 ? "blue" : "red";
        // Two neighbouring numbers share a kind, even for blue and odd for red. Number 11 is the
        // exception: red_cav_fire has an underscore where blue_cav-fire has a hyphen.
        const std::string kind = i == 11 ? "_cav_fire" : kinds[i / 2];
        EXPECT_EQ(FlagEntityName(i), prefix + kind) << i;
    }
}

} // namespace
} // namespace unittest
