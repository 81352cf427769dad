// One figure's step: along its facing, sliding along the wall of a building
// it would enter; the following step of a figure behind a wheeling anchor;
// and the boxes laid round a unit's figures.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedCross.h"
#include "game/foundation/fixed/FixedTrig.h"
#include "game/foundation/fixed/Polygon.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GroundHeight.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/MarchGeometry.h"
#include "game/units/UnitForts.h"

#include <algorithm>
#include <cmath>

namespace {

// False off a fort as well as on a fort this unit may not use, so a true result means the position
// lies in a fort open to the unit.
bool UsableFort(const CUnit& unit, FixedVec2 position) {
    const MapBrush& brush = TerrainAt(position, TheMap);
    return brush.IsFort() && CanUseFort(unit, brush);
}

// The slide direction along the first wall the move crosses; zero when the
// move crosses none.
FixedVec2 WallDirection(const std::vector<FixedVec2>& poly, FixedVec2 from, FixedVec2 to,
                        FixedVec2 facing) {
    // The modulo joins the last point back to the first, so the closing wall is tested too. A
    // cross product of zero, an end exactly on the wall's line, counts as crossing; only two ends
    // strictly on the same side skip the wall.
    for (size_t i = 0; i < poly.size(); ++i) {
        const FixedVec2 a = poly[i];
        const FixedVec2 b = poly[(i + 1) % poly.size()];
        const int64_t before = FixedCross(a, b, from);
        const int64_t after = FixedCross(a, b, to);
        if ((before < 0 && after < 0) || (before > 0 && after > 0))
            continue;
        const FixedVec2 wall = DirectionTo(a, b);
        // A wall can be followed either way, so the end nearer the facing wins. Facing (0,1) along
        // a wall (0,-1) gives along 4 and against 0, so the slide is (0,1). A tie keeps the wall's
        // own direction.
        const FixedPos along = FixedVec2::LengthSq(facing - wall);
        const FixedPos against = FixedVec2::LengthSq(facing + wall);
        return against < along ? -wall : wall;
    }
    return {};
}

} // namespace

// Tries the step on a copy of the pose and commits it only if no wall stops it; otherwise the
// figure turns and steps along the wall from its old position.
void CUnit::StepFigure(int figure, const FixedPose* slotPose, bool* blocked, FixedPos step) {
    if (figure < 0 || figure >= m_figureSlots || static_cast<size_t>(figure) >= m_men.size())
        return;
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    // A zero facing gives no direction to step along, so the figure gets a default one first.
    if (FixedVec2::IsZero(man.pose.facing))
        man.pose.facing = FixedVec2::FromInts(0, 1);
    const FixedVec2 from = man.pose.position;
    FixedPose moved = man.pose;
    StepAlongDir(step, moved);
    moved.position.x = std::max(moved.position.x, FixedPos{});
    moved.position.y = std::max(moved.position.y, FixedPos{});
    // This tests the slot the figure is heading for, not the step itself. The flag is only raised
    // here, so the caller must clear it beforehand. Figure 0 is not tested.
    if (figure > 0 && slotPose && blocked) {
        const MapBrush& brush = TerrainAt(slotPose->position, TheMap);
        if (brush.IsFort() ? !CanUseFort(*this, brush) : IsInsideMapObject(slotPose->position))
            *blocked = true;
    }
    // A move that starts and ends in usable forts skips the wall test, so a garrison is not held
    // up by its own walls.
    if (!(UsableFort(*this, from) && UsableFort(*this, moved.position))) {
        const CollisionObj* object = FindCellObject(moved.position);
        // Only a move from outside to inside is stopped. A figure already within the outline can
        // therefore still walk out.
        if (object && object->poly.size() >= 3 &&
            PointInPolygonList(object->poly, moved.position) &&
            !PointInPolygonList(object->poly, from)) {
            // The slide of the previous step is kept while the wall still blocks, so the figure
            // goes on the same way instead of choosing anew. The first unhindered step clears it
            // below.
            FixedVec2 slide = man.stepVector;
            if (FixedVec2::IsZero(slide))
                slide = WallDirection(object->poly, from, moved.position, man.pose.facing);
            if (!FixedVec2::IsZero(slide)) {
                man.stepVector = slide;
                man.pose.facing = slide;
                StepAlongDir(step, man.pose);
                return;
            }
        }
    }
    man.pose.position = moved.position;
    man.stepVector = {};
}

