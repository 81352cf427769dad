// Making the scenario's units from its order of battle, and the other ways a
// unit is set up: a replay's unit row and a carried-over start state.
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/map/Arsenal.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/OrderOfBattle.h"
#include "tests/game/units/BattleFixture.h"
#include "tests/support/TestLanguage.h"

namespace {

using namespace unittest;

class UnitCreationTest : public BattleFixture {
protected:
    // Sets only the key and the id. The 500 men, 40 rounds, smoothbore, line formation and
    // position 2000, 2000 expected by the tests come from the defaults of OobRow, so changing a
    // default there changes results here.
    static OobRow Regiment(const std::string& key, const std::string& id) {
        OobRow row;
        row.key = key;
        row.id = id;
        return row;
    }
};

TEST_F(UnitCreationTest, RowsBecomeUnitsInRowOrder) {
    // The first name is looked up under the row's id and the second under the id with _NAME_2
    // added.
    TestLanguage language{{"R1", "1st Regiment"}, {"R1_NAME_2", "The Old Guard"}};
    OobRow row = Regiment("1,1,1,1,1,1", "R1");
    row.levels = "3,3,3,3,2,7,5,8,3,3";
    CUnit* unit = Build({row.Text()});
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_id, 0);
    EXPECT_EQ(unit->m_name, "1st Regiment");
    EXPECT_EQ(unit->m_name2, "The Old Guard");
    EXPECT_EQ(unit->m_idName, "R1");
    // The lookup ignores case: the row says R1 and the query r1.
    EXPECT_EQ(TheUnitList.FindUnitByName("r1"), unit);
    EXPECT_EQ(unit->m_pictFirst, 1);
    EXPECT_EQ(unit->m_pictLast, 2);
    EXPECT_EQ(unit->m_menStart, 500);
    EXPECT_EQ(unit->m_menNow, 500);
    // The row gives rounds for each man, while the unit stores the total: 40 x 500 = 20000.
    EXPECT_EQ(unit->m_ammo, 40 * 500);
    EXPECT_EQ(unit->m_ammoStart, 40 * 500);
    EXPECT_EQ(unit->m_weapon, App.arsenal->FindWeapon("Smoothbore"));
    EXPECT_EQ(unit->m_formation, App.drills->ById(App.drills->IdByName("Line")));
    // Integer division gives 83, and 83 + 2 = 85, the same as 84 figures rounded up plus one more
    // record.
    EXPECT_EQ(unit->m_men.size(), 500u / 6 + 2) << "ceil(500 / 6) + 1 figure records";
    EXPECT_EQ(unit->Location(), FixedVec2::FromInts(2000, 2000));
    EXPECT_EQ(unit->Facing(), FixedVec2::FromInts(0, 1));
    EXPECT_EQ(unit->m_destination.position, unit->Location());
    EXPECT_EQ(unit->m_state, 1);
    EXPECT_EQ(unit->m_primaryId, -1);
    // Only the sixth entry of row.levels is 7, so this also pins down which column feeds
    // experience.
    EXPECT_EQ(unit->AttributeLevel(kAttrExperience), 7);
    EXPECT_EQ(unit->AttributeValue(kAttrExperience),
              App.unitAttributes->LevelValue(kAttrExperience, 7));
    EXPECT_EQ(unit->m_moraleLevel, unit->AttributeLevel(kAttrMorale));
    EXPECT_EQ(unit->m_moraleLevelPrev, unit->m_moraleLevel);
    EXPECT_EQ(unit->m_flagSprite, SpriteTable["FLAG_SIDE1"].get());
    // The starting frame and time of the flag are checked only as ranges, which leaves units free
    // to start at different points of the wave.
    EXPECT_GE(unit->m_flagFrame, 0);
    EXPECT_LT(unit->m_flagFrame, 16);
    EXPECT_LE(unit->m_flagAnimTime, 30);
    // The modifier is summed over the unit's own levels, so reload time depends on the attributes
    // having been filled in first. The arsenal answers in seconds and the unit keeps ticks, hence
    // the 360.
    const int32_t modifier = App.unitAttributes->ModifierSum(19, unit->m_attrLevel.data());
    EXPECT_EQ(unit->m_reloadTicks,
              App.arsenal->WeaponReloadSeconds(unit->m_weapon, modifier) * 360);
}

