// A unit's orders: whether it takes an order now, the hand-over to the
// order's handler, and the halt every stopping order ends in.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitOrderTable.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using OrderTable = std::array<OrderHandler, order::kTableSize>;

// The empty braces leave every code without a handler null, which ExecuteCommand reports as a
// refused order. Where two groups fill the same code the later call wins, so the order of these
// three calls matters.
OrderTable BuildTable() {
    OrderTable table{};
    AddMoveOrders(table.data());
    AddActionOrders(table.data());
    AddStateOrders(table.data());
    return table;
}

// Without these exceptions a hidden unit would refuse the very order that shows it again.
bool TakenWhileHidden(int32_t code) {
    return code == order::kShowUnit || code == order::kAltStart || code == order::kAltForm;
}

// The morale tests of a unit that is not a commander.
bool MoraleAllows(CUnit& unit, const GameCommand& command) {
    // At level 0 or below only kRoute passes, and at level 1 only kRetreat, so even a stop is
    // refused.
    const int level = unit.AttributeLevel(kAttrMorale);
    if (level <= 0)
        return command.code == order::kRoute;
    if (level == 1)
        return command.code == order::kRetreat;
    // In state 6, with a melee target it can still engage, the unit listens to nothing but a
    // retreat.
    if (unit.m_state == 6 && command.code != order::kRetreat &&
        unit.CanEngageUnit(unit.m_meleeTarget, 0))
        return false;
    // A positive aux2 is a level that must be exceeded, with ammunition left and the unit not
    // deployed: 3 passes at level 4 but not at level 3. This answer is final, so the state 10 test
    // below is not reached.
    if (command.aux2 > 0)
        return unit.m_ammo > 0 && command.aux2 < unit.Attribute8Level() && !unit.IsDeployed();
    return unit.m_state != 10 && !(unit.m_unitFlags & kUnitEliminated);
}

void TraceCommand(const CUnit& unit, const GameCommand& command) {
    const std::string name(CommandName(command.code));
    const FixedVec2 point = command.point;
    const FixedVec2 facing = command.point2;
    // The raw fixed-point values are logged, so runs can be compared exactly without rounding.
    MpLog("%d,COMMANDUNT,%s,%s,%d,%lld,%lld,%lld,%lld\n", CurrentGameTime, unit.Name(),
          name.c_str(), int{unit.m_id}, static_cast<long long>(point.x.raw),
          static_cast<long long>(point.y.raw), static_cast<long long>(facing.x.raw),
          static_cast<long long>(facing.y.raw));
}

} // namespace

OrderHandler FindOrderHandler(int32_t code) {
    // Built on the first call and kept for the rest of the run.
    static const OrderTable table = BuildTable();
    if (code < 0 || code >= order::kTableSize)
        return nullptr;
    return table[static_cast<size_t>(code)];
}

void TakeHaltRange(CUnit& unit, const GameCommand& command) {
    const FixedPos amount = command.amount;
    // Zero means that the order names no range, so the one cleared by AcceptsCommand stays
    // cleared.
    if (amount != FixedPos{})
        unit.m_haltRange = amount;
}

void NoteOrderCover(CUnit& unit) {
    if (!unit.HasCover())
        return;
    const MapBrush* under = unit.BrushUnder();
    // With no brush underneath, the cover counts as 0.
    unit.m_orderCover = FixedPos::FromInt(under ? under->cover : 0);
}

bool CUnit::AcceptsCommand(const GameCommand& command) {
    if (m_hidden && !TakenWhileHidden(command.code))
        return false;
    if (!IsCommander() && !MoraleAllows(*this, command))
        return false;
    // Cleared only for an accepted order, before its handler runs, so a range never carries over
    // from the order before, while a refused order leaves it untouched.
    m_haltRange = FixedPos{};
    return true;
}

bool CUnit::ExecuteCommand(GameCommand& command) {
    if (!AcceptsCommand(command))
        return false;
    TraceCommand(*this, command);
    const OrderHandler handler = FindOrderHandler(command.code);
    return handler && handler(*this, command);
}

bool CUnit::IssueCommand(int code, int arg, bool allFlag) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.arg = arg;
    command.unitId = m_id;
    command.flags = allFlag ? order::kFlagAll : 0;
    // Orders a unit gives itself meet the same tests as any other, so the result can be false.
    return ExecuteCommand(command);
}

void CUnit::Halt() {
    if (m_men.empty())
        return;
    ManRecord& lead = m_men[0];
    // The lead's facing is set first because PlaceDestination takes the lead's pose.
    if (m_unitFlags & kUnitFlankMarch)
        lead.pose.facing = m_destination.facing;
    PlaceDestination(lead.pose);
    DropRoute();
    if (!(lead.flags & kManReversed)) {
        ChangeState(1163, 0);
        return;
    }
    // The new facing is worked out once, before the loop overwrites the lead's own. If the lead
    // faces (0, 1), the destination and each man counted below get (0, -1), and their reversed
    // flags are cleared.
    m_destination.facing = -lead.pose.facing;
    // The smaller count keeps the index inside m_men when the figure count is larger.
    const int count = std::min<int>(m_figureCount, static_cast<int>(m_men.size()));
    for (int i = 0; i < count; ++i) {
        ManRecord& man = m_men[static_cast<size_t>(i)];
        man.pose.facing = m_destination.facing;
        man.flags &= static_cast<uint8_t>(~kManReversed);
        if (i > 0)
            SetFigureState(115, 0, i, false, false);
    }
    ChangeState(1162, 0);
}

void CUnit::StopUnlessEngaged() {
    if (!IsEngaged())
        Halt();
}

bool CUnit::IsActiveState() const {
    const int s = m_state;
    // False for states 0, 5, 6 and 9 to 12; states 7 and 8, for example, count as active.
    return !(s == 0 || s == 5 || s == 6 || (s >= 9 && s <= 12));
}

bool CUnit::IsSameSide(const CUnit& other) const {
    // The test is not symmetric: a unit of side 0 calls a unit of side 2 its own, but asked the
    // other way round the answer is false.
    return m_key.levels[0] == 0 || m_key.levels[0] == other.m_key.levels[0];
}
