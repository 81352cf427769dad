// The campaign's time step and battle life cycle, with the test campaign AI
// plug-in bound to record the events and answer battle questions.
#include "game/app/shared/MapSettings.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/map/MapCells.h"
#include "game/scenario/CampaignFlows.h"
#include "game/units/UnitList.h"
#include "platform/win32/Module.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace unittest {
namespace {

// Drives the campaign's Update by hand and reads the outcome from the events the bound plug-in
// recorded, the battles' flags and answers, and whether two armies move: side is the player's,
// enemy the AI's. Tests prepare game time, the AI countdown and the sighting distance before they
// step, because these decide which branch of Update runs. Scripted answers have to be loaded
// before the Update that asks for them. Times are in ticks, 360 to the second.
constexpr int32_t kDay = 31104000;
// One game hour is 3600 * 360 = 1296000 ticks, and 24 of them make kDay.
constexpr int32_t kStepHour = 1296000;
constexpr int32_t kSecond = 360;

class CampaignStepTest : public CampaignFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below already use the campaign and
        // its named armies.
        CampaignFixture::SetUp();
        // At 16 world units to the yard, 200 yards come to 3200 units, the limit the close-contact
        // test probes.
        UnitsPerYard = FixedPos::FromInt(16);
        // With sky mode 4 a daytime Update runs its step at once; during a sky change such as mode
        // 2 it would send no events.
        TheMap.skyMode = 4;
        TheMap.sunsetMinutes = TheMap.sunriseMinutes = 60;
        RunningSbcCampaign = campaign.get();
        side = Named("SIDE");
        enemy = Named("E1");
        // Script finds its export through the bound library, so binding comes first and the
        // assertion ends the set-up before a null function could be called.
        BindCampaignAI(*campaign, "VuxTestCampAI.dll");
        ASSERT_NE(campaign->aiEntry, nullptr);
        Script({});
    }
    void TearDown() override {
        // The global is a bare pointer to the fixture's campaign, so it is cleared before the base
        // class takes the fixture down.
        RunningSbcCampaign = nullptr;
        CampaignFixture::TearDown();
    }

    // Looks an export up by name in the library now bound to the campaign. The cast checks
    // nothing: F must match the export's real signature, and a missing name gives a null pointer
    // that crashes when called.
    template <class F> F Entry(const char* name) {
        return reinterpret_cast<F>(GetProcAddress(campaign->aiLibrary, name));
    }
    // Loads the answers the plug-in will give, in order, and empties its record of events, so a
    // later Events() shows only what came after. The vector may be a temporary, so the plug-in has
    // to take the values over during the call.
    void Script(const std::vector<int32_t>& answers) {
        Entry<void (*)(const int32_t*, int)>("TestCampReset")(answers.data(),
                                                              static_cast<int>(answers.size()));
    }
    // The events sent, with the army's unit name ("-" for none).
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        const int n = Entry<int (*)()>("TestCampCallCount")();
        for (int i = 0; i < n; ++i) {
            // The army comes back as an untyped pointer and is only compared with the two known
            // units, never followed.
            const auto* unit = reinterpret_cast<CUnit*>(Entry<void* (*)(int)>("TestCampArmy")(i));
            const char* name = unit == enemy ? "E1" : unit == side ? "SIDE" : "-";
            out.push_back(std::to_string(Entry<int32_t (*)(int)>("TestCampEvent")(i)) + ":" + name);
        }
        return out;
    }
    // The two armies see each other at `units` world units.
    void Sight(FixedPos units) {
        // Sighting is entered for both armies at the same distance, and the closest target is set
        // by hand because no search for targets runs here.
        side->m_targets.Add(static_cast<int16_t>(enemy->m_id), units);
        side->m_targets.closestId = static_cast<int16_t>(enemy->m_id);
        side->m_targets.closestDistance = units;
        enemy->m_targets.Add(static_cast<int16_t>(side->m_id), units);
        enemy->m_targets.closestId = static_cast<int16_t>(side->m_id);
        enemy->m_targets.closestDistance = units;
    }
    void LoseSight() {
        side->m_targets.Clear();
        enemy->m_targets.Clear();
    }
    // Both armies away from the towns, in sight: NORTH is the player's
    // nearest town, EAST the enemy's.
    CampaignBattle& Contact() {
        Place(*side, 5000, 2000);
        Place(*enemy, 6000, 4500);
        // Marking the AI as started and leaving an hour on the countdown keeps events 0 and 7 out
        // of the record, so a test sees only the battle's own events.
        campaign->stateFlags |= kSbcAiStarted;
        campaign->aiCountdown = kStepHour;
        // 8000 units are 500 yards, well outside the 200 yards at which armies fight unasked, so
        // both sides get the question.
        Sight(FixedPos::FromInt(8000));
        EXPECT_NE(campaign->AddBattle(side->m_id, enemy->m_id), nullptr);
        return campaign->battles.back();
    }
    bool Marching(const CUnit* unit) const { return unit->IsMoving(false); }

    CUnit* side = nullptr;
    CUnit* enemy = nullptr;
};

