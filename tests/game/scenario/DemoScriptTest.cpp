// The demo scenario's battlescript.csv as the game reads it, and the AI
// plug-ins' entries into the script.
#include "game/units/AiCallbackTable.h"
#include "tests/game/scenario/ScriptFixture.h"

namespace {

// Sets up the units and location names that the script refers to, then the clock, and loads the
// script last, so that its names can be resolved against them.
class DemoScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AddUnit("SOUTH_CAVBDE");
        locations.names = {"crossroads", "east ridge"};
        dir.Write("Game/Base/Scenarios/Demo/battlescript.csv",
                  FileText(VUX_FIXTURES_DIR "/../../content/Base/Scenarios/Demo/battlescript.csv"));
        ScanContentSources(false, true);
        // Names the folder below Scenarios into which the script was written above.
        CurrentScenarioName = "Demo";
        CurrentGameTime = 10 * kHour;
        LoadBattleScript();
    }
};

TEST_F(DemoScriptTest, LoadsCleanlyWithTimesInOrderAndPendingEvents) {
    EXPECT_FALSE(Logged("ERROR"));
    EXPECT_FALSE(Logged("Battlescript"));
    const auto& timed = TheBattleScript.timed;
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_LT(timed[0]->time, timed[1]->time);
    EXPECT_EQ(timed[0]->command->unitId, UnitId("SOUTH_CAVBDE"));
    // A value other than 0 means that the unit has a script event waiting for this happening.
    EXPECT_NE(Unit("NORTH_DIV").m_scriptEvent[kEvtDeath], 0);
    EXPECT_NE(Unit("NORTH_CAVBDE").m_scriptEvent[kEvtSeeTarget], 0);
    ASSERT_EQ(TheBattleScript.triggered.size(), 4u);
    EXPECT_EQ(TheBattleScript.triggered[0]->key, 0);
}

TEST_F(DemoScriptTest, SightingSendsTheMessageAtOnceAndTheCavalryLater) {
    CUnit& cavalry = Unit("NORTH_CAVBDE");
    int32_t& pending = cavalry.m_scriptEvent[kEvtSeeTarget];
    // The result replaces the pending value. Here it becomes 0, so the same sighting has nothing
    // left to raise.
    pending = TriggerScriptEvent(pending, cavalry);
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(Fired(), Texts{"#{IDS_Demo_Cavalry_Forward}"});
    // One minute early nothing fires; the command is due five minutes after the sighting, at
    // 10:05.
    EXPECT_EQ(RunAt(10 * kHour + 4 * kMinute), Texts{});
    CurrentGameTime = 10 * kHour + 5 * kMinute;
    // Run directly because the outcome is a queued command and not a message: the record must name
    // the cavalry itself.
    TheBattleScript.RunDueEvents();
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    EXPECT_EQ(App.commandQueue.Records().front()->unitId, cavalry.m_id);
}

TEST_F(DemoScriptTest, TheBattleEndsByObjectiveDeathOrTime) {
    // Unit 0 stands for no particular unit, as an objective belongs to none.
    TheBattleScript.Trigger(0, 0, kEvtObjectiveDone);
    EXPECT_TRUE(Logged("Game Ended because: Objective Completed."));
    CUnit& general = Unit("NORTH_DIV");
    TriggerScriptEvent(general.m_scriptEvent[kEvtDeath], general);
    EXPECT_TRUE(Logged("Game Ended because: Player died."));
    EXPECT_EQ(Fired().size(), 2u);
    // The south's reinforcement moves, then time runs out.
    EXPECT_EQ(RunAt(12 * kHour).size(), 2u);
    EXPECT_TRUE(Logged("Game Ended because: Time limit reached."));
}

TEST_F(DemoScriptTest, PluginEntriesRaiseAndScheduleThroughTheScript) {
    AiCallbackTable table;
    BuildAiCallbackTable(table);
    EXPECT_EQ(table.AiScriptTrigger(0, 0, kEvtObjectiveDone), 0);
    EXPECT_TRUE(Logged("Objective Completed."));
    GameCommand later = Command("logmsg:later");
    // Plug-ins know a command only as a VuxCommand handle, so the test passes it in that form.
    auto* handle = reinterpret_cast<VuxCommand*>(&later);
    table.AiQueueCommandAt(handle, CurrentGameTime + 10);
    ASSERT_EQ(TheBattleScript.timed.size(), 3u);
    // Due in 10, the new command sorts ahead of the demo's two later events.
    EXPECT_EQ(TheBattleScript.timed[0]->time, CurrentGameTime + 10);
    // Drops what has fired so far, so that the next check sees only the command given for the
    // current time.
    Fired();
    // A time that is already due fires at once and is not kept waiting; the first copy still fires
    // 10 later.
    table.AiQueueCommandAt(handle, CurrentGameTime);
    EXPECT_EQ(Fired(), Texts{"later"});
    EXPECT_EQ(RunAt(CurrentGameTime + 10), Texts{"later"});
}

} // namespace