FixedPos CUnit::WheelArcPoint(FixedVec2 figure, FixedVec2 anchor, FixedVec2 slot, FixedPos depth) {
    const FixedPos a = FixedVec2::Distance(figure, anchor);
    const FixedPos fallback = a - depth;
    if (slot == anchor || depth <= FixedPos{})
        return fallback;
    const double cosine =
        FixedPos::ToDouble(FixedVec2::Dot(DirectionTo(figure, slot), DirectionTo(figure, anchor)));
    // Fixed-point rounding can push the cosine just past 1, where acos has no answer.
    if (!std::isfinite(cosine) || cosine < -1.0 || cosine > 1.0)
        return fallback;
    const FixedPos theta = FixedPos::FromDouble(std::acos(cosine));
    const FixedPos sinTheta = FixedSin(theta);
    // With no angle between the two lines the division is impossible, and the straight distance a
    // - depth is the exact answer for a slot in the anchor's direction.
    if (sinTheta.raw == 0)
        return fallback;
    const double arg = FixedPos::ToDouble(FixedDiv(FixedMul(a, sinTheta), depth));
    // Beyond 1 the line passes the anchor without coming within depth: a distance of 10 at 30
    // degrees with depth 4 gives 1.25.
    if (!std::isfinite(arg) || arg < -1.0 || arg > 1.0)
        return fallback;
    const FixedPos phi = FixedPos::FromDouble(std::asin(arg));
    return FixedDiv(FixedMul(depth, FixedSin(phi - theta)), sinTheta);
}

// The slots hold the whole points with least x, least y, greatest x and greatest y, in that order.
// The tests are independent because one point may take several slots; on a tie the earlier point
// stays.
void CUnit::UpdateExtremes(std::array<FixedVec2, 4>& extremes, FixedVec2 point) {
    if (point.x < extremes[0].x)
        extremes[0] = point;
    if (point.y < extremes[1].y)
        extremes[1] = point;
    if (point.x > extremes[2].x)
        extremes[2] = point;
    if (point.y > extremes[3].y)
        extremes[3] = point;
}

// Seeds the low slots with the map's far corner and the high slots with zero, so that points
// within the map replace them in UpdateExtremes.
void CUnit::ResetFootprintBox(std::array<FixedVec2, 4>& box) {
    const FixedPos size = FixedPos::FromInt(MapSize);
    box = {FixedVec2{size, size}, FixedVec2{size, size}, FixedVec2{}, FixedVec2{}};
}

// Lays the formation out round the middle of the map and returns least x, least y, greatest x,
// greatest y. An id of -1 means the unit's present formation; a bad id is logged and leaves a box
// of one point.
FixedBox CUnit::FormationExtent(FixedBox& out, int formationId) {
    const FormationDef* formation = nullptr;
    if (formationId == -1) {
        formation = EffectiveFormation();
    } else if (formationId < 0 ||
               static_cast<size_t>(formationId) >= App.drills->formations.size()) {
        Log("BAD FORMATION ID: %d", formationId);
    } else {
        formation = &App.drills->formations[static_cast<size_t>(formationId)];
    }
    const FixedPos half = FixedPos::FromInt(MapSize / 2);
    std::array<FixedPose, kMaxFigureSlots> poses{};
    poses[0] = FixedPose{{half, half}, FixedVec2::FromInts(0, 1)};
    out = {half, half, half, half};
    // The clamp keeps the slot index inside the poses array, and without a formation only the
    // middle point counts.
    const int inUse = formation ? std::clamp<int>(m_figureCount, 1, kMaxFigureSlots) : 1;
    for (int i = 1; i < inUse; ++i) {
        // Each slot is placed from its anchor's pose, so an anchor must have a lower number than
        // the slots that hang on it; a later one would still be at zero.
        const FixedVec2 at = formation->SlotPosition(
            i, poses[static_cast<size_t>(formation->AnchorSlot(i))], {}, {}, MapSize);
        poses[static_cast<size_t>(i)] = FixedPose{at, FixedVec2::FromInts(0, 1)};
        out = {std::min(out[0], at.x), std::min(out[1], at.y), std::max(out[2], at.x),
               std::max(out[3], at.y)};
    }
    return out;
}
