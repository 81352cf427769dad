// Moving away from and toward the enemy: retreat, get away, just run, fall
// back, advance, rout and charge.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"
#include "game/units/FormationTable.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/MarchGeometry.h"
#include "game/units/MoraleRules.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitOrderTable.h"
#include "game/units/UnitPlacement.h"

#include <algorithm>

namespace {

constexpr int kEscapeLimitYards = 600;
constexpr int kFleeTicks = 3600;
constexpr int kRoutFleeTicks = 1080;
constexpr int kEdgeUnits = 100;
constexpr int kYardsPerLevel = 25;
constexpr int kLevelsBeyondTop = 4;
constexpr int kFarAheadYards = 500;
constexpr int kRoutYards = 300;
constexpr int kGetAwayYards = 100;
constexpr int kFallBackYards = 75;
constexpr int kAdvanceYards = 15;
// Squared yards, so the limit is a distance of 3 yards.
constexpr int kSafePlaceYardsSq = 9;
constexpr int kFallBackTag = 110;
constexpr int kAdvanceTag = 111;

// Turns the facing toward the escape bearing (degrees to the left).
void TurnByBearing(FixedVec2& facing, FixedPos bearing) {
    // Within one degree of straight ahead nothing turns. Otherwise the shorter way round is taken:
    // 90 turns 90 to the left, 270 turns 90 to the right.
    if (bearing < FixedPos::FromInt(1) || bearing > FixedPos::FromInt(359))
        return;
    if (bearing < FixedPos::FromInt(180))
        FixedVec2::RotateDeg(facing, bearing, true);
    else
        FixedVec2::RotateDeg(facing, FixedPos::FromInt(360) - bearing, false);
}

// Near a map edge the way out is straight off it, inward.
bool EdgeFacing(FixedVec2 at, FixedVec2& facing) {
    // The first matching edge wins, so in a corner such as (50, 50) the x edge decides and the
    // facing is (1, 0). Away from the edges the facing is left untouched.
    const FixedPos low = FixedPos::FromInt(kEdgeUnits);
    const FixedPos high = FixedPos::FromInt(MapSize - kEdgeUnits);
    if (at.x < low)
        facing = FixedVec2::FromInts(1, 0);
    else if (at.y < low)
        facing = FixedVec2::FromInts(0, 1);
    else if (at.x > high)
        facing = FixedVec2::FromInts(-1, 0);
    else if (at.y > high)
        facing = FixedVec2::FromInts(0, -1);
    else
        return false;
    return true;
}

// The destination `yards` away from the enemy, from the lead figure.
void FleeDestination(CUnit& unit, FixedPos bearing, FixedPos distance, bool edgeRule) {
    // The old destination is first replaced by the lead figure's pose, then only its position is
    // moved. Callers set the destination's facing themselves. There must be at least one figure.
    unit.PlaceDestination(unit.m_men[0].pose);
    FixedPose pose = unit.m_destination;
    pose.facing = unit.m_men[0].pose.facing;
    if (!(edgeRule && EdgeFacing(unit.m_men[0].pose.position, pose.facing)))
        TurnByBearing(pose.facing, bearing);
    unit.m_destination.position = FixedPose::PointAhead(pose, distance);
}

// A lead figure without facing gets one; a destination on the lead figure
// moves far ahead of it.
void EnsureAway(CUnit& unit) {
    ManRecord& lead = unit.m_men[0];
    // The facing is repaired first, because a point ahead along a zero facing would not leave the
    // spot.
    if (FixedVec2::IsZero(lead.pose.facing))
        lead.pose.facing = FixedVec2::FromInts(1, 0);
    if (unit.m_destination.position == lead.pose.position)
        unit.m_destination.position =
            FixedPose::PointAhead(lead.pose, YardsToUnits(kFarAheadYards));
}

void FaceDestination(CUnit& unit) {
    ManRecord& lead = unit.m_men[0];
    const FixedVec2 toward = DirectionTo(lead.pose.position, unit.m_destination.position);
    // When the unit already stands on its destination there is no direction to take, so the old
    // facing is kept.
    if (!FixedVec2::IsZero(toward))
        lead.pose.facing = toward;
}

// Enters a fleeing state directly, the lead figure running.
void EnterFlight(CUnit& unit, int state, int reason) {
    unit.SetStateIfChanged(state);
    unit.UpdateStateSound();
    unit.SetFigureState(reason, 5, 0, false, false);
}

bool GoToSafePlace(CUnit& unit) {
    const auto* hq = dynamic_cast<const CUnitBrig*>(unit.m_superior);
    FixedVec2 place;
    // Artillery, a unit without a brigade-type superior and a superior without a safe place all
    // get false, which makes Retreat work out its own destination. So does a place 3 yards away or
    // less.
    if (unit.IsArtillery() || !hq || !CUnitBrig::GetSafePlace(*hq, place))
        return false;
    const FixedPos yardsSq =
        FixedVec2::DistanceSq(FixedVec2::ToYards(place), FixedVec2::ToYards(unit.Location()));
    if (!(yardsSq > FixedPos::FromInt(kSafePlaceYardsSq)))
        return false;
    unit.m_destination.position = place;
    return true;
}

// A "movedir" with the forced flag to the pose.
void MoveDirTo(CUnit& unit, const FixedPose& pose) {
    GameCommand command = FreshGameCommand();
    command.code = order::kMoveDir;
    command.unitId = unit.m_id;
    command.flags = order::kFlagForced;
    command.point = pose.position;
    command.point2 = pose.facing;
    // The handler is called directly rather than through IssueCommand, and the callers set figure
    // and unit states after it returns so that theirs are the ones that last.
    FindOrderHandler(order::kMoveDir)(unit, command);
}

bool SkirmishReady(const CUnit& unit) {
    const FormationDef* formation = unit.EffectiveFormation();
    return formation && formation->firingFormation && unit.IsEngaged() &&
           !(unit.m_flags & kWorkHoldingFort);
}

int TopMoraleLevel() {
    return App.unitAttributes->LevelCount(kAttrMorale) - 1;
}

} // namespace