// A weapon of 0 is stored as -1 and leaves the reload time at 0. A level of 99 is cut to the last
// one in the table. The unknown formation leaves two log lines, one from the lookup by name and
// one from the lookup of the resulting -1, before drill 0 is taken.
TEST_F(UnitCreationTest, UnitsWithoutWeaponOrWithTheWrongLevelOrFormation) {
    OobRow row = Regiment("1,1,1,1,1,1", "R1");
    row.weapon = "0";
    row.levels = "99,3,3,3,2,5,5,8,3,3";
    row.formation = "Wedge";
    CUnit* unit = Build({row.Text()});
    EXPECT_EQ(unit->m_weapon, -1);
    EXPECT_EQ(unit->m_reloadTicks, 0);
    EXPECT_EQ(unit->AttributeLevel(1), App.unitAttributes->LevelCount(1) - 1) << "clamped";
    EXPECT_EQ(unit->m_formation, App.drills->ById(0));
    EXPECT_TRUE(Logged("Formation not found: Wedge"));
    EXPECT_TRUE(Logged("BAD FORMATION ID: -1"));
}

TEST_F(UnitCreationTest, DuplicatesPointAtTheFirstOfTheirRun) {
    OobRow first = Regiment("1,1,1,1,1,1", "A");
    OobRow second = Regiment("1,1,1,1,1,2", "B");
    second.parent = "A";
    OobRow third = Regiment("1,1,1,1,1,3", "C");
    third.parent = "B";
    OobRow fourth = Regiment("1,1,1,1,1,4", "DUPE_D");
    fourth.parent = "C";
    Build({first.Text(), second.Text(), third.Text(), fourth.Text()});
    // B names A as its parent, but A has id 0, so B stays a unit in its own right.
    EXPECT_EQ(Unit(1)->m_primaryId, -1) << "the unit of id 0 makes no duplicate";
    EXPECT_EQ(Unit(2)->m_primaryId, 1);
    // D names C as its parent, yet gets C's primary, unit 1, and not C's own id 2. A run of
    // duplicates therefore has one common head instead of a chain.
    EXPECT_EQ(Unit(3)->m_primaryId, 1);
    EXPECT_TRUE(Unit(3)->IsPlaceholder());
    EXPECT_FALSE(Unit(2)->IsPlaceholder());
}

// The name index holds one unit for each name and the later row replaces the earlier, although
// both units stay in the roster.
TEST_F(UnitCreationTest, EqualIdsNameTheLaterUnit) {
    Build({Regiment("1,1,1,1,1,1", "SAME").Text(), Regiment("1,1,1,1,1,2", "SAME").Text()});
    EXPECT_EQ(TheUnitList.FindUnitByName("SAME"), Unit(1));
}

TEST_F(UnitCreationTest, MenByBranchSideAndDifficulty) {
    // Must be set before Build, because head counts are adjusted while the rows load and the
    // adjustment depends on which side is the player's.
    App.playerKey.levels[0] = 1;
    OobRow courier = Regiment("2,1,1,1,1,1", "C");
    courier.unitClass = "COURIER";
    courier.men = 250;
    OobRow enemy = Regiment("2,1,1,1,1,2", "E");
    OobRow battery = Regiment("2,1,1,1,1,3", "G");
    battery.unitClass = "BATTERY";
    OobRow own = Regiment("1,1,1,1,1,1", "O");
    struct Case {
        int difficulty;
        int enemyMen;
    };
    // Against a base of 500 men, difficulty 0 gives the enemy 80 percent, or 400, and difficulty 6
    // gives 130 percent, or 650. Difficulties 2 and 9 leave the count as it is.
    for (const Case c : {Case{0, 400}, Case{6, 650}, Case{2, 500}, Case{9, 500}}) {
        FindOption("difficulty")->value = c.difficulty;
        // Emptying the roster makes ids start at 0 again, so Unit(0) to Unit(3) mean the same four
        // rows on every pass.
        TheUnitList.Clear();
        Build({courier.Text(), enemy.Text(), battery.Text(), own.Text()});
        EXPECT_EQ(Unit(0)->m_menStart, 1) << "a courier is one man";
        EXPECT_EQ(Unit(1)->m_menStart, c.enemyMen) << c.difficulty;
        EXPECT_EQ(Unit(2)->m_menStart, 500) << "artillery keeps its men";
        EXPECT_EQ(Unit(3)->m_menStart, 500) << "the player's side keeps its men";
    }
    // At difficulty 7 the enemy's strength is the regstrength percentage of the row: 500 x 50 /
    // 100 = 250.
    FindOption("difficulty")->value = 7;
    FindOption("regstrength")->value = 50;
    TheUnitList.Clear();
    Build({enemy.Text()});
    EXPECT_EQ(Unit(0)->m_menStart, 250);
}

