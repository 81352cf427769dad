// Reading maplocations.csv, the activation and expiry of locations, the hold
// rule with its rewards and events, the two location commands and the
// objective lines of the battle recording.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/text/PrintfCheck.h"
#include "game/scenario/MapLocationDraw.h"
#include "tests/game/scenario/MapLocationFixture.h"

#include <climits>

namespace {

using namespace locationtest;

// Five rows remain because the blank line and the one with an empty first field are skipped, and
// the indexes run on without gaps. Only the whole words Major and Hold, in any case, give 0 and 2;
// an empty cell, "other" or "Holdfast" falls back to minor (1) and waypoint (3).
TEST_F(LocationTest, ColumnsAreReadAsTheirKinds) {
    Load(Row("IDS_TOWN", "north ridge", "MAJOR", "Hold") + ",skipped line\n\n" +
         Row("#{IDS_TOWN}", "b", "Major", "waypoint") + Row("Plain", "c", "minor", "hold") +
         Row("X", "d", "", "") + Row("Y", "e", "other", "Holdfast"));
    ASSERT_EQ(set->Count(), 5);
    const struct {
        const char* name;
        const char* id;
        int32_t minor, kind;
    } expected[] = {{"Town", "NORTH RIDGE", 0, 2},
                    {"Town", "B", 0, 3},
                    {"Plain", "C", 1, 2},
                    {"X", "D", 1, 3},
                    {"Y", "E", 1, 3}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(At(i).name, expected[i].name) << i;
        EXPECT_EQ(At(i).id, expected[i].id) << i;
        EXPECT_EQ(At(i).minor, expected[i].minor) << i;
        EXPECT_EQ(At(i).kind, expected[i].kind) << i;
        EXPECT_EQ(At(i).index, i);
    }
    EXPECT_EQ(FindMapLocation("North Ridge", *set), 0);
    EXPECT_EQ(FindMapLocation("nowhere", *set), -1);
    const MapLocation& a = At(0);
    EXPECT_EQ(a.army, 0);
    EXPECT_EQ(a.pose.position.x, FixedPos::FromInt(1000));
    EXPECT_EQ(a.pose.position.y, FixedPos::FromInt(2000));
    EXPECT_EQ(a.pose.facing.y, FixedPos::FromInt(1));
    EXPECT_EQ(a.radius, 100);
    // The radius is scaled by 16 before squaring, 100 * 16 = 1600, while the position isn't
    // scaled.
    EXPECT_EQ(a.radiusSq, FixedPos::FromInt(1600 * 1600));
    EXPECT_EQ(a.menNeeded, 200);
    EXPECT_FLOAT_EQ(a.points, 25.0f);
    EXPECT_EQ(a.fatigueBonus, 10);
    EXPECT_EQ(a.moraleBonus, 4);
    EXPECT_EQ(a.ammoBonus, 20);
    EXPECT_FLOAT_EQ(a.occupationFactor, 0.5f);
    // Times are in ticks of 1/360 second: an hour is 3600 * 360 = 1296000 and a minute 60 * 360 =
    // 21600.
    EXPECT_EQ(a.end, 5 * 1296000);
    EXPECT_EQ(a.interval, 5 * 21600);
    EXPECT_EQ(a.sprites, (std::vector<GfxSprite*>{sprites[0], sprites[1], sprites[2]}));
    EXPECT_TRUE(a.active);
    EXPECT_EQ(TheMapLocations, set.get());
}

TEST_F(LocationTest, SpritesFollowTheHolderAndMissingOnesStayEmpty) {
    // The six sprite cells end up as three entries: ObjNone, an empty one and ObjSide2. A name
    // missing from the sprite table is logged and doesn't stop the load.
    Load(Row("A", "a", "Major", "Hold",
             "0,1,1,1,1,1,1,1,1,1,0,1:00:00,0,ObjNone,,Unknown,ObjSide2,,"));
    MapLocation& a = At(0);
    ASSERT_EQ(a.sprites.size(), 3u);
    EXPECT_EQ(a.sprites[1], nullptr);
    EXPECT_TRUE(Logged("Graphic not found Unknown"));
    // The holder's army number is the index into the sprites. 3 is one past the end, and a
    // negative or huge holder must give null instead of reading outside the vector.
    const struct {
        int32_t holder;
        GfxSprite* drawn;
    } cases[] = {{0, sprites[0]}, {1, nullptr},  {2, sprites[2]},
                 {3, nullptr},    {-1, nullptr}, {INT32_MAX, nullptr}};
    for (const auto& c : cases) {
        a.holderArmy = c.holder;
        EXPECT_EQ(LocationSprite(a), c.drawn) << c.holder;
    }
}

TEST_F(LocationTest, HostileNumbersAreHeldInRange) {
    const std::string longName(400, 'n');
    // 99999 hours * 1296000 ticks is far above INT32_MAX, so begin stops at the limit and the
    // location isn't active. Numbers that aren't finite become 0. In the second row, (2000000000 *
    // 16) squared doesn't fit and becomes FixedMax.
    Load(Row(longName, "a", "Major", "Hold",
             "99999999999,1,1,-50,-7,nan,1,1,1,inf,99999:0:0,-99999:00:00,1:99999999:0,S") +
         Row("B", "b", "Major", "Hold", "0,1,1,2000000000,1,inf,1,1,1,-inf,0,1,0,S"));
    const MapLocation& a = At(0);
    EXPECT_EQ(a.name.size(), 255u);
    EXPECT_EQ(a.army, INT32_MAX);
    EXPECT_EQ(a.radius, 0);
    EXPECT_EQ(a.radiusSq.raw, 0);
    EXPECT_EQ(a.points, 0.0f);
    EXPECT_EQ(a.occupationFactor, 0.0f);
    EXPECT_EQ(a.begin, INT32_MAX);
    EXPECT_EQ(a.end, INT32_MIN);
    EXPECT_EQ(a.interval, INT32_MAX);
    EXPECT_FALSE(a.active);
    const MapLocation& b = At(1);
    EXPECT_EQ(b.radiusSq, FixedMax);
    EXPECT_EQ(b.points, 0.0f);
    EXPECT_EQ(b.occupationFactor, 0.0f);
}

TEST_F(LocationTest, InMultiplayerThePlayersObjectivesCountForEverybody) {
    MultiplayerSession session;
    // Has to be set before the load, since army 0 is rewritten while the rows are read. Army 2
    // stays as written.
    MpSession = &session;
    Load(Row("A", "a") + Row("B", "b", "Major", "Hold", "2,1,1,1,1,1,1,1,1,1,0,1:00:00,0,S"));
    MpSession = nullptr;
    EXPECT_EQ(At(0).army, kLocationEverybody);
    EXPECT_EQ(At(1).army, 2);
}

TEST_F(LocationTest, DemoScenarioHasAHoldObjectiveAndAWaypoint) {
    // Runs on the Demo scenario's own content, copied into the test folder, so a change to those
    // files can break this test. The sprites registered below must carry the names this content
    // uses, or the load logs missing graphics.
    const std::string content = VUX_FIXTURES_DIR "/../../content/Base/";
    dir.Write("Game/Base/Scenarios/Demo/maplocations.csv",
              FileText(content + "Scenarios/Demo/maplocations.csv"));
    dir.Write("Game/Base/Logistics/defines.ini", FileText(content + "Logistics/defines.ini"));
    ScanContentSources(false, true);
    for (const char* name : {"ObjectiveNone", "ObjectiveSide1", "ObjectiveSide2"}) {
        auto sprite = std::make_unique<GfxSprite>();
        sprite->flags = kSpriteLoaded;
        std::string key = name;
        SpriteTable[StrToUpper(key)] = std::move(sprite);
    }
    CurrentScenarioName = "Demo";
    set = std::make_unique<MapLocationSet>();
    ASSERT_EQ(set->Count(), 2);
    EXPECT_EQ(At(0).minor, kLocationMajor);
    EXPECT_EQ(At(0).kind, kLocationHold);
    EXPECT_TRUE(At(0).active);
    EXPECT_EQ(At(1).minor, kLocationMinor);
    EXPECT_EQ(At(1).kind, kLocationWaypoint);
    EXPECT_FALSE(At(1).active);
    EXPECT_EQ(FindMapLocation("east ridge", *set), 1);
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(At(i).sprites.size(), 3u);
        for (GfxSprite* sprite : At(i).sprites)
            EXPECT_NE(sprite, nullptr);
    }
    EXPECT_FALSE(Logged("Graphic not found"));
    const std::string markers[] = {GetDefine("AnyMaj", "Defines"), GetDefine("BlueMaj", "Defines"),
                                   GetDefine("RedMaj", "Defines")};
    EXPECT_EQ(markers[0], "ObjectiveNone");
    EXPECT_EQ(markers[2], "ObjectiveSide2");
    // The objective line's conversions must come in this order: three strings, three integers, a
    // floating-point number and three integers.
    const std::string language = FileText(content + "Layout/VUXKT_English.xml");
    const std::string tag = "<Tag name=\"IDS_OBJLINE\">";
    const size_t at = language.find(tag);
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + tag.size();
    EXPECT_TRUE(
        PrintfFormatMatches(language.substr(from, language.find('<', from) - from), "sssdddfddd"));
}

