// Callbacks of a unit's poses and ground: the pose fields handed out by
// address, points around the anchor, and whether ground can take the unit.
#include "game/battle/AiUnitEntries.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"
#include "game/map/MapTypes.h"
#include "game/units/UnitPlacement.h"

namespace {

// Tells the AI where a unit is and where it is headed, what its ground is worth, and which spots
// could take it. The pose and mark point getters hand out the addresses of live fields, so a write
// through them changes the unit at once, past the setters. The setters read the caller's pose or
// point and pass on its value. Searches write their output point only on success and answer 0
// otherwise.
constexpr int32_t kFortCover = 100;
constexpr uint8_t kRoadKindSearchedAsForts = 4;
constexpr uint8_t kFortKind = 8;
constexpr double kSlowGround = -0.1;

VuxPose* LeadPose(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    // Null for a missing unit and also for one without men, so the caller must test it even when
    // the handle is good.
    return unit ? PoseHandle(LeadPoseOf(*unit)) : nullptr;
}
VuxPose* Destination(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    return unit ? PoseHandle(DestinationPoseOf(*unit)) : nullptr;
}
VuxPose* OwnDestination(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    // Stays with the unit's own field, where Destination gives the first rider's for a courier
    // unit that has riders.
    return unit ? PoseHandle(&unit->m_destination) : nullptr;
}
VuxPoint* MarkPoint(VuxUnit* u) {
    CUnit* unit = UnitOf(u);
    return unit ? PointHandle(&unit->m_guardTarget) : nullptr;
}
VuxUnit* SetMarkPoint(VuxUnit* u, VuxPoint* point) {
    CUnit* unit = UnitOf(u);
    // The handle comes back only when the point was stored; null reports that nothing changed.
    if (!unit || !point)
        return nullptr;
    unit->m_guardTarget = ReadPoint(point);
    return u;
}
int32_t FindNearestRoad(VuxUnit* u, int32_t kind, int32_t yards, VuxPoint* out) {
    const CUnit* unit = UnitOf(u);
    if (!unit || !out)
        return 0;
    CellXY cell;
    PosToCell(cell, unit->Location());
    // Kind 4 is searched with filter 8. Other kinds serve as their own filter, cut to the low
    // byte.
    const uint8_t filter =
        kind == kRoadKindSearchedAsForts ? kFortKind : static_cast<uint8_t>(kind);
    // The bound is a squared distance in map units: 100 yards are scaled by UnitsPerYard first and
    // squared after. Negative yards give a bound of 0.
    const FixedPos bound = SquareSaturated(YardsToUnitsSaturated(yards));
    // The cell is both the start of the search and its result, so the point written below is only
    // as fine as a map cell.
    if (!FindNearestRoadPoint(TheMap, cell, filter, unit->m_key.levels[0], bound))
        return 0;
    FixedVec2 corner;
    CellToPos(corner, cell);
    WritePoint(out, corner);
    return 1;
}
int32_t CanEnter(VuxUnit* u, VuxPoint* point) {
    CUnit* unit = UnitOf(u);
    if (!unit)
        return 0;
    // Without a point the question is about the unit as it stands, answered by its footprint.
    return TruthOf(point ? CanEnterTile(ReadPoint(point), *unit) : unit->CheckFootprint(0));
}
int32_t Passable(VuxUnit* u, VuxPoint* point) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && point && IsPassable(ReadPoint(point), *unit));
}
int32_t CanEnterCell(VuxUnit* u, VuxPoint* point) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && point && SpotIsFree(ReadPoint(point), *unit, false));
}
int32_t TileFree(VuxUnit* u, VuxPose* placement) {
    const CUnit* unit = UnitOf(u);
    return TruthOf(unit && placement && CanStandAt(ReadPose(placement), *unit));
}
int32_t Cover(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    if (!unit || unit->IsCommander())
        return 0;
    // A fort's flat cover of 100 replaces the men's own cover and is not added to it.
    return unit->m_flags & kWorkHoldingFort ? kFortCover : unit->ManCover(1);
}
int32_t TerrainValue(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    if (!unit || unit->IsCommander())
        return 0;
    // Tested before the cell, so a unit in a fort gets the same 100 here as from Cover, whatever
    // the ground beneath it.
    if (unit->m_flags & kWorkHoldingFort)
        return kFortCover;
    return unit->m_cell ? unit->m_cell->terrainValue : 0;
}
int32_t OnSlowGround(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    // The cell is tested first because SpeedMod needs a real one. A modifier of -0.2 counts as
    // slow, -0.05 does not.
    return TruthOf(unit && unit->m_cell &&
                   FixedPos::LessThanReal(MapBrush::SpeedMod(*unit->m_cell), kSlowGround));
}
int32_t FindOpenSpot(VuxUnit* u, VuxPose* placement, VuxPoint* out, int32_t flag) {
    const CUnit* unit = UnitOf(u);
    if (!unit || !placement || !out)
        return 0;
    // The search fills a local point, so the caller's `out` keeps its value when no spot is found.
    FixedVec2 spot;
    if (!FindOpenSpotNear(ReadPose(placement), *unit, spot, flag != 0))
        return 0;
    WritePoint(out, spot);
    return 1;
}
void ValidateRouteOf(VuxUnit* u) {
    if (CUnit* unit = UnitOf(u))
        ValidateRoute(*unit);
}

