// The think step with a stub plug-in: when a unit decides, what the plug-in's
// answer does, the halt on an approaching enemy, script triggers, fatigue and
// the trace lines.
#include "game/app/shared/GameCommand.h"
#include "game/map/Arsenal.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/StateTables.h"
#include "tests/game/units/BattleFixture.h"

namespace {

using namespace unittest;

// A regiment whose orders and capture test are watched.
class WatchedUnit : public CUnit {
public:
    // Notes the order's code and reports success without carrying it out, so a halt shows up in
    // `orders` and leaves the unit as it was.
    bool ExecuteCommand(GameCommand& command) override {
        orders.push_back(command.code);
        return true;
    }
    bool CheckCapture() override { return captured; }
    std::vector<int32_t> orders;
    bool captured = false;
};

// Runs one watched regiment through the think step against a stub plug-in that notes the ids it is
// called for. A decision needs a spent countdown together with the unit's turn, the second
// argument of Think, or else a changed morale level. The tests steer this by writing m_aiCountdown
// and the level directly.
class UnitThinkTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        BuildSmallBattle();
        enemy = Unit(4);
        unit = Watch(OobRow{}.Text());
        // A long countdown keeps ordinary steps from deciding; a test that wants a decision lowers
        // it.
        unit->m_aiCountdown = 1000;
        CurrentGameTime = 7200;
    }
    // A watched regiment set up from the row, appended to the roster.
    WatchedUnit* Watch(const std::string& row) {
        auto made = std::make_unique<WatchedUnit>();
        made->m_classType = UnitRules.unitTypes->FindClass("LINEINF", false, false);
        // The pointer is taken before the move, after which the list owns the unit and `made` is
        // empty.
        auto* watched = made.get();
        TheUnitList.AddUnit(std::move(made));
        watched->LoadFromOob(row);
        return watched;
    }
    // The enemy stands in sight at the distance.
    void Sight(int32_t distance) {
        unit->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(distance));
        // Refreshes the closest enemy after the Add, so that the new sighting counts in the next
        // step.
        unit->m_enemiesSeen.UpdateClosest();
    }
    // Writes the level alone, not the value behind it or m_moraleLevel, so the next step finds the
    // level changed.
    void SetMoraleLevel(int level) { unit->m_attrLevel[kAttrMorale] = static_cast<int16_t>(level); }

    CUnit* enemy = nullptr;
    WatchedUnit* unit = nullptr;
};

TEST_F(UnitThinkTest, DecidesWhenItsTurnHasComeOrItsMoraleLevelChanged) {
    unit->Think(100, true);
    EXPECT_TRUE(StubPlugIn::calls.empty());
    EXPECT_EQ(unit->m_aiCountdown, 900);
    // 50 less 100 would be -50, but without its turn the unit is held at -1. On the next step that
    // is its turn it decides and starts again at 3600.
    unit->m_aiCountdown = 50;
    unit->Think(100, false);
    EXPECT_TRUE(StubPlugIn::calls.empty());
    EXPECT_EQ(unit->m_aiCountdown, -1) << "held until its turn";
    unit->Think(100, true);
    EXPECT_EQ(StubPlugIn::calls, (std::vector<int16_t>{unit->m_id}));
    EXPECT_EQ(unit->m_aiCountdown, 3600);
    EXPECT_EQ(TheUnitList.aiCallCount, 1);
    // One level of difference is enough, even with 3600 ticks to wait and no turn.
    SetMoraleLevel(unit->m_moraleLevel - 1);
    unit->Think(100, false);
    EXPECT_EQ(StubPlugIn::calls.size(), 2u) << "a change of morale level decides at once";
    EXPECT_EQ(unit->m_flags & kWorkDecideNow, 0u);
}

TEST_F(UnitThinkTest, NoAiCallsNoPlugInButStillHalts) {
    OptionLimits.noAi = 1;
    unit->m_aiCountdown = 0;
    unit->m_haltRange = FixedPos::FromInt(300);
    Sight(200);
    unit->Think(100, true);
    // The option is global, so it is put back before the checks.
    OptionLimits.noAi = 0;
    EXPECT_TRUE(StubPlugIn::calls.empty());
    EXPECT_EQ(TheUnitList.aiCallCount, 0);
    EXPECT_EQ(unit->orders, (std::vector<int32_t>{5}));
    EXPECT_EQ(unit->m_aiCountdown, 3600);
}