TEST_F(LocationTest, OnlyAPlainScenarioNameIsRead) {
    // Loading Fixture first shows that its file can be read. The names below are refused for being
    // empty or for holding a separator, ".." or a drive colon.
    Load(Row("A", "a"));
    EXPECT_EQ(set->Count(), 1);
    for (const char* name : {"", "../Fixture", "Fixture/..", "C:Fixture", "..\\Fixture"}) {
        CurrentScenarioName = name;
        MapLocationSet other;
        EXPECT_EQ(other.Count(), 0) << name;
    }
    CurrentScenarioName = "Missing";
    MapLocationSet none;
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(LocationTest, LocationsOpenAtTheirBeginAndCloseAfterTheirEnd) {
    // A begins at tick 360 and ends at 216000. B's blank end reads as 0, so B is open at load and
    // done at the first check after tick 0.
    Load(Row("A", "a", "Major", "Hold", "0,1,1,1,1,1,1,1,1,1,0:00:01,0:10:00,1:00:00,S") +
         Row("B", "b", "Major", "Hold", "0,1,1,1,1,1,1,1,1,1,0,,1:00:00,S"));
    EXPECT_FALSE(At(0).active);
    EXPECT_TRUE(At(1).active);
    CurrentGameTime = 360;
    ExpireObjectives(*set, 360);
    EXPECT_FALSE(At(0).active);
    EXPECT_TRUE(At(1).completed);
    EXPECT_EQ(raised, (std::vector<Raised>{{0, 1, kEventObjectiveDone}}));
    // The begin must have passed: A is closed at 360 and opens at 361. The check that opens it
    // doesn't credit its elapsed time, so holdTime is 0 here and 39 after the next one.
    CurrentGameTime = 361;
    ExpireObjectives(*set, 1);
    EXPECT_TRUE(At(0).active);
    EXPECT_EQ(At(0).holdTime, 0);
    CurrentGameTime = 400;
    ExpireObjectives(*set, 39);
    EXPECT_EQ(At(0).holdTime, 39);
    EXPECT_EQ(CountOpenObjectives(*set), 1);
    EXPECT_EQ(OpenObjectiveIndex(*set, 0), 0);
    EXPECT_EQ(OpenObjectiveIndex(*set, 1), -1);
    At(0).holderArmy = 2;
    // One tick past A's end. Closing also takes the location from its holder.
    CurrentGameTime = 21600 * 10 + 1;
    ExpireObjectives(*set, 100);
    EXPECT_TRUE(At(0).completed);
    EXPECT_FALSE(At(0).active);
    EXPECT_EQ(At(0).holderArmy, 0);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised.back(), (Raised{0, 0, kEventObjectiveDone}));
}

