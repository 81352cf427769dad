// Setting out: a new destination, the start of a move, and the three route
// planners (the superior's route, a road route, a grid path off ground the
// unit cannot stand on).
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/GridPath.h"
#include "game/units/CUnit.h"
#include "game/units/MarchGeometry.h"

#include <algorithm>

namespace {

// Gives a unit its destination, chooses way points and starts the move. SetDestination places the
// goal and may plan a tile path, while UpdatePath, PlanRoadRoute and PlanGridPath build
// m_waypoints for a destination already set. BeginMove judges the flank against the first way
// point, or the destination when there is none, so these three fill the list before they call it.
// Flags in m_flags mark a tile or road route, and DropRoute clears list and flags together.
constexpr int kRouteMisses = 30;
constexpr int kRoadDetourFactor = 10;

// The states in which a unit may take up a road route or its superior's route.
bool InMovingState(int state) {
    return state == 0 || state == 5 || state == 6 || (state >= 9 && state <= 12);
}

// The result is in square yards, so compare it only with other values from this function.
FixedPos YardsSq(FixedVec2 a, FixedVec2 b) {
    return FixedVec2::DistanceSq(FixedVec2::ToYards(a), FixedVec2::ToYards(b));
}

// Joins the route at the way point nearest to `from`.
void TrimFront(std::vector<FixedVec2>& route, FixedVec2 from) {
    // The route must have at least one point; UpdatePath checks this on the superior's route
    // before copying it.
    FixedPos best = YardsSq(route.front(), from);
    size_t bestAt = 0;
    int misses = 0;
    for (size_t i = 1; i < route.size() && misses < kRouteMisses; ++i) {
        const FixedPos d = YardsSq(route[i], from);
        if (d < best) {
            best = d;
            bestAt = i;
        } else {
            // Misses add up over the whole scan and a better point does not reset them, unlike in
            // TrimBack, where only 30 misses in a row end the search.
            ++misses;
        }
    }
    // The nearest point itself stays: if it is number 3, points 0 to 2 go and it becomes the
    // first. At least one point is therefore left for TrimBack.
    route.erase(route.begin(), route.begin() + static_cast<std::ptrdiff_t>(bestAt));
}

// Leaves the route at the way point nearest to `to`.
void TrimBack(std::vector<FixedVec2>& route, FixedVec2 to) {
    size_t bestAt = route.size() - 1;
    FixedPos best = YardsSq(route[bestAt], to);
    int misses = 0;
    // The test comes before the decrement, so starting at 4 the body sees 3, 2, 1, 0 and never a
    // wrapped unsigned index.
    for (size_t i = bestAt; i-- > 0 && misses < kRouteMisses;) {
        const FixedPos d = YardsSq(route[i], to);
        if (d < best) {
            best = d;
            bestAt = i;
            misses = 0;
        } else {
            ++misses;
        }
    }
    route.erase(route.begin() + static_cast<std::ptrdiff_t>(bestAt) + 1, route.end());
}

} // namespace

void CUnit::DropRoute() {
    m_waypoints.clear();
    m_flags &= ~kWorkRouteBits;
}

// Without forced, a unit under human command ignores the order. With planPath a tile path is
// sought, provided the hex layer exists and the unit has figures.
void CUnit::SetDestination(int mode, bool forced, bool planPath, const FixedPose& pose) {
    if (!forced && IsHumanCommanded())
        return;
    // Only positions are compared, so an order that changes nothing but the facing is ignored
    // here.
    if (pose.position == Location() || pose.position == m_destination.position)
        return;
    const FixedPose old = m_destination;
    PlaceDestination(pose);
    // PlaceDestination may correct the new pose back to the old one; the present route and state
    // then stay untouched.
    if (m_destination == old)
        return;
    std::vector<FixedVec2> path;
    const bool tilePath = planPath && TheHex && !m_men.empty();
    // An unforced path is planned only if the unit had no route. It goes into a local list because
    // DropRoute below empties m_waypoints.
    if (tilePath && !forced && m_waypoints.empty())
        TheHex->BuildPath(path, Location(), m_destination.position, m_id, m_key.levels[0],
                          IsCommander(), m_tiles);
    DropRoute();
    // The way points are empty at this moment, so the move starts towards the destination itself;
    // a tile path is stored only afterwards.
    BeginMove(mode);
    if (!forced && !path.empty()) {
        m_waypoints = std::move(path);
        m_flags |= kWorkRouteTiles;
    } else if (forced && tilePath) {
        TheHex->BuildPath(m_waypoints, Location(), m_destination.position, m_id, m_key.levels[0],
                          IsCommander(), m_tiles);
        if (!m_waypoints.empty())
            m_flags |= kWorkRouteTiles;
    }
}