TEST_F(CampaignStepTest, NightBeginsAfterNineAndEndsAtSix) {
    // 7776000 ticks are 6:00 (6 * 3600 * 360), and 15 hours later is 21:00. The rows probe the
    // edges: 21:00 exactly is still day, one tick later is night, 6:00 is day again and the tick
    // before it is night. Later days show that only the time of day counts.
    const struct {
        int32_t time;
        bool night;
    } cases[] = {{7776000 + 15 * 3600 * kSecond, false},
                 {7776000 + 15 * 3600 * kSecond + 1, true},
                 {7776000 - kSecond, true},
                 {kDay + 7776000, false},
                 {2 * kDay + 7776000 - 1, true}};
    for (const auto& c : cases) {
        TheMap.skyMode = 4;
        campaign->stateFlags = 0;
        CurrentGameTime = c.time;
        campaign->Update(1);
        EXPECT_EQ(TheMap.skyMode, c.night ? 1 : 4) << c.time;
        // The started flag doubles as proof that the step ran: by night it stays clear.
        EXPECT_EQ(campaign->stateFlags & kSbcAiStarted, c.night ? 0u : kSbcAiStarted) << c.time;
    }
}

TEST_F(CampaignStepTest, DarkNightJumpsToDawnAndNothingRunsUntilItEnds) {
    TheMap.skyMode = 8;
    // One tick past 21:00 on the day after day 0. With sky mode 8 the clock jumps to 6:00 of the
    // next day, 2 * kDay + 7776000, where mode 4 would have begun a sunset instead.
    CurrentGameTime = kDay + 7776000 + 15 * 3600 * kSecond + 1;
    campaign->Update(1);
    EXPECT_EQ(CurrentGameTime, 2 * kDay + 7776000);
    EXPECT_EQ(TheMap.skyMode, 2);
    // A sunrise of 60 minutes at 21600 ticks a minute ends 1296000 ticks after dawn.
    EXPECT_EQ(TheMap.skyEnd, CurrentGameTime + 60 * 21600);
    campaign->Update(1);
    EXPECT_TRUE(Events().empty()) << "no step while the dawn runs";
    TheMap.skyMode = 4;
    campaign->Update(1);
    EXPECT_EQ(Events().front(), "0:E1");
}

TEST_F(CampaignStepTest, FirstEventOnceThenThePeriodicPass) {
    // A countdown of 0 makes the periodic pass due at once, so event 7 follows event 0 in the same
    // step. The countdown then restarts at 648000 ticks, half a game hour, with the 100 elapsed
    // ticks not taken off.
    campaign->aiCountdown = 0;
    campaign->Update(100);
    EXPECT_EQ(Events(), (std::vector<std::string>{"0:E1", "7:E1"}));
    EXPECT_EQ(campaign->aiCountdown, 648000);
    // This step uses up the whole countdown without a pass; the pass comes with the next step.
    campaign->Update(648000);
    EXPECT_EQ(Events().size(), 2u) << "the countdown reached 0 but is not below 1";
    campaign->Update(5);
    EXPECT_EQ(Events().back(), "7:E1");
    EXPECT_EQ(Events().size(), 3u);

    // Clearing the record first means any event seen below was sent for the reopened campaign.
    Script({});
    campaign->SerializeFile(true);
    SbcCampaign reopened("War");
    ASSERT_TRUE(reopened.SerializeFile(false));
    // The reopened campaign borrows the entry point of the library already loaded, so its events
    // land in the same record that Events() reads.
    reopened.aiEntry = campaign->aiEntry;
    reopened.Update(1);
    EXPECT_TRUE(Events().empty()) << "the first event is not sent again after reopening";
}