// An army holds a location when it has the men needed and at least twice the runner-up's: 300
// against 150 holds, 300 against 151 doesn't, and 199 misses 200. In the two cases paid by the
// factor 0.5 the runner-up also reaches the men needed, as 150 does 100: morale 4 becomes 2,
// fatigue 10 becomes 5, ammo 20 becomes 10 and points 25 become 12.5.
TEST_F(LocationTest, HoldRuleDecidesWhoHoldsAndWhatIsPaid) {
    // Interval 0: a survey that holds completes at once and pays.
    const struct {
        int32_t men1, men2, menNeeded;
        int32_t holder;
        std::vector<Effect> paid;
        float points;
    } cases[] = {
        {300, 151, 200, 0, {}, 0.0f},
        {300, 150, 200, 1, {{10, 6, 4}, {11, 7, 10}, {12, 28, 20}}, 25.0f},
        {300, 150, 100, 1, {{7, 6, 2}, {8, 7, 5}, {9, 28, 10}}, 12.5f},
        {200, 200, 100, 0, {}, 0.0f},
        {199, 0, 200, 0, {}, 0.0f},
        {100, 300, 100, 2, {{7, 6, 2}, {8, 7, 5}, {9, 28, 10}}, 12.5f},
    };
    for (const auto& c : cases) {
        Load(Row("A", "a", "Major", "Hold",
                 "0,1,1,1," + std::to_string(c.menNeeded) + ",25,10,4,20,0.5,0,5:00:00,0,S"));
        // The commanders vector holds plain pointers to units the roster owns, so both are emptied
        // together. The units added next must get ids 0 and 1 again, as the survey expects.
        TheUnitList.DeleteAllUnits();
        commanders.clear();
        AddCommander();
        AddCommander();
        raised.clear();
        EXPECT_EQ(UpdateObjectiveHold(*set, 0, 3600, 2, Survey(c.men1, c.men2)), 0);
        const int32_t paidTo = c.holder == 0 ? 0 : c.holder - 1;
        EXPECT_EQ(commanders[static_cast<size_t>(paidTo)]->effects, c.paid)
            << c.men1 << "/" << c.men2;
        EXPECT_FLOAT_EQ(commanders[static_cast<size_t>(paidTo)]->m_points, c.points);
        EXPECT_EQ(At(0).holderArmy, c.holder);
        if (c.holder == 0) {
            EXPECT_TRUE(raised.empty());
            continue;
        }
        const int32_t armyEvent = c.holder == 1 ? kEventObjectiveArmy1 : kEventObjectiveArmy2;
        EXPECT_EQ(raised, (std::vector<Raised>{{0, 0, kEventObjectiveDone}, {0, 0, armyEvent}}));
        EXPECT_EQ(At(0).holderCommander, c.holder - 1);
        EXPECT_EQ(At(0).runnerUpArmy, 3 - c.holder);
    }
}