TEST_F(UnitThinkTest, HaltOnApproach) {
    struct Case {
        int32_t haltRange;
        int32_t distance;
        int32_t plugInResult;
        bool halts;
    };
    // The enemy must be nearer than the range: with 300, a distance of 200 halts and 300 does not.
    // Range 0 turns the halt off, a plug-in answer of 0 suppresses it, and distance -1 means no
    // enemy in sight.
    const Case cases[] = {
        {300, 200, 1, true},  {300, 300, 1, false}, {0, 10, 1, false},
        {300, 200, 0, false}, {300, -1, 1, false},
    };
    for (const Case& c : cases) {
        unit->orders.clear();
        unit->m_enemiesSeen.Clear();
        // Each case needs a spent countdown to decide, and emptied lists, or the sightings and
        // orders of the case before would count again.
        unit->m_aiCountdown = 0;
        unit->m_haltRange = FixedPos::FromInt(c.haltRange);
        StubPlugIn::result = c.plugInResult;
        if (c.distance >= 0)
            Sight(c.distance);
        unit->Think(10, true);
        EXPECT_EQ(unit->orders.size(), c.halts ? 1u : 0u)
            << c.haltRange << " " << c.distance << " " << c.plugInResult;
    }
}

TEST_F(UnitThinkTest, ScriptTriggersByCondition) {
    std::vector<int32_t> fired;
    // The returned number replaces the unit's event, so 2 is followed by 102 and then 202.
    UnitServices.triggerScriptEvent = [&](int32_t event, CUnit&) {
        fired.push_back(event);
        return event + 100;
    };
    unit->m_scriptEvent[kEvtGiveUp] = 1;
    unit->m_scriptEvent[kEvtInTrouble] = 2;
    SetMoraleLevel(4);
    unit->Think(10, false);
    EXPECT_TRUE(fired.empty());
    SetMoraleLevel(3);
    unit->Think(10, false);
    EXPECT_EQ(fired, (std::vector<int32_t>{2}));
    EXPECT_EQ(unit->m_scriptEvent[kEvtInTrouble], 102) << "the next event of the chain";
    SetMoraleLevel(2);
    unit->Think(10, false);
    EXPECT_EQ(fired, (std::vector<int32_t>{2, 102})) << "level 2 does not give up";
    // Trouble fires at level 3 and below, giving up at level 1 but not at 2. At level 1 both are
    // due and giving up goes first: event 1, then 202 from the trouble chain.
    SetMoraleLevel(1);
    unit->Think(10, false);
    EXPECT_EQ(fired, (std::vector<int32_t>{2, 102, 1, 202}));
    fired.clear();
    // A unit without a primary holds -1, so id 0 already makes this one a duplicate.
    unit->m_primaryId = 0;
    unit->m_scriptEvent[kEvtGiveUp] = 5;
    unit->Think(10, false);
    EXPECT_TRUE(fired.empty()) << "a duplicate fires nothing";
    CUnit* brigade = Unit(1);
    brigade->m_scriptEvent[kEvtGiveUp] = 6;
    brigade->Think(10, false);
    EXPECT_TRUE(fired.empty()) << "a headquarters fires nothing";
}

TEST_F(UnitThinkTest, ArrivalAndDistanceTriggersReadTheEventCommand) {
    GameCommand command = FreshGameCommand();
    // 150 units are 75 yards, inside the 100 yards that count as arrival. The amount of 60 yards
    // is 120 units, so an enemy at 130 is too far and one at 110 fires the event.
    command.point = unit->Location() + FixedVec2::FromInts(150, 0);
    command.amount = FixedPos::FromInt(60);
    UnitServices.findTriggeredCommand = [&](int32_t) { return &command; };
    std::vector<int32_t> fired;
    UnitServices.triggerScriptEvent = [&](int32_t event, CUnit&) {
        fired.push_back(event);
        // Returning 0 ends the chain, so event 7 does not fire again in the second step although
        // the unit has not moved away.
        return 0;
    };
    unit->m_scriptEvent[kEvtArrived] = 7;
    unit->m_scriptEvent[kEvtDistTarget] = 8;
    Sight(130);
    unit->Think(10, false);
    EXPECT_EQ(fired, (std::vector<int32_t>{7})) << "within 100 yards; 130 units not below 120";
    unit->m_enemiesSeen.Clear();
    Sight(110);
    unit->Think(10, false);
    EXPECT_EQ(fired, (std::vector<int32_t>{7, 8}));
}

