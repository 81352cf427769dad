// The division headquarters: its set-up, how it takes commands and orders,
// and the box tests the corps shares divisions out with.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitRules.h"

#include <algorithm>

namespace {

// Sets up a division, routes its commands and compares map boxes. Task-done reports are handled
// here and other commands go on to the brigade class. The shared state is m_play, which a new
// order and the commands in DropsPlay clear before anything else can act on it.
constexpr GameTick kDivisionInterval = 7200;
constexpr int kDivisionTag = 116;

bool RunsWhileHidden(int32_t code) {
    return code == CmdShowUnit || code == CmdAltStart || code == CmdAltForm;
}

bool DropsPlay(int32_t code) {
    return code == CmdForm || code == CmdTakeCommand || code == CmdTcOn || code == CmdTcOff;
}

// The box with its corners put in order: x0 <= x1, y0 <= y1.
FixedBox Ordered(const FixedBox& box) {
    return {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
            std::max(box[1], box[3])};
}

} // namespace

CUnitDiv::CUnitDiv() = default;

void CUnitDiv::LoadFromOob(const std::string& row) {
    CUnitBrig::LoadFromOob(row);
    m_play = nullptr;
    m_aiInterval = kDivisionInterval;
    // Drawn after the base load, so each division starts its cycle at its own point between 0 and
    // 7200 ticks.
    m_aiCountdown = LoggedRand(0, kDivisionInterval, kDivisionTag);
}

bool CUnitDiv::ExecuteCommand(GameCommand& command) {
    if (App.replayMode)
        return false;
    if (m_hidden && !RunsWhileHidden(command.code))
        return false;
    switch (command.code) {
    case CmdDoneQuad:
        RedispatchDivision(command.arg,
                           {command.point.x, command.point.y, command.point2.x, command.point2.y});
        break;
    case CmdDoneVp:
    case CmdDoneLoc:
        DispatchDivision(command.arg, command.aux1);
        break;
    default:
        if (DropsPlay(command.code))
            m_play = nullptr;
        return CUnitBrig::ExecuteCommand(command);
    }
    // Reached by the done reports alone, because the default case has already returned.
    if (command.flags & CommandFlagPassDown)
        OrderFormationSlots(command);
    return false;
}

bool CUnitDiv::SetOrder(const GameCommand* command, bool force) {
    if (command) {
        // An order marked to be kept survives a new one unless forced; the play is dropped either
        // way, even for a null command.
        const bool fixed = m_order && m_order->record && m_order->record->keepOnNewOrder;
        if (!fixed || force)
            m_order = UnitRules.orders.Find(BoundedCommandText(command->text));
    }
    m_play = nullptr;
    return false;
}

void CUnitDiv::DispatchDivision(int, int) {}

void CUnitDiv::RedispatchDivision(int, const FixedBox&) {}

int32_t CommandAimValue(const CUnitBrig& hq) {
    int32_t value = hq.AttributeValue(kAttrStyle);
    if (hq.m_order && hq.m_order->record)
        value += hq.m_order->record->field;
    const int32_t top = App.unitAttributes->LevelValue(kAttrStyle, kTopLevel);
    // With style 3, an order field of 2 and a top of 4, the sum 5 becomes 4. The inner max keeps
    // the upper bound from falling below 0, which clamp requires.
    return std::clamp(value, 0, std::max(top, 0));
}

// Shared edges count as inside, so a box lies inside itself.
bool BoxInsideBox(const FixedBox& a, const FixedBox& b) {
    const FixedBox p = Ordered(a);
    const FixedBox q = Ordered(b);
    return p[0] >= q[0] && p[1] >= q[1] && p[2] <= q[2] && p[3] <= q[3];
}

// Boxes that merely touch overlap, since the comparisons are strict.
bool BoxesOverlap(const FixedBox& a, const FixedBox& b) {
    const FixedBox p = Ordered(a);
    const FixedBox q = Ordered(b);
    return !(p[2] < q[0] || q[2] < p[0] || p[3] < q[1] || q[3] < p[1]);
}

// Corners are not put in order here: {0,0,10,10} and {10,10,0,0} differ, though they cover the
// same ground.
bool BoxEquals(const FixedBox& a, const FixedBox& b) {
    return a == b;
}
