/*
 * Runs a regiment that fights either on horseback or on foot. m_mounted selects the type
 * parameters, and SwitchAltClass is a toggle that changes the unit class and moves men between the
 * figures and m_horseHolders. ExecuteCommand therefore tests IsMounted before each switch, then
 * usually hands the order to CUnit. Scout, screen and raid orders go to StartTask, which keeps the
 * running task in m_guardMode. Range and engagement checks add a reach taken from the unit's
 * attributes and a limit on the ground it stands on.
 */
#include "game/units/CCav.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

constexpr int kHolderShare = 4;
constexpr GameTick kRemountDelay = 21600;
constexpr int kRideYards = 100;
constexpr int kRoughTerrain = 24;
constexpr int kCoveredGround = 20;

int32_t TypeParam(const UnitClassType* type, int index) {
    return type && type->type ? type->type->params[static_cast<size_t>(index)] : 0;
}

} // namespace

int CCav::MenPerSprite() const {
    return App.cavalryMenPerFigure;
}

// The cavalry fields are reset before the row is read, so a reloaded regiment starts mounted with
// no horse holders.
void CCav::LoadFromOob(const std::string& row) {
    m_horseHolders = 0;
    m_remountTime = 0;
    m_mounted = 1;
    CUnit::LoadFromOob(row);
}

int CCav::UnitTypeParam() const {
    return TypeParam(m_classType, m_mounted ? 11 : 10);
}

// Kind 1 gives the even index of a pair, kind 2 the odd one, and other kinds the base value: a
// parameter of 3 yields 6, 7 and 3.
int CCav::UnitTypeParamByKind(int kind) const {
    const int p = TypeParam(m_classType, m_mounted ? 9 : 8);
    return kind == 1 ? 2 * p : kind == 2 ? 2 * p + 1 : p;
}

int CCav::UpdatePath(int mode) {
    return PlanRoadRoute(mode != 0) ? 1 : 0;
}

FixedPos CCav::ColumnReach() const {
    const int yards = App.unitAttributes->ModifierSum(32, m_attrLevel.data());
    return FixedMul(FixedPos::FromInt(yards), UnitsPerYard);
}

FixedPos CCav::FireRange(FixedPos& out) const {
    FixedPos weapon;
    CUnit::FireRange(weapon);
    out = std::max(ColumnReach(), weapon);
    return out;
}

// Both sides must be squared before they are compared, so the reach is multiplied by itself to
// match the weapon's squared range.
FixedPos CCav::FireRangeSq(FixedPos& out) const {
    FixedPos weapon;
    CUnit::FireRangeSq(weapon);
    const FixedPos reach = ColumnReach();
    out = std::max(FixedMul(reach, reach), weapon);
    return out;
}

// Taking the smallest of the three counts keeps every index used by Dismount and Mount inside
// m_men.
int CCav::FiguresInUse() const {
    return std::min({static_cast<int>(m_figureCount), static_cast<int>(m_figureSlots),
                     static_cast<int>(m_men.size())});
}

// The mounted flag is read after the base class switch, then reversed. Calling this twice brings
// the regiment back to its first state.
bool CCav::SwitchAltClass(int which) {
    CUnit::SwitchAltClass(which);
    if (IsMounted())
        Dismount();
    else
        Mount();
    return true;
}

// A quarter of the men leave their figures, one per figure and pass, from
// figure 1 on; every figure keeps at least one man.
void CCav::Dismount() {
    m_horseHolders = 0;
    m_mounted = 0;
    const int32_t wanted = m_menNow / kHolderShare;
    const int figures = FiguresInUse();
    bool tookAny = true;
    // Men are taken in rounds to spread the loss. With 40 men in 6 figures, 10 are wanted, so
    // figures 1 to 5 give one man in each of two rounds. tookAny ends the loop when no figure can
    // spare a man, even if the quarter is not reached.
    while (m_horseHolders < wanted && tookAny) {
        tookAny = false;
        for (int i = 1; i < figures && m_horseHolders < wanted; ++i) {
            ManRecord& figure = m_men[static_cast<size_t>(i)];
            if (figure.men > 1) {
                --figure.men;
                ++m_horseHolders;
                tookAny = true;
            }
        }
    }
}

