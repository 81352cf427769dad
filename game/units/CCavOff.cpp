/*
 * Spreads a brigade order over cavalry regiments. ExecuteCommand sends the three task orders to
 * SpreadTask and the guard order to PairGuards, while CUnitBrig handles the rest. Both helpers
 * give each regiment its own copy of the order, with its id and its own point or guarded unit, and
 * run it through that regiment's ExecuteCommand. The order passed in stays unchanged.
 */
#include "game/units/CCavOff.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/units/CCav.h"
#include "game/units/Personalities.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitTypes.h"

#include <string>

namespace {

constexpr int kTaskSpacingYards = 10;
constexpr int kDefaultRangeYards = 20;
constexpr int kStaysWithOrderParam = 12;

} // namespace

bool CCavOff::ExecuteCommand(GameCommand& command) {
    const int32_t code = command.code;
    // While hidden, the commander takes only the orders to show itself or to change class or
    // formation.
    if (m_hidden && code != CmdShowUnit && code != CmdAltStart && code != CmdAltForm)
        return false;
    switch (code) {
    case CmdScout:
    case CmdScreen:
    case CmdRaid:
        SpreadTask(command);
        return true;
    case CmdGuardSel:
        PairGuards(command);
        return true;
    default:
        return CUnitBrig::ExecuteCommand(command);
    }
}

// Every regiment, from the last, takes the task toward the corner, 10 yards
// further left or right of the one before.
void CCavOff::SpreadTask(GameCommand& command) {
    FixedVec2 corner = command.point;
    NextMapCorner(*this, corner, true);
    FixedPose pose{corner, Facing()};
    const FixedVec2 left = FixedVec2::PerpLeft(pose.facing);
    int i = 0;
    for (auto it = m_subordinates.rbegin(); it != m_subordinates.rend(); ++it, ++i) {
        if (!*it)
            continue;
        // Sides alternate and the distance grows with i: the offsets to the left are 0, -10, 20
        // and -30 yards, a negative one lying to the right. An empty entry still advances i, so
        // its place in the line stays free.
        const int side = i % 2 == 0 ? 1 : -1;
        const FixedPos offset = FixedPos::MulInt(UnitsPerYard, side * i * kTaskSpacingYards);
        GameCommand order = command;
        order.unitId = (*it)->m_id;
        order.point = corner + FixedVec2::Scaled(left, offset);
        (*it)->ExecuteCommand(order);
    }
}

// The first regiment guards the named unit; when that is a headquarters,
// each further regiment guards one of its units in turn.
void CCavOff::PairGuards(const GameCommand& command) {
    // The name in the order's text is tried first; the unit id in arg serves only when no unit has
    // that name.
    CUnit* guarded = TheUnitList.FindUnitByName(CommandTextOf(command.text));
    if (!guarded)
        guarded = TheUnitList.GetUnit(command.arg);
    // The pairing starts from the first regiment, so an empty first entry ends the order for the
    // whole brigade.
    if (!guarded || m_subordinates.empty() || !m_subordinates[0])
        return;
    // Both the id and the name are rewritten, because a regiment may look the guarded unit up by
    // either.
    const auto guard = [&](CUnit& regiment, CUnit& unit) {
        GameCommand order = command;
        order.unitId = regiment.m_id;
        order.arg = unit.m_id;
        SetCommandText(order.text, unit.m_idName);
        regiment.ExecuteCommand(order);
    };
    guard(*m_subordinates[0], *guarded);
    const auto* hq = dynamic_cast<const CUnitBrig*>(guarded);
    if (!hq)
        return;
    // The first regiment already guards the headquarters, so the indexes are shifted by one:
    // regiment 1 guards unit 0, regiment 2 unit 1. The loop ends with the shorter list, and a pair
    // with an empty side is skipped.
    for (size_t i = 1; i < m_subordinates.size() && i - 1 < hq->m_subordinates.size(); ++i) {
        if (m_subordinates[i] && hq->m_subordinates[i - 1])
            guard(*m_subordinates[i], *hq->m_subordinates[i - 1]);
    }
}

// Only a unit that is cavalry, mounted and of a type with a nonzero parameter 12 is answered here.
// A null unit or one without a class goes to the brigade's rule.
bool CCavOff::CurrentOrderFlag(CUnit* unit) {
    const auto* cavalry = dynamic_cast<const CCav*>(unit);
    const UnitType* type = unit && unit->m_classType ? unit->m_classType->type : nullptr;
    if (cavalry && cavalry->IsMounted() && type && type->params[kStaysWithOrderParam] != 0)
        return false;
    return CUnitBrig::CurrentOrderFlag(unit);
}

FixedPos CCavOff::OrderRange() {
    return m_orderPersonality ? FixedPos::MulInt(m_orderPersonality->secondDistance, 2)
                              : FixedPos::MulInt(UnitsPerYard, kDefaultRangeYards);
}
