// The standing order of a headquarters: taking it, its phases, the
// personality that carries it out, and the tactical task's end.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitTypes.h"

namespace {

// Beyond this distance from m_orderPose the command counts as away from its objective and WalkBack
// may send it there; at or within it, ReEvaluate moves it to phase 1.
constexpr int kArrivalYards = 75;
constexpr int kEngagementMarginYards = 60;
constexpr int kApproachMarginYards = 5;
constexpr int kDefaultOrderRangeYards = 20;
constexpr int kAttrOrderChoice = 10;
constexpr int kPersonalityStandingFlag = 7;
// Index of the personality value that OddsFavourable reads as tenths, so 10 there means parity.
constexpr int kPersonalityOddsTenths = 3;
constexpr int kPersonalityTag = 103;
constexpr int kPersonalitySignTag = 104;
constexpr size_t kMarchFormation = 1;

// Returns a shared empty record for a null order or an order without a record, so callers can read
// its fields without a null test.
const VuxOrderRecord* RecordOf(const OrderDef* order) {
    static const VuxOrderRecord kNone{};
    return order && order->record ? order->record : &kNone;
}

// The weapon the order's ranges are measured with.
int OrderWeapon(const CUnitBrig& hq) {
    // The first subordinate decides, then the first gun unit; the headquarters' own weapon counts
    // only when both lists are empty.
    if (!hq.m_subordinates.empty())
        return hq.m_subordinates.front()->m_weapon;
    if (!hq.m_artillery.empty())
        return hq.m_artillery.front()->m_weapon;
    return hq.m_weapon;
}

// Needs m_orderPersonality to be set, which ReEvaluate checks first. The limits are strict: a
// target exactly at the range is outside it.
bool InEngagementRange(CUnitBrig& hq, FixedPos distance) {
    const int weapon = OrderWeapon(hq);
    const Personality* personality = hq.m_orderPersonality;
    switch (hq.m_orderPhase) {
    case 0:
        return distance < PersonalityArtyRange(weapon, true, personality);
    case 1:
        return distance < PersonalityArtyRange(weapon, false, personality);
    case 2:
        // The extra margin stops the command from flipping in and out of phase 2 at the edge. With
        // a range of 200 yards, phase 1 engages below 200, but phase 2 lasts until the target is
        // 260 yards away.
        return distance < PersonalityArtyRange(weapon, false, personality) +
                              YardsToUnits(kEngagementMarginYards);
    default:
        return false;
    }
}

// Phase 2: the command halts and takes its fighting formation.
void EnterEngagement(CUnitBrig& hq) {
    hq.m_orderPhase = 2;
    // Sent without the direction flag, because RunStop answers that flag by making the present
    // spot the objective and setting phase 1, which would undo the phase 2 just set.
    GameCommand stop = CommandFor(hq, CmdStop, CommandFlagPassDown);
    hq.ExecuteCommand(stop);
    const FormationDef* formation = hq.EffectiveFormation();
    const bool keeps = formation && formation->keepFormation;
    if (!keeps && !(hq.m_flags & kWorkHoldingFort)) {
        GameCommand form = CommandFor(hq, CmdForm, CommandFlagBrigadeForm);
        form.arg = hq.PreferredFormationId();
        hq.ExecuteCommand(form);
    }
    // Chosen again because each phase has its own entry in the order's record; until this call the
    // personality of the previous phase is still in place.
    hq.ChoosePersonality();
}

// Moves the command back toward its objective; false when it may not.
bool WalkBack(CUnitBrig& hq) {
    const bool holds = RecordOf(hq.m_order)->hold != 0;
    // A command on the move, in trouble, or holding its objective under an order marked hold stays
    // as it is, and neither phase nor personality changes.
    if (hq.IsMoving(false) || hq.CheckTrouble() || (holds && hq.IsHoldingObjective(0)))
        return false;
    hq.m_orderPhase = 0;
    hq.ChoosePersonality();
    GameCommand move = CommandFor(hq, CmdMoveTo, CommandFlagPassDown);
    move.point = hq.m_orderPose.position;
    // A human commander gets the new phase and personality but no move or formation; the result is
    // still true, since the state has changed.
    if (!hq.IsHumanCommanded()) {
        hq.ExecuteCommand(move);
        hq.RequestFormation(0, hq.m_order);
    }
    return true;
}

// Steps the order's phase from the present situation: 2 with a target in range or while holding
// the objective against one, 0 when walking back to a distant objective, 1 on arrival. Returns
// true when it changed the phase or asked for a formation.
bool ReEvaluate(CUnitBrig& hq, bool force) {
    if (!hq.m_order || IsPlayersUnit(hq))
        return false;
    FixedPos distance;
    const CUnit* target = hq.NearestTarget(distance, false);
    if (target && hq.m_orderPersonality &&
        (hq.IsHoldingObjective(0) || InEngagementRange(hq, distance))) {
        // Already engaged: returning here keeps the stop and form commands from being issued again
        // on every call.
        if (hq.m_orderPhase == 2)
            return false;
        EnterEngagement(hq);
        return true;
    }
    const FixedPos away = FixedVec2::Distance(hq.Location(), hq.m_orderPose.position);
    if (away > YardsToUnits(kArrivalYards)) {
        if (WalkBack(hq))
            return true;
    } else if (hq.m_orderPhase != 1) {
        hq.m_orderPhase = 1;
        hq.ChoosePersonality();
        if (!hq.IsHumanCommanded())
            hq.RequestFormation(1, hq.m_order);
        return true;
    }
    // No phase change was due. With force the formation of the current phase is requested again,
    // but not from a human commander.
    if (!force || hq.IsHumanCommanded())
        return false;
    hq.RequestFormation(hq.m_orderPhase, hq.m_order);
    return true;
}

// Looks the order up by the command's text. Returns whether an order stands afterwards, not
// whether it changed: an order that was kept also gives true. m_orderPhase is left alone, so the
// personality is picked for the current phase.
bool TakeOrder(CUnitBrig& hq, const GameCommand& command, bool force) {
    const OrderDef* before = hq.m_order;
    // An order marked keepOnNewOrder gives way only to force; the point and direction steps below
    // still apply to it.
    if (!before || !RecordOf(before)->keepOnNewOrder || force)
        hq.m_order = UnitRules.orders.Find(BoundedCommandText(command.text));
    // A first order needs some objective even if the command names none: the destination of a
    // march under way, otherwise the present anchor.
    if (!before && hq.m_order)
        hq.m_orderPose = hq.IsMoving(false) ? hq.Destination() : hq.FormationAnchor();
    const FixedVec2 point = CommandPoint(command);
    // A zero point means that no point was given. A real one replaces only the position; the
    // facing comes from the present anchor.
    if (!FixedVec2::IsZero(point)) {
        hq.m_orderPose = hq.FormationAnchor();
        hq.m_orderPose.position = point;
    } else if ((command.flags & CommandFlagDirection) && hq.m_order && hq.IsActiveState()) {
        hq.m_orderPose = hq.FormationAnchor();
    }
    hq.ChoosePersonality();
    return hq.m_order != nullptr;
}

// The point `amount` from the enemy along the line from the unit to it.
FixedVec2 ApproachPoint(const CUnit& unit, const CUnit& enemy, FixedPos amount) {
    FixedVec2 direction = FixedVec2::Difference(unit.Location(), enemy.Location());
    FixedVec2::Normalize(direction);
    return enemy.Location() + FixedVec2::Scaled(direction, amount);
}

// Carries out the picked order for the given unit, or for the headquarters itself when given is
// false. For the two move codes the amount is the distance to keep from the enemy.
void ApplyStandingOrder(CUnitBrig& hq, GameCommand& order, CUnit& enemy, CUnit& unit, bool given) {
    const int32_t code = order.code;
    if (code == CmdRun || code == CmdMoveTo) {
        // A run is sent as a move first, because the move carries the destination; CmdRun follows
        // below.
        order.code = CmdMoveTo;
        order.point = ApproachPoint(unit, enemy, CommandAmount(order));
        unit.ExecuteCommand(order);
        if (!given)
            hq.IssueCommand(CmdForm, hq.PreferredFormationId(), true);
        if (code == CmdRun)
            unit.IssueCommand(CmdRun, 0, true);
    } else if (code == CmdForm) {
        order.flags |= CommandFlagPassDown;
        unit.ExecuteCommand(order);
    } else if (code == CmdAdvance || code == CmdCharge) {
        unit.ExecuteCommand(order);
    }
}

} // namespace