// A point `yards` from the formation anchor; the sides swap when the lead
// figure faces about.
template <FixedVec2 (*Point)(const FixedPose&, FixedPos),
          FixedVec2 (*Reversed)(const FixedPose&, FixedPos)>
void PointAround(VuxUnit* u, int32_t yards, VuxPoint* out) {
    const CUnit* unit = UnitOf(u);
    if (!unit || !out)
        return;
    // The lead figure decides for the whole unit; a unit without men counts as facing forward.
    const bool facesAbout = !unit->m_men.empty() && (unit->m_men[0].flags & kManReversed) != 0;
    const FixedPos distance = YardsToUnitsSaturated(yards);
    const FixedPose anchor = unit->FormationAnchor();
    // The anchor itself is not turned, so the opposite function makes up for it: with the lead
    // figure reversed, 50 yards to the left are taken as PointRight with 50.
    WritePoint(out, facesAbout ? Reversed(anchor, distance) : Point(anchor, distance));
}
void SetDestination(VuxUnit* u, VuxPose* placement) {
    if (CUnit* unit = UnitOf(u); unit && placement)
        unit->SetDestinationPlacement(ReadPose(placement));
}
void PlaceDestination(VuxUnit* u, VuxPose* placement) {
    if (CUnit* unit = UnitOf(u); unit && placement)
        unit->PlaceDestination(ReadPose(placement));
}

} // namespace

void FillUnitPlaceEntries(AiCallbackTable& t) {
    // Three slots share one function because a pose holds position and direction together. The
    // first gives the lead figure's pose, not the FormationAnchor() that PointAround measures
    // from.
    t.AiUnitFormationAnchor = LeadPose;
    t.AiUnitLocation = LeadPose;
    t.AiUnitFacing = LeadPose;
    t.AiUnitDestination = Destination;
    t.AiUnitOwnDestination = OwnDestination;
    t.AiUnitMarkPoint = MarkPoint;
    t.AiUnitFindNearestRoad = FindNearestRoad;
    t.AiUnitSetMarkPoint = SetMarkPoint;
    t.AiUnitCanEnter = CanEnter;
    t.AiUnitIsPassable = Passable;
    t.AiUnitCanEnterCell = CanEnterCell;
    t.AiUnitTileFree = TileFree;
    t.AiUnitCover = Cover;
    t.AiUnitTerrainValue = TerrainValue;
    t.AiUnitOnSlowGround = OnSlowGround;
    t.AiUnitFindOpenSpot = FindOpenSpot;
    t.AiUnitValidateRoute = ValidateRouteOf;
    // Each direction names its opposite second, and PointAround relies on that pairing when the
    // lead figure faces about.
    t.AiUnitPointLeft = PointAround<FixedPose::PointLeft, FixedPose::PointRight>;
    t.AiUnitPointRight = PointAround<FixedPose::PointRight, FixedPose::PointLeft>;
    t.AiUnitPointAhead = PointAround<FixedPose::PointAhead, FixedPose::PointBehind>;
    t.AiUnitPointBehind = PointAround<FixedPose::PointBehind, FixedPose::PointAhead>;
    t.AiUnitSetDestination = SetDestination;
    t.AiUnitPlaceDestination = PlaceDestination;
}