TEST_F(UnitThinkTest, FatigueOnlyAtCountdownZeroAndGainsOnlyInPhaseZero) {
    const auto fatigue = [&] { return unit->AttributeValue(kAttrFatigue); };
    const int32_t start = fatigue();
    TheUnitList.beatCountdown = 5;
    unit->Think(10, false);
    EXPECT_EQ(fatigue(), start);
    TheUnitList.beatCountdown = 0;
    // The table is zeroed and one entry set, the one this unit reads here, so any change in
    // fatigue comes from that entry.
    App.stateTables->fatigueRows.assign(9, std::array<int16_t, 13>{});
    App.stateTables->fatigueRows[0][1] = -4;
    // From 100, the entry of -4 gives 96 even in phase 2. The gain of 3 is held back in that phase
    // and added in phase 0, which gives 99.
    unit->m_attrValue[kAttrFatigue] = 100;
    TheUnitList.beatPhase = 2;
    unit->Think(10, false);
    EXPECT_EQ(fatigue(), 96) << "tiring in any phase";
    App.stateTables->fatigueRows[0][1] = 3;
    unit->Think(10, false);
    EXPECT_EQ(fatigue(), 96) << "no rest outside phase 0";
    TheUnitList.beatPhase = 0;
    unit->Think(10, false);
    EXPECT_EQ(fatigue(), 99);
    EXPECT_EQ(unit->AttributeLevel(kAttrFatigue), App.unitAttributes->LevelOf(kAttrFatigue, 99));
}

TEST_F(UnitThinkTest, ShakenAndCountdowns) {
    unit->m_unitFlags |= kUnitShaken;
    unit->m_lastShockTime = CurrentGameTime - 100;
    unit->m_blockedTicks = 30;
    unit->Think(10, false);
    EXPECT_TRUE(unit->m_unitFlags & kUnitShaken);
    EXPECT_EQ(unit->m_blockedTicks, 20);
    Sight(500);
    unit->Think(10, false);
    EXPECT_FALSE(unit->m_unitFlags & kUnitShaken) << "an enemy in sight clears it";
    EXPECT_TRUE(unit->m_engaged);
    // This was the first step with the enemy in sight, so the earlier state is still unengaged.
    EXPECT_FALSE(unit->m_wasEngaged);
    unit->m_state = 12;
    unit->m_fleeCountdown = 15;
    // With 15 ticks of flight left, the first step counts down to 5 and still decides. The second
    // uses up the rest, and the capture test then ends the step before the plug-in is asked.
    unit->captured = true;
    unit->m_aiCountdown = 0;
    unit->Think(10, true);
    EXPECT_EQ(unit->m_fleeCountdown, 5);
    EXPECT_EQ(StubPlugIn::calls.size(), 1u);
    unit->m_aiCountdown = 0;
    unit->Think(10, true);
    EXPECT_EQ(StubPlugIn::calls.size(), 1u) << "taken: the step ends";
}

TEST_F(UnitThinkTest, UnitsUnderThePlayerAreTracedAsUserAi) {
    App.playerKey = unit->m_key;
    EXPECT_TRUE(unit->IsHumanCommanded());
    StartTrail();
    unit->m_aiCountdown = 0;
    unit->Think(10, true);
    EXPECT_NE(Trail().find("7200,USERAI," + std::to_string(unit->m_id) + ",0,1\n"),
              std::string::npos);
    // The key is cleared so that m_takeCommand alone has to put the unit under the player.
    App.playerKey = OobKey{};
    EXPECT_FALSE(unit->IsHumanCommanded());
    unit->m_takeCommand = true;
    EXPECT_TRUE(unit->IsHumanCommanded());
}

