// Cavalry: horse holders on dismounting, the orders that mount or dismount
// the regiment, its own tasks, its reach of engagement, and the cavalry
// commander's spread of tasks and guard pairing.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/MapTypes.h"
#include "game/units/Personalities.h"
#include "tests/game/units/ArmsFixture.h"

namespace unittest {
namespace {

// A unit that records the orders it is given.
class OrderRecorder : public CUnit {
public:
    // Stores a copy of the order and answers true without calling CUnit's own handling, so a
    // recorder stays as it was and the tests read what its commander sent.
    bool ExecuteCommand(GameCommand& command) override {
        orders.push_back(command);
        return true;
    }
    std::vector<GameCommand> orders;
};

class CavalryTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        // The flat test map is 8 cells of 1000 units, so its side is 8000. The size is a global,
        // which is why TearDown sets it back to 0.
        MapSize = 8000;
    }
    void TearDown() override {
        MapSize = 0;
        ArmsFixture::TearDown();
    }
    // Figures 0 .. n-1 of `men` each.
    void Figures(int n, int men) {
        // Builds fresh records, so no state of an earlier case survives, and keeps both figure
        // counts and the strength in step with them: 5 figures of 20 give m_menNow 100.
        cavalry->m_men.assign(static_cast<size_t>(n), ManRecord{});
        for (ManRecord& figure : cavalry->m_men)
            figure.men = static_cast<int16_t>(men);
        cavalry->m_figureCount = cavalry->m_figureSlots = static_cast<int16_t>(n);
        cavalry->m_menNow = n * men;
    }
    // The class switch itself re-forms the figures; the holders' rule is
    // checked on figures the switch leaves as they are.
    void KeepClass() {
        // With both names empty, SwitchAltClass finds no other class to change to and only the
        // mounted flag and the holders change.
        cavalry->m_classType->altClassName.clear();
        cavalry->m_classType->altClassName2.clear();
    }
    std::vector<int> Men() const {
        std::vector<int> men;
        for (const ManRecord& figure : cavalry->m_men)
            men.push_back(figure.men);
        return men;
    }
    OrderRecorder* Recorder(CUnitBrig& hq) {
        // The fixture owns the recorder and the headquarters holds a plain pointer. Growing the
        // vector moves only the unique_ptrs, so pointers handed out earlier stay valid.
        recorders.push_back(std::make_unique<OrderRecorder>());
        OrderRecorder* unit = recorders.back().get();
        hq.m_subordinates.push_back(unit);
        return unit;
    }

    std::vector<std::unique_ptr<OrderRecorder>> recorders;
};

// A quarter of 100 men is 25 holders. The first figure keeps its 20; the other four give 6 each,
// which makes 24, and figure 1 gives the one left over, so it falls to 13 and the rest to 14. The
// strength stays 100 because holders still belong to the regiment. Mounting again returns them
// all.
TEST_F(CavalryTest, DismountingLeavesAQuarterWithTheHorses) {
    KeepClass();
    Figures(5, 20);
    EXPECT_TRUE(cavalry->SwitchAltClass(0));
    EXPECT_FALSE(cavalry->IsMounted());
    EXPECT_EQ(cavalry->m_horseHolders, 25);
    EXPECT_EQ(Men(), (std::vector<int>{20, 13, 14, 14, 14}));
    EXPECT_EQ(cavalry->m_menNow, 100);
    cavalry->SwitchAltClass(0);
    EXPECT_TRUE(cavalry->IsMounted());
    EXPECT_EQ(cavalry->m_horseHolders, 0);
    EXPECT_EQ(Men(), (std::vector<int>{20, 20, 20, 20, 20}));
}