// Without a command the standing order is re-evaluated, and force then only asks for the phase's
// formation again.
bool CUnitBrig::SetOrder(const GameCommand* command, bool force) {
    return command ? TakeOrder(*this, *command, force) : ReEvaluate(*this, force);
}

// Must be called after each change of m_order or m_orderPhase, since it reads both. A player's
// unit, or one without an order, ends with no personality.
void CUnitBrig::ChoosePersonality() {
    if (!m_order || IsPlayersUnit(*this)) {
        m_orderPersonality = nullptr;
        return;
    }
    const VuxOrderRecord* record = RecordOf(m_order);
    int32_t id = m_orderPhase >= 0 && m_orderPhase <= 2 ? record->phases[m_orderPhase] : 0;
    // The record's id is shifted by the modifiers and a signed random spread. An entry of 40 with
    // modifiers of 5, a draw of 12 and the sign draw at 1 gives 40 + 5 - 12 = 33. Fixed records
    // make no random draws.
    if (!record->fixedPersonality) {
        const int spread = LoggedRand(0, 100, kPersonalityTag);
        const int sign = LoggedRand(0, 1, kPersonalitySignTag) == 1 ? -1 : 1;
        id += OwnModifierSum(kAttrOrderChoice) + sign * spread;
    }
    m_orderPersonality = UnitRules.personalities.Find(id);
}