TEST_F(UnitCreationTest, HeadCountAndRoundsBelowZeroReadAsZero) {
    OobRow row = Regiment("1,1,1,1,1,1", "R");
    row.men = -5;
    row.rounds = -3;
    CUnit* unit = Build({row.Text()});
    EXPECT_EQ(unit->m_menStart, 0);
    EXPECT_EQ(unit->m_ammo, 0);
    EXPECT_TRUE(Logged("ERROR - No men designated for"));
    // Even with no men there are two figure records, so reading the unit's location and facing has
    // a lead to read from.
    ASSERT_EQ(unit->m_men.size(), 2u) << "the lead still stands at the row's pose";
    EXPECT_EQ(unit->Location(), FixedVec2::FromInts(2000, 2000));
    TheUnitList.Clear();
    // Two thousand million squared is far beyond 32 bits, so the product has to be limited before
    // it is stored, or it would wrap to a meaningless count.
    row.men = 2000000000;
    row.rounds = 2000000000;
    EXPECT_EQ(Build({row.Text()})->m_ammo, INT32_MAX) << "the product saturates";
}

// The last key level jumps from 1 to 3. The gap is reported together with the text of the row, but
// the unit is made all the same.
TEST_F(UnitCreationTest, OutOfOrderRowsAreLoggedAndStillLoaded) {
    Build({Regiment("1,1,1,1,1,1", "A").Text(), Regiment("1,1,1,1,1,3", "B").Text()});
    EXPECT_TRUE(Logged("OOB Error 1,1,1,1,1,3,,B,"));
    EXPECT_EQ(TheUnitList.roster.size(), 2u);
}

// The unknown class sits at index 2 between 1 and 3. Its key still counts as the previous one for
// the order check, so row 3 raises no error. Ids are given only to units really made, which is why
// B is unit 1. The empty row and the one with an empty key are passed over.
TEST_F(UnitCreationTest, UnknownClassRowsMakeNoUnitButMoveTheKeyOn) {
    OobRow odd = Regiment("1,1,1,1,1,2", "X");
    odd.unitClass = "NOSUCHCLASS";
    Build({Regiment("1,1,1,1,1,1", "A").Text(), odd.Text(), Regiment("1,1,1,1,1,3", "B").Text(), "",
           ",comment"});
    ASSERT_EQ(TheUnitList.roster.size(), 2u);
    EXPECT_EQ(Unit(1)->m_idName, "B");
    EXPECT_FALSE(Logged("OOB Error"));
}

TEST_F(UnitCreationTest, CampaignMapMakesOnlyHeadquarters) {
    IsCampaignMap = 1;
    OobRow brigade = Regiment("1,1,1,1,1,0", "B");
    brigade.unitClass = "BRIGADEHQ";
    brigade.men = 5;
    OobRow second = Regiment("1,1,1,1,1,2", "R2");
    second.men = 300;
    Build({brigade.Text(), Regiment("1,1,1,1,1,1", "R1").Text(), second.Text()});
    ASSERT_EQ(TheUnitList.roster.size(), 1u);
    // The regiments make no units here but their men are added to the brigade: 500 by default plus
    // 300 gives 800. The headquarters' own 5 men are not part of the sum.
    EXPECT_EQ(dynamic_cast<CUnitBrig&>(*Unit(0)).m_headCount, 800);
}

TEST_F(UnitCreationTest, AMissingFlagIsLogged) {
    OobRow row = Regiment("1,1,1,1,1,1", "R");
    row.flag = "NOFLAG";
    CUnit* unit = Build({row.Text()});
    EXPECT_EQ(unit->m_flagSprite, nullptr);
    EXPECT_EQ(unit->m_flagFrame, 0);
    // The logged form is the unit's name, a bar and its class. No text is set up for R in this
    // test, so the name appears as the marked id.
    EXPECT_TRUE(Logged("Flag not found while loading unit: #{R}|LINEINF"));
}