TEST_F(LocationTest, EqualMenMakeTheLaterArmyRunnerUp) {
    Load(Row("A", "a"));
    UpdateObjectiveHold(*set, 0, 3600, 3, [] {
        ObjectiveSurvey s;
        s.men = {0, 300, 300, 100, 0};
        s.commanders = {0, 1, 2, 3, 0};
        return s;
    }());
    EXPECT_EQ(At(0).holderArmy, 0);
    ObjectiveSurvey one = Survey(250, 0);
    EXPECT_GT(UpdateObjectiveHold(*set, 0, 3600, 1, one), 0);
    EXPECT_EQ(At(0).holderArmy, 1);
    EXPECT_EQ(At(0).runnerUpArmy, 0);
    EXPECT_EQ(At(0).runnerUpMen, 0);
    // The survey numbers commanders from 1, with 0 for none. Without a commander, 250 men no
    // longer hold the location.
    one.commanders[1] = 0;
    UpdateObjectiveHold(*set, 0, 3600, 1, one);
    EXPECT_EQ(At(0).holderArmy, 0);
}

TEST_F(LocationTest, HoldObjectivePaysEachIntervalAndWaypointCloses) {
    Load(Row("A", "a") + Row("W", "w", "Minor", "Waypoint"));
    AddCommander();
    AddCommander();
    const ObjectiveSurvey survey = Survey(300, 0);
    int32_t left = 0;
    // The first survey only starts the hold and returns the full 108000 ticks. After thirty, 29 *
    // 3600 = 104400 are credited, so the pay comes with the one after the loop.
    for (int32_t t = 0; t < 30; ++t) {
        CurrentGameTime += 3600;
        left = UpdateObjectiveHold(*set, 0, 3600, 2, survey);
        UpdateObjectiveHold(*set, 1, 3600, 2, survey);
        if (t == 0) {
            EXPECT_EQ(left, 5 * 21600);
        }
    }
    // Held from the first survey: 0, 3600, ... reaches 5 minutes at the 31st.
    EXPECT_EQ(commanders[0]->effects.size(), 0u);
    left = UpdateObjectiveHold(*set, 0, 3600, 2, survey);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(commanders[0]->effects.size(), 3u);
    EXPECT_TRUE(At(0).active);
    EXPECT_FALSE(At(0).completed);
    EXPECT_EQ(At(0).holdTime, 0);
    // The hold objective stays open after paying and counts again from 0, this time crediting 3600
    // at once.
    EXPECT_EQ(UpdateObjectiveHold(*set, 0, 3600, 2, survey), 5 * 21600 - 3600);
    UpdateObjectiveHold(*set, 1, 3600, 2, survey);
    EXPECT_TRUE(At(1).completed);
    EXPECT_FALSE(At(1).active);
    EXPECT_EQ(CountOpenObjectives(*set), 1);
}

TEST_F(LocationTest, SurveyBeyondTheSetOrItsArmiesIsIgnored) {
    Load(Row("A", "a"));
    AddCommander();
    ObjectiveSurvey survey = Survey(0, 0);
    survey.men = {0, 0, 0, 0, 500};
    survey.commanders = {0, 0, 0, 0, 1};
    // The army count of 99 is held to the survey's five places, so army 4 still takes the
    // location.
    EXPECT_EQ(UpdateObjectiveHold(*set, 0, 3600, 99, survey), 5 * 21600);
    EXPECT_EQ(At(0).holderArmy, 4);
    for (int32_t index : {-1, 1, INT32_MAX})
        EXPECT_EQ(UpdateObjectiveHold(*set, index, 3600, 2, survey), 0);
    EXPECT_EQ(UpdateObjectiveHold(*set, 0, 3600, 0, survey), 0);
}

