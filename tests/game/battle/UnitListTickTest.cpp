// The battle tick over scripted units: the AI round robin, frozen frames,
// the player's unit, removed units, the pipeline mode, the status text, the
// recording, the sight hand-out and its budget, multiplayer packets and the
// visibility of the weather.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/BattleStateHash.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/battle/TickFixture.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace unittest {
namespace {

// Drives TheUnitList.Update one frame at a time and checks what the frame left behind: the shared
// trail of unit calls, the countdowns and cursors of the list, and the files it wrote. The tick
// works on globals such as App, OptionLimits and ActiveReplayPath, so SetUp points them at members
// of the fixture and TearDown puts them back. A test that changes a further global, such as
// MpSession or Sfx, has to undo that itself before its locals go.
class UnitListTickTest : public TickFixture {
protected:
    void SetUp() override {
        TickFixture::SetUp();
        App.variables = &store;
        savedRecording = ActiveReplayPath;
        // The recording goes to the test's own temporary directory, so tests neither see each
        // other's rows nor write to the path that was active before.
        ActiveReplayPath = dir.path() + "/_active_replay.log";
    }
    void TearDown() override {
        ActiveReplayPath = savedRecording;
        // The store is a member of the fixture, so the global pointer must not outlive it.
        App.variables = nullptr;
        App.replayMode = false;
        // Tests lower aiCount and losTicks at will; a fresh set of limits keeps that from reaching
        // the next test.
        OptionLimits = OptionConstants{};
        TickFixture::TearDown();
    }
    // Ids of the units that got the full flag in their last think.
    static std::vector<int> FullIds(int n) {
        // Only the last think counts, so after several frames this gives the units chosen in the
        // latest one. A unit that has not thought yet is left out.
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            if (!At(i)->fullPasses.empty() && At(i)->fullPasses.back())
                ids.push_back(i);
        }
        return ids;
    }
    // Both ends are included: Range(0, 39) holds 40 ids.
    static std::vector<int> Range(int first, int last) {
        std::vector<int> ids;
        for (int i = first; i <= last; ++i)
            ids.push_back(i);
        return ids;
    }

    VariableStore store;
    TempDir dir;
    std::string savedRecording;
};

TEST_F(UnitListTickTest, AtMostAicountUnitsDecideInFullAndTheNextFrameGoesOnAfterThem) {
    OptionLimits.aiCount = 40;
    for (int i = 0; i < 100; ++i)
        Add("1,1,1,1,1,1");
    // With 40 full decisions a frame, the first frame covers 0 to 39. The next begins at 41, one
    // past the unit where the pass stopped, so 40 is passed over, and likewise 81. The third frame
    // ends early at the last unit, 99, with 18 decisions, and the fourth begins again at 0.
    const std::vector<std::vector<int>> expected = {Range(0, 39), Range(41, 80), Range(82, 99),
                                                    Range(0, 39)};
    for (const auto& ids : expected) {
        TheUnitList.Update(10, false);
        EXPECT_EQ(FullIds(100), ids);
    }
}

TEST_F(UnitListTickTest, ZeroTicksOrPauseMoveNothingButUnitsAreStillDrawn) {
    ScriptedUnit* unit = Add("1,1,1,1,1,1");
    for (const auto& [ticks, paused] : {std::pair{0, false}, std::pair{36, true}}) {
        // The same unit serves both cases, so the drawing of the first must not count for the
        // second.
        trail.clear();
        // Three different values, so that a countdown which was lowered, restarted or mixed up
        // with another shows.
        TheUnitList.objectiveCountdown = 10;
        TheUnitList.beatCountdown = 20;
        TheUnitList.recordCountdown = 30;
        TheUnitList.Update(ticks, paused);
        EXPECT_EQ(trail, std::vector<std::string>{"0:render"}) << ticks;
        EXPECT_EQ(TheUnitList.objectiveCountdown, 10);
        EXPECT_EQ(TheUnitList.beatCountdown, 20);
        EXPECT_EQ(TheUnitList.recordCountdown, 30);
        EXPECT_EQ(TheUnitList.sightCursor, -1);
    }
    EXPECT_TRUE(unit->fullPasses.empty());
}

TEST_F(UnitListTickTest, NothingRunsWithoutABattleMap) {
    Add("1,1,1,1,1,1");
    BattleMapLoaded = false;
    TheUnitList.Update(36, false);
    EXPECT_TRUE(trail.empty());
    // 1800 is the untouched starting value; 36 ticks with a map would have lowered it.
    EXPECT_EQ(TheUnitList.beatCountdown, 1800);
}