void CUnit::BeginMove(int mode) {
    if (m_men.empty())
        return;
    const FixedVec2 target = m_waypoints.empty() ? m_destination.position : m_waypoints.front();
    // A unit in state 5 stays in it; from any other state it goes to state 0.
    if (m_state == 5)
        ChangeState(1133, 5);
    else
        ChangeState(1142, 0);
    const bool faced = FlankDecision(target, false);
    // In mode 0 the ordered facing survives only if FlankDecision returned true. In the other
    // modes it is replaced only when it is zero.
    if (FixedVec2::IsZero(m_destination.facing) || (mode == 0 && !faced)) {
        const ManRecord& lead = m_men[0];
        FixedVec2 facing = DirectionTo(lead.pose.position, m_destination.position);
        if (FixedVec2::IsZero(facing))
            facing = lead.pose.facing;
        // The direction is zero when the lead already stands on the goal, and the lead's own
        // facing may be zero too. The fixed direction is the last resort, so that Normalize does
        // not get a zero vector.
        if (FixedVec2::IsZero(facing)) {
            facing = FixedVec2::FromInts(0, 1);
            const auto f = [](FixedPos v) { return static_cast<double>(FixedPos::ToFloat(v)); };
            MpLog("%d,EMPTYDEST,%d,%3.8f,%3.8f,%3.8f,%3.8f,%3.8f,%3.8f,%3.8f,%3.8f,%d\n",
                  CurrentGameTime, m_id, f(Location().x), f(Location().y), f(lead.pose.facing.x),
                  f(lead.pose.facing.y), f(m_destination.position.x), f(m_destination.position.y),
                  f(m_destination.facing.x), f(m_destination.facing.y), m_state);
        }
        FixedVec2::Normalize(facing);
        m_destination.facing = facing;
    }
    m_meleeTarget = nullptr;
}

// Takes over the part of the superior's route between this unit and its destination and returns 1.
// The old route is dropped before the tests, so a return of 0 leaves the unit without one. A
// nonzero useRoute allows this even with targets listed.
int CUnit::UpdatePath(int useRoute) {
    DropRoute();
    if (!useRoute && !m_targets.entries.empty())
        return 0;
    if (!m_superior || m_superior->m_waypoints.empty() || !InMovingState(m_state) ||
        (m_unitFlags & kUnitDetached))
        return 0;
    m_waypoints = m_superior->m_waypoints;
    // The trims work on this unit's copy, so the superior's route stays whole. The front goes
    // first; the search for the exit then covers only what is left and cannot end before the
    // entry.
    TrimFront(m_waypoints, Location());
    TrimBack(m_waypoints, m_destination.position);
    BeginMove(1);
    m_flags |= kWorkRouteRoad;
    return 1;
}

bool CUnit::PlanRoadRoute(bool forced) {
    DropRoute();
    if (!forced) {
        // The plain route of the superior: classes whose own path planning
        // is the road route come back here.
        if (CUnit::UpdatePath(0))
            return true;
        if (!m_targets.entries.empty())
            return false;
    }
    if (!InMovingState(m_state) || m_men.empty())
        return false;
    // This must precede BeginMove, which aims at the first way point.
    PlanRoadWaypoints(true);
    BeginMove(1);
    // Without way points there is no usable road. The unit then moves straight to its destination,
    // and the result is still true.
    if (!m_waypoints.empty())
        m_flags |= kWorkRouteRoad;
    return true;
}

void CUnit::PlanRoadWaypoints(bool limitLength) {
    const FixedVec2 lead = Location();
    const FixedVec2 goal = m_destination.position;
    GridPathFinder finder(0);
    FixedVec2 fromRoad;
    FixedVec2 toRoad;
    const bool found = FindRoad(finder, lead, fromRoad) && FindRoad(finder, goal, toRoad);
    const FixedPos straightSq = FixedVec2::DistanceSq(goal, lead);
    // The road is considered only if both ways to it, from the unit and from the goal, are shorter
    // than the straight line. With the goal 1000 units away and the road 1200, it is left out.
    if (found && FixedVec2::DistanceSq(fromRoad, lead) < straightSq &&
        FixedVec2::DistanceSq(toRoad, goal) < straightSq) {
        finder.Start(fromRoad, &m_waypoints, toRoad);
        uint32_t steps = 0;
        FindPath(finder, &steps);
        const FixedPos length = FixedPos::MulInt(GridCellSize, static_cast<int32_t>(steps));
        // The root is needed because length is a plain distance. For a straight line of 100 units,
        // a road longer than 1000 is dropped.
        if (limitLength && length > FixedPos::MulInt(FixedSqrt(straightSq), kRoadDetourFactor))
            DropRoute();
    }
}

bool CUnit::PlanGridPath() {
    const MapBrush* under = BrushUnder();
    const bool mustMove = (m_state == 0 || m_state == 5) && Location() != m_destination.position;
    // Only a unit in state 0 or 5 that stands on water, has somewhere to go and has no route yet
    // gets a grid path.
    if (!mustMove || !under || !(under->flags & kBrushWater) || !m_waypoints.empty())
        return false;
    GridPathFinder finder(1);
    FixedVec2 from;
    FixedVec2 to;
    if (!FindRoad(finder, Location(), from) || !FindRoad(finder, m_destination.position, to))
        return false;
    std::vector<FixedVec2> path;
    finder.Start(from, &path, to);
    if (!FindPath(finder))
        return false;
    DropRoute();
    m_waypoints = std::move(path);
    // The search runs to the point found for the goal, not to the goal itself, so the destination
    // is added as the last way point. BeginMove therefore has a point to aim at even if the path
    // came back empty.
    m_waypoints.push_back(m_destination.position);
    BeginMove(1);
    return true;
}
