// The division headquarters' own command handling: orders, plays dropped by
// formation and command changes, replay and hidden refusals, and the box
// tests the corps uses.
#include "game/map/UnitAttributeTable.h"
#include "tests/game/battle/CorpsFixture.h"

#include <gtest/gtest.h>

namespace corpstest {
namespace {

// Gives a division orders and commands, then checks what is left of its order and its play. The
// tests that care about the play first point m_play at this empty record. Its content is not read
// here: a null pointer afterwards means the call dropped the play, and the same address means it
// was kept. The tests with the fixture build their commands through its two helpers, while the box
// predicates at the end need no units at all.
const VuxPlayRecord kPlay{};

class DivisionHq : public CorpsTest {
protected:
    GameCommand DivisionCommand(int32_t code) const { return CommandFor(*division, code, 0); }
    GameCommand NamedOrder(const char* name) const {
        GameCommand command = DivisionCommand(CmdOrders);
        SetCommandText(command.text, name);
        return command;
    }
};

TEST_F(DivisionHq, FixedOrderStaysWithoutForceButThePlayGoes) {
    orderRecord.keepOnNewOrder = 1;
    const GameCommand attack = NamedOrder("ATTACK");
    division->m_play = &kPlay;
    // SetOrder returns false although the division holds an order afterwards, so the result alone
    // does not tell whether an order was taken.
    EXPECT_FALSE(division->SetOrder(&attack, false));
    const OrderDef* fixed = division->m_order;
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(division->m_play, nullptr);
    const GameCommand other = NamedOrder("NOSUCHORDER");
    // The call above cleared the play, so it must be planted again for the next check to show
    // anything.
    division->m_play = &kPlay;
    division->SetOrder(&other, false);
    EXPECT_EQ(division->m_order, fixed);
    EXPECT_EQ(division->m_play, nullptr);
    // The name matches no order, so the forced call ends with a null order instead of falling back
    // to the fixed one.
    division->SetOrder(&other, true);
    EXPECT_EQ(division->m_order, nullptr) << "force replaces a fixed order";
    division->m_play = &kPlay;
    division->SetOrder(nullptr, false);
    EXPECT_EQ(division->m_play, nullptr);
}

TEST_F(DivisionHq, FormationAndCommandChangesDropThePlay) {
    for (const int32_t code :
         {int32_t{CmdForm}, int32_t{CmdTakeCommand}, int32_t{CmdTcOn}, int32_t{CmdTcOff}}) {
        division->m_play = &kPlay;
        GameCommand command = DivisionCommand(code);
        division->ExecuteCommand(command);
        EXPECT_EQ(division->m_play, nullptr) << code;
    }
    division->m_play = &kPlay;
    // The counterexample: a stop goes through the same ExecuteCommand and leaves the play alone.
    GameCommand stop = DivisionCommand(CmdStop);
    division->ExecuteCommand(stop);
    EXPECT_EQ(division->m_play, &kPlay);
}

TEST_F(DivisionHq, ReplayAndHiddenDivisionsIgnoreCommands) {
    division->m_play = &kPlay;
    App.replayMode = true;
    // CmdForm would drop the play in a normal division, so a play that is still there proves the
    // command was refused before it took effect.
    GameCommand form = DivisionCommand(CmdForm);
    EXPECT_FALSE(division->ExecuteCommand(form));
    EXPECT_EQ(division->m_play, &kPlay);
    // Replay mode is switched off first, so that the second refusal can come from m_hidden alone.
    App.replayMode = false;
    division->m_hidden = true;
    EXPECT_FALSE(division->ExecuteCommand(form));
    EXPECT_EQ(division->m_play, &kPlay);
}

TEST_F(DivisionHq, PlainDivisionTakesReportsWithoutSendingTasks) {
    for (const int32_t code : {21, 22, 23}) {
        GameCommand report = DivisionCommand(code);
        report.arg = brigade->m_id;
        EXPECT_FALSE(division->ExecuteCommand(report));
    }
    EXPECT_TRUE(Tactics().empty());
}

TEST_F(DivisionHq, CommandAimValueAddsTheOrderAndStaysInRange) {
    // Six entries are the least that make index 5 valid, the attribute this test reads.
    App.unitAttributes->attributes.resize(6);
    App.unitAttributes->attributes[5].topValue = 1000;
    division->m_attrValue.assign(8, 0);
    division->m_attrValue[5] = 600;
    EXPECT_EQ(CommandAimValue(*division), 600);
    // 600 + 300 = 900, still below the top value of 1000.
    orderRecord.field = 300;
    division->m_order = UnitRules.orders.Find("ATTACK");
    EXPECT_EQ(CommandAimValue(*division), 900);
    // 600 - 700 = -100, which is raised to 0.
    orderRecord.field = -700;
    EXPECT_EQ(CommandAimValue(*division), 0);
}

TEST(DivisionBoxes, PredicatesIgnoreCornerOrderExceptEquality) {
    const FixedBox inner = Box(2, 2, 4, 4);
    const FixedBox innerFlipped = Box(4, 4, 2, 2);
    // Corners given as right-bottom and left-top; the box still spans 0 to 10 on both axes.
    const FixedBox outer = Box(10, 0, 0, 10);
    // Spans x 4 to 8 and y 0 to 2, so it shares just the point (4, 2) with the inner box.
    const FixedBox touching = Box(4, 0, 8, 2);
    const FixedBox apart = Box(5, 5, 6, 6);
    EXPECT_TRUE(BoxInsideBox(inner, outer));
    EXPECT_TRUE(BoxInsideBox(innerFlipped, outer));
    EXPECT_FALSE(BoxInsideBox(outer, inner));
    EXPECT_TRUE(BoxInsideBox(inner, inner)) << "edges included";
    EXPECT_TRUE(BoxesOverlap(inner, touching)) << "touching corners overlap";
    EXPECT_TRUE(BoxesOverlap(touching, innerFlipped));
    EXPECT_FALSE(BoxesOverlap(innerFlipped, apart));
    EXPECT_TRUE(BoxEquals(inner, Box(2, 2, 4, 4)));
    // Equality compares the corners as stored, so the same area with swapped corners is a
    // different box.
    EXPECT_FALSE(BoxEquals(inner, innerFlipped));
}

} // namespace
} // namespace corpstest