TEST_F(UnitListTickTest, PresentUnitsThinkMoveSettleAndDrawInOrderRemovedOnesOnlyLetGo) {
    Add("1,1,1,1,1,1");
    ScriptedUnit* removed = Add("1,1,1,1,1,2");
    ScriptedUnit* hidden = Add("1,1,1,1,1,3");
    ScriptedUnit* placeholder = Add("1,1,1,1,1,4");
    removed->m_outOfPlay = true;
    // The fort flag and the two sound slots are things a removed unit still holds. The tick has to
    // release them although the unit no longer thinks, moves or draws.
    removed->m_flags |= kWorkHoldingFort;
    hidden->m_hidden = true;
    placeholder->m_unitFlags |= kUnitPlaceholder;
    Sfx.slots.resize(2);
    removed->m_loopSfxSlot.Assign(0);
    removed->m_stateSfxSlot.Assign(1);
    TheUnitList.currentUnitId = 0;
    TheUnitList.Update(36, false);
    // The placeholder still thinks, but neither moves nor draws.
    const std::vector<std::string> expected = {"0:think", "3:think",   "0:move",
                                               "0:state", "0:render*", "0:cells"};
    EXPECT_EQ(trail, expected);
    EXPECT_EQ(removed->m_loopSfxSlot.Slot(), -1);
    EXPECT_EQ(removed->m_stateSfxSlot.Slot(), -1);
    EXPECT_EQ(Sfx.freeSlots.size(), 2u);
    EXPECT_FALSE(removed->m_flags & kWorkHoldingFort);
    // Sfx is global, so the two slots made here are taken away again.
    Sfx.slots.clear();
    Sfx.freeSlots.clear();
}

TEST_F(UnitListTickTest, ThePlayersUnitIsReplacedWhenRemovedAndKeptWithoutAReplacement) {
    std::string key = "1,1,1,0,0,0";
    OobKey::Parse(key, App.playerKey);
    // Both units carry the player's key, and the first one added is taken.
    ScriptedUnit* own = Add("1,1,1,0,0,0");
    ScriptedUnit* next = Add("1,1,1,0,0,0");
    TheUnitList.Update(1, false);
    EXPECT_EQ(TheUnitList.playerUnit, own);
    EXPECT_TRUE(own->m_humanControlled);

    own->m_outOfPlay = true;
    own->m_offshootId = 57; // names no unit: kept
    TheUnitList.Update(1, false);
    EXPECT_EQ(TheUnitList.playerUnit, own);

    // Now the id names a unit on the roster, so control passes to it and it gets the human flag in
    // the same frame.
    own->m_offshootId = next->m_id;
    TheUnitList.Update(1, false);
    EXPECT_EQ(TheUnitList.playerUnit, next);
    EXPECT_TRUE(next->m_humanControlled);
    App.playerKey = OobKey{};
}

TEST_F(UnitListTickTest, UnitsDrawInPipelineModeOneAndTheModeIsRestored) {
    ScriptedUnit* unit = Add("1,1,1,1,1,1");
    // Starts from 0 because with 1 the test could not tell a switched and restored mode from one
    // that was never touched.
    QV.settings.pipelineMode = 0;
    TheUnitList.Update(1, false);
    EXPECT_EQ(unit->renderPipeline, 1);
    EXPECT_EQ(QV.settings.pipelineMode, 0);
    QV.settings.pipelineMode = 1;
}

TEST_F(UnitListTickTest, ThePausedTextIsSetEveryPausedFrameAndLeftAloneAfterwards) {
    Add("1,1,1,1,1,1");
    const int timer = 9;
    for (int frame = 0; frame < 2; ++frame) {
        // Written again before each paused frame, so the second round proves that the text is set
        // on every frame and not just when the pause begins.
        store.SetTextByIndex(timer, "12:00");
        TheUnitList.Update(0, true);
        EXPECT_NE(store.GetTextByIndex(timer), "12:00");
    }
    store.SetTextByIndex(timer, "12:01");
    TheUnitList.Update(36, false);
    EXPECT_EQ(store.GetTextByIndex(timer), "12:01");
}