TEST_F(CampaignStepTest, LostContactAndStoppedArmiesOfTheOtherSideOnly) {
    campaign->stateFlags |= kSbcAiStarted;
    campaign->aiCountdown = kStepHour;
    // The pair is entered in both directions, and both armies are noted as stopped, yet only the
    // entries led by the AI's army produce events 1 and 3.
    campaign->lostContact = {{enemy->m_id, side->m_id}, {side->m_id, enemy->m_id}};
    campaign->NoteArmyStopped(enemy->m_id);
    campaign->NoteArmyStopped(side->m_id);
    // An army in the attached set gets event 0 even though the campaign's first event has already
    // gone out. It comes last, after lost contact and stopped armies.
    campaign->attachedSet = {{enemy->m_id, 1}};
    campaign->Update(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"1:E1", "3:E1", "0:E1"}));
    EXPECT_TRUE(campaign->lostContact.empty());
    EXPECT_TRUE(campaign->stoppedArmies.empty());
    EXPECT_TRUE(campaign->attachedSet.empty());
}

TEST_F(CampaignStepTest, ArmiesWithinTwoHundredYardsFightWithoutAsking) {
    campaign->stateFlags |= kSbcAiStarted;
    campaign->aiCountdown = kStepHour;
    // A tenth of a unit over 3200 is enough to prevent the battle, while exactly 3200 starts it:
    // the limit is inclusive.
    Sight(FixedPos::FromDouble(3200.1));
    campaign->Update(1);
    EXPECT_TRUE(campaign->battles.empty());
    Sight(FixedPos::FromInt(3200));
    campaign->Update(1);
    ASSERT_EQ(campaign->battles.size(), 1u);
    EXPECT_EQ(campaign->battles[0].answerA, 248);
    EXPECT_EQ(campaign->battles[0].answerB, 248);
    // The step that creates the battle only fills in both answers with 248; the following step
    // turns them into flags 0x30.
    campaign->Update(1);
    EXPECT_EQ(campaign->battles[0].flags & 0x30, 0x30u);
    EXPECT_TRUE(Events().empty()) << "nobody was asked";
}

TEST_F(CampaignStepTest, NewBattleKindAndSides) {
    // Both stand at their towns: army A's town wins.
    CampaignBattle* battle = campaign->AddBattle(enemy->m_id, side->m_id);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->armyA, side->m_id) << "the player's army is A";
    EXPECT_EQ(battle->flags, static_cast<uint32_t>(kBattleTownA));
    EXPECT_EQ(battle->number, 0);
    EXPECT_EQ(battle->answerA, -1);
    EXPECT_EQ(campaign->AddBattle(side->m_id, enemy->m_id), nullptr) << "already in a battle";
    // A closed battle no longer ties its armies up, so the same pair may meet again and the new
    // battle takes the next number.
    campaign->battles[0].flags |= kBattleClosed;
    // Once the player's army marches, it no longer counts as standing at its town, and army B's
    // town decides the kind.
    March(*side);
    battle = campaign->AddBattle(side->m_id, enemy->m_id);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->flags, static_cast<uint32_t>(kBattleTownB));
    EXPECT_EQ(battle->number, 1);
}

TEST_F(CampaignStepTest, AnswersDecideTheBattle) {
    // Answer 248 means fight and 249 means retreat. Two 248s give 0x30; any other row ends in
    // 0x250 with a message naming who gives way. The 7 from the AI gives the player's retreat
    // message, but neither army marches.
    const struct {
        int32_t player;
        int32_t ai;
        uint32_t flags;
        const char* message;
        bool sideMoves;
        bool enemyMoves;
    } cases[] = {
        {248, 248, 0x30, "", false, false},
        {248, 249, 0x250, "#{IDS_SBC_ENEMY_RETREATING}", false, true},
        {249, 248, 0x250, "#{IDS_SBC_FORCES_RETREATING}", true, false},
        {248, 7, 0x250, "#{IDS_SBC_FORCES_RETREATING}", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << "/" << c.ai);
        campaign->battles.clear();
        Forget();
        Script({c.ai});
        CampaignBattle& battle = Contact();
        // The first step puts the question to both sides: the AI through event 2, the player
        // through the SBCBattle screen with play paused. An answerA of 0 marks the player's reply
        // as outstanding.
        campaign->Update(1);
        EXPECT_EQ(Events(), (std::vector<std::string>{"2:E1"}));
        EXPECT_EQ(campaign->battles[0].answerA, 0) << "the player is asked";
        EXPECT_EQ(store.ResolveText("$sbcenoffID"), std::to_string(enemy->m_id));
        EXPECT_EQ(campaign->campaignOpponents[enemy->m_id], side->m_id);
        EXPECT_TRUE(App.paused);
        EXPECT_EQ(screens.layouts, (std::vector<std::string>{"SBCBattle"}));
        screens.layouts.clear();
        campaign->SetBattleAnswer(side->m_id, c.player);
        campaign->Update(1);
        // The low four bits are masked off, so the kind of battle, such as whose town it is at,
        // does not affect the comparison.
        EXPECT_EQ(battle.flags & ~0xFu, c.flags);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Marching(side), c.sideMoves);
        EXPECT_EQ(Marching(enemy), c.enemyMoves);
        // Pausing is undone so that the next row's check proves its own question paused play.
        App.paused = false;
    }
}

