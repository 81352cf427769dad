// The battle unit list: ids are roster indices and the roster refuses what
// 16-bit ids cannot name; look-ups, the player's own unit, the current unit's
// allegiance, the side commanders' variables, clearing, command records and
// the unit-global sprites left on the map.
#include "game/units/UnitList.h"
#include "game/app/shared/MpSession.h"
#include "game/map/MapDecor.h"
#include "game/units/UnitTypes.h"
#include "tests/game/units/BattleFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace unittest {
namespace {

// Exercises the global unit list through small rosters built by hand. Add parses a key, hands the
// unit over to the list and returns a plain pointer to it; the list gives out ids in order of
// adding, so tests can name units by 0, 1, 2 and so on. Expected ids therefore depend on the order
// of the Add calls. Player key, cursor, map and script variables are shared state that the tests
// set directly before asking the list. The sprite tests further down reuse this setup and look at
// the decor waiting on the map.
class UnitListTest : public BattleFixture {
protected:
    // A bare unit of the key, appended to the roster.
    CUnit* Add(const char* key) {
        auto unit = std::make_unique<CUnit>();
        std::string text = key;
        OobKey::Parse(text, unit->m_key);
        CUnit* raw = unit.get();
        TheUnitList.AddUnit(std::move(unit));
        return raw;
    }
    static void SetPlayerKey(const char* key) {
        std::string text = key;
        OobKey::Parse(text, App.playerKey);
    }
};

TEST_F(UnitListTest, IdsAreRosterIndicesUpToTheLastSixteenBitId) {
    auto first = std::make_unique<CUnit>();
    CUnit* unit = first.get();
    EXPECT_EQ(TheUnitList.AddUnit(std::move(first)), 0);
    EXPECT_EQ(unit->m_id, 0);
    auto kept = std::make_unique<CUnit>();
    // An id that does not match the slot shows that GetUnit goes by roster position: slot 1
    // returns this unit although it calls itself 77.
    kept->m_id = 77;
    CUnit* keptUnit = kept.get();
    EXPECT_EQ(TheUnitList.AddUnit(std::move(kept), false), 1);
    EXPECT_EQ(keptUnit->m_id, 77) << "without assignment the id stays";
    EXPECT_EQ(TheUnitList.GetUnit(1), keptUnit);
    EXPECT_EQ(TheUnitList.UnitAt(0), unit);
    EXPECT_EQ(TheUnitList.GetUnit(2), nullptr);
    EXPECT_EQ(TheUnitList.GetUnit(-1), nullptr);

    TheUnitList.NameUnit("First", 0);
    // The names differ only in case, so they compete for the same look-up.
    TheUnitList.NameUnit("FIRST", 1);
    int32_t index = -1;
    EXPECT_EQ(TheUnitList.FindUnitByName("first", &index), keptUnit) << "the later entry wins";
    EXPECT_EQ(index, 1);
    EXPECT_EQ(TheUnitList.FindUnitByName("none"), nullptr);

    // Fills the roster with empty slots up to the limit instead of making thousands of units. At
    // 32767 slots the last index is 32766, which still fits a signed 16-bit id.
    TheUnitList.roster.resize(kMaxUnits, nullptr);
    EXPECT_EQ(TheUnitList.AddUnit(std::make_unique<CUnit>()), -1);
    EXPECT_EQ(TheUnitList.roster.size(), kMaxUnits);
    EXPECT_TRUE(Logged("Unit list full at 32767 units"));
    // Takes the empty slots away again, leaving the two real units.
    TheUnitList.roster.resize(2);
}

TEST_F(UnitListTest, CommandLevelFollowsTheKeyAndNeedsAMap) {
    // The level is the number of filled key fields after the first: 1,2,3,0,0,0 has two, so its
    // level is 2.
    const struct {
        const char* key;
        int32_t level;
    } cases[] = {{"1,0,0,0,0,0", 0}, {"1,2,0,0,0,0", 1}, {"1,2,3,0,0,0", 2},
                 {"1,2,3,4,0,0", 3}, {"1,2,3,4,5,0", 4}, {"1,2,3,4,5,6", 5}};
    for (const auto& c : cases) {
        const CUnit* unit = Add(c.key);
        EXPECT_EQ(TheUnitList.CommandLevelOf(unit->m_id), c.level) << c.key;
    }
    EXPECT_EQ(TheUnitList.CommandLevelOf(99), -1) << "an id off the roster";
    // Has to come last, as the map stays empty from here on. Unit 1 had a valid level before, so
    // the -1 is due to the missing map.
    TheMap.cells.clear();
    EXPECT_EQ(TheUnitList.CommandLevelOf(1), -1) << "no map loaded";
}

TEST_F(UnitListTest, ThePlayersOwnUnitSkipsRemovedAndHiddenUnits) {
    SetPlayerKey("1,1,0,0,0,0");
    CUnit* removed = Add("1,1,0,0,0,0");
    // The first two units carry the player's key but must be passed over, and the third belongs to
    // army 2. That leaves the fourth, id 3.
    removed->m_outOfPlay = true;
    CUnit* hidden = Add("1,1,0,0,0,0");
    hidden->m_hidden = true;
    Add("2,1,0,0,0,0");
    CUnit* own = Add("1,1,0,0,0,0");
    int32_t id = -1;
    EXPECT_EQ(TheUnitList.GetSelectedUnit(&id), own);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(TheUnitList.CommandableUnitId(-1), 3);
    EXPECT_EQ(TheUnitList.CommandableUnitId(2), 3) << "an enemy: the player's own unit";

    // The search skips this unit, but a player unit that is already set is returned without that
    // check.
    TheUnitList.playerUnit = removed;
    EXPECT_EQ(TheUnitList.GetSelectedUnit(&id), removed) << "a set player unit stays";
    EXPECT_EQ(id, 0);

    TheUnitList.playerUnit = nullptr;
    // With an empty player key the army no longer matters, but removed and hidden units are still
    // skipped, so the enemy at index 2 comes first.
    App.playerKey = OobKey{};
    EXPECT_EQ(TheUnitList.GetSelectedUnit(), TheUnitList.GetUnit(2)) << "no side: first present";
}

TEST_F(UnitListTest, TheCurrentUnitsAllegianceHasThreeAnswers) {
    SetPlayerKey("1,1,0,0,0,0");
    Add("1,1,0,0,0,0");
    Add("1,2,0,0,0,0");
    Add("2,1,0,0,0,0");
    // The answer is 1 for the player's own unit, 2 for another unit of the same army and 3 for the
    // other army. Having no current unit also gives 3. The fourth row asks from army 2, where the
    // same unit 2 becomes a fellow unit.
    const struct {
        int32_t current;
        const char* playerKey;
        int32_t allegiance;
    } cases[] = {{0, "1,1,0,0,0,0", 1},
                 {1, "1,1,0,0,0,0", 2},
                 {2, "1,1,0,0,0,0", 3},
                 {2, "2,2,0,0,0,0", 2},
                 {-1, "1,1,0,0,0,0", 3}};
    for (const auto& c : cases) {
        SetPlayerKey(c.playerKey);
        TheUnitList.currentUnitId = c.current;
        EXPECT_EQ(TheUnitList.CurrentUnitAllegiance(), c.allegiance)
            << c.current << " " << c.playerKey;
    }
}

TEST_F(UnitListTest, SideCommanderVariablesNameTheFirstTopCommanders) {
    CUnit* gone = Add("1,0,0,0,0,0");
    gone->m_outOfPlay = true;
    CUnit* below = Add("1,1,0,0,0,0");
    // A unit with a superior is no top commander, even if that superior is out of play. Unit 2 has
    // none, so its id goes into the first variable.
    below->m_superior = gone;
    Add("1,2,0,0,0,0");
    // A value set beforehand tells a variable that was left alone from one that was overwritten
    // with a default.
    store.SetNumber("#side2", 42);
    TheUnitList.SetSideCommanderVars("#side1", "#side2");
    EXPECT_EQ(store.GetNumber("#side1"), 2);
    EXPECT_EQ(store.GetNumber("#side2"), 42) << "no army 2: left alone";
}

TEST_F(UnitListTest, SelectionMovesTheSelectedFlag) {
    CUnit* a = Add("1,1,0,0,0,0");
    CUnit* b = Add("1,2,0,0,0,0");
    TheUnitList.SelectUnitById(0);
    TheUnitList.SelectUnitById(1);
    // There is no unit 7, so the call must leave both the flag and the current id on unit 1.
    TheUnitList.SelectUnitById(7);
    EXPECT_FALSE(a->m_selected);
    EXPECT_TRUE(b->m_selected);
    EXPECT_EQ(TheUnitList.currentUnitId, 1);
    App.cursorKind = 3;
    EXPECT_TRUE(TheUnitList.CheckCurrentUnit());
    EXPECT_EQ(App.cursorKind, 2);
    App.cursorKind = 5;
    // Now the current id points past the roster, so the check fails and must not touch the cursor.
    TheUnitList.currentUnitId = 9;
    EXPECT_FALSE(TheUnitList.CheckCurrentUnit());
    EXPECT_EQ(App.cursorKind, 5) << "a waiting pick keeps its cursor";
}

TEST_F(UnitListTest, ClearingAnEmptyListLeavesEveryPointerNull) {
    TheUnitList.Clear();
    EXPECT_EQ(TheUnitList.playerUnit, nullptr);
    EXPECT_EQ(TheUnitList.highlightLog, nullptr);
    EXPECT_EQ(TheUnitList.mapDecor, nullptr);
    EXPECT_EQ(TheUnitList.spatialIndex, nullptr);
    EXPECT_EQ(TheUnitList.pendingPick, nullptr);
    EXPECT_TRUE(TheUnitList.roster.empty());
}

TEST_F(UnitListTest, CommandRecordsCompareByteForByte) {
    GameCommand a = FreshGameCommand();
    GameCommand b = FreshGameCommand();
    EXPECT_TRUE(GameCommandEquals(a, b));
    // One differing byte far into the text buffer is enough to make the records unequal.
    b.text2[255] = 'x';
    EXPECT_FALSE(GameCommandEquals(a, b));
    // Makes the records equal again, so the sender key is the only difference in the next check.
    b = a;
    b.senderKey[5] = 1;
    EXPECT_FALSE(GameCommandEquals(a, b));
}

TEST_F(UnitListTest, ThirdNearerComparesLeadFigureDistances) {
    BuildSmallBattle();
    const int32_t r1 = 2, r2 = 3, e1 = 4;
    // The question is whether the third unit is nearer to the first than the second is. Swapping
    // the last two turns the answer round, and an id off the roster gives false.
    EXPECT_TRUE(TheUnitList.IsThirdNearer(r1, e1, r2));
    EXPECT_FALSE(TheUnitList.IsThirdNearer(r1, r2, e1));
    EXPECT_FALSE(TheUnitList.IsThirdNearer(r1, r2, r2)) << "equal is not nearer";
    EXPECT_FALSE(TheUnitList.IsThirdNearer(r1, e1, 99));
}

// A class with the default set and variant set 0, each with its own sprites
// and a linked set.
class GlobalSpriteTest : public UnitListTest {
protected:
    void SetUp() override {
        UnitListTest::SetUp();
        for (int s = 0; s < 4; ++s) {
            // Every set gets its own row of sprites, so a sprite's address tells which set and
            // which position it was taken from.
            for (size_t i = 0; i < 11; ++i)
                sets[s].sprites[i] = &sprites[s][i];
        }
        // The default set has its linked set in the first slot and variant set 0 in the second, so
        // a mix-up of the slots shows in the results.
        sets[0].subModels = {&sets[2], nullptr};
        sets[1].subModels = {nullptr, &sets[3]};
        // Only the default set lacks its alternate sprite; its linked set keeps one.
        sets[0].sprites[10] = nullptr;
        record.name = "GLOBALS";
        record.flagBearerModel = &sets[0];
        record.spriteSets[0] = &sets[1];
        TheUnitList.mapDecor = std::make_unique<MapDecor>();
    }
    // Compares the number of waiting sprites before and after, so a call that places nothing gives
    // null instead of an older sprite. The pointer is borrowed from the pending list.
    const MapSprite* Placed(int32_t variant, int32_t state) {
        const size_t before = TheUnitList.mapDecor->pending.size();
        PlaceUnitGlobalSprite(variant, record,
                              FixedVec2{FixedPos::FromInt(100), FixedPos::FromInt(100)}, state,
                              true);
        const auto& pending = TheUnitList.mapDecor->pending;
        return pending.size() > before ? pending.back().get() : nullptr;
    }

