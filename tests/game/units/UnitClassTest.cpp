// The unit class family: the factory's choice of class, the near-unit lists,
// steadiness after a shock, melee blow timing and the operations that are not
// built yet.
#include "game/map/UnitAttributeTable.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/StateTables.h"
#include "tests/game/units/BattleFixture.h"

#include <typeinfo>

namespace {

using namespace unittest;

// Adds nothing to its base. Tests that need several units in play call BuildSmallBattle first; the
// others work on units from CreateUnit or on plain locals.
class UnitClassTest : public BattleFixture {};

OobKey Key(std::string text) {
    OobKey key;
    OobKey::Parse(text, key);
    return key;
}

TEST_F(UnitClassTest, FactoryPicksTheClassByArmAndKeyDepth) {
    struct Case {
        const char* className;
        const char* key;
        // Held by reference because a type_info cannot be copied; the objects that typeid refers
        // to last until the program ends.
        const std::type_info& made;
    };
    // For infantry the number of leading non-zero key levels picks the class, from one level for a
    // side to six for a regiment. Couriers give the same class at depth one and depth five. The
    // last row has a gap in its key, fits no command level and falls back to plain CUnit.
    const Case cases[] = {
        {"LINEINF", "1,0,0,0,0,0", typeid(CUnitSide)},
        {"LINEINF", "1,2,0,0,0,0", typeid(CUnitArmy)},
        {"LINEINF", "1,2,3,0,0,0", typeid(CUnitCorp)},
        {"LINEINF", "1,2,3,4,0,0", typeid(CUnitDiv)},
        {"BRIGADEHQ", "1,2,3,4,5,0", typeid(CUnitBrig)},
        {"LINEINF", "1,2,3,4,5,6", typeid(CUnit)},
        {"ARTYHQ", "1,2,3,4,5,0", typeid(CArtyOff)},
        {"BATTERY", "1,2,3,4,5,6", typeid(CArty)},
        {"CAVBRIGADEHQ", "1,2,3,4,5,0", typeid(CCavOff)},
        {"CAVMOUNTED", "1,2,3,4,5,6", typeid(CCav)},
        {"COURIER", "1,0,0,0,0,0", typeid(CSoldCour)},
        {"COURIER", "1,2,3,4,5,0", typeid(CSoldCour)},
        {"AMMOWAGON", "1,2,0,0,0,0", typeid(CSoldAmmo)},
        {"LINEINF", "1,0,3,0,0,0", typeid(CUnit)},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CUnit> unit = CreateUnit(c.className, Key(c.key), true);
        ASSERT_NE(unit, nullptr) << c.className << " " << c.key;
        // Applying typeid to the dereferenced pointer compares the exact dynamic type. A
        // dynamic_cast to CUnit would pass for every row, since all the classes derive from it.
        EXPECT_EQ(typeid(*unit), c.made) << c.className << " " << c.key;
        EXPECT_EQ(unit->m_classType, UnitRules.unitTypes->FindClass(c.className, false, false));
    }
    EXPECT_EQ(CreateUnit("NOSUCHCLASS", Key("1,1,1,1,1,1"), true), nullptr);
    EXPECT_TRUE(Logged("Can't find unit class type NOSUCHCLASS"));
    // LINEINF takes its arm from the INFANTRY type, so this one change makes its arm unknown. The
    // six-level key then yields no unit, while the two-level key still yields an army because
    // depth settles that case.
    UnitRules.unitTypes->FindType("INFANTRY")->arm = 7;
    EXPECT_EQ(CreateUnit("LINEINF", Key("1,1,1,1,1,1"), true), nullptr) << "unknown arm";
    EXPECT_NE(CreateUnit("LINEINF", Key("1,1,0,0,0,0"), true), nullptr) << "an army whatever arm";
}

TEST_F(UnitClassTest, ClassesAnswerTheirBranchAndKind) {
    const std::unique_ptr<CUnit> battery = CreateUnit("BATTERY", Key("1,1,1,1,1,1"), true);
    const std::unique_ptr<CUnit> wagon = CreateUnit("AMMOWAGON", Key("1,1,1,1,1,1"), true);
    const std::unique_ptr<CUnit> brigade = CreateUnit("BRIGADEHQ", Key("1,1,1,1,1,0"), true);
    EXPECT_EQ(battery->BranchType(), kBranchArtillery);
    EXPECT_TRUE(battery->IsArtillery());
    EXPECT_EQ(battery->MenPerSprite(), 30);
    EXPECT_EQ(wagon->MenPerSprite(), 4);
    EXPECT_FALSE(wagon->IsLineUnit());
    EXPECT_FALSE(wagon->IsPresent());
    EXPECT_TRUE(brigade->IsCommander());
    EXPECT_FALSE(brigade->IsPresent());
    EXPECT_TRUE(brigade->IsSteady());
    EXPECT_FALSE(brigade->CanEngageUnit(battery.get(), 1));
    // The cast to a reference throws std::bad_cast if the factory made another class, so a wrong
    // type fails the test instead of dereferencing null.
    EXPECT_TRUE(dynamic_cast<CUnitBrig&>(*brigade).IsHeadquarters());
}

TEST_F(UnitClassTest, NearUnitListWalksInPlayUnitsAndKeepsTheLowerIdOnTies) {
    BuildSmallBattle();
    NearUnitList list;
    EXPECT_EQ(list.ClosestUnit(), nullptr);
    EXPECT_EQ(list.ClosestDistanceOrFar(), kFarDistance);
    CUnit* r1 = Unit(2);
    CUnit* r2 = Unit(3);
    CUnit* e1 = Unit(4);
    // The two units at distance 50 go in with id 4 ahead of id 3, so the tie that id 3 wins below
    // cannot have been settled by order of insertion.
    list.Add(e1->m_id, FixedPos::FromInt(50));
    list.Add(r2->m_id, FixedPos::FromInt(50));
    list.Add(r1->m_id, FixedPos::FromInt(70));
    list.UpdateClosest();
    EXPECT_EQ(list.ClosestUnit(), r2) << "equal distances keep the lower id";
    r2->m_hidden = true;
    // Next moves a cursor kept in the list, so a walk has to begin with a reset. Once the walk is
    // over Next goes on returning false, as the second call after the loop shows.
    list.ResetCursor();
    std::vector<int16_t> walked;
    CUnit* unit = nullptr;
    FixedPos distance;
    while (list.Next(unit, distance))
        walked.push_back(unit->m_id);
    EXPECT_EQ(walked, (std::vector<int16_t>{2, 4})) << "the hidden unit is skipped";
    // Hiding a unit only makes the walk pass over it; its entry stays in the list.
    EXPECT_TRUE(list.Contains(*r2));
    EXPECT_FALSE(list.Next(unit, distance));
    r2->m_menNow = 0;
    list.Remove(*r1);
    list.UpdateClosest();
    EXPECT_EQ(list.ClosestUnit(), e1) << "a unit without men does not count";
    list.Remove(*e1);
    // No UpdateClosest comes between the removal and this check, so Remove itself must forget the
    // closest unit when that unit leaves. The entry for r2 is still there and its distance can
    // still be read.
    EXPECT_EQ(list.ClosestUnit(), nullptr);
    EXPECT_FALSE(list.DistanceTo(*e1, distance));
    EXPECT_TRUE(list.DistanceTo(*r2, distance));
}

// Morale level 4 counts as steady even one tick after the shock, while level 3 has to wait out the
// window. The bound is inclusive: 64799 ticks after the shock is too early and 64800 is enough.
TEST_F(UnitClassTest, SteadyAgainExactlyAShockWindowLater) {
    CUnit unit;
    unit.m_lastShockTime = 1000;
    unit.m_moraleLevel = 4;
    CurrentGameTime = 1001;
    EXPECT_TRUE(unit.IsSteady());
    unit.m_moraleLevel = 3;
    EXPECT_FALSE(unit.IsSteady());
    CurrentGameTime = 1000 + 64799;
    EXPECT_FALSE(unit.IsSteady());
    CurrentGameTime = 1000 + 64800;
    EXPECT_TRUE(unit.IsSteady());
}

TEST_F(UnitClassTest, MeleeBlowTicksFromTheStateGridAndTheModifiers) {
    BuildSmallBattle();
    CUnit* r1 = Unit(2);
    // Without a melee target the tables are not used and a fixed 1000 ticks comes back, which is
    // not a whole number of seconds at 360 ticks each.
    EXPECT_EQ(r1->MeleeBlowTicks(), 1000);
    r1->m_meleeTarget = Unit(4);
    // The expected time is worked out from the same loaded tables, so the test follows their
    // content and checks only the formula: grid value plus modifiers, at least 2, times 360.
    const int seconds = App.stateTables->StateGridValue(r1->UnitTypeParamByKind(0),
                                                        Unit(4)->UnitTypeParamByKind(2)) +
                        App.unitAttributes->ModifierSum(23, r1->m_attrLevel.data());
    EXPECT_EQ(r1->MeleeBlowTicks(), std::max(seconds, 2) * 360);
    // A grid of -30 throughout pulls the sum under the floor whichever kinds meet, leaving 2 x 360
    // = 720 ticks.
    App.stateTables->stateGrid.assign(8, std::vector<int16_t>(8, -30));
    EXPECT_EQ(r1->MeleeBlowTicks(), 2 * 360) << "never below two seconds";
}

// A new unit has no men, so the zero case must be answered before dividing. With 30 men, 100 / 30
// is cut to 3 whole rounds.
TEST_F(UnitClassTest, RoundsPerManWithoutMenIsZero) {
    CUnit unit;
    unit.m_ammo = 100;
    EXPECT_EQ(unit.RoundsPerMan(), 0);
    unit.m_menNow = 30;
    EXPECT_EQ(unit.RoundsPerMan(), 3);
}

// A later step's operation seen through a subclass: the base logs once.
class WatchedUnit : public CUnit {
public:
    // Records the state before passing it on, so the base code still runs and the test can see
    // that both calls arrived.
    void ChangeSpriteState(int state) override {
        states.push_back(state);
        CUnit::ChangeSpriteState(state);
    }
    std::vector<int> states;
};

TEST_F(UnitClassTest, BaseOperationsChangeNothing) {
    WatchedUnit unit;
    unit.ChangeSpriteState(1);
    unit.ChangeSpriteState(2);
    EXPECT_EQ(unit.states, (std::vector<int>{1, 2}));
    GameCommand command = FreshGameCommand();
    EXPECT_FALSE(unit.ExecuteCommand(command));
    EXPECT_EQ(unit.EffectiveFormation(), unit.m_formation);
}

} // namespace