TEST_F(CampaignStepTest, AnOpenAnswerWaitsForContactLossAndMinusOneAsksAgain) {
    // An answer of 0 leaves the question open: the AI is not asked twice and the battle stays
    // undecided until the armies lose sight of each other, which ends it with 0x250.
    Script({0});
    CampaignBattle& battle = Contact();
    campaign->SetBattleAnswer(side->m_id, 248);
    campaign->battles[0].answerA = 248;
    campaign->Update(1);
    campaign->Update(1);
    EXPECT_EQ(Events().size(), 1u) << "not asked again";
    EXPECT_EQ(battle.flags & ~0xFu, 0u) << "still asking";
    LoseSight();
    campaign->Update(1);
    EXPECT_EQ(battle.flags & ~0xFu, 0x250u);

    // Clearing destroys the record that battle refers to, so from here on the new one is reached
    // through battles[0].
    campaign->battles.clear();
    // An answer of -1 equals the unasked state, so the next step sends event 2 again and receives
    // 249.
    Script({-1, 249});
    Contact();
    campaign->battles[0].answerA = 248;
    campaign->Update(1);
    EXPECT_EQ(campaign->battles[0].answerB, -1);
    campaign->Update(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"2:E1", "2:E1"}));
    EXPECT_EQ(campaign->battles[0].flags & ~0xFu, 0x250u);
}

TEST_F(CampaignStepTest, WonBattleIsAnnouncedThenClosedAnHourLater) {
    CampaignBattle& battle = Contact();
    battle.flags |= kBattleDecided | kBattlePending | kBattleWon;
    battle.time = CurrentGameTime;
    campaign->Update(1);
    EXPECT_NE(battle.flags & kBattleAnnounced, 0u);
    EXPECT_EQ(battle.flags & kBattleClosed, 0u);
    EXPECT_FALSE(Message().empty());
    EXPECT_TRUE(Marching(enemy)) << "the beaten army B retreats";
    EXPECT_FALSE(Marching(side));
    // Closing needs more than 1296000 ticks since battle.time: at exactly one hour it stays open,
    // one tick later it closes and event 5 goes out.
    CurrentGameTime += kStepHour;
    campaign->Update(1);
    EXPECT_EQ(battle.flags & kBattleClosed, 0u) << "one hour is not yet past";
    CurrentGameTime += 1;
    campaign->Update(1);
    EXPECT_NE(battle.flags & kBattleClosed, 0u);
    EXPECT_EQ(Events().back(), "5:E1");
}

TEST_F(CampaignStepTest, DueBattleHoldsPlay) {
    CampaignBattle& battle = Contact();
    battle.flags |= kBattleDecided | kBattlePending;
    battle.time = CurrentGameTime + 10;
    EXPECT_TRUE(campaign->CanResume()) << "not yet due";
    // A battle is due as soon as the clock equals its time. From then on CanResume refuses until
    // the battle is marked won.
    CurrentGameTime += 10;
    EXPECT_FALSE(campaign->CanResume());
    EXPECT_TRUE(App.paused);
    battle.flags |= kBattleWon;
    EXPECT_TRUE(campaign->CanResume());
}

TEST_F(CampaignStepTest, BattleSaveIsDeletedOnlyUnderItsOwnName) {
    const std::string folder = GetSaveFolder(App);
    std::filesystem::create_directories(folder);
    for (const char* name : {"War_000.sav", "precious.sav"})
        std::ofstream(folder + name) << "x";
    CampaignBattle battle;
    std::string("precious.sav").copy(battle.saveName.data(), 255);
    DeleteBattleSave(*campaign, battle);
    EXPECT_TRUE(std::filesystem::exists(folder + "precious.sav"));
    // copy() writes no terminator. Without the fill, the 11 characters of War_000.sav would keep
    // the last letter of the 12-character name before and read War_000.savv.
    battle.saveName.fill('\0');
    std::string("War_000.sav").copy(battle.saveName.data(), 255);
    DeleteBattleSave(*campaign, battle);
    EXPECT_FALSE(std::filesystem::exists(folder + "War_000.sav"));
}

