// Reading battlescript.csv and running its events: time order, triggers with
// continuation chains, delays, random choice, deletion and the end line.
#include "game/app/shared/CommandParser.h"
#include "tests/game/scenario/ScriptFixture.h"

#include <climits>

namespace {

TEST_F(ScriptTest, LinesBecomeTimedAndTriggeredEventsInFileOrder) {
    Load("\n"
         ",comment,logmsg:skipped\n"
         "1:00:00,,logmsg:hour,,,,\n"
         "0:00:30,,\"logmsg:half\",,,,\n"
         "EVTDEATH,north_div,logmsg:dead,,,,\n"
         "evtDeath,NORTH_BDE1,logmsg:dead2,,,,\n"
         "evtranAmbush3,,logmsg:ambush,,,,\n"
         "EvtranAmbush3,,logmsg:never,,,,\n"
         "evtarrived,NOBODY,moveto,,12.5,-3,30\n");
    // The blank line and the row with an empty first column make no event. The hour stays ahead of
    // the half minute, because loading keeps file order and does not sort by time.
    ASSERT_EQ(TheBattleScript.timed.size(), 2u);
    EXPECT_EQ(TheBattleScript.timed[0]->time, kHour);
    // Thirty seconds are 10800 ticks, so a second has 360.
    EXPECT_EQ(TheBattleScript.timed[1]->time, 10800);
    EXPECT_EQ(CommandTextOf(TheBattleScript.timed[1]->command->text), "half");
    const auto& triggered = TheBattleScript.triggered;
    ASSERT_EQ(triggered.size(), 4u);
    EXPECT_EQ(triggered[0]->type, kEvtDeath);
    EXPECT_EQ(triggered[0]->command->unitId, UnitId("NORTH_DIV"));
    EXPECT_EQ(triggered[1]->type, kEvtDeath);
    EXPECT_EQ(triggered[2]->type, kEvtRan);
    EXPECT_EQ(triggered[2]->name, "Ambush3");
    // The dropped line used its id.
    EXPECT_EQ(triggered[3]->id, triggered[2]->id + 2);
    // A bare type name folds case, as evtDeath shows, but evtran followed by a name must have its
    // prefix in lower case.
    EXPECT_TRUE(Logged("ERROR - Could not find Event Type: EvtranAmbush3"));
    // An unknown unit stays, bound to none; the position columns fill the
    // command that has none; timevar counts seconds.
    EXPECT_TRUE(Logged("Battlescript ERROR - unit NOBODY not found."));
    const GameCommand& moveto = *triggered[3]->command;
    EXPECT_EQ(moveto.unitId, -1);
    const FixedVec2 point = moveto.point;
    EXPECT_EQ(point.x, FixedPos::FromDouble(12.5));
    EXPECT_EQ(point.y, FixedPos::FromInt(-3));
    EXPECT_EQ(triggered[3]->delay, 10800);
    // The forced flag is expected in both lists, also on the command whose unit was not found.
    for (const auto* list : {&TheBattleScript.timed, &TheBattleScript.triggered}) {
        for (const BattleEventPtr& event : *list)
            EXPECT_TRUE(event->command->flags & CommandFlagForced);
    }
}

// The list is worked from its front and stops at the first event not yet due. The five-minute line
// therefore waits behind the ten-minute one, and both fire in the same frame.
TEST_F(ScriptTest, TimedEventsWaitBehindEarlierLinesAndFireInListOrder) {
    Load("0:10:00,,logmsg:ten,,,,\n"
         "0:05:00,,logmsg:five,,,,\n");
    EXPECT_EQ(RunAt(6 * kMinute), Texts{});
    EXPECT_EQ(RunAt(10 * kMinute - 1), Texts{});
    EXPECT_EQ(RunAt(10 * kMinute), (Texts{"ten", "five"}));
    EXPECT_TRUE(TheBattleScript.timed.empty());
}

TEST_F(ScriptTest, RaisedEventWithDelayRunsInTheFirstFrameAtItsTime) {
    Load("evtobjdone,OBJ2,logmsg:late,,,,30\n");
    // The key is the position of the location, counted from 0, and is already bound when Load
    // returns.
    ASSERT_EQ(TheBattleScript.triggered[0]->key, 1);
    const int32_t t = 5 * kMinute;
    CurrentGameTime = t;
    // With a delay the command does not run now: the event leaves the triggered list for the timed
    // one, due at 108000 + 10800 = 118800 ticks.
    EXPECT_EQ(TheBattleScript.Trigger(0, 1, kEvtObjectiveDone), 0);
    EXPECT_EQ(Fired(), Texts{});
    ASSERT_EQ(TheBattleScript.timed.size(), 1u);
    EXPECT_EQ(TheBattleScript.timed[0]->type, kEvtTime);
    EXPECT_EQ(RunAt(t + 10799), Texts{});
    // The frame at 118805 is the first one at or after the due time; an event must not need a
    // frame at exactly its tick.
    EXPECT_EQ(RunAt(t + 10805), Texts{"late"});
}

// The evtcont rows directly below an event run with it and end at the next row of another type.
// Firing obj1 uses up three of the five rows and leaves the evtgiveup row with its own
// continuation.
TEST_F(ScriptTest, ContinuationChainFollowsTheFiredEventOnly) {
    Load("evtobjdone,obj1,logmsg:done,,,,\n"
         "evtcont,,logmsg:first,,,,\n"
         "evtcont,,logmsg:second,,,,\n"
         "evtgiveup,NORTH_DIV,logmsg:gave up,,,,\n"
         "evtcont,,logmsg:after giving up,,,,\n");
    EXPECT_EQ(TheBattleScript.Trigger(0, 0, kEvtObjectiveDone), 0);
    EXPECT_EQ(Fired(), (Texts{"done", "first", "second"}));
    ASSERT_EQ(TheBattleScript.triggered.size(), 2u);
    // The other location's key raises nothing.
    EXPECT_EQ(TheBattleScript.Trigger(0, 1, kEvtObjectiveDone), 0);
    EXPECT_EQ(Fired(), Texts{});
}

// A unit holds, for each event type, the id of the script event it would raise next, with 0 for
// none. Raising it runs the command, removes the event and returns the id of the following one for
// that unit and type.
TEST_F(ScriptTest, UnitStartsWithItsFirstEventOfEachTypeAndTheNextBecomesPending) {
    Load("evtdeath,NORTH_DIV,logmsg:one,,,,\n"
         "evtdeath,NORTH_DIV,logmsg:two,,,,\n"
         "evtobjdone,NORTH_DIV,logmsg:objective,,,,\n"
         "evtfighting,NORTH_BDE1,logmsg:fighting,,,,\n");
    const auto& triggered = TheBattleScript.triggered;
    CUnit& general = Unit("NORTH_DIV");
    EXPECT_EQ(general.m_scriptEvent[kEvtDeath], triggered[0]->id);
    // The row names a unit, yet objective events are not handed to units, so the slot stays 0.
    EXPECT_EQ(general.m_scriptEvent[kEvtObjectiveDone], 0);
    EXPECT_EQ(Unit("NORTH_BDE1").m_scriptEvent[kEvtFighting], triggered[3]->id);
    // The unit's raise goes to the script, which hands back the next one.
    const int32_t second = triggered[1]->id;
    // The second id was copied beforehand because triggered refers to the live list, whose entries
    // move up once the first event is removed.
    EXPECT_EQ(TriggerScriptEvent(general.m_scriptEvent[kEvtDeath], general), second);
    EXPECT_EQ(Fired(), Texts{"one"});
    EXPECT_EQ(FindTriggeredCommand(second), triggered[0]->command.get());
    // No further death event exists for this unit, so the raise returns 0.
    EXPECT_EQ(TriggerScriptEvent(second, general), 0);
    EXPECT_EQ(Fired(), Texts{"two"});
    EXPECT_EQ(FindTriggeredCommand(second), nullptr);
}

// The command ranevt:Ambush:N picks a number from 1 to N and fires the first remaining event whose
// name is Ambush plus that number. Of two events with the same name, the later one is left for a
// later pick.
TEST_F(ScriptTest, RanevtFiresOneNamedEventByASeededDraw) {
    // OBJ3 has to be a known location before Load, which turns location names into keys.
    locations.names.push_back("obj3");
    Load("evtobjdone,OBJ1,ranevt:Ambush:3,,,,\n"
         "evtobjdone,OBJ2,ranevt:Ambush:1,,,,\n"
         "evtobjdone,OBJ3,ranevt:Ambush:0,,,,\n"
         "evtranAmbush1,,logmsg:a1,,,,\n"
         "evtranAmbush2,,logmsg:a2,,,,\n"
         "evtranAmbush3,,logmsg:a3,,,,\n"
         "evtranAmbush3,,logmsg:a3 again,,,,\n"
         "evtranAmbush1,,logmsg:a1 again,,,,\n");
    StartTrail();
    TheBattleScript.Trigger(0, 0, kEvtObjectiveDone);
    // Seed 1 draws raw 41 first: 1 + 41 % 3.
    EXPECT_EQ(Fired(), Texts{"a3"});
    // The last four values are the choice, the lowest and highest number, and the raw draw: 3 from
    // 1 to 3, out of raw 41.
    EXPECT_TRUE(Trail().ends_with("\n0,RAND,22,0,3,1,3,41\n"));
    // One choice or none is traced without a draw of the generator.
    TheBattleScript.Trigger(0, 1, kEvtObjectiveDone);
    EXPECT_EQ(Fired(), Texts{"a1"});
    EXPECT_TRUE(Trail().ends_with("\n0,RAND,22,1,1,1,1,0\n"));
    TheBattleScript.Trigger(0, 2, kEvtObjectiveDone);
    EXPECT_EQ(Fired(), Texts{"a1 again"});
    // A count of 0 still chooses 1, so the second Ambush1 event fires, and the trace shows the
    // range as 1 to 0.
    EXPECT_TRUE(Trail().ends_with("\n0,RAND,22,2,1,1,0,0\n"));
}

// The text after the first colon of delevt is the command to look for. It matches only events put
// in by AddTimed; the file event stays although its command has the same text.
TEST_F(ScriptTest, DelevtRemovesAnAddedTimedEventButNotAFileOne) {
    Load("0:30:00,,logmsg:file,,,,\n"
         "evtobjdone,OBJ1,delevt:logmsg:file,,,,\n"
         "evtobjdone,OBJ2,delevt:logmsg:added,,,,\n");
    TheBattleScript.AddTimed(20 * kMinute, Command("logmsg:added"));
    TheBattleScript.Trigger(0, 0, kEvtObjectiveDone);
    TheBattleScript.Trigger(0, 1, kEvtObjectiveDone);
    // Both delevt events are used up, including the one that found nothing it could remove.
    EXPECT_TRUE(TheBattleScript.triggered.empty());
    ASSERT_EQ(TheBattleScript.timed.size(), 1u);
    EXPECT_EQ(RunAt(kHour), Texts{"file"});
}

// AddTimed inserts by time, behind entries of the same time, unlike Load with its file order.
// Adding 300, 100, 300 yields a at 100, then b before c at 300.
TEST_F(ScriptTest, AddTimedKeepsTimeOrderAfterEqualTimes) {
    TheBattleScript.AddTimed(300, Command("logmsg:b"));
    TheBattleScript.AddTimed(100, Command("logmsg:a"));
    TheBattleScript.AddTimed(300, Command("logmsg:c"));
    EXPECT_EQ(RunAt(300), (Texts{"a", "b", "c"}));
}

TEST_F(ScriptTest, RetargetTimedMovesTimedOrdersToTheNewCommander) {
    GameCommand order = Command("logmsg:x");
    order.unitId = 3;
    TheBattleScript.AddTimed(100, order);
    order.unitId = 2;
    // The order is changed and added again, so AddTimed has to store its own copy; a shared
    // command would show unit 2 in both entries.
    TheBattleScript.AddTimed(100, order);
    // Only commands addressed to unit 3 move to 7; the one for unit 2 keeps its unit.
    TheBattleScript.RetargetTimed(3, 7);
    EXPECT_EQ(TheBattleScript.timed[0]->command->unitId, 7);
    EXPECT_EQ(TheBattleScript.timed[1]->command->unitId, 2);
}

// The x column of an evtgrade row is the grade to reach, and reaching it exactly counts: 2.4 fails
// and 2.5 passes. The same column on a death event is no grade limit, so even 10 is refused there.
TEST_F(ScriptTest, GradeReachedComparesWithTheXColumn) {
    Load("evtgrade,NORTH_DIV,endscenario,,2.5,0,\n"
         "evtdeath,NORTH_DIV,endscenario,,2.5,0,\n");
    const int32_t grade = TheBattleScript.triggered[0]->id;
    const int32_t death = TheBattleScript.triggered[1]->id;
    EXPECT_FALSE(TheBattleScript.GradeReached(grade, 2.4f));
    EXPECT_TRUE(TheBattleScript.GradeReached(grade, 2.5f));
    EXPECT_FALSE(TheBattleScript.GradeReached(death, 10.0f));
    // Ids that belong to no event, here the one after the last and 0, answer false.
    EXPECT_FALSE(TheBattleScript.GradeReached(death + 1, 10.0f));
    EXPECT_FALSE(TheBattleScript.GradeReached(0, 10.0f));
    EXPECT_EQ(Unit("NORTH_DIV").m_scriptEvent[kEvtGrade], grade);
}

// The logged reason follows from the type of the event that carries the ending command, not from
// the command itself. A type without a reason of its own, such as evtfighting, logs the unknown
// reason.
TEST_F(ScriptTest, EndingCommandsLogWhyTheBattleEnds) {
    const struct {
        const char* type;
        const char* reason;
    } cases[] = {{"evtgiveup", "Player decimated and gave up."},
                 {"evtobjdone", "Objective Completed."},
                 {"evtdeath", "Player died."},
                 {"evtgrade", "Win/Fail grade reached."},
                 {"evtobjarmy1", "Objective for Side1 Won."},
                 {"evtobjarmy2", "Objective for Side2 Won."},
                 {"evtfailcheck", "Commanding officer fail grade reached."},
                 {"evtfighting", "Unknown reason"}};
    for (const auto& row : cases) {
        BattleEvent event;
        event.type = BattleEventTypeFromName(row.type);
        ParseCommand(*event.command, "endscenario", -1, -1);
        LogEndReason(event);
        EXPECT_TRUE(Logged(std::string("Game Ended because: ") + row.reason)) << row.type;
    }
    Load("0:00:00,,endscenario,,,,\n"
         "evtgrade,NORTH_DIV,resign,,,,\n");
    // The row is due at tick 0, so the first frame fires it, and the reason is logged by the
    // normal run rather than by a direct call.
    RunAt(0);
    EXPECT_TRUE(Logged("Game Ended because: Time limit reached."));
    const long lines = LogLines();
    // Replacing the ending command with a plain log message shows that LogEndReason stays silent
    // unless the command ends the battle, even for evtgrade.
    ParseCommand(*TheBattleScript.triggered[0]->command, "logmsg:x", -1, -1);
    LogEndReason(*TheBattleScript.triggered[0]);
    EXPECT_EQ(LogLines(), lines);
}

// Of the four rows the host keeps two. The moveto row goes because its command does not end the
// battle, and the evtdeath row goes because of its type, although its command does.
TEST_F(ScriptTest, MultiplayerHostKeepsOnlyEndingEventsAndSendsThemToTheFrame) {
    MultiplayerPlayer host{true};
    MultiplayerSession session;
    session.localPlayer = &host;
    MpSession = &session;
    std::vector<int32_t> frame;
    InstallMpCommandSink([&frame](MultiplayerSession&, const GameCommand& command) {
        frame.push_back(command.code);
    });
    Load("0:30:00,NORTH_BDE1,moveto,,100,100,\n"
         "0:40:00,,endscenario,,,,\n"
         "evtobjdone,OBJ1,endscenario,,,,\n"
         "evtdeath,NORTH_DIV,endscenario,,,,\n");
    EXPECT_EQ(TheBattleScript.timed.size(), 1u);
    ASSERT_EQ(TheBattleScript.triggered.size(), 1u);
    // The same filter applies to events added during play: the log message is not stored.
    TheBattleScript.AddTimed(10, Command("logmsg:x"));
    EXPECT_EQ(TheBattleScript.timed.size(), 1u);
    TheBattleScript.Trigger(0, 0, kEvtObjectiveDone);
    // 92 is the code of endscenario. The command reaches the sink that feeds the frame, and the
    // local queue stays empty, so it does not run a second time on the host.
    EXPECT_EQ(frame, std::vector<int32_t>{92});
    EXPECT_TRUE(App.commandQueue.Records().empty());
    // Another peer loads and runs nothing.
    host.host = false;
    // The host's events are cleared first, so an empty list after Load shows that nothing was
    // loaded.
    TheBattleScript.Clear();
    Load("0:40:00,,endscenario,,,,\n");
    EXPECT_TRUE(TheBattleScript.timed.empty());
    TheBattleScript.AddTimed(0, Command("endscenario"));
    RunAt(0);
    // The one entry is the host's earlier command; this peer added none.
    EXPECT_EQ(frame.size(), 1u);
}

// Cases where the file is outside input that the reader holds in bounds.
TEST_F(ScriptTest, ScenarioNameMustBeAPlainFileName) {
    // The text is valid in each round, so an empty list can only come from the name: parent
    // folders, separators and a drive prefix are refused.
    for (const char* name : {"..", "../Test", "Test/../Test", "C:Test", ""}) {
        Load("0:00:00,,logmsg:x,,,,\n", name);
        EXPECT_TRUE(TheBattleScript.timed.empty()) << name;
    }
    EXPECT_TRUE(Logged("is not a plain file name"));
    // The same text under the fixture's default name loads, which rules out the text as the cause.
    Load("0:00:00,,logmsg:x,,,,\n");
    EXPECT_EQ(TheBattleScript.timed.size(), 1u);
}

TEST_F(ScriptTest, TextsAreCutAndNumbersSaturate) {
    const std::string longName(300, 'n');
    Load("evtran" + longName + ",,logmsg:" + std::string(300, 't') + ",,,,99999999999\n" +
         "99999999999:0:0,,logmsg:late,,,,\n" + "-99999999999:0:0,,logmsg:early,,,,\n" +
         "1657:00:32,,logmsg:edge,,,,\n" + "1657:00:33,,logmsg:past,,,,\n");
    const BattleEvent& ran = *TheBattleScript.triggered[0];
    // A column is cut to 255 characters including its prefix: evtran takes 6 and leaves 249 for
    // the name, logmsg: takes 7 and leaves 248 for the text.
    EXPECT_EQ(ran.name, std::string(255 - 6, 'n'));
    EXPECT_EQ(CommandTextOf(ran.command->text).size(), 255u - 7);
    EXPECT_EQ(ran.delay, INT32_MAX);
    EXPECT_EQ(TheBattleScript.timed[0]->time, INT32_MAX);
    EXPECT_EQ(TheBattleScript.timed[1]->time, INT32_MIN);
    // The last second inside the range, then one past it.
    EXPECT_EQ(TheBattleScript.timed[2]->time, 2147483520);
    // At 360 ticks a second, 1657:00:32 is 5965232 * 360 = 2147483520. One second more makes
    // 2147483880, above INT32_MAX at 2147483647, and is held there.
    EXPECT_EQ(TheBattleScript.timed[3]->time, INT32_MAX);
    // Now + delay saturates instead of wrapping into the past.
    TheBattleScript.Clear();
    Load("evtobjdone,OBJ1,logmsg:delayed,,,,3600\n");
    CurrentGameTime = INT32_MAX - 5;
    TheBattleScript.Trigger(0, 0, kEvtObjectiveDone);
    // The delay of 3600 seconds is 1296000 ticks, far more than the 5 left before INT32_MAX.
    EXPECT_EQ(TheBattleScript.timed[0]->time, INT32_MAX);
    EXPECT_EQ(RunAt(INT32_MAX - 1), Texts{});
    EXPECT_EQ(SaturatedTicks(int64_t{INT32_MIN} - 1), INT32_MIN);
}

TEST_F(ScriptTest, FileCommandsAreDroppedAtLoad) {
    Load("0:00:00,,savegame:x,,,,\n"
         "evtobjdone,OBJ1,exit,,,,\n"
         "evtobjdone,OBJ1,delsave:x,,,,\n"
         "evtobjdone,OBJ1,endscenario,,,,\n");
    // Commands that touch files are dropped while loading, from both lists, so they cannot run
    // later. Of the four rows only endscenario is left.
    EXPECT_TRUE(TheBattleScript.timed.empty());
    ASSERT_EQ(TheBattleScript.triggered.size(), 1u);
    EXPECT_EQ(TheBattleScript.triggered[0]->command->code, 92);
    EXPECT_TRUE(Logged("touches files"));
}

TEST_F(ScriptTest, RanevtNestingIsBounded) {
    // Each step of the loop fires the next ranevt of the chain and then
    // itself again: without a bound the stack would run out.
    std::string rows = "evtobjdone,OBJ1,ranevt:Loop:1,,,,\n";
    // The 40 rows exceed the bound of 16, so the depth limit stops the chain before the events run
    // out.
    for (int i = 0; i < 40; ++i)
        rows += "evtranLoop1,,ranevt:Loop:1,,,,\n";
    Load(rows);
    TheBattleScript.Trigger(0, 0, kEvtObjectiveDone);
    // Every level removes its row before running the nested command: 16 are used and 24 stay. The
    // starting evtobjdone row is gone as well, or 25 would be left.
    EXPECT_EQ(TheBattleScript.triggered.size(), 40u - BattleScript::kMaxRanevtDepth);
    EXPECT_TRUE(Logged("nested deeper than 16 levels dropped"));
}

// The continuation's ranevt removes the Tail1 row while Trigger is still walking the same list.
// The walk must not hold on to a position or event that the nested call has made stale.
TEST_F(ScriptTest, ScanSurvivesEventsRemovedByANestedRanevt) {
    Load("evtobjdone,OBJ1,logmsg:done,,,,\n"
         "evtcont,,ranevt:Tail:1,,,,\n"
         "evtranTail1,,logmsg:tail,,,,\n");
    EXPECT_EQ(TheBattleScript.Trigger(0, 0, kEvtObjectiveDone), 0);
    EXPECT_EQ(Fired(), (Texts{"done", "tail"}));
    EXPECT_TRUE(TheBattleScript.triggered.empty());
}

TEST_F(ScriptTest, EventTypeNamesFoldOnlyAsciiCase) {
    EXPECT_EQ(BattleEventTypeFromName("EvTdIsTtArG"), kEvtDistTarget);
    EXPECT_EQ(BattleEventTypeFromName("EVTRAN"), kEvtRan);
    // The name starts with other text, so the check below proves that it was written, with the
    // case of X1 kept.
    std::string name = "x";
    EXPECT_EQ(BattleEventTypeFromName("evtranX1", &name), kEvtRan);
    EXPECT_EQ(name, "X1");
    // Bytes outside ASCII never match a letter, whatever the locale.
    EXPECT_EQ(BattleEventTypeFromName("evtdeat\xc4\xb0"), -1);
    // A trailing space is not trimmed, so the name matches no type.
    EXPECT_EQ(BattleEventTypeFromName("evtdeath "), -1);
    // Unit names in the second column fold case too, so north_div binds to NORTH_DIV.
    Load("evtdeath,north_div,logmsg:x,,,,\n");
    EXPECT_EQ(TheBattleScript.triggered[0]->command->unitId, UnitId("NORTH_DIV"));
}

} // namespace
