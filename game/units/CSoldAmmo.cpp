/*
 * Moves an unarmed supply unit by road, lets it flee and decides when it falls to the enemy. Think
 * counts down to the next capture check, runs one at once when an enemy is close, and goes on to
 * the common step only if the wagon was not taken. Retreat picks a heading with FlightPose and
 * sends an ordinary move order, or surrenders when there is no way out. UpdatePath plans between
 * road places and starts the move. m_fleeCountdown is shared by Retreat and Think.
 */
#include "game/units/CSoldAmmo.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/map/GridPath.h"
#include "game/map/GroundHeight.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"

namespace {

constexpr int kFleeTicks = 3600;
constexpr int kCheckTicks = 1080;
constexpr int kEscapeYards = 300;
constexpr int kAlarmYards = 75;
constexpr int kContactYards = 20;
constexpr int kAmmoEdgeUnits = 100;
constexpr int kWagonMover = 0;

FixedPos YardsToUnits(int yards) {
    return FixedPos::MulInt(UnitsPerYard, yards);
}

// The taker must be infantry or cavalry in play, outside states 9, 10 and 12, with a morale level
// of at least 3 and at least 2 men.
bool CanTakeWagon(const CUnit& enemy) {
    const int branch = enemy.BranchType();
    return (branch == kBranchInfantry || branch == kBranchCavalry) && !enemy.m_outOfPlay &&
           enemy.m_state != 9 && enemy.m_state != 10 && enemy.m_state != 12 &&
           enemy.AttributeLevel(kAttrMorale) > 2 && enemy.m_menNow > 1;
}

bool PlansRoute(int state) {
    return state == 0 || state == 5 || state == 6 || (state >= 9 && state <= 12);
}

} // namespace

bool CSoldAmmo::Retreat(int) {
    if (m_targets.entries.empty() || m_men.empty())
        return false;
    // The longer countdown delays the timed capture check in Think, though a close enemy can still
    // set it off.
    m_fleeCountdown = kFleeTicks;
    bool surrounded = false;
    // The escape bearing is sought over 600 yards, twice the distance the wagon then travels.
    const FixedPos bearing = EscapeBearing(*this, YardsToUnits(2 * kEscapeYards), surrounded);
    if (surrounded) {
        Surrender(nullptr);
        return true;
    }
    const FixedPose flight = FlightPose(bearing);
    GameCommand move = FreshGameCommand();
    move.code = CmdMoveTo;
    move.unitId = m_id;
    move.point = FixedPose::PointAhead(flight, YardsToUnits(kEscapeYards));
    move.point2 = flight.facing;
    ExecuteCommand(move);
    // The move order sets the goal first; the run order then changes only the pace.
    IssueCommand(CmdRun, 0, false);
    return true;
}

FixedPose CSoldAmmo::FlightPose(FixedPos bearing) const {
    FixedPose flight = m_men.empty() ? FixedPose{} : m_men[0].pose;
    const FixedPos edge = FixedPos::FromInt(kAmmoEdgeUnits);
    const FixedPos far = FixedPos::FromInt(MapSize - kAmmoEdgeUnits);
    const FixedVec2 at = flight.position;
    // The edges are tested in a fixed order and the first match wins: a wagon at (50, 50) is near
    // two edges and heads along positive x. Near an edge the bearing is ignored.
    if (at.x <= edge)
        flight.facing = FixedVec2::FromInts(1, 0);
    else if (at.y <= edge)
        flight.facing = FixedVec2::FromInts(0, 1);
    else if (at.x >= far)
        flight.facing = FixedVec2::FromInts(-1, 0);
    else if (at.y >= far)
        flight.facing = FixedVec2::FromInts(0, -1);
    else if (bearing >= FixedPos::FromInt(1) && bearing < FixedPos::FromInt(359)) {
        // The shorter turn is used: 90 turns 90 degrees one way, and 270 turns 90 degrees the
        // other way. Bearings below 1 or from 359 up keep the present facing.
        if (bearing < FixedPos::FromInt(180))
            FixedVec2::RotateDeg(flight.facing, bearing, false);
        else
            FixedVec2::RotateDeg(flight.facing, FixedPos::FromInt(360) - bearing, true);
    }
    return flight;
}