// A quarter of 5 rounds down to 1, yet no holder is taken, so no figure is left with zero men.
TEST_F(CavalryTest, OneManFiguresHoldNoHorses) {
    KeepClass();
    Figures(5, 1);
    cavalry->SwitchAltClass(0);
    EXPECT_EQ(cavalry->m_horseHolders, 0);
    EXPECT_EQ(Men(), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(CavalryTest, ASingleFigureTakesAllItsHoldersBack) {
    KeepClass();
    Figures(1, 40);
    // The dismounted state is set by hand, so this switch is the mounting one. The first figure,
    // which gives no men in the larger regiment, must take the holders here because there is no
    // other: 40 + 10 = 50.
    cavalry->m_mounted = 0;
    cavalry->m_horseHolders = 10;
    cavalry->SwitchAltClass(0);
    EXPECT_EQ(Men(), (std::vector<int>{50}));
}

TEST_F(CavalryTest, OrdersMountOrDismountAsTheyNeed) {
    // Codes 143 and 144 each run from both starting states to show that they set the state and do
    // not toggle it.
    const struct {
        int code;
        bool mountedBefore;
        bool mountedAfter;
    } cases[] = {
        {10, false, true},  {1, true, false},  {7, true, false},   {8, true, false},
        {143, false, true}, {143, true, true}, {144, true, false}, {144, false, false},
    };
    for (const auto& c : cases) {
        // The figures are rebuilt for each case, because a dismount in the case before has taken
        // men out of them.
        Figures(5, 20);
        cavalry->m_mounted = c.mountedBefore ? 1 : 0;
        Run(*cavalry, c.code);
        EXPECT_EQ(cavalry->IsMounted(), c.mountedAfter) << c.code;
    }
    // These codes are refused: the regiment answers false to them.
    for (int code : {56, 145, 146})
        EXPECT_FALSE(Run(*cavalry, code)) << code;
}

TEST_F(CavalryTest, ADismountedRetreatSetsTheRemountTime) {
    // The rout comes last: it leaves the regiment taking no other order.
    for (int code : {96, 2, 11}) {
        // The state is cleared first, so that each code meets a regiment free to take the order.
        cavalry->m_state = 0;
        cavalry->m_remountTime = 0;
        cavalry->m_mounted = 0;
        Run(*cavalry, code);
        EXPECT_EQ(cavalry->m_remountTime, CurrentGameTime + 21600) << code;
        // The second pass is mounted. The time is cleared as well, or the value from the first
        // pass would still stand and the check for 0 would fail.
        cavalry->m_mounted = 1;
        cavalry->m_remountTime = 0;
        Run(*cavalry, code);
        EXPECT_EQ(cavalry->m_remountTime, 0) << code;
    }
}

TEST_F(CavalryTest, LongMovesAreRidden) {
    if (!BaseOrdersBuilt(*cavalry))
        GTEST_SKIP() << "the common move orders are not built yet";
    // At 2 units to the yard the moves are 180 and 240 units long. The limit lies between them:
    // the regiment walks 90 yards and mounts for 120.
    for (auto [yards, mounts] : {std::pair{90, false}, std::pair{120, true}}) {
        Figures(5, 20);
        cavalry->m_mounted = 1;
        // Dismounts through the switch and not by the flag, so the holders are counted out as in
        // play.
        cavalry->SwitchAltClass(0);
        const FixedVec2 to =
            cavalry->Location() + FixedVec2{FixedPos{}, FixedPos::MulInt(UnitsPerYard, yards)};
        EXPECT_TRUE(Run(*cavalry, CmdMoveTo, to));
        EXPECT_EQ(cavalry->IsMounted(), mounts) << yards;
    }
}

// The point (0, 250) lies on an axis, so the scout gets a target with both coordinates nonzero and
// a y other than 250. The same order given again ends the task and sets the mode to 0. The raid's
// point is on no axis and is kept as given.
TEST_F(CavalryTest, AScoutOnAnAxisGoesToACornerAndAGivenTaskEnds) {
    EXPECT_TRUE(Run(*cavalry, CmdScout, FixedVec2::FromInts(0, 250)));
    EXPECT_EQ(cavalry->m_guardMode, kTaskScout);
    const FixedVec2 corner = cavalry->m_guardTarget;
    EXPECT_NE(corner.x, FixedPos{});
    EXPECT_NE(corner.y, FixedPos{});
    EXPECT_NE(corner.y, FixedPos::FromInt(250));
    EXPECT_TRUE(Run(*cavalry, CmdScout, FixedVec2::FromInts(0, 250)));
    EXPECT_EQ(cavalry->m_guardMode, 0);
    Run(*cavalry, CmdRaid, FixedVec2::FromInts(700, 900));
    EXPECT_EQ(cavalry->m_guardMode, kTaskRaid);
    EXPECT_EQ(cavalry->m_guardTarget, FixedVec2::FromInts(700, 900));
}

TEST_F(CavalryTest, EngagementNeedsReachAndOpenGround) {
    SetColumn(32, 100);
    // 150 units are 75 yards. UpdateClosest follows each Add so that the nearest entry is current
    // before the question is asked.
    cavalry->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(150));
    cavalry->m_enemiesSeen.UpdateClosest();
    cavalry->m_targets.Add(enemy->m_id, FixedPos::FromInt(150));
    cavalry->m_targets.UpdateClosest();
    MapBrush& ground = *TheMap.brushes[0];
    // The cell points at the brush itself, so the changes to `ground` below take effect at once.
    cavalry->m_cell = &ground;
    EXPECT_TRUE(cavalry->CanEngageUnit(enemy, 1)) << "75 yards, within 100";
    // 70 yards are 140 units, just short of the enemy at 150.
    SetColumn(32, 70);
    EXPECT_FALSE(cavalry->CanEngageUnit(enemy, 1));
    SetColumn(32, 100);
    // Cover up to 20 and terrain up to 24 allow an engagement. Each row that fails breaks one
    // limit while the other value is 0.
    const struct {
        int cover;
        int terrain;
        bool engages;
    } grounds[] = {{20, 24, true}, {21, 0, false}, {0, 25, false}};
    for (const auto& g : grounds) {
        ground.cover = g.cover;
        ground.terrainValue = g.terrain;
        EXPECT_EQ(cavalry->CanEngageUnit(enemy, 1), g.engages) << g.cover << "/" << g.terrain;
        // Without a unit the ground alone decides.
        EXPECT_EQ(cavalry->CanEngageUnit(nullptr, 1), g.engages);
    }
    // Open ground again, so only the empty target list can cause the refusal.
    ground = MapBrush{};
    cavalry->m_targets.Clear();
    EXPECT_FALSE(cavalry->CanEngageUnit(enemy, 1)) << "not among its targets";
}

TEST_F(CavalryTest, ReachIsTheLongerOfWeaponAndColumn) {
    // A column reach of 5000 yards, 10000 units, exceeds the weapon's, so it must be the one
    // returned.
    SetColumn(32, 5000);
    FixedPos range;
    cavalry->FireRange(range);
    EXPECT_EQ(range, FixedPos::MulInt(UnitsPerYard, 5000));
    FixedPos squared;
    cavalry->FireRangeSq(squared);
    EXPECT_EQ(squared, FixedMul(range, range));
}

TEST_F(CavalryTest, TheCommanderSpreadsATaskFromTheLastRegimentOn) {
    cavHq->m_subordinates.clear();
    OrderRecorder* first = Recorder(*cavHq);
    OrderRecorder* second = Recorder(*cavHq);
    OrderRecorder* third = Recorder(*cavHq);
    cavHq->m_men[0].pose.facing = FixedVec2::FromInts(0, 1);
    EXPECT_TRUE(Run(*cavHq, CmdScreen, FixedVec2::FromInts(123, 456)));
    for (OrderRecorder* unit : {first, second, third}) {
        ASSERT_EQ(unit->orders.size(), 1u);
        EXPECT_EQ(unit->orders[0].code, CmdScreen);
    }
    // The last regiment's point is the base of the spread. The others are measured from it and not
    // from the ordered point, so the test holds wherever the commander puts the corner.
    const FixedVec2 corner = third->orders[0].point;
    const FixedPos ten = FixedPos::MulInt(UnitsPerYard, 10);
    // Facing +y, left is -x: i = 1 goes 10 yards right, i = 2 20 yards left.
    const FixedVec2 right = corner + FixedVec2{ten, FixedPos{}};
    const FixedVec2 left = corner - FixedVec2{FixedPos::MulInt(ten, 2), FixedPos{}};
    const FixedVec2 secondPoint = second->orders[0].point;
    const FixedVec2 firstPoint = first->orders[0].point;
    EXPECT_EQ(secondPoint, right);
    EXPECT_EQ(firstPoint, left);
}

TEST_F(CavalryTest, GuardsArePairedWithTheUnitsOfAHeadquarters) {
    cavHq->m_subordinates.clear();
    OrderRecorder* a = Recorder(*cavHq);
    OrderRecorder* b = Recorder(*cavHq);
    OrderRecorder* c = Recorder(*cavHq);
    // The headquarters has one unit, so there are two to guard: the brigade itself for the first
    // regiment and its unit for the second. The third regiment gets no order.
    brigade->m_subordinates = {enemy};
    GameCommand guard = Command(*cavHq, 139);
    SetCommandText(guard.text, brigade->m_idName);
    EXPECT_TRUE(cavHq->ExecuteCommand(guard));
    ASSERT_EQ(a->orders.size(), 1u);
    EXPECT_EQ(a->orders[0].arg, brigade->m_id);
    ASSERT_EQ(b->orders.size(), 1u);
    EXPECT_EQ(b->orders[0].arg, enemy->m_id);
    EXPECT_TRUE(c->orders.empty()) << "the headquarters has no second unit";

    a->orders.clear();
    GameCommand nobody = Command(*cavHq, 139);
    SetCommandText(nobody.text, "NOBODY");
    // Neither the name nor the number belongs to a unit. The order still counts as handled, but
    // nothing is passed on.
    nobody.arg = 9999;
    EXPECT_TRUE(cavHq->ExecuteCommand(nobody));
    EXPECT_TRUE(a->orders.empty()) << "naming no unit does nothing";
}

TEST_F(CavalryTest, ACommanderHiddenRunsOnlyItsShowOrders) {
    cavHq->m_hidden = true;
    EXPECT_FALSE(Run(*cavHq, CmdScout));
    cavHq->m_hidden = false;
}

TEST_F(CavalryTest, TheCommandersOrderRangeFollowsItsPersonality) {
    // Without a personality the range is 20 yards, 40 units. With one, its second distance is read
    // in yards, so 300 becomes 600 units.
    EXPECT_EQ(cavHq->OrderRange(), FixedPos::MulInt(UnitsPerYard, 20));
    Personality personality;
    personality.secondDistance = FixedPos::FromInt(300);
    cavHq->m_orderPersonality = &personality;
    EXPECT_EQ(cavHq->OrderRange(), FixedPos::FromInt(600));
    // The personality is a local of this test, so the pointer must not outlive it.
    cavHq->m_orderPersonality = nullptr;
}

TEST_F(CavalryTest, AMountedRegimentOfAFlaggedTypeDoesNotMoveWithTheOrder) {
    UnitType& type = *cavalry->m_classType->type;
    // The parameter belongs to the unit type and not to this regiment, so its value is kept and
    // put back.
    const int32_t kept = type.params[12];
    type.params[12] = 1;
    EXPECT_FALSE(cavHq->CurrentOrderFlag(cavalry));
    type.params[12] = kept;
}

} // namespace
} // namespace unittest