// Returns false only when there is no target or no figure to flee with. Surrender counts as
// handled and returns true, without the retreat effect.
bool CUnit::Retreat(int withEffect) {
    m_targetUnitId = -1;
    if (m_targets.entries.empty() || m_men.empty())
        return false;
    m_fleeCountdown = kFleeTicks;
    bool surrounded = false;
    const FixedPos bearing = EscapeBearing(*this, YardsToUnits(kEscapeLimitYards), surrounded);
    if (surrounded) {
        Surrender(nullptr);
        return true;
    }
    if (!GoToSafePlace(*this)) {
        // The lower the morale, the longer the flight: with a top level of 5 and morale at 2 it is
        // 3 + 4 = 7 steps of 25 yards, or 175 yards.
        const int levels = TopMoraleLevel() - AttributeLevel(kAttrMorale) + kLevelsBeyondTop;
        FleeDestination(*this, bearing, YardsToUnits(levels * kYardsPerLevel), true);
        // Taken before FaceDestination turns the lead figure, so the unit ends its retreat with
        // the front it had at the start.
        m_destination.facing = m_men[0].pose.facing;
        FixedVec2 open;
        // If the spot is taken and no open one turns up, the original destination stands.
        if (!SpotIsFree(m_destination.position, *this, false) &&
            FindOpenSpotNear(m_destination, *this, open, true))
            m_destination.position = open;
        // Runs after the search for an open spot, since that too could put the destination back on
        // the lead figure.
        EnsureAway(*this);
    }
    FaceDestination(*this);
    EnterFlight(*this, 10, 1111);
    if (withEffect)
        ApplyEventEffect(-1, kEventRetreat);
    return true;
}

// Commanders are treated differently: they get no flee countdown, do not surrender when
// surrounded, and run by way of an order instead of entering state 10. A distance of 0 means 100
// yards.
void CUnit::GetAway(int yards) {
    DropRoute();
    m_targetUnitId = -1;
    if (m_targets.entries.empty() || m_men.empty())
        return;
    const bool commander = IsCommander();
    if (!commander)
        m_fleeCountdown = kFleeTicks;
    bool surrounded = false;
    const FixedPos bearing = EscapeBearing(*this, YardsToUnits(kEscapeLimitYards), surrounded);
    if (surrounded && !commander) {
        Surrender(nullptr);
        return;
    }
    FleeDestination(*this, bearing, YardsToUnits(yards != 0 ? yards : kGetAwayYards), true);
    m_destination.facing = m_men[0].pose.facing;
    EnsureAway(*this);
    // Clamped last, because EnsureAway may have pushed the destination 500 yards ahead and over
    // the map's edge.
    ClampToMap(m_destination.position, FixedPos::FromInt(CameraMargin));
    FaceDestination(*this);
    if (commander)
        IssueCommand(order::kRun, 0, false);
    else
        EnterFlight(*this, 10, 1121);
}

// Runs to the destination already stored, so the caller must have set it.
void CUnit::JustRun() {
    if (m_men.empty())
        return;
    FaceDestination(*this);
    EnterFlight(*this, 10, 112287);
}