void CCav::Mount() {
    const int figures = FiguresInUse();
    if (figures == 1) {
        m_men[0].men = static_cast<int16_t>(m_men[0].men + m_horseHolders);
    } else if (figures > 1) {
        // Holders return in turn to the figures after the lead. With 7 holders and 4 figures,
        // figure 1 gets 3 men and figures 2 and 3 get 2 each. The single-figure case is handled
        // apart because the remainder would divide by zero.
        for (int32_t i = 0; i < m_horseHolders; ++i)
            ++m_men[static_cast<size_t>(1 + i % (figures - 1))].men;
    }
    m_horseHolders = 0;
    m_mounted = 1;
}

// Without a unit the distance test is skipped and only the common rules and the ground are
// checked. A unit that is not in the target list cannot be engaged.
bool CCav::CanEngageUnit(CUnit* unit, int ignoreFormation) {
    if (unit) {
        FixedPos distance;
        if (!m_targets.DistanceTo(*unit, distance))
            return false;
        const int yards = App.unitAttributes->ModifierSum(32, m_attrLevel.data());
        if (FixedDiv(distance, UnitsPerYard) > FixedPos::FromInt(yards))
            return false;
    }
    if (!CUnit::CanEngageUnit(unit, ignoreFormation))
        return false;
    // Both limits are inclusive and apply to the regiment's own cell. No known cell counts as open
    // ground.
    return !m_cell || (m_cell->terrainValue <= kRoughTerrain && m_cell->cover <= kCoveredGround);
}

int CCav::StartTask(FixedVec2 target, CUnit*, int kind) {
    m_followUnit = nullptr;
    const bool detached = (m_unitFlags & kUnitDetached) != 0;
    // Repeating the order for the running task cancels it, and a detached regiment is then
    // attached again.
    if (kind == m_guardMode) {
        m_guardMode = 0;
        return detached ? IssueCommand(CmdAttach, 0, false) : 0;
    }
    if (target.x == FixedPos{} || target.y == FixedPos{})
        NextMapCorner(*this, target, true);
    m_guardTarget = target;
    // The stop order goes out before the new mode is stored, so whatever it does to the guard mode
    // is overwritten.
    IssueCommand(CmdStop, 0, false);
    m_guardMode = kind;
    return detached ? kind : IssueCommand(CmdDetach, 0, false);
}

bool CCav::ExecuteCommand(GameCommand& command) {
    if (!AcceptsCommand(command))
        return false;
    switch (command.code) {
    case CmdFire:
    case CmdAdvance:
    case CmdFallBack:
        if (IsMounted())
            SwitchAltClass(0);
        return CUnit::ExecuteCommand(command);
    case CmdRetreat:
    case CmdRoute:
    case CmdGetAway:
        // A regiment that withdraws on foot does not mount here. It only records a time,
        // kRemountDelay ticks from now.
        if (!IsMounted())
            m_remountTime = CurrentGameTime + kRemountDelay;
        return CUnit::ExecuteCommand(command);
    case CmdCharge:
        if (!IsMounted())
            SwitchAltClass(0);
        return CUnit::ExecuteCommand(command);
    // These infantry-style orders are refused in both states.
    case CmdTakeCover:
    case CmdOnlyLayDown:
    case CmdOnlyRiseUp:
        return false;
    case CmdScout:
    case CmdScreen:
    case CmdRaid: {
        const int kind = command.code == CmdScout    ? kTaskScout
                         : command.code == CmdScreen ? kTaskScreen
                                                     : kTaskRaid;
        StartTask(command.point, nullptr, kind);
        return true;
    }
    case CmdOnlyMount:
        if (!IsMounted())
            SwitchAltClass(0);
        return true;
    case CmdOnlyDismount:
        if (IsMounted())
            SwitchAltClass(0);
        return true;
    case CmdMoveTo:
    case CmdMoveDir: {
        // The order runs first because the distance test needs the destination it sets. A regiment
        // on foot with 150 yards to go then mounts and runs the order again in its mounted class;
        // at 100 yards or less it walks.
        if (!CUnit::ExecuteCommand(command))
            return false;
        const FixedPos ride = FixedPos::MulInt(UnitsPerYard, kRideYards);
        if (IsMounted() ||
            FixedVec2::DistanceSq(Location(), m_destination.position) <= FixedMul(ride, ride))
            return true;
        SwitchAltClass(0);
        return CUnit::ExecuteCommand(command);
    }
    default:
        return CUnit::ExecuteCommand(command);
    }
}