TEST_F(UnitCreationTest, LoadFromAReplayRow) {
    // Has to be registered before the row is loaded: NOFLAG is not found, and the flag of side 2,
    // taken from the key passed in, is used in its place. A unit built from the order of battle
    // gets no such replacement.
    AddFlag("GFX_CS_NATIONAL");
    const std::unique_ptr<CUnit> unit = CreateUnit("LINEINF", OobKey{}, true);
    OobKey key;
    key.levels[0] = 2;
    // The first field is quoted so that its comma stays part of the name. The last field is the
    // experience level; morale stays at 0 and no ammunition is given.
    unit->LoadFromReplayRow("\"Smith's, Brigade\",Second,300,Rifle,NOFLAG,4", key);
    EXPECT_EQ(unit->m_name, "Smith's, Brigade");
    EXPECT_EQ(unit->m_name2, "Second");
    EXPECT_TRUE(unit->m_idName.empty());
    EXPECT_EQ(unit->m_menStart, 300);
    EXPECT_EQ(unit->m_menNow, 300);
    EXPECT_EQ(unit->m_ammo, 0);
    EXPECT_EQ(unit->m_weapon, App.arsenal->FindWeapon("Rifle"));
    EXPECT_EQ(unit->m_flagSprite, SpriteTable["GFX_CS_NATIONAL"].get());
    EXPECT_TRUE(Logged("Flag not found while loading unit: Smith's, Brigade|LINEINF"));
    EXPECT_EQ(unit->AttributeLevel(kAttrExperience), 4);
    EXPECT_EQ(unit->AttributeLevel(kAttrMorale), 0);
    EXPECT_EQ(unit->m_formation, App.drills->ById(App.drills->IdByName("Column")));
    EXPECT_EQ(unit->m_state, 1);
    EXPECT_EQ(unit->m_flag2Frame, 0);
}

TEST_F(UnitCreationTest, ApplyStartLocation) {
    SetBrush(2, 2, 1);
    CUnit* unit = Build({Regiment("1,1,1,1,1,1", "R").Text()});
    // With no saved state the call only reports the ground under the unit, brush 1 here, and does
    // not mark the unit as seen.
    EXPECT_EQ(unit->ApplyStartLocation(nullptr), TheMap.Brush(1));
    EXPECT_FALSE(unit->m_seen);
    UnitStartState state;
    state.ammo = 77;
    state.fatigueLevel = 3;
    state.moraleLevel = 6;
    // No drill has this id, so the unit falls back to drill 0 with a log line, as it does for a
    // formation name that is not found.
    state.formationId = 200;
    state.state = 4;
    state.menNow = 120;
    state.menLost = 30;
    state.kills = 12;
    state.points = 2.5f;
    state.facingX = 1.0f;
    state.positionX = 5500.0f;
    state.positionY = 500.0f;
    EXPECT_EQ(unit->ApplyStartLocation(&state), TheMap.Brush(0));
    EXPECT_TRUE(unit->m_seen);
    EXPECT_EQ(unit->m_ammo, 77);
    // Applying the state cuts the figures back to the lead alone, holding one man, while m_menNow
    // takes the full 120 from the state.
    EXPECT_EQ(unit->m_figureCount, 1);
    EXPECT_EQ(unit->m_men[0].men, 1);
    EXPECT_EQ(unit->AttributeLevel(kAttrFatigue), 3);
    EXPECT_EQ(unit->AttributeValue(kAttrMorale), App.unitAttributes->LevelValue(kAttrMorale, 6));
    EXPECT_EQ(unit->m_state, 4);
    EXPECT_EQ(unit->m_formation, App.drills->ById(0));
    EXPECT_TRUE(Logged("BAD FORMATION ID: 200"));
    EXPECT_EQ(unit->m_menNow, 120);
    EXPECT_EQ(unit->m_losses, 30);
    EXPECT_EQ(unit->m_kills, 12);
    EXPECT_FLOAT_EQ(unit->m_points, 2.5f);
    EXPECT_EQ(unit->Location(), FixedVec2::FromInts(5500, 500));
    EXPECT_EQ(unit->Facing(), FixedVec2::FromInts(1, 0));
}

TEST_F(UnitCreationTest, RowsPastTheLastUnitIdAreSkipped) {
    // Leaves room for just one unit. Row A takes index 32766, the highest id, and the later rows
    // are skipped with a log line instead of running past the limit.
    TheUnitList.roster.assign(kMaxUnits - 1, nullptr);
    Build({Regiment("1,1,1,1,1,1", "A").Text(), Regiment("1,1,1,1,1,2", "B").Text(),
           Regiment("1,1,1,1,1,3", "C").Text()});
    ASSERT_EQ(TheUnitList.roster.size(), kMaxUnits);
    EXPECT_EQ(TheUnitList.roster.back()->m_id, 32766);
    EXPECT_EQ(TheUnitList.FindUnitByName("C"), nullptr);
    EXPECT_TRUE(Logged("Too many units, row skipped: 1,1,1,1,1,3,"));
}