void CUnit::FallBack(bool withEffect) {
    m_targetUnitId = -1;
    if (m_men.empty() || !SkirmishReady(*this) || (IsArtillery() && m_state == 9))
        return;
    m_fleeCountdown = kFleeTicks;
    FixedPose pose = m_men[0].pose;
    // In states 9 and 10 the lead figure may have been turned toward its destination, so the
    // destination's facing is used as the front to step back from.
    if (m_state == 9 || m_state == 10)
        pose.facing = m_destination.facing;
    // Only the position moves, 75 yards to the rear; the facing stays, and the figures are flagged
    // as reversed.
    pose.position = FixedPose::PointBehind(pose, YardsToUnits(kFallBackYards));
    MoveDirTo(*this, pose);
    SetFigureState(1132, 0, 0, false, false);
    m_men[0].flags |= kManReversed;
    for (int i = 1; i < FiguresInUse(*this); ++i) {
        ManRecord& man = m_men[static_cast<size_t>(i)];
        man.pose.facing = m_men[0].pose.facing;
        man.flags |= kManReversed;
        // One draw is made for each figure after the lead, so the number of logged draws follows
        // the figures in use. The result picks figure state 0 or 4.
        if (LoggedRand(0, 1, kFallBackTag) == 0)
            SetFigureState(115, 0, i, false, false);
        else
            SetFigureState(1141, 4, i, false, false);
    }
    SetStateIfChanged(9);
    if (withEffect)
        ApplyEventEffect(-1, kEventFallBack);
}

void CUnit::Advance() {
    if (m_men.empty() || !SkirmishReady(*this))
        return;
    // While already advancing, each call builds on the pending destination instead of the lead
    // figure, so repeated calls add up: two of them reach 30 yards beyond the starting point, not
    // 15.
    FixedPose pose = m_state == 11 ? m_destination : m_men[0].pose;
    pose.position = FixedPose::PointAhead(pose, YardsToUnits(kAdvanceYards));
    pose.facing = m_men[0].pose.facing;
    // The target is saved across the move order and put back, so the order cannot lose it.
    CUnit* target = m_meleeTarget;
    MoveDirTo(*this, pose);
    m_meleeTarget = target;
    SetFigureState(1161, 0, 0, false, false);
    for (int i = 1; i < FiguresInUse(*this); ++i) {
        if (LoggedRand(0, 1, kAdvanceTag) == 0)
            SetFigureState(118, 0, i, false, false);
        else
            SetFigureState(117, 4, i, false, false);
    }
    SetStateIfChanged(11);
}

// With no targets or no figures, no flight path is worked out, but the effect, state 12 and the
// loss of morale still follow. A surrounded unit surrenders and gets none of these.
void CUnit::Rout() {
    DebugLog("REG: %s ROUTED", Name());
    m_targetUnitId = -1;
    m_fleeCountdown = kRoutFleeTicks;
    if (!m_targets.entries.empty() && !m_men.empty()) {
        bool surrounded = false;
        const FixedPos bearing = EscapeBearing(*this, YardsToUnits(kEscapeLimitYards), surrounded);
        if (surrounded) {
            Surrender(nullptr);
            return;
        }
        // Unlike the other flights, a rout ignores the map edge rule and covers a fixed 300 yards;
        // the clamp below keeps the destination on the map.
        FleeDestination(*this, bearing, YardsToUnits(kRoutYards), false);
        ManRecord& lead = m_men[0];
        if (FixedVec2::IsZero(lead.pose.facing))
            lead.pose.facing = FixedVec2::FromInts(1, 0);
        m_destination.facing = lead.pose.facing;
        EnsureAway(*this);
        ClampToMap(m_destination.position, FixedPos::FromInt(CameraMargin));
        FaceDestination(*this);
    }
    ApplyEventEffect(-1, kEventRout);
    // State 12 matters to MoveSpeed, which then leaves out terrain and formation and doubles the
    // result.
    SetStateIfChanged(12);
    if (!m_men.empty())
        SetFigureState(120, 5, 0, false, false);
    if (m_attrLevel.size() > kAttrMorale && m_attrValue.size() > kAttrMorale) {
        m_attrLevel[kAttrMorale] = 0;
        // Level and value are written together so that they keep matching the attribute table.
        m_attrValue[kAttrMorale] =
            static_cast<int16_t>(App.unitAttributes->LevelValue(kAttrMorale, 0));
    }
    CombatServices.leaveCommander(*this);
}

void CUnit::Charge() {
    CUnit* enemy = m_enemiesSeen.NearestPresent(!HasUnitTypeFlag());
    // A charge needs a fatigue level of at least 5 and an enemy the unit can engage. The target is
    // stored before the state changes, so it is already there when ChangeState runs.
    if (!enemy || AttributeLevel(kAttrFatigue) <= 4 || !CanEngageUnit(enemy, 0))
        return;
    m_meleeTarget = enemy;
    ChangeState(115, 6);
}
