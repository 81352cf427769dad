// How a headquarters takes commands: what it keeps itself (orders, tasks,
// flags), what it refuses, and what reaches its units at once, by courier or
// later through the battle script.
#include "game/battle/BrigCommandHelpers.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brigtest {
namespace {

// Hands a brigade one command at a time and checks where it ends up. The outcome shows in the
// brigade's own fields, in the lists kept by the recording units, on the application queue, or in
// the fixture's log of courier and pick calls. The return value says whether the command was
// taken, which is not the same as having had an effect. Within a test the lists and fields carry
// over from one command to the next, so the steps rely on their order.
constexpr int32_t kFire = 1;

class BrigOrders : public BrigOrdersTest {
protected:
    // Takes the command by value because ExecuteCommand wants a modifiable one; temporaries can be
    // passed and the test's own copy stays as it was for reuse.
    bool Run(GameCommand command) { return brigade->ExecuteCommand(command); }
    GameCommand Order(const char* name, uint32_t flags = 0) const {
        GameCommand command = Command(CmdOrders, flags);
        SetCommandText(command.text, name);
        return command;
    }
};

TEST_F(BrigOrders, CodesOutsideTheVocabularyAreRefusedBeforeAnythingIsPassedDown) {
    // Just below the range, the first code past it, and one far past it. Both flags are set so
    // that a missing range check would show up at the regiments.
    for (const int32_t code : {-1, CommandCount, 1 << 30}) {
        GameCommand command = Command(code, CommandFlagPassDown | CommandFlagForced);
        EXPECT_FALSE(Run(command)) << code;
    }
    for (const Regiment* regiment : regiments)
        EXPECT_TRUE(regiment->received.empty());
    EXPECT_FALSE(CommandHasPassDownMark(-1));
    EXPECT_FALSE(CommandHasPassDownMark(CommandCount));
}

TEST_F(BrigOrders, HiddenHeadquartersTakeOnlyShowAndPlacementCommands) {
    brigade->m_hidden = true;
    // The direction flag would let a visible headquarters take this as a new objective, so an
    // unchanged order pose shows that the refusal comes first.
    GameCommand move = Command(CmdMoveTo, CommandFlagPassDown | CommandFlagDirection);
    move.point = At(500, 500);
    const FixedPose before = brigade->m_orderPose;
    EXPECT_FALSE(Run(move));
    EXPECT_EQ(brigade->m_orderPose, before);
    EXPECT_FALSE(Run(Command(CmdImmortal)));
    EXPECT_EQ(brigade->m_flags & kWorkImmortal, 0u);
    // Showing is still accepted while hidden and reaches the regiments as well.
    Run(Command(CmdShowUnit, CommandFlagPassDown));
    EXPECT_EQ(regiments[0]->received, std::vector<int32_t>{CmdShowUnit});
}

TEST_F(BrigOrders, OrdersNameTheStandingOrder) {
    // Lower case finds the order stored as ATTACK, so the lookup does not depend on case.
    EXPECT_TRUE(Run(Order("attack")));
    ASSERT_NE(brigade->m_order, nullptr);
    ASSERT_NE(brigade->m_orderPersonality, nullptr);
    EXPECT_EQ(brigade->m_orderPersonality->Value(0), 10) << "phase 0's fixed personality";
    EXPECT_TRUE(Run(Order("NOSUCHORDER"))) << "the command is taken";
    EXPECT_EQ(brigade->m_order, nullptr) << "an unknown name clears the order";
    EXPECT_EQ(brigade->m_orderPersonality, nullptr);
    // The same unknown name gives two answers: ExecuteCommand returns true because it took the
    // command, SetOrder false because no order came of it.
    const GameCommand unknown = Order("NOSUCHORDER");
    EXPECT_FALSE(brigade->SetOrder(&unknown, false));
}

TEST_F(BrigOrders, AnOrderThatKeepsOnNewOrdersStillTakesTheNewPosition) {
    // Set on the record before the order is given; it protects the standing order from being
    // replaced, but not its position from being moved.
    orderRecord.keepOnNewOrder = 1;
    Run(Order("ATTACK"));
    const OrderDef* attack = brigade->m_order;
    GameCommand other = Order("NOSUCHORDER");
    other.point = At(400, 400);
    Run(other);
    EXPECT_EQ(brigade->m_order, attack);
    EXPECT_EQ(brigade->m_orderPose.position, At(400, 400));
    // The forced flag overrides the keep mark, so the unknown name now clears the order as usual.
    Run(Order("NOSUCHORDER", CommandFlagForced));
    EXPECT_EQ(brigade->m_order, nullptr) << "forced, the new order replaces it";
}

TEST_F(BrigOrders, TaskCommandsCheckTheMapLocationTheyName) {
    // Three locations, so the valid indexes are 0 to 2 and an argument of 3 is the first one past
    // the end.
    locations = {{At(1, 1)}, {At(10, 20)}, {At(30, 40)}};
    struct Case {
        int32_t code;
        int32_t arg;
        int32_t location;
        int32_t kind;
        int32_t index;
        FixedVec2 point;
    };
    // Argument and location field are checked separately. For argument 2 with location 1, the task
    // index becomes 2 while the point comes from entry 1, At(10, 20). When either is bad the task
    // stays at kind 0 with index -1.
    const Case cases[] = {
        {CmdTacVp, 0, 1, 0, -1, {}},        // argument 0
        {CmdTacVp, 3, 1, 0, -1, {}},        // past the last location
        {CmdTacVp, 2, 7, 0, -1, {}},        // the location field names none
        {CmdTacVp, 2, 1, 1, 2, At(10, 20)}, // index from the argument, place from the field
        {CmdTacQuadVp, 1, 2, 3, 1, At(30, 40)},
        {CmdTactics, 1, 9, 0, -1, {}},  // kind 1 naming no location
        {CmdTactics, 3, -4, 0, -1, {}}, // kind 3 naming no location
        {CmdTactics, 3, 2, 3, 2, At(30, 40)},
    };
    for (const Case& c : cases) {
        // Puts the task back to none, or a refused command would seem to have set what the case
        // before it left.
        brigade->m_taskKind = 0;
        brigade->m_taskIndex = -1;
        brigade->m_taskPoint = {};
        GameCommand command = Command(c.code);
        command.arg = c.arg;
        command.aux1 = c.location;
        Run(command);
        EXPECT_EQ(brigade->m_taskKind, c.kind) << c.code << " " << c.arg << " " << c.location;
        EXPECT_EQ(brigade->m_taskIndex, c.index) << c.code << " " << c.arg;
        EXPECT_EQ(brigade->m_taskPoint, c.point) << c.code << " " << c.arg;
    }
}

TEST_F(BrigOrders, TaskAreasPointsAndBoundedLabels) {
    GameCommand quad = Command(CmdTactics);
    quad.arg = 2;
    // The two points become the corners of the area, in the order x and y of the first, then x and
    // y of the second.
    quad.point = At(1, 2);
    quad.point2 = At(3, 4);
    // Thirty characters are cut to 23, which leaves room for the terminator in the label.
    SetCommandText(quad.text, std::string(30, 'q'));
    Run(quad);
    EXPECT_EQ(brigade->m_taskKind, 2);
    EXPECT_EQ(brigade->m_taskAreaSet, 1);
    EXPECT_EQ(brigade->m_taskArea, (FixedBox{Yards(1), Yards(2), Yards(3), Yards(4)}));
    EXPECT_EQ(std::string(brigade->m_taskLabel), std::string(23, 'q'));
    GameCommand hold = Command(CmdTacHold);
    hold.point = At(7, 8);
    // Without a terminator the length can come only from the bounds: 23 characters for the label
    // and 255 for the whole text.
    std::memset(hold.text, 'h', sizeof hold.text); // no terminator
    Run(hold);
    EXPECT_EQ(brigade->m_taskKind, 6);
    EXPECT_EQ(brigade->m_taskPoint, At(7, 8));
    EXPECT_EQ(std::string(brigade->m_taskLabel), std::string(23, 'h'));
    EXPECT_EQ(BoundedCommandText(hold.text).size(), 255u);
}

TEST_F(BrigOrders, FlagsSafePlaceAndFormationChoices) {
    Run(Command(CmdImmortal));
    EXPECT_NE(brigade->m_flags & kWorkImmortal, 0u);
    Run(Command(CmdMortal));
    EXPECT_EQ(brigade->m_flags & kWorkImmortal, 0u);
    GameCommand safe = Command(CmdSafePlace);
    safe.point = At(5, 6);
    Run(safe);
    FixedVec2 place;
    EXPECT_TRUE(CUnitBrig::GetSafePlace(*brigade, place));
    EXPECT_EQ(place, At(5, 6));
    UnitClassType type;
    // Two formations make 0 and 1 the valid choices, so 2 is the first refused at the top and -1
    // the first below.
    type.formations = {4, 5};
    brigade->m_classType = &type;
    GameCommand formType = Command(CmdFormType);
    formType.arg = 2;
    EXPECT_FALSE(Run(formType)) << "outside the class's formation list";
    formType.arg = -1;
    EXPECT_FALSE(Run(formType));
    formType.arg = 1;
    EXPECT_TRUE(Run(formType));
    // Taken back before the local class type goes out of scope, as the brigade outlives it.
    brigade->m_classType = nullptr;
}

TEST_F(BrigOrders, JoinsAndSplitsNeedARealOtherHeadquarters) {
    // A join without a chosen target starts a pick instead of joining anything.
    Run(Command(CmdJoinBrig));
    EXPECT_EQ(log.picks, 1);
    GameCommand split = Command(CmdSplitBrig);
    // Too many digits for any integer type the text could be read into, so the split must leave
    // all three regiments where they are.
    SetCommandText(split.text, "99999999999999999999999");
    Run(split);
    EXPECT_EQ(brigade->m_subordinates.size(), 3u);
    GameCommand join = Command(CmdJoinBrigSel);
    // The brigade itself, a regiment that is no headquarters, and an id no unit has: the join must
    // leave the brigade unchanged for each.
    for (const int32_t target : {int32_t{brigade->m_id}, int32_t{regiments[0]->m_id}, 999}) {
        join.arg = target;
        Run(join);
        EXPECT_FALSE(brigade->m_outOfPlay) << target;
        EXPECT_EQ(brigade->m_subordinates.size(), 3u) << target;
    }
    // Counts are taken before the join, because afterwards the brigade is out of play and its men
    // are already counted in the other one.
    const size_t before = second->m_subordinates.size();
    const int32_t men = second->m_headCount + brigade->m_headCount;
    const int32_t divisionMen = division->m_headCount;
    join.arg = second->m_id;
    Run(join);
    EXPECT_TRUE(brigade->m_outOfPlay);
    EXPECT_EQ(second->m_subordinates.size(), before + 3);
    EXPECT_EQ(second->m_headCount, men);
    EXPECT_EQ(division->m_headCount, divisionMen) << "the men stay in the division";
    // The wagon changes its superior too, though it is not among the three subordinates counted
    // above.
    EXPECT_EQ(wagon->m_superior, second);
}

TEST_F(BrigOrders, CourierCommandsNeedARecipient) {
    GameCommand message = Command(CmdCourier);
    SetCommandText(message.text, "Hold the ridge");
    // No unit has this id, so there is nobody to receive the message and no courier may leave.
    message.arg = 999;
    Run(message);
    EXPECT_TRUE(log.courierTexts.empty());
    message.arg = second->m_id;
    Run(message);
    EXPECT_EQ(log.courierTexts, std::vector<std::string>{"Hold the ridge"});
}

TEST_F(BrigOrders, PassedDownCommandsSkipThePlayersAndTakenUnits) {
    regiments[1]->m_takeCommand = true;
    // The key of regiments[2], which makes that regiment the player's own; regiments[1] is shut
    // out by its take-command mark instead.
    std::string key = "1,1,1,1,1,3";
    OobKey::Parse(key, App.playerKey);
    Run(Command(kFire, CommandFlagPassDown));
    EXPECT_EQ(regiments[0]->received, std::vector<int32_t>{kFire});
    EXPECT_TRUE(regiments[1]->received.empty()) << "taken by the player";
    EXPECT_TRUE(regiments[2]->received.empty()) << "the player's own unit";
    EXPECT_TRUE(wagon->received.empty());
    // Forced lifts both exclusions and also brings in the wagon, which the plain pass-down left
    // out. The courier still gets nothing.
    Run(Command(kFire, CommandFlagPassDown | CommandFlagForced));
    EXPECT_EQ(regiments[1]->received, std::vector<int32_t>{kFire}) << "meant for everyone";
    EXPECT_EQ(regiments[2]->received, std::vector<int32_t>{kFire});
    EXPECT_EQ(wagon->received, std::vector<int32_t>{kFire});
    EXPECT_TRUE(courier->received.empty()) << "couriers never run passed-down commands";
    // The first regiment already holds two commands from the runs above, and the count must stay
    // at two.
    Run(Command(kFire));
    EXPECT_EQ(regiments[0]->received.size(), 2u) << "without the pass-down flag";
}

TEST_F(BrigOrders, AttachQueuesACopyForEachDetachedUnit) {
    // A detached unit does not get the command directly: its copy waits on the queue under its own
    // id, while the attached regiments run it at once.
    CUnitBrig::DetachUnit(*brigade, regiments[2], false);
    Run(Command(CmdAttach, CommandFlagPassDown));
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    EXPECT_EQ(App.commandQueue.Records().front()->unitId, regiments[2]->m_id);
    EXPECT_EQ(regiments[0]->received, std::vector<int32_t>{CmdAttach});
}

TEST_F(BrigOrders, OfficersCommandDropsTheOrdersDownToTheBrigades) {
    Run(Order("ATTACK"));
    Run(Command(CmdTcOfficers));
    // The brigade drops its own order here, yet its regiments see no command.
    EXPECT_EQ(brigade->m_order, nullptr);
    EXPECT_TRUE(regiments[0]->received.empty()) << "a brigade does not pass it down";
    Run(Order("ATTACK"));
    GameCommand second_ = Order("ATTACK");
    second->ExecuteCommand(second_);
    GameCommand officers = Command(CmdTcOfficers);
    // Given to the division, the same command goes one level down and clears the orders of both
    // brigades.
    division->ExecuteCommand(officers);
    EXPECT_EQ(brigade->m_order, nullptr) << "a division passes it down";
    EXPECT_EQ(second->m_order, nullptr);
}

TEST_F(BrigOrders, DirectedMovesAndStopsSetTheObjective) {
    Run(Order("ATTACK"));
    // A value other than zero, so that the reset by the stop below can be seen.
    brigade->m_tacticsCountdown = 500;
    GameCommand destination = Command(CmdOrderDest);
    destination.point = At(300, 300);
    Run(destination);
    EXPECT_EQ(brigade->m_orderPose.position, At(100, 100)) << "neither directed nor the player's";
    // The direction flag alone makes the same command count; without it the objective stayed at
    // 100, 100.
    destination.flags = CommandFlagDirection;
    Run(destination);
    EXPECT_EQ(brigade->m_orderPose.position, At(300, 300));
    EXPECT_NE(brigade->m_flags & kWorkOrderDestination, 0u);
    // A directed stop ends the advance where the brigade stands: the objective moves to 100, 100,
    // the phase goes to 1 as if arrived, and the order is evaluated again at once.
    Run(Command(CmdStop, CommandFlagDirection));
    EXPECT_EQ(brigade->m_orderPose.position, At(100, 100)) << "the objective is where it stops";
    EXPECT_EQ(brigade->m_orderPhase, 1);
    EXPECT_EQ(brigade->m_tacticsCountdown, 0);
    EXPECT_EQ(QueuedCodes(), std::vector<int32_t>{CmdForm}) << "the forced re-evaluation";
}

TEST_F(BrigOrders, MovementAndFormationCommandsBecomeSlotOrders) {
    struct Case {
        int32_t code;
        bool marked;
    };
    // Marked codes may be handed to the units as they are. The unmarked ones, such as a move or a
    // formation, have to be turned into orders for each unit's own slot.
    const Case cases[] = {{CmdStop, true},     {20, false},         {CmdForm, false},
                          {CmdShowUnit, true}, {CmdMoveTo, false},  {CmdFormType, false},
                          {kFire, true},       {CmdKillOff, false}, {CmdOrders, true}};
    for (const Case& c : cases)
        EXPECT_EQ(CommandHasPassDownMark(c.code), c.marked) << c.code;
    Run(Command(CmdForm, CommandFlagPassDown));
    EXPECT_TRUE(regiments[0]->received.empty()) << "not handed on as it is";
}

} // namespace
} // namespace brigtest
