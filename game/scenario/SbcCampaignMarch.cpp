// Army movement on the campaign map: marches along the roads, halts and
// retreats to the safest nearby town.
#include "game/app/shared/GameCommand.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/kdtree/KdTree.h"
#include "game/foundation/kdtree/NearestList.h"
#include "game/map/GridPath.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"

namespace {

constexpr int32_t kRoadMarch = 44;
constexpr int32_t kStop = 5;
// Both the danger of a route that passes too close to an enemy and the starting limit in
// RetreatArmy. As the comparison there is strict, such a route is not picked as the safest.
constexpr int32_t kUnsafe = 1000;

// The point D ahead of the army's pose turned to its escape bearing.
FixedVec2 RetreatPoint(const CUnit& unit) {
    const FixedPos d = FixedMul(FixedPos::MulInt(TheUnitList.visibility, 7), UnitsPerYard);
    bool surrounded = false;
    const FixedPos bearing = EscapeBearing(unit, d, surrounded);
    FixedPose pose = unit.FormationAnchor();
    // Turns the shorter way round: a bearing of 90 turns 90 degrees one way, and 270 turns 90
    // degrees the other way.
    if (bearing < FixedPos::FromInt(180))
        FixedVec2::RotateDeg(pose.facing, bearing, true);
    else
        FixedVec2::RotateDeg(pose.facing, FixedPos::IntMinus(360, bearing), false);
    return FixedPose::PointAhead(pose, d);
}

FixedVec2 TownCorner(const KdPoint& point) {
    FixedVec2 corner;
    CellToPos(corner, {point.x, point.y});
    return corner;
}

} // namespace

// A non-null result is the open battle that keeps the army from marching. Null covers both an
// order given and an army or unit not found, so it does not prove that the army marches.
CampaignBattle* SbcCampaign::MarchArmy(FixedVec2 destination, int32_t unitIndex,
                                       bool evenInBattle) {
    if (!FindArmy(unitIndex))
        return nullptr;
    if (CampaignBattle* battle = FindBattleOf(unitIndex); battle && !evenInBattle)
        return battle;
    CUnit* unit = TheUnitList.GetUnit(unitIndex);
    if (!unit)
        return nullptr;
    GameCommand command = FreshGameCommand();
    command.code = kRoadMarch;
    command.unitId = unit->m_id;
    command.flags = 0x2 | 0x4 | 0x8;
    command.point = destination;
    unit->ExecuteCommand(command);
    return nullptr;
}

void SbcCampaign::HaltArmy(int32_t unitIndex) {
    CUnit* unit = FindArmy(unitIndex) ? TheUnitList.GetUnit(unitIndex) : nullptr;
    // A standing unit is left alone, so it gets no needless stop order.
    if (unit && unit->IsMoving(false))
        unit->IssueCommand(kStop, 0, false);
}

// Looks at up to four towns near the unit and marches to the one with the least dangerous route.
// If each route is too dangerous, it takes the town closest to the retreat point. The march is
// ordered even if the army is in a battle.
void SbcCampaign::RetreatArmy(int32_t unitIndex) {
    const CUnit* unit = TheUnitList.GetUnit(unitIndex);
    const MapDecor* decor = TheUnitList.mapDecor.get();
    NearestList list(4);
    if (!unit || !decor || decor->FindTownsNear(unit->Location(), list) < 1)
        return;
    const FixedVec2 point = RetreatPoint(*unit);
    const FixedVec2* fallback = nullptr;
    const FixedVec2* safest = nullptr;
    int64_t fallbackYards = 0;
    int32_t lowest = kUnsafe;
    // The fallback and safest pointers lead into this vector, so it is filled completely before
    // the loop that sets them.
    std::vector<FixedVec2> corners;
    corners.reserve(static_cast<size_t>(list.count));
    for (int32_t i = 0; i < list.count; ++i)
        corners.push_back(TownCorner(decor->townIndex->points[static_cast<size_t>(
            list.entries[static_cast<size_t>(i)].index)]));
    for (const FixedVec2& corner : corners) {
        const int64_t yards = FixedPos::ToInt(FixedVec2::DistanceYards(point, corner));
        if (!fallback || yards < fallbackYards) {
            fallback = &corner;
            fallbackYards = yards;
        }
        const int32_t danger = RetreatRouteDanger(unit->Location(), corner, unit->m_key.levels[0]);
        // Equal dangers keep the earlier town: 25, 1000, 20 and 20 choose the third.
        if (danger < lowest) {
            safest = &corner;
            lowest = danger;
        }
    }
    const FixedVec2* target = safest ? safest : fallback;
    if (target)
        MarchArmy(*target, unitIndex, true);
}

int32_t SbcCampaign::RetreatRouteDanger(FixedVec2 from, FixedVec2 to, int32_t side) const {
    GridPathFinder finder(0);
    // Start and goal begin as the raw points, and FindRoad is then given each of them to move onto
    // a road.
    FixedVec2 start = from;
    FixedVec2 goal = to;
    FindRoad(finder, from, start);
    FindRoad(finder, to, goal);
    std::vector<FixedVec2> route;
    finder.Start(start, &route, goal);
    FindPath(finder);
    // The fourth route point is read below, so a shorter route is scored 0 here.
    if (route.size() < 4)
        return 0;
    const FixedPos seen = TheUnitList.visibility;
    int32_t danger = 0;
    for (const CampaignArmy& army : armies) {
        const CUnit* unit = TheUnitList.GetUnit(army.unitIndex);
        if (!unit || army.key.levels[0] == side)
            continue;
        const FixedVec2 at = unit->Location();
        // An enemy counts when the fourth route point is nearer to it than the first, that is,
        // when the march begins by approaching it.
        if (!(FixedVec2::DistanceSq(at, route[3]) < FixedVec2::DistanceSq(at, route[0])))
            continue;
        const FixedPos yards = FixedVec2::DistanceYards(at, route[3]);
        // With a visibility of 400, an enemy under 800 yards from the fourth point makes the route
        // unsafe at once, one from 800 to below 2000 adds 20, and one from 2000 adds 5. Enemies at
        // 1500 and 2500 yards give 25.
        if (yards < FixedPos::MulInt(seen, 2))
            return kUnsafe;
        danger += yards >= FixedPos::MulInt(seen, 5) ? 5 : 20;
    }
    return danger;
}