// A road across the map in 125-unit cells, the enemy in its middle and a
// town at either end: the retreat takes the end the player's army does not
// bar.
TEST_F(CampaignStepTest, RetreatTakesTheTownWhoseRoadNoEnemyBars) {
    constexpr int kCells = 64;
    // The road table is global, so it is kept here and put back at the end for later tests.
    const auto savedRoads = RoadTable;
    // 64 cells of 125 units make a map 8000 units wide. Row 16 covers y from 2000 to 2125, so
    // armies placed at y 2060 stand on the road.
    GridWidth = kCells;
    GridCellSize = FixedPos::FromInt(125);
    GridHalfCell = FixedPos::FromInt(62);
    TheMap.cells.assign(kCells * kCells, MapCell{});
    // Brush 1 is the fixture's fort.
    constexpr uint8_t kRoad = 2;
    TheMap.brushes.resize(kRoad + 1);
    TheMap.brushes[kRoad] = std::make_unique<MapBrush>();
    TheMap.brushes[kRoad]->id = kRoad;
    // Every other brush is marked as no road, leaving brush 2 as the only one a route can follow.
    RoadTable.fill(-1);
    RoadTable[kRoad] = 0;
    TheMap.roadPoints = std::make_unique<KdTree>();
    for (int x = 0; x < kCells; ++x) {
        SetBrush(x, 16, kRoad);
        TheMap.roadPoints->points.push_back({x, 16, kPointRoad});
    }
    TheMap.roadPoints->Build();
    TheMap.aiGrid = std::make_unique<CHex>();
    MapDecor& decor = *TheUnitList.mapDecor;
    // The fixture's towns and their index go together, so that only the two road ends remain as
    // places to retreat to.
    decor.towns.clear();
    decor.townIndex = std::make_unique<KdTree>();
    AddTown("WEST", 4, 16);
    AddTown("FAREAST", 59, 16);
    decor.townIndex->Build();
    TheUnitList.visibility = FixedPos::FromInt(300);
    // The enemy at x 4000 is almost equally far from both towns, so the blocked road decides
    // rather than the distance. At 700 the player's army stands near WEST in cell 4, at 7200 near
    // FAREAST in cell 59.
    const struct {
        int sideX;
        const char* town;
    } cases[] = {{700, "FAREAST"}, {7200, "WEST"}};
    for (const auto& c : cases) {
        Place(*enemy, 4000, 2060);
        Place(*side, c.sideX, 2060);
        campaign->RetreatArmy(enemy->m_id);
        const FixedVec2 to = enemy->m_destination.position;
        EXPECT_LT(FixedVec2::Distance(to, Town(c.town).position), FixedPos::FromInt(400))
            << c.town << ": " << FixedPos::ToInt(to.x) << "," << FixedPos::ToInt(to.y);
    }
    RoadTable = savedRoads;
}

TEST_F(CampaignStepTest, OurPlugInMarchesTheOtherSideAndAnswersBattles) {
    // Remembering the log's length limits the search below to lines written after this point.
    const size_t logged = LogText().size();
    BindCampaignAI(*campaign, "VuxCampAI.dll");
    ASSERT_NE(campaign->aiEntry, nullptr);
    campaign->aiCountdown = 0;
    campaign->Update(1);
    EXPECT_TRUE(Marching(enemy)) << "toward a town it does not hold";
    EXPECT_FALSE(Marching(side));
    EXPECT_EQ(campaign->ArmyAiData(enemy->m_id), 2) << "its goal: the nearest free town";
    const std::string since = LogText().substr(logged);
    EXPECT_EQ(since.find("Could not"), std::string::npos) << since;
    EXPECT_EQ(since.find("no campaign AI"), std::string::npos) << since;
    // Halfway, beside another free town: the periodic pass keeps the march.
    const FixedVec2 goal = enemy->m_destination.position;
    const CampaignTown* beside = nullptr;
    for (const char* name : {"NORTH", "SOUTH", "EAST"})
        if (!beside || FixedVec2::Distance(Town(name).position, goal) >
                           FixedVec2::Distance(beside->position, goal))
            beside = &Town(name);
    // The army is set 320 units, 20 yards, from the town farthest from its goal. Choosing the
    // nearest town afresh would turn it round, so an unchanged destination shows that the goal is
    // kept.
    enemy->m_men[0].pose.position = beside->position + FixedVec2{FixedPos::FromInt(320), {}};
    campaign->aiCountdown = 0;
    campaign->Update(1);
    EXPECT_EQ(enemy->m_destination.position, goal) << "not back to " << beside->name;
    CampaignBattle& battle = Contact();
    campaign->battles[0].answerA = 248;
    campaign->Update(1);
    EXPECT_EQ(battle.answerB, 248) << "400 men against 10";
}

} // namespace
} // namespace unittest