TEST_F(UnitThinkTest, EliminatedUnitsOnlyDisperse) {
    unit->m_unitFlags |= kUnitEliminated;
    // A spent countdown and the unit's turn would normally bring a decision; here the countdown
    // even stays at 0 instead of starting again at 3600.
    unit->m_aiCountdown = 0;
    SetMoraleLevel(0);
    unit->Think(10, true);
    EXPECT_TRUE(StubPlugIn::calls.empty());
    EXPECT_EQ(unit->m_aiCountdown, 0);
}

TEST_F(UnitThinkTest, GoldenTraceOfAScriptedRun) {
    unit->m_id = 17;
    unit->m_name = "Test Foot";
    unit->m_aiCountdown = 5;
    unit->m_destination.position = FixedVec2::FromInts(2100, 2000);
    unit->m_leaderBonus = 3;
    unit->m_supportBonus = 2;
    // Read before the run and pasted into the expected lines, so the test does not depend on the
    // numbers in the loaded tables.
    const int morale = unit->AttributeValue(kAttrMorale);
    const int fatigue = unit->AttributeValue(kAttrFatigue);
    const int level = unit->m_moraleLevel;
    // The decision's morale refresh counts the two bonuses into the level.
    const int raised = App.unitAttributes->LevelOf(kAttrMorale, morale + 5);
    const std::string figures = std::to_string(unit->m_figureCount);
    const std::string flags = std::to_string(unit->m_flags);
    StartTrail();
    unit->Think(10, true);
    // With an answer of 0 the second step writes no COMPAI line, and its last line is shorter,
    // with two decimals in place of one and no flags.
    StubPlugIn::result = 0;
    unit->m_aiCountdown = 5;
    CurrentGameTime = 7210;
    unit->Think(10, true);
    std::string expected;
    const auto line = [&](const std::string& text) { expected += text + "\n"; };
    const std::string values = std::to_string(morale) + "," + std::to_string(fatigue);
    const std::string lv = std::to_string(level);
    const std::string lv2 = std::to_string(raised);
    line("7200,Test Foot,17,500," + figures + "," + values + ",10,3,2," + lv +
         ",2100.0,2000.0,0.0,1.0,0.0,1.0,2000.0,2000.0,1,0," + flags);
    // The countdown shows as -5, 5 less the 10 ticks of the step. 2147483647, the largest signed
    // 32-bit number, appears as the distance when no enemy is in sight.
    line("7200,PREAI,1,-5,0," + lv + "," + lv + "," + values + ",2,2147483647,0,0,2147483647," +
         flags + ",0");
    line("7200,AITICKS,3600,1," + lv + "," + lv + ",0,0,2147483647");
    line("7200,COMPAI,17,0,2");
    line("7200,ENDUPDATE_AI,500," + figures + "," + values + ",3,2," + lv +
         ",2100.0,2000.0,0.0,1.0,0.0,1.0,2000.0,2000.0,1," + flags + ",0");
    line("7210,Test Foot,17,500," + figures + "," + values + ",10,3,2," + lv +
         ",2100.0,2000.0,0.0,1.0,0.0,1.0,2000.0,2000.0,1,0," + flags);
    // The first decision raised the level after its own lines were written, so lv2 appears from
    // this step on.
    line("7210,PREAI,1,-5,1," + lv + "," + lv2 + "," + values + ",2,2147483647,0,0,2147483647," +
         flags + ",0");
    line("7210,AITICKS,3600,1," + lv + "," + lv2 + ",1,0,2147483647");
    line("7210,ENDUPDATE_AI,500," + figures + "," + values + ",3,2," + lv +
         ",2100.00,2000.00,0.00,1.00,0.00,1.00,2000.00,2000.00,1");
    const std::string trail = Trail();
    // Compares from the first 7200 line and skips anything traced earlier. std::min turns a failed
    // find into the end of the text, because substr throws for a position beyond it; a missing
    // trace then fails as an empty string.
    EXPECT_EQ(trail.substr(std::min(trail.find("7200,"), trail.size())), expected);
}

} // namespace