TEST_F(UnitListTickTest, TheRecordingTakesEveryUnitRowEvery1800Ticks) {
    Add("1,1,1,1,1,1");
    Add("2,1,1,1,1,1");
    const std::string path = ActiveReplayPath;
    // 1799 ticks leave the countdown at 1, one short of a recording. The single tick after it
    // writes one row for each of the two units and restarts the count at 1800.
    TheUnitList.Update(1799, false);
    EXPECT_EQ(logcount::FileText(path), "");
    TheUnitList.Update(1, false);
    const std::string once = logcount::FileText(path);
    EXPECT_EQ(std::count(once.begin(), once.end(), '\n'), 2);
    EXPECT_EQ(TheUnitList.recordCountdown, 1800);
    TheUnitList.Update(1800, false);
    const std::string twice = logcount::FileText(path);
    // The first two rows must still open the file: a later recording appends and does not
    // overwrite.
    EXPECT_EQ(twice.substr(0, once.size()), once);
    EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 4);
}

TEST_F(UnitListTickTest, ARecordingThatCannotBeOpenedStillRestartsTheCountdown) {
    Add("1,1,1,1,1,1");
    // The directory "missing" is not there, so the file cannot be opened. The countdown of 1 is
    // overrun by 4 ticks, yet it restarts at the full 1800 and not at 1796.
    ActiveReplayPath = dir.path() + "/missing/_active_replay.log";
    TheUnitList.recordCountdown = 1;
    TheUnitList.Update(5, false);
    EXPECT_EQ(TheUnitList.recordCountdown, 1800);
    EXPECT_FALSE(TheUnitList.recordFile.IsOpen());
}

TEST_F(UnitListTickTest, TheSyncLogTakesTheStateHashAtEachRecordingWhileOn) {
    const std::string path = dir.path() + "/sync.log";
    ASSERT_TRUE(MpLogFile.Open(path, "wt"));
    TheUnitList.visibility = TheUnitList.visibilitySq = FixedPos::FromInt(1);
    TheUnitList.recordCountdown = 10;
    TheUnitList.Update(5, false); // no recording, no line
    MpLogEnabled = 1;
    TheUnitList.Update(5, false);
    char line[64];
    // The expected hash is computed after Update returns, so it matches only if nothing that
    // enters the hash changes between the log line and the end of the frame.
    std::snprintf(line, sizeof(line), "7200,STATEHASH,%016" PRIx64 "\n",
                  BattleStateHash(TheUnitList));
    // Logging goes off before the file closes, and the file closes before it is read, so that
    // buffered text has reached the disk.
    MpLogEnabled = 0;
    MpLogFile.Close();
    EXPECT_EQ(logcount::FileText(path), line);
}

TEST_F(UnitListTickTest, ReplayPlaybackFreezesTheBattleAndRecordsNothing) {
    Add("1,1,1,1,1,1");
    App.replayMode = true;
    // A recording would be due in this frame, so the empty file shows that playback itself holds
    // it back.
    TheUnitList.recordCountdown = 1;
    TheUnitList.Update(36, false);
    EXPECT_EQ(trail, std::vector<std::string>{"0:render"});
    EXPECT_EQ(logcount::FileText(ActiveReplayPath), "");
}

TEST_F(UnitListTickTest, TheBeatExpiresForOneFrameAndAdvancesItsPhase) {
    // Samples the countdown from inside Think, which gives the value the units see during a frame.
    struct BeatSeen : ScriptedUnit {
        using ScriptedUnit::ScriptedUnit;
        void Think(int ticks, bool full) override {
            beats.push_back(TheUnitList.beatCountdown);
            ScriptedUnit::Think(ticks, full);
        }
        std::vector<int32_t> beats;
    };
    // Built by hand because Add makes plain scripted units. The list takes ownership, and the raw
    // pointer stays good while the unit is on it.
    auto owned = std::make_unique<BeatSeen>(trail);
    BeatSeen* beat = owned.get();
    TheUnitList.AddUnit(std::move(owned));
    for (int frame = 0; frame < 3; ++frame)
        TheUnitList.Update(1000, false);
    // 1800 less 1000 is 800; the next 1000 would pass below zero and stop at 0; the third frame
    // starts over from 1800 and gives 800 again. The phase moves on once for the one expiry.
    EXPECT_EQ(beat->beats, (std::vector<int32_t>{800, 0, 800}));
    EXPECT_EQ(TheUnitList.beatPhase, 1);
}