    GfxSprite sprites[4][11];
    UnitModel sets[4];
    UnitClassType record;
};

TEST_F(GlobalSpriteTest, SetAndSpriteFollowVariantAndState) {
    // States from 0 up pick the sprite of that number, -1 picks sprite 9 and -2 the alternate, 10.
    // Each set falls back for itself: in the third row the main set has no sprite 10 and uses 9,
    // while its linked set still gives 10.
    const struct {
        int32_t variant;
        int32_t state;
        GfxSprite* main;
        GfxSprite* linked0;
        GfxSprite* linked1;
    } cases[] = {
        {-1, 4, &sprites[0][4], &sprites[2][4], nullptr},
        {-1, -1, &sprites[0][9], &sprites[2][9], nullptr},
        {-1, -2, &sprites[0][9], &sprites[2][10], nullptr}, // no alternate: the default
        {0, -2, &sprites[1][10], nullptr, &sprites[3][10]},
        {6, 8, &sprites[1][8], nullptr, &sprites[3][8]}, // variant 6 and above: set 0
    };
    for (const auto& c : cases) {
        const MapSprite* placed = Placed(c.variant, c.state);
        ASSERT_NE(placed, nullptr) << c.variant << " " << c.state;
        EXPECT_EQ(placed->sprite, c.main) << c.variant << " " << c.state;
        EXPECT_EQ(placed->extraSprites[0], c.linked0) << c.variant << " " << c.state;
        EXPECT_EQ(placed->extraSprites[1], c.linked1) << c.variant << " " << c.state;
    }
}

TEST_F(GlobalSpriteTest, AMissingSetOrAStatePastTheNineStateSpritesPlacesNothing) {
    // Only variant set 0 was filled in, so variant 3 has no set to take a sprite from.
    EXPECT_EQ(Placed(3, 0), nullptr);
    EXPECT_TRUE(Logged("Error UnitGlobal:GLOBALS Sprite Index:3"));
    // Sprite 9 exists in this set, but it can only be reached through state -1; states given
    // directly end at 8. The number in the log line is the variant, not the state, hence 0.
    EXPECT_EQ(Placed(0, 9), nullptr);
    EXPECT_TRUE(Logged("Error UnitGlobal:GLOBALS Sprite Index:0"));
}

} // namespace
} // namespace unittest
