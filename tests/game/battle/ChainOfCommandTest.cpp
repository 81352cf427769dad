// The chain of command built from a scenario folder: links to the nearest
// earlier commander one level up and the list each unit joins, top
// commanders, head counts rolled up to the side, the player's unit, the
// difficulty bonuses of the side facing the player, a quit request, and the
// army bytes counted.
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/battle/AiGameState.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "tests/game/units/BattleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace unittest {
namespace {

// Writes scenario rows, has the unit list build its chain of command from them and checks the
// links, lists, counts and levels that come out. A unit's id is its place among the rows, so the
// order of the rows decides both the ids and who can command whom. The player's key, the options
// and the order setting are read during the build and must be set before it. Log lines are counted
// as well, since several cases show only there.
OobRow Row(const std::string& key, const std::string& id, const std::string& unitClass,
           int men = 10) {
    OobRow row;
    row.key = key;
    row.id = id;
    row.unitClass = unitClass;
    row.men = men;
    // Any class with HQ in its name gets the staff formation, while other units keep the row's
    // default.
    if (unitClass.find("HQ") != std::string::npos)
        row.formation = "Headquarters Staff";
    return row;
}

class ChainTest : public BattleFixture {
protected:
    void TearDown() override {
        // These globals outlive a test. MpSession may still hold the address of a session local to
        // the test body, which is gone by now, so it is cleared before the base class tears down.
        AiGame = AiGameState{};
        MpSession = nullptr;
        BattleFixture::TearDown();
    }
    // Gives null for a unit that is no headquarters, so pass just the ids of commanders.
    static CUnitBrig* Hq(int id) { return dynamic_cast<CUnitBrig*>(Unit(id)); }
    // Counts over the whole log of the test. Clearing the unit list does not reset it, so a second
    // build adds to the first one's lines.
    int Count(const std::string& part) const {
        const std::string log = LogText();
        int n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    }
    static void SetOption(const char* key, int32_t value) { FindOption(key)->value = value; }
    static void SetPlayerKey(const char* key) {
        std::string text = key;
        OobKey::Parse(text, App.playerKey);
    }
    // Side, army, corps and division of army 1, then a brigade with two
    // regiments and a wagon, then a regiment of army 2.
    void BuildFullChain() {
        // The ids follow the rows: SIDE 0, ARMY 1, CORPS 2, DIV 3, BDE 4, R1 5, R2 6, WAGON 7 and
        // E1 8. The tests below use these numbers directly.
        BuildChain(
            {Row("1,0,0,0,0,0", "SIDE", "SIDEHQ"), Row("1,1,0,0,0,0", "ARMY", "ARMYHQ"),
             Row("1,1,1,0,0,0", "CORPS", "CORPSHQ"), Row("1,1,1,1,0,0", "DIV", "DIVISIONHQ"),
             Row("1,1,1,1,1,0", "BDE", "BRIGADEHQ"), Row("1,1,1,1,1,1", "R1", "LINEINF", 500),
             Row("1,1,1,1,1,2", "R2", "LINEINF", 450), Row("1,1,1,1,1,3", "WAGON", "AMMOWAGON", 12),
             Row("2,1,1,1,1,1", "E1", "LINEINF", 300)});
    }
};

TEST_F(ChainTest, EachKeyLinksToTheCommanderBeforeItOnlyInOrder) {
    BuildChain({Row("1,0,0,0,0,0", "A", "SIDEHQ"), Row("1,1,0,0,0,0", "B", "ARMYHQ"),
                Row("1,1,1,0,0,0", "C", "CORPSHQ")});
    EXPECT_EQ(Unit(0)->m_superior, nullptr);
    EXPECT_EQ(Unit(1)->m_superior, Unit(0));
    EXPECT_EQ(Unit(2)->m_superior, Unit(1));
    EXPECT_EQ(Hq(0)->m_subordinates, std::vector<CUnit*>{Unit(1)});
    EXPECT_EQ(TheUnitList.topCommanders, std::vector<CUnit*>{Unit(0)});
    EXPECT_EQ(Count(std::string("Chain of Command: Top Commander ") + Unit(0)->Name() + "\n"), 1);
    EXPECT_EQ(Count("Chain of Command: Top Commander"), 1);

    TheUnitList.Clear();
    // The same three keys in reverse order: no row finds a commander before it, so all three
    // become top commanders.
    BuildChain({Row("1,1,1,0,0,0", "C", "CORPSHQ"), Row("1,1,0,0,0,0", "B", "ARMYHQ"),
                Row("1,0,0,0,0,0", "A", "SIDEHQ")});
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(Unit(id)->m_superior, nullptr) << id;
    EXPECT_EQ(TheUnitList.topCommanders.size(), 3u);
    // One line from the first build and three from the second.
    EXPECT_EQ(Count("Chain of Command: Top Commander"), 4);
}

TEST_F(ChainTest, UnitsJoinTheListOfTheirKind) {
    BuildChain({Row("1,1,1,1,0,0", "DIV", "DIVISIONHQ"), Row("1,1,1,1,1,0", "BDE", "BRIGADEHQ"),
                Row("1,1,1,1,1,1", "REG", "LINEINF", 500),
                Row("1,1,1,1,1,2", "WAGON", "AMMOWAGON", 12),
                Row("1,1,1,1,1,3", "HORSE", "CAVMOUNTED", 300),
                Row("1,1,1,1,2,0", "ARTY", "ARTYHQ"), Row("1,1,1,1,2,1", "GUNS", "BATTERY", 120)});
    EXPECT_EQ(Hq(0)->m_subordinates, std::vector<CUnit*>{Unit(1)});
    // The artillery commander goes to the division's artillery list, but his battery is an
    // ordinary subordinate of his.
    EXPECT_EQ(Hq(0)->m_artillery, std::vector<CUnit*>{Unit(5)});
    EXPECT_EQ(Hq(1)->m_subordinates, (std::vector<CUnit*>{Unit(2), Unit(4)}));
    EXPECT_EQ(Hq(1)->m_supportUnits, std::vector<CUnit*>{Unit(3)});
    EXPECT_EQ(Hq(5)->m_subordinates, std::vector<CUnit*>{Unit(6)});
    EXPECT_EQ(Unit(4)->m_superior, Unit(1)) << "a differing type is linked all the same";
    EXPECT_EQ(Count(std::string("Unit Type differs from officer ") + Unit(1)->Name() + ": " +
                    Unit(4)->Name()),
              1);
    EXPECT_EQ(Count("Unit Type differs"), 1) << "wagons and same-type units are not logged";
}

TEST_F(ChainTest, HeadCountsRollUpToTheSide) {
    BuildFullChain();
    const int32_t men = 500 + 450;
    for (int id = 0; id < 5; ++id) {
        EXPECT_EQ(Hq(id)->m_headCount, men) << id << ": the wagon is no man under command";
        // The starting men are the commander's own 10 plus the 950 of the regiments, 960 in all.
        // The wagon's 12 count for its direct commander alone, so the brigade has 972. The 10 men
        // of each lower commander are not added further up.
        EXPECT_EQ(Hq(id)->m_menStart, 10 + men + (id == 4 ? 12 : 0)) << id;
    }
    // Army 2 counts as a side although its only row is a regiment without a commander.
    EXPECT_EQ(TheUnitList.sideCount, 2);
    EXPECT_EQ(TheUnitList.currentUnitId, 0) << "without a player key the first unit";
    EXPECT_TRUE(Unit(0)->m_selected);
    EXPECT_NE(TheUnitList.spatialIndex, nullptr);
    EXPECT_NE(TheUnitList.mapDecor, nullptr);
    EXPECT_NE(TheUnitList.highlightLog, nullptr);
}

TEST_F(ChainTest, ThePlayersKeySelectsAndMarksItsUnit) {
    SetPlayerKey("1,1,1,1,1,0");
    BuildFullChain();
    EXPECT_EQ(TheUnitList.currentUnitId, 4);
    for (int id = 0; id < 9; ++id) {
        EXPECT_EQ(Unit(id)->m_selected, id == 4) << id;
        EXPECT_EQ(Unit(id)->m_humanControlled, id == 4) << id;
    }
}

TEST_F(ChainTest, ADoubleOfAMultiplayerGameMarksEveryHumanKeyAndGivesNoBonus) {
    MultiplayerSession session;
    MpSession = &session;
    // Army 2 is held by humans here while the local player's key lies in army 1, so unit 8 can be
    // marked only through this callback.
    UnitServices.playerHoldsKey = [](const OobKey& key) { return key.levels[0] == 2; };
    SetPlayerKey("1,1,0,0,0,0");
    SetOption("difficulty", 0);
    BuildFullChain();
    EXPECT_TRUE(Unit(8)->m_humanControlled);
    EXPECT_FALSE(Unit(5)->m_humanControlled);
    // Difficulty 0 would lower the experience of the side facing the player from 5 to 2, as the
    // first case of the next test shows. In a multiplayer game it stays at 5.
    EXPECT_EQ(Unit(8)->AttributeLevel(kAttrExperience), 5);
}

// The row's levels: Experience 5, Fatigue 5, Morale 8, Close 3, Firearm 3;
// tops 9, 9, 10, 4, 4. Ability to Leadership 3, Style 2.
constexpr int kRowLevels[] = {5, 5, 8, 3, 3};

TEST_F(ChainTest, TheDifficultyChangesTheLevelsOfTheSideFacingThePlayer) {
    // Each case gives the options and the levels expected afterwards. Difficulty 0 lowers them, 2
    // changes nothing and 6 raises them to their tops, except the commander's fifth level, which
    // stays 2 throughout. Difficulty 7 uses the other two options: experience 5 + 1 = 6 and morale
    // 8 - 4 = 4. Difficulty 9 is unknown and leaves the levels alone.
    const struct {
        int32_t difficulty;
        int32_t ailvl;
        int32_t moralelvl;
        int regiment[5];
        int commander[6];
    } cases[] = {
        {0, 0, 0, {2, 3, 5, 0, 0}, {0, 0, 0, 0, 2, 2}},
        {2, 0, 0, {5, 5, 8, 3, 3}, {3, 3, 3, 3, 2, 5}},
        {6, 0, 0, {9, 9, 10, 4, 4}, {4, 4, 4, 4, 2, 9}},
        {7, 1, -4, {6, 3, 4, 4, 4}, {4, 4, 4, 4, 2, 6}},
        {9, 0, 0, {5, 5, 8, 3, 3}, {3, 3, 3, 3, 2, 5}},
    };
    // The player stands in army 2, so army 1 is the side that is changed and unit 8 the one that
    // must keep its levels.
    SetPlayerKey("2,1,1,1,1,1");
    for (const auto& c : cases) {
        SetOption("difficulty", c.difficulty);
        SetOption("ailvl", c.ailvl);
        SetOption("moralelvl", c.moralelvl);
        // The levels are changed while the chain is built, so each case needs fresh units.
        // Otherwise the changes of one case would carry into the next.
        TheUnitList.Clear();
        BuildFullChain();
        const int regimentAttributes[] = {6, 7, 8, 9, 10};
        for (int i = 0; i < 5; ++i) {
            const int a = regimentAttributes[i];
            EXPECT_EQ(Unit(5)->AttributeLevel(a), c.regiment[i]) << c.difficulty << " " << a;
            // The value has to move with the level. A level changed alone would leave the old
            // value in use.
            EXPECT_EQ(Unit(5)->AttributeValue(a), App.unitAttributes->LevelValue(a, c.regiment[i]))
                << c.difficulty << " " << a;
            EXPECT_EQ(Unit(8)->AttributeLevel(a), kRowLevels[i]) << "the player's side keeps them";
        }
        // Attributes count from 1 and the array from 0.
        for (int a = 1; a <= 6; ++a)
            EXPECT_EQ(Unit(4)->AttributeLevel(a), c.commander[a - 1]) << c.difficulty << " " << a;
    }
    EXPECT_EQ(Count("Difficulty 9 is not one of the levels; no bonus applied"), 1);
}

TEST_F(ChainTest, AQuitRequestDuringCreationEndsTheBuildAfterTheDecorations) {
    App.quitRequested = true;
    BuildFullChain();
    EXPECT_EQ(TheUnitList.roster.size(), 9u);
    EXPECT_NE(TheUnitList.mapDecor, nullptr);
    // All nine units exist, but the build stopped before linking them and before choosing a
    // current unit, which therefore stays -1.
    EXPECT_EQ(Unit(1)->m_superior, nullptr);
    EXPECT_EQ(TheUnitList.currentUnitId, -1);
}

TEST_F(ChainTest, VisibilityComesFromTheWeatherLevel) {
    // The level must be in the store before the build, which turns it into a distance through row
    // 0 of the attribute table and keeps the square beside it.
    store.SetNumberByIndex(8, 2);
    BuildFullChain();
    EXPECT_EQ(TheUnitList.visibility, FixedPos::FromInt(App.unitAttributes->LevelValue(0, 2)));
    EXPECT_EQ(TheUnitList.visibilitySq, FixedMul(TheUnitList.visibility, TheUnitList.visibility));
}

TEST_F(ChainTest, AnArmyBytePastTheTableIsLoggedNotCounted) {
    OobRow side = Row("1,0,0,0,0,0", "S", "SIDEHQ");
    OobRow far = Row("25,0,0,0,0,0", "FAR", "SIDEHQ");
    OobRow second = Row("2,0,0,0,0,0", "T", "SIDEHQ");
    // The lambda copies the rows, so the source does not depend on these locals.
    ScenarioRowSource = [=] {
        return std::vector<std::string>{side.Text(), far.Text(), second.Text()};
    };
    App.quietLoading = true;
    TheUnitList.BuildChainOfCommand();
    ASSERT_EQ(TheUnitList.roster.size(), 3u);
    // Armies 1 and 2 are counted. Army 25 keeps its place in the roster but adds no side.
    EXPECT_EQ(TheUnitList.sideCount, 2);
    EXPECT_EQ(
        Count(std::string("Chain of Command: army 25 of ") + Unit(1)->Name() + " is out of range"),
        1);
}

TEST_F(ChainTest, SandboxBrigadesAreSentToTheirFormations) {
    // Set before the build, because the units are sent to their places while the chain is being
    // built.
    AiGame.orderOption = 2;
    BuildFullChain();
    // The division places its brigade, which places its wagon behind it.
    const FixedPose brigade = Unit(4)->Destination();
    const FixedPose wagon = Unit(7)->Destination();
    EXPECT_EQ(wagon.position.x, brigade.position.x);
    // Destinations are compared, not positions. The wagon's lies 25 yards behind the brigade's on
    // the same x, so its y is the smaller one.
    EXPECT_EQ(brigade.position.y - wagon.position.y, FixedPos::FromRaw(25 * UnitsPerYard.raw));
}

} // namespace
} // namespace unittest