bool CUnitBrig::CurrentOrderFlag(CUnit*) {
    return !m_orderPersonality || m_orderPersonality->Value(kPersonalityStandingFlag) != 0;
}

FixedPos CUnitBrig::OrderRange() {
    return m_orderPersonality ? m_orderPersonality->secondDistance
                              : YardsToUnits(kDefaultOrderRangeYards);
}

bool CUnitBrig::OrderSubordinate(FixedPos yards, CUnit* enemy, CUnit* subordinate) {
    if (!m_orderPersonality || IsHumanCommanded() || !enemy)
        return false;
    const bool given = subordinate != nullptr;
    if (!given) {
        // When no unit is named the headquarters acts itself, and only if the enemy is within its
        // personality's range.
        const FixedPos reach = PersonalityArtyRange(m_weapon, false, m_orderPersonality);
        if (yards > UnitsToYards(reach))
            return false;
        subordinate = this;
    }
    GameCommand order = FreshGameCommand();
    // The odds are tested first, so no order is picked when they are bad.
    if (!OddsFavourable(enemy, *this, given, subordinate, true) ||
        !m_orderPersonality->PickStandingOrder(yards, m_weapon, order, *this))
        return false;
    // The amount is measured from the enemy, so taking 5 yards off ends a move nearer to it: 100
    // yards becomes 95.
    SetCommandAmount(order, CommandAmount(order) - YardsToUnits(kApproachMarginYards));
    // With the direction flag left on, a headquarters ordering itself would move its own objective
    // to the approach point.
    order.flags &= ~CommandFlagDirection;
    ApplyStandingOrder(*this, order, *enemy, *subordinate, given);
    return true;
}