void CSoldAmmo::UpdateMapCells() {
    // All tiles are cleared first, so an anchor outside the hex map leaves the wagon on no tile.
    m_tiles.fill(HexXY{});
    HexXY xy;
    if (TheHex && TheHex->TileAt(FormationAnchor().position, &xy))
        m_tiles[0] = xy;
}

int CSoldAmmo::UpdatePath(int forced) {
    DropRoute();
    // The old route is already dropped at this point. Unless forced, a wagon with enemies in its
    // list gets no new one.
    if ((!forced && !m_targets.entries.empty()) || !PlansRoute(m_state) || m_men.empty())
        return 0;
    const FixedVec2 lead = Location();
    GridPathFinder finder(kWagonMover);
    FixedVec2 start;
    FixedVec2 goal;
    const bool fromRoad = FindRoad(finder, lead, start);
    // A road place near the goal is required, while one near the wagon is optional. Without the
    // first the wagon does not start.
    if (!FindRoad(finder, m_destination.position, goal))
        return 0;
    FixedPose destination = m_destination;
    destination.position = goal;
    SetDestinationPlacement(destination);
    const FixedVec2 target = m_destination.position;
    const FixedPos straightSq = FixedVec2::DistanceSq(target, lead);
    // The road is used only if each leg to it is shorter than the straight way. With the goal 500
    // yards off, a road 100 yards from the wagon qualifies and one 600 yards away does not.
    // Otherwise the move begins without waypoints, straight to the road place near the goal.
    if (fromRoad && FixedVec2::DistanceSq(start, lead) < straightSq &&
        FixedVec2::DistanceSq(goal, target) < straightSq) {
        finder.Start(start, &m_waypoints, goal);
        FindPath(finder);
    }
    BeginMove(1);
    return 1;
}

bool CSoldAmmo::CheckTaken() {
    // A single friend in the list protects the wagon, whatever the enemy's strength.
    if (!m_friendsNear.entries.empty())
        return false;
    for (const auto& [id, distance] : m_targets.entries) {
        CUnit* enemy = TheUnitList.GetUnit(id);
        if (enemy && distance <= YardsToUnits(kContactYards) && CanTakeWagon(*enemy)) {
            CaptureWagon(this, enemy);
            return true;
        }
    }
    return false;
}

void CSoldAmmo::Think(int ticks, bool fullPass) {
    if (m_outOfPlay || m_hidden) {
        // The loop sound's slot tells whether sounds are still held, so they are released once and
        // not on every pass.
        if (m_loopSfxSlot.Slot() >= 0) {
            ReleaseSfxInstance(m_loopSfxSlot);
            ReleaseSfxInstance(m_stateSfxSlot);
        }
        return;
    }
    if (m_unitFlags & kUnitEliminated) {
        DisperseStep(ticks);
        return;
    }
    m_fleeCountdown -= ticks;
    const bool alarmed = m_targets.ClosestUnit() &&
                         m_targets.closestDistance < YardsToUnits(kAlarmYards) && m_state != 10 &&
                         m_state != 12;
    // An enemy within 75 yards causes a check on every pass; otherwise one comes about every 1080
    // ticks.
    if (m_fleeCountdown < 0 || alarmed) {
        m_fleeCountdown = kCheckTicks;
        if (CheckTaken())
            return;
    }
    CUnit::Think(ticks, fullPass);
}

// The ground height is printed between x and y.
void CSoldAmmo::DebugLine(std::string& out) {
    const FixedVec2 at = Location();
    FixedPos ground;
    GroundHeightAt(TheMap, ground, at);
    FormatString(out, "SEL(%.2f,%.2f,%.2f) A:%d", FixedPos::ToDouble(at.x),
                 FixedPos::ToDouble(ground), FixedPos::ToDouble(at.y), m_ammo);
}
