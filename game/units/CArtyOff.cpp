/*
 * Turns orders into actions for a commander of guns. ExecuteCommand takes the high ground and
 * limber orders for itself and leaves the other codes to CUnitBrig. OrderSubordinate works the
 * other way round: it builds an order from the personality's standing orders, aims it at the
 * target and runs it through ExecuteCommand of the battery, or of the commander when no battery is
 * given. A commander or battery under a player's control gets no such order.
 */
#include "game/units/CArtyOff.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/FigureStates.h"
#include "game/units/Personalities.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitServices.h"

#include <string>

namespace {

constexpr uint32_t kFlagDirection = 0x02;
constexpr int kApproachYards = 5;

// A hidden commander still has to accept these three codes; ExecuteCommand refuses the rest until
// m_hidden is cleared.
bool RunsWhileHidden(int32_t code) {
    return code == CmdShowUnit || code == CmdAltStart || code == CmdAltForm;
}

} // namespace

// One unit with limber state 2 or 3 is enough for true. Empty entries count as state 0, so a
// brigade with no units gives false.
bool CUnitBrig::AnyGunsUnlimbered() const {
    for (const CUnit* unit : m_subordinates) {
        const int state = unit ? unit->LimberState() : 0;
        if (state == 2 || state == 3)
            return true;
    }
    return false;
}

bool CArtyOff::ExecuteCommand(GameCommand& command) {
    if (m_hidden && !RunsWhileHidden(command.code))
        return false;
    if (SyncTracing()) {
        const FixedVec2 point = command.point;
        const FixedVec2 facing = command.point2;
        MpLog("%d,COMMANDAOF,%s,%s,%d,%lld,%lld,%lld,%lld\n", CurrentGameTime, Name(),
              std::string(CommandName(command.code)).c_str(), m_id, FixedPos::ToLongLong(point.x),
              FixedPos::ToLongLong(point.y), FixedPos::ToLongLong(facing.x),
              FixedPos::ToLongLong(facing.y));
    }
    switch (command.code) {
    // The commander moves first, then falls through so that the same order can also reach the
    // units.
    case CmdHighGround:
        MoveToBestGround(*this, command.arg, false);
        [[fallthrough]];
    case CmdLimber:
    case CmdOnlyLimber:
    case CmdOnlyUnlimber:
        // These four carry the vocabulary's pass-down mark: the units run
        // them themselves rather than as formation slot orders.
        if (command.flags & CommandFlagPassDown)
            PassCommandToSubs(command);
        return true;
    default:
        return CUnitBrig::ExecuteCommand(command);
    }
}

bool CArtyOff::HeldByPlayer() const {
    return OobKey::Equals(m_key, App.playerKey) || (MpSession && MpFindPlayerByKey(m_key));
}

bool CArtyOff::OrderSubordinate(FixedPos range, CUnit* target, CUnit* battery) {
    if (!target || !m_orderPersonality || HeldByPlayer() || (battery && battery->m_takeCommand))
        return false;
    CUnit* gun = battery;
    if (!gun) {
        // Without a battery the commander's own reach is tested, in yards like the range. A target
        // beyond it gets no order.
        const FixedPos reach =
            UnitsToYards(PersonalityArtyRange(m_weapon, false, m_orderPersonality));
        if (reach < range)
            return false;
        gun = this;
    }
    GameCommand command = FreshGameCommand();
    if (!m_orderPersonality->PickStandingOrder(range, m_weapon, command, *this) ||
        !gun->AcceptsCommand(command))
        return false;
    // The amount is a distance in yards from the target. An order for 200 yards becomes 195, so
    // the mover ends 5 yards closer.
    command.amount = command.amount - FixedPos::FromInt(kApproachYards);
    command.flags &= ~kFlagDirection;
    command.unitId = gun->m_id;
    switch (command.code) {
    case CmdRun:
    case CmdAdvance:
    case CmdCharge:
    case CmdMoveTo: {
        // The vector points from the target back to the gun, so the destination lies on the near
        // side of the target, on the line between them. All four movement codes become a plain
        // move to that point.
        FixedVec2 away = gun->Location() - target->Location();
        FixedVec2::Normalize(away);
        command.code = CmdMoveTo;
        command.point =
            target->Location() + FixedVec2::Scaled(away, FixedMul(command.amount, UnitsPerYard));
        gun->ExecuteCommand(command);
        // When the commander moves itself, its units also need their formation, so a form order
        // with the pass-down flag follows the move. A single battery gets only the move.
        if (!battery) {
            GameCommand form = FreshGameCommand();
            form.code = CmdForm;
            form.unitId = m_id;
            form.arg = PreferredFormationId();
            form.flags = CommandFlagPassDown;
            ExecuteCommand(form);
        }
        break;
    }
    case CmdForm:
        command.flags |= CommandFlagPassDown;
        gun->ExecuteCommand(command);
        break;
    default:
        break;
    }
    return true;
}