// Weighs whole commands when no subordinate is given, otherwise the two units: by effective
// figures, or by strength value when effective is false.
bool CUnitBrig::OddsFavourable(CUnit* enemy, CUnitBrig& hq, bool subordinateGiven,
                               CUnit* subordinate, bool effective) {
    if (!enemy || (subordinateGiven && !subordinate))
        return false;
    FixedPos own;
    FixedPos theirs;
    FixedPos scratch;
    if (!subordinateGiven) {
        own = hq.EffectiveFigures(scratch);
        auto* superior = dynamic_cast<CUnitBrig*>(enemy->m_superior);
        theirs = superior ? superior->EffectiveFigures(scratch) : enemy->EffectiveFigures(scratch);
        FixedPos distance;
        // If the enemy's command is holding its objective against some other command, that
        // command's figures are added to our side.
        const CUnit* fought = superior && superior->IsHoldingObjective(1)
                                  ? superior->NearestTarget(distance, true)
                                  : nullptr;
        if (fought && fought->m_superior && fought->m_superior != &hq)
            own += fought->m_superior->EffectiveFigures(scratch);
    } else if (effective) {
        own = subordinate->EffectiveFigures(scratch);
        theirs = enemy->EffectiveFigures(scratch);
        CUnit* partner = enemy->m_meleeTarget;
        if (enemy->IsDeployed() && partner && partner != subordinate)
            own += partner->EffectiveFigures(scratch);
    } else {
        own = subordinate->StrengthValue(scratch);
        theirs = enemy->StrengthValue(scratch);
    }
    if (!hq.m_orderPersonality)
        return theirs <= own;
    // The enemy may be as strong as our figures times the tenths over 10. With 300 of our own and
    // a value of 12 the limit is 360, so 350 is favourable and 361 is not. Without a personality,
    // equal strength is enough.
    const int32_t tenths = hq.m_orderPersonality->Value(kPersonalityOddsTenths);
    return theirs <= FixedPos::DivInt(FixedPos::MulInt(own, tenths), 10);
}

void CUnitBrig::MarchAndForm(FixedVec2 point) {
    GameCommand march = CommandFor(*this, CmdRoadMarch, 0);
    march.point = point;
    App.QueueCommands(1, &march);
    // A class without a second formation entry gets only the march.
    if (!m_classType || m_classType->formations.size() <= kMarchFormation)
        return;
    GameCommand form = CommandFor(*this, CmdForm, CommandFlagPassDown);
    form.arg = m_classType->formations[kMarchFormation];
    App.QueueCommands(1, &form);
}

// Kinds 1 and 5 end the task and may send a detached command back to its superior. Kinds 2, 3 and
// 4 carry on as area task 2, and other kinds stay as they are; all of them lose their location
// index.
void CUnitBrig::TaskDone() {
    m_taskIndex = -1;
    switch (m_taskKind) {
    case 1:
    case 5:
        m_taskKind = 0;
        break;
    case 2:
    case 3:
    case 4:
        m_taskKind = 2;
        m_taskAreaSet = 1;
        return;
    default:
        return;
    }
    if (!(m_unitFlags & kUnitDetached) || !m_superior || IsHumanCommanded())
        return;
    m_rejoining = 1;
    // The order comes first, then the destination, which resets the phase to 0 and picks the
    // personality from the order now standing.
    GameCommand orders = CommandFor(*this, CmdOrders, 0);
    SetCommandText(orders.text, m_taskLabel);
    ExecuteCommand(orders);
    // The direction flag is needed here: the CmdOrderDest case ignores the command without it
    // unless a human commands.
    GameCommand back = CommandFor(*this, CmdOrderDest, CommandFlagDirection);
    back.point = m_superior->Destination().position;
    ExecuteCommand(back);
    GameCommand road = CommandFor(*this, CmdUseRoad, CommandFlagPassDown);
    ExecuteCommand(road);
}