TEST_F(UnitCreationTest, TheDemoScenarioBuildsBothSidesWithoutAnError) {
    const std::string content = VUX_FIXTURES_DIR "/../../content/Base/";
    // The demo's files are copied into the test's own game folder and the content is then scanned
    // again, so the loader finds them by the same route as real content.
    for (const char* file : {"OOBs/OOB_SB_Demo.csv", "Scenarios/Demo/scenario.csv"})
        dir.Write(std::string("Game/Base/") + file, FileText(content + file));
    ScanContentSources(false, true);
    // Remembers where the log ended so that only lines added while loading are judged below.
    const size_t logBefore = LogText().size();
    const std::vector<std::string> rows =
        OrderOfBattle::OrderOfBattleFromFile(kScenariosFolder, kScenarioCsvFile, "Demo").rows;
    ASSERT_EQ(rows.size(), 32u);
    Build(rows);
    ASSERT_EQ(TheUnitList.roster.size(), rows.size());
    int branches[2][6] = {};
    int commanders[2] = {};
    for (const CUnit* unit : TheUnitList.roster) {
        const int side = unit->m_key.levels[0] - 1;
        // The side becomes an array index, so a key outside sides 1 and 2 must stop the test
        // before the counters are touched.
        ASSERT_TRUE(side == 0 || side == 1);
        ++branches[side][unit->BranchType()];
        commanders[side] += unit->IsCommander();
        EXPECT_NE(unit->m_flagSprite, nullptr) << unit->m_idName;
        EXPECT_GT(unit->m_menStart, 0) << unit->m_idName;
        EXPECT_EQ(unit->m_primaryId, -1) << unit->m_idName;
    }
    // Each side has 10 infantry, 2 artillery, 2 cavalry, 1 ammunition and 1 courier unit, 16 in
    // all, which makes up the 32 rows.
    for (const auto& side : branches) {
        EXPECT_EQ(side[kBranchInfantry], 4 + 6) << "four regiments, six infantry headquarters";
        EXPECT_EQ(side[kBranchArtillery], 2);
        EXPECT_EQ(side[kBranchCavalry], 2);
        EXPECT_EQ(side[kBranchAmmunition], 1);
        EXPECT_EQ(side[kBranchCourier], 1);
    }
    EXPECT_EQ(commanders[0], 8);
    const std::string added = LogText().substr(logBefore);
    EXPECT_EQ(added.find("OOB Error"), std::string::npos) << added;
    // The demo's sprite sets have no figure sprites yet; each figure that
    // takes a state says so.
    std::string others;
    for (size_t at = 0, end = 0; at < added.size(); at = end + 1) {
        // On a last line without a newline, find returns npos; taking the smaller value turns that
        // into the end of the text, and the step to end + 1 then finishes the loop.
        end = std::min(added.find('\n', at), added.size());
        const std::string row = added.substr(at, end - at);
        if (row.find("Unit global sprite requested not found") == std::string::npos)
            others += row + "\n";
    }
    EXPECT_EQ(others.find("not found"), std::string::npos) << others;
}

TEST_F(UnitCreationTest, AttributeArraysHoldTheFixedRolesOfAShortTable) {
    // The table now knows three attributes, but the unit's arrays keep nine places, so fixed roles
    // such as morale and fatigue can still be indexed. A role past the table reads as level 0.
    App.unitAttributes->attributes.resize(3);
    CUnit* unit = Build({Regiment("1,1,1,1,1,1", "R").Text()});
    ASSERT_EQ(unit->m_attrLevel.size(), 9u);
    ASSERT_EQ(unit->m_attrValue.size(), 9u);
    EXPECT_EQ(unit->AttributeLevel(kAttrMorale), 0);
    EXPECT_EQ(unit->AttributeLevel(2), 3);
    // Zeroed so that the beat is due when Think runs, which puts the unit's regular work through
    // the short table as well.
    TheUnitList.beatCountdown = 0;
    unit->Think(10, true);
    EXPECT_EQ(unit->AttributeValue(kAttrFatigue), 0);
}

// Both fields stop at 255 characters. No text is set up for this id, so the shown name is derived
// from it and is cut in the same way.
TEST_F(UnitCreationTest, NamesAreCutToTheirFields) {
    OobRow row = Regiment("1,1,1,1,1,1", std::string(400, 'Q'));
    CUnit* unit = Build({row.Text()});
    EXPECT_EQ(unit->m_idName.size(), 255u);
    EXPECT_EQ(unit->m_name.size(), 255u);
}

} // namespace