// The sight hand-out: weights 2 for artillery, 1 for others and couriers, 0
// for units without a job; the cursor goes round and stops at the budget.
TEST_F(UnitListTickTest, TheSightPassStopsAtItsBudgetAndGoesOnFromItsCursor) {
    OptionLimits.losTicks = 5;
    Add("1,1,1,1,1,1");
    Add("1,1,1,1,1,2")->branch = kBranchArtillery;
    Add("1,1,1,1,1,3")->m_outOfPlay = true;
    Add("1,1,1,1,1,4")->m_hidden = true;
    Add("1,1,1,1,1,5")->branch = kBranchCourier;
    Add("1,1,1,1,1,6");
    Add("1,1,1,1,1,7");
    TheUnitList.Update(36, false);
    EXPECT_EQ(TheUnitList.sightCursor, 5); // 1 + 2 + 0 + 0 + 1 + 1
    // Equals the six units passed, 0 to 5, including the two without a job, and not the weight of
    // 5 they add up to.
    EXPECT_EQ(App.losCount, 6);
    // The weights are now 1 + 1 + 2 + 0 + 0 + 1, which again meets the budget of 5 exactly, this
    // time across the end of the roster.
    TheUnitList.Update(36, false);
    EXPECT_EQ(TheUnitList.sightCursor, 4); // 6, round to 0, 1, 2, 3 and 4
}

TEST_F(UnitListTickTest, TheSightPassEndsAfterOneRoundWhenTheBudgetIsNotReached) {
    OptionLimits.losTicks = 20;
    for (int i = 0; i < 3; ++i)
        Add("1,1,1,1,1,1");
    // Three units cost 3 of the 20, so the budget cannot stop the pass; one full round does. The
    // cursor then rests on the last unit, and the next frame makes the same round again.
    TheUnitList.Update(36, false);
    EXPECT_EQ(TheUnitList.sightCursor, 2);
    EXPECT_EQ(App.losCount, 3);
    TheUnitList.Update(36, false);
    EXPECT_EQ(TheUnitList.sightCursor, 2);
}

TEST_F(UnitListTickTest, EveryUnitsSeenFlagIsRecordedBeforeTheJobsRun) {
    ScriptedUnit* seen = Add("1,1,1,1,1,1");
    ScriptedUnit* unseen = Add("2,1,1,1,1,1");
    // The two units start with opposite flags, so the test needs the value copied both ways: set
    // on the one and cleared on the other.
    seen->m_seen = true;
    unseen->m_seenAtPass = true;
    TheUnitList.Update(36, false);
    EXPECT_TRUE(seen->m_seenAtPass);
    EXPECT_FALSE(unseen->m_seenAtPass);
}

TEST_F(UnitListTickTest, InMultiplayerPacketsArriveBetweenPhasesAndSightCostsAtMost15) {
    // Far above the multiplayer limit of 15. With 20 units of weight 1, that limit is met at unit
    // 14, before the round is over.
    OptionLimits.losTicks = 40;
    OptionLimits.aiCount = 40;
    MultiplayerSession session;
    MpSession = &session;
    PacketCounter packets(trail);
    InstallFrameServices(&packets);
    for (int i = 0; i < 20; ++i)
        Add("1,1,1,1,1,1");
    TheUnitList.Update(36, false);
    EXPECT_EQ(TheUnitList.sightCursor, 14);
    // One before each unit's think, after the AI pass, after the survey,
    // after the drawing, before each sight job and at the end.
    EXPECT_EQ(Count("packets"), 20 + 1 + 1 + 1 + 15 + 1);
    const auto think = std::find(trail.begin(), trail.end(), "0:think");
    ASSERT_NE(think, trail.begin());
    EXPECT_EQ(*(think - 1), "packets");
    EXPECT_EQ(trail.back(), "packets");
    // The session and the packet counter are locals, so both globals must let go of them before
    // the test returns.
    MpSession = nullptr;
    InstallFrameServices(&loading);
}

TEST_F(UnitListTickTest, VisibilityComesFromTheWeatherLevelClampedToTheTable) {
    Add("1,1,1,1,1,1");
    const int top = App.unitAttributes->LevelCount(0) - 1;
    ASSERT_GE(top, 0);
    // A level below the table takes the first entry, and one above it takes the last.
    for (const auto& [weather, level] : {std::pair{0, 0}, std::pair{-3, 0}, std::pair{999, top}}) {
        store.SetNumberByIndex(8, weather);
        // Zeroed so that the square checked below has to come from this Update and not from the
        // case before.
        TheUnitList.visibilitySq = FixedPos{};
        TheUnitList.Update(1, false);
        const int32_t yards = App.unitAttributes->LevelValue(0, level);
        EXPECT_EQ(TheUnitList.visibility, FixedPos::FromInt(yards)) << weather;
        EXPECT_EQ(TheUnitList.visibilitySq, FixedPos::FromInt(yards * yards));
    }
}

} // namespace
} // namespace unittest