TEST_F(LocationTest, TimeLeftWaitsForAFutureHoldStart) {
    Load(Row("A", "a"));
    MapLocation& a = At(0);
    a.holdTime = 5000;
    a.holdStart = 20000;
    // The hold starts 20000 - 15000 = 5000 ticks from now. That wait is added to the full interval
    // of 108000, and the call sets holdTime back to 0.
    CurrentGameTime = 15000;
    EXPECT_EQ(a.TimeLeft(), 5 * 21600 + 5000);
    EXPECT_EQ(a.holdTime, 0);
    CurrentGameTime = 20000;
    a.holdTime = 600;
    EXPECT_EQ(a.TimeLeft(), 5 * 21600 - 600);
    // Start minus now, plus the interval, goes far beyond 32 bits here, so the result has to stop
    // at INT32_MAX.
    a.holdStart = INT32_MAX;
    CurrentGameTime = INT32_MIN;
    a.interval = INT32_MAX;
    EXPECT_EQ(a.TimeLeft(), INT32_MAX);
}

TEST_F(LocationTest, LocationCommandsActivateAndLogMessages) {
    Load(Row("A", "a", "Major", "Hold", "0,1,1,1,1,1,1,1,1,1,1:00:00,5:00:00,0,S"));
    GameCommand command = FreshGameCommand();
    command.code = CmdObjActivate;
    // An index outside the set changes nothing, but the command still counts as handled. Index 0
    // then opens the location although its begin of one hour hasn't come.
    for (int32_t index : {-1, 1, INT32_MAX}) {
        command.arg = index;
        EXPECT_TRUE(ExecLocationCommand(command, *set));
    }
    EXPECT_FALSE(At(0).active);
    command.arg = 0;
    EXPECT_TRUE(ExecLocationCommand(command, *set));
    EXPECT_TRUE(At(0).active);

    command.code = CmdLogMsg;
    command.arg = 0;
    // An arg of 0 files the text as received, 1 as sent, newest first. The colon appears only with
    // a second part, and a message with both parts empty isn't kept.
    const struct {
        const char* first;
        const char* second;
        int32_t arg;
    } messages[] = {{"Courier", "", 0},
                    {"Courier", "arrived", 0},
                    {"", "", 0},
                    {"Sent", "", 1},
                    {"", "only", 1}};
    for (const auto& m : messages) {
        SetCommandText(command.text, m.first);
        SetCommandText(command.text2, m.second);
        command.arg = m.arg;
        EXPECT_TRUE(ExecLocationCommand(command, *set));
    }
    EXPECT_EQ(set->receivedMessages, (std::vector<std::string>{"Courier:arrived", "Courier"}));
    EXPECT_EQ(set->sentMessages, (std::vector<std::string>{":only", "Sent"}));
    command.code = CmdObjActivate + 10;
    EXPECT_FALSE(ExecLocationCommand(command, *set));
    set->Clear();
    EXPECT_TRUE(set->receivedMessages.empty());
    EXPECT_EQ(set->sentMessages.size(), 2u);
}

TEST_F(LocationTest, RecordingHasOneLinePerActiveLocation) {
    // B hasn't begun, so it gets no line. Coordinates lose their fraction (1500.5 becomes 1500)
    // and are padded to three characters, as the 7 shows. The eighth value is the holder's army.
    Load(Row("A", "a", "Major", "Hold", "0,1500.5,2000,1,1,1,1,1,1,1,0,5:00:00,0,S") +
         Row("B", "b", "Major", "Hold", "0,1,1,1,1,1,1,1,1,1,1:00:00,5:00:00,0,S") +
         Row("C", "c", "Major", "Hold", "0,-30,7,1,1,1,1,1,1,1,0,5:00:00,0,S"));
    At(2).holderArmy = 2;
    CurrentGameTime = 7200;
    CWMemFile file;
    WriteObjectiveLines(*set, file);
    const std::string text(reinterpret_cast<const char*>(file.Data()), file.Size());
    EXPECT_EQ(text, "7200,0,0,0,0,0,0,0,OBJ,0.0000,1.0000,1500,2000,\n"
                    "7200,0,0,0,0,0,0,2,OBJ,0.0000,1.0000,-30,  7,\n");
}

} // namespace
