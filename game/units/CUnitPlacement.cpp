// A unit's own placement steps: a usable destination, the footprint test,
// the formation it keeps while moving, and the about-face test.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/BattleMap.h"
#include "game/map/CollisionPolys.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/MarchGeometry.h"
#include "game/units/UnitForts.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitTypes.h"

namespace {

// Settles where a unit may stand and which formation it uses on the way. PlaceDestination stores a
// requested pose in m_destination and then corrects its position: a fort pulls it to the fort's
// point, and an occupied spot gives way to a free one. EffectiveFormation compares that same
// m_destination with the present location to choose between the set formation and the marching
// one, and CanAboutFace builds on its answer. The footprint test looks at the ground the unit
// covers now, not at the destination.
constexpr int kFortSpreadYards = 20;
constexpr int kFortSnapTag = 111;
constexpr int kReserveCode = 13;
constexpr int kBlockedTicks = 1080;
constexpr int kMovementFormation = 1;
constexpr int kMovingFormationYards = 100;
constexpr int kTargetKeepOut = 5;

} // namespace

void CUnit::PlaceDestination(const FixedPose& pose, bool strict) {
    m_destination = pose;
    const MapBrush& brush = TerrainAt(pose.position, TheMap);
    if (brush.IsFort()) {
        m_destination.position = {brush.fortX, brush.fortY};
        // The distance from the fort's point is drawn at random between 0 and 20 yards; without
        // it, units sent to one fort would all get the same point.
        StepAlongDir(RandFixedRange(FixedPos{}, FixedPos::MulInt(UnitsPerYard, kFortSpreadYards),
                                    kFortSnapTag),
                     m_destination);
    } else if ((m_flags & kWorkHoldingFort) && m_cell && m_cell->IsFort()) {
        // The new destination is not a fort, so the unit gives up the one in its present cell as
        // soon as the order is placed, before it has moved.
        m_flags &= ~kWorkHoldingFort;
        UpdateFortOccupancy(*m_cell, m_key.levels[0], m_id, false);
    }
    // Two fallbacks follow, each used only while the spot is still taken: the hex search, then
    // FindOpenSpotNear. If both fail, the destination becomes the unit's own location, so it stays
    // put instead of heading for an occupied spot.
    if (!SpotIsFree(m_destination.position, *this, strict)) {
        if (TheHex)
            TheHex->FindFreeSpotNear(m_destination.position, m_id, m_key.levels[0], m_tiles);
        if (!SpotIsFree(m_destination.position, *this, strict)) {
            FixedVec2 open;
            m_destination.position =
                FindOpenSpotNear(m_destination, *this, open, true) ? open : Location();
        }
    }
    if (BranchType() == kBranchInfantry && !IsCommander() && IsDeployed() &&
        !m_enemiesSeen.entries.empty() && TheHex) {
        // An empty previous list is filled from the current tiles first, because StampUnit is
        // handed m_tilesPrev.
        if (TileListEmpty(m_tilesPrev))
            m_tilesPrev = m_tiles;
        TheHex->StampUnit(m_id, m_key.levels[0], kReserveCode, OwnDestination(), m_tilesPrev, false,
                          IsCommander(), IsArtillery());
    }
}

bool CUnit::CheckFootprintQuad(const FixedVec2 (&quad)[4]) {
    const MapBrush* under = BrushUnder();
    const bool open = !under || CellIsOpen(*under);
    // A fort this unit can use passes without the quad test. Other open ground needs a clear quad,
    // and with no brush underneath the quad alone decides.
    if (open && ((under && CanUseFort(*this, *under)) || IsQuadClear(quad)))
        return true;
    m_blockedTicks = kBlockedTicks;
    return false;
}

bool CUnit::CheckFootprint(int) {
    const FixedVec2 quad[4] = {m_extremes[0], m_extremes[1], m_extremes[2], m_extremes[3]};
    return CheckFootprintQuad(quad);
}

// The marching formation is the class's entry 1. Without a class, without that entry or with an
// index outside the drill table, m_formation is returned as it is, which may be null, so callers
// must check.
const FormationDef* CUnit::EffectiveFormation() const {
    const FormationDef* current = m_formation;
    if (!current || !m_classType || m_classType->formations.size() <= kMovementFormation)
        return current;
    const int32_t movement = m_classType->formations[kMovementFormation];
    if (movement < 0 || static_cast<size_t>(movement) >= App.drills->formations.size())
        return current;
    const FormationDef* marching = &App.drills->formations[static_cast<size_t>(movement)];
    const FixedVec2 at = Location();
    const bool moving = at != m_destination.position;
    if (current->switchWhileMoving && moving)
        return marching;
    const FixedPos near = FixedSquare(FixedPos::MulInt(UnitsPerYard, kMovingFormationYards));
    if (current->keepFormation || !moving ||
        FixedVec2::DistanceSq(at, m_destination.position) < near)
        return current;
    // The value in near is already squared, so the factor 5 applies to the square: 5 x 10000 =
    // 50000 square yards, a radius of about 224 yards and not 500.
    if (m_targets.closestId >= 0 && !m_targets.entries.empty() &&
        m_targets.closestDistance <= FixedPos::MulInt(near, kTargetKeepOut))
        return current;
    return marching;
}

bool CUnit::CanAboutFace() const {
    if (m_state != 1 && m_state != 4)
        return false;
    const FormationDef* formation = EffectiveFormation();
    const int figure = formation ? formation->aboutFaceFigure : 0;
    // A figure of 0 or less, as when there is no formation, means no about-face. The upper checks
    // keep the index inside m_men, which is read next.
    if (figure <= 0 || figure >= m_figureSlots || static_cast<size_t>(figure) >= m_men.size())
        return false;
    const MapBrush& brush = TerrainAt(m_men[static_cast<size_t>(figure)].pose.position, TheMap);
    return !(brush.flags & kBrushNoStanding);
}

int CUnit::CompassQuarterOf(const CUnit* other) const {
    if (!other)
        return CompassQuarter(nullptr, *this);
    const FixedPose pose{other->Location(), {}};
    return CompassQuarter(&pose, *this);
}

void CUnit::MoveToCommander() {
    // The order is not forced, so SetDestination ignores it for a unit under human command.
    if (m_superior)
        SetDestination(0, false, true, m_superior->FormationAnchor());
}
