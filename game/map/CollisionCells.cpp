// Registration of the collision objects in the map cells, the fort works'
// cells, and the queries over them.
#include "engine/core/QVEngine.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/fixed/Polygon.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/CollisionPolys.h"
#include "game/map/GroundHeight.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

// Sight cost written to every cell that an object claims.
constexpr int16_t kBlockedSight = 10000;

// The cell column or row of a coordinate, kept on the grid.
int32_t CellOn(FixedPos v) {
    // A coordinate off the map lands in the nearest border cell. GridWidth must be at least 1, or
    // the clamp bounds would be reversed; StampCollisionCells checks this before any cell is
    // worked out.
    const int64_t n = FixedPos::ToInt(FixedDiv(v, GridCellSize));
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, GridWidth - 1));
}

// Cells are stored column by column: with a width of 100, cell (2, 5) is entry 205. Nothing is
// checked here, so callers must pass coordinates already held on the grid.
MapCell& Cell(int32_t x, int32_t y) {
    return TheMap
        .cells[static_cast<size_t>(x) * static_cast<size_t>(GridWidth) + static_cast<size_t>(y)];
}

// The cell height is only ever raised, so the order in which objects claim a cell does not change
// it. The object's index is appended, since several objects may share a cell.
void Claim(int32_t x, int32_t y, const CollisionObj& object) {
    MapCell& cell = Cell(x, y);
    cell.sightCost = kBlockedSight;
    const int64_t top = FixedPos::ToInt(object.height);
    cell.height = std::max<int32_t>(
        cell.height, static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)));
    TheMap.cellObjects[CellKey({x, y})].push_back(object.index);
}

// Brings a point onto the map by whole map lengths. With a size of 1000, 2300 becomes 300 and -50
// becomes 950, while exactly 1000 stays. A size of zero or less has to return early, as the loops
// would never end.
void WrapPoint(FixedVec2& p) {
    const FixedPos m = FixedPos::FromInt(MapSize);
    if (m.raw <= 0) {
        return;
    }
    while (p.x > m) {
        p.x -= m;
    }
    while (p.y > m) {
        p.y -= m;
    }
    while (p.x.raw < 0) {
        p.x += m;
    }
    while (p.y.raw < 0) {
        p.y += m;
    }
}

// Claims the whole cell rectangle around the object, not just the cells its outline touches.
// Queries that need the exact shape must therefore test the polygon of each object they find in a
// cell.
void Register(const CollisionObj& object) {
    FixedVec2 low;
    FixedVec2 high;
    if (object.flags & kObjWalkableCircle) {
        // A circle keeps its centre in the first point and the square of its radius in the x of
        // the second, hence the root.
        const FixedPos r = FixedSqrt(object.poly[1].x);
        low = {object.poly[0].x - r, object.poly[0].y - r};
        high = {object.poly[0].x + r, object.poly[0].y + r};
    } else {
        low = high = object.poly[0];
        for (const FixedVec2& p : object.poly) {
            FixedVec2::LowerX(low, p.x);
            FixedVec2::LowerY(low, p.y);
            FixedVec2::RaiseX(high, p.x);
            FixedVec2::RaiseY(high, p.y);
        }
    }
    WrapPoint(low);
    WrapPoint(high);
    // One extra cell is claimed on each side, cut off at the grid's edge. An outline from column 5
    // to column 7 claims columns 4 to 8.
    const int32_t x0 = std::max(CellOn(low.x) - 1, 0);
    const int32_t y0 = std::max(CellOn(low.y) - 1, 0);
    const int32_t x1 = std::min(CellOn(high.x) + 1, GridWidth - 1);
    const int32_t y1 = std::min(CellOn(high.y) + 1, GridWidth - 1);
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            Claim(x, y, object);
        }
    }
    MpLog("%d,POLYADDED,%3.2f,%3.2f,%3.2f,%3.2f\n", CurrentGameTime, FixedPos::ToFloat(low.x),
          FixedPos::ToFloat(low.y), FixedPos::ToFloat(high.x), FixedPos::ToFloat(high.y));
}

// Twice the signed area of a quad of whole cell coordinates.
int64_t QuadArea2(const FixedVec2 (&quad)[4]) {
    // Sums the cross products of successive corners. The corners (0,0), (2,0), (2,3), (0,3) give 0
    // + 6 + 6 + 0 = 12, twice the area of 6. The sign depends on the direction of travel, and the
    // caller only asks whether the sum is zero.
    int64_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        const FixedVec2& a = quad[i];
        const FixedVec2& b = quad[(i + 1) % 4];
        sum += FixedPos::ToInt(a.x) * FixedPos::ToInt(b.y) -
               FixedPos::ToInt(b.x) * FixedPos::ToInt(a.y);
    }
    return sum;
}

// The cells inside the quadrilateral of the fort's extreme points.
void ClaimFort(int32_t fortId, const std::vector<const CollisionObj*>& objects) {
    const std::vector<FixedVec2>& first = objects.front()->poly;
    FixedVec2 ext[4];
    for (int i = 0; i < 4; ++i) {
        // Any point of the fort will do as a start value. A polygon with fewer than four points
        // repeats its last one: with three points, entry 3 takes point 2. The polygon must not be
        // empty; StampCollisionCells leaves empty ones out.
        ext[i] = first[std::min<size_t>(static_cast<size_t>(i), first.size() - 1)];
    }
    for (const CollisionObj* object : objects) {
        for (const FixedVec2& p : object->poly) {
            // The order is least x, least y, greatest x, greatest y. It goes round the fort, so
            // joining the points in turn gives its outline as a quad.
            ext[0] = p.x < ext[0].x ? p : ext[0];
            ext[1] = p.y < ext[1].y ? p : ext[1];
            ext[2] = p.x > ext[2].x ? p : ext[2];
            ext[3] = p.y > ext[3].y ? p : ext[3];
        }
    }
    MpLog("%d,FORTADDED,%3.2f,%3.2f,%3.2f,%3.2f\n", CurrentGameTime, FixedPos::ToFloat(ext[0].x),
          FixedPos::ToFloat(ext[1].y), FixedPos::ToFloat(ext[2].x), FixedPos::ToFloat(ext[3].y));
    FixedVec2 quad[4];
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
        const int32_t cx = CellOn(ext[i].x);
        const int32_t cy = CellOn(ext[i].y);
        // The corners are turned into cell coordinates because the polygon test below is made on
        // cell numbers, not on map positions.
        quad[i] = FixedVec2::FromInts(cx, cy);
        x0 = std::min(x0, cx);
        y0 = std::min(y0, cy);
        x1 = std::max(x1, cx);
        y1 = std::max(y1, cy);
    }
    // One object stands for the whole fort: the cells list the index of the last work, and only
    // its height raises them.
    const CollisionObj& last = *objects.back();
    // A work within one row or column of cells gives a quad without area,
    // which holds no cell: it claims the whole range instead.
    const bool flat = QuadArea2(quad) == 0;
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            // A fort in row 4 reaching from column 3 to column 6 is flat and claims all four of
            // those cells.
            if (flat || PointInPolygon(4, FixedVec2::FromInts(x, y), quad)) {
                // The cell keeps the fort id in eight bits, which is why ReadAttributes accepts no
                // id above 255. Where two forts overlap, the one stamped later owns the cell.
                Cell(x, y).brush = static_cast<uint8_t>(fortId);
                Claim(x, y, last);
            }
        }
    }
}

} // namespace

// Plain and walkable objects are registered first, in list order. Forts are only gathered then,
// because their quad needs the points of all works with the same id, and are stamped afterwards by
// rising id. If the cell array does not match the grid width, nothing is stamped, since Cell would
// index outside it.
void StampCollisionCells() {
    if (GridWidth <= 0 || TheMap.cells.size() != static_cast<size_t>(GridWidth) * GridWidth) {
        return;
    }
    std::map<int32_t, std::vector<const CollisionObj*>> forts;
    // Entry 0 is the blank object that BuildCollisionPolys puts in, so real objects start at 1.
    for (size_t i = 1; i < TheMap.collisionObjs.size(); ++i) {
        const CollisionObj& object = *TheMap.collisionObjs[i];
        if (object.poly.empty()) {
            continue;
        }
        if (object.flags & kObjFortWork) {
            forts[object.fortIdx].push_back(&object);
        } else {
            Register(object);
        }
    }
    for (const auto& [fortId, objects] : forts) {
        ClaimFort(fortId, objects);
    }
    QV.gameEngine.UpdateEntities(0.0f);
}

// Only objects listed in the cells under the four corners are tested. The extra border cells
// claimed by Register bring in objects that lie close to a corner's cell. A cell without an entry
// holds no object, and walkable objects never make the quad unclear.
bool IsQuadClear(const FixedVec2 (&quad)[4]) {
    for (const FixedVec2& corner : quad) {
        CellXY cell;
        const auto found = TheMap.cellObjects.find(CellKey(PosToCell(cell, corner)));
        if (found == TheMap.cellObjects.end()) {
            continue;
        }
        for (const int32_t index : found->second) {
            const CollisionObj& object = *TheMap.collisionObjs[static_cast<size_t>(index)];
            if ((object.flags & kObjBlocking) && QuadIntersectsPolygonList(quad, object.poly)) {
                return false;
            }
        }
    }
    return true;
}

bool GetCollisionPolyAt(std::vector<FixedVec2>& out, FixedVec2 position) {
    const CollisionObj* object = FindCellObject(position);
    if (!object || !PointInPolygonList(object->poly, position)) {
        return false;
    }
    // The outline is copied, so it stays valid after the objects are freed. On failure the
    // caller's list is left as it was.
    out = object->poly;
    return true;
}

// Both go together because the cell lists hold indices into the object list. The heights, sight
// costs and brushes already written to the cells stay.
void FreeCollisionObjs() {
    TheMap.collisionObjs.clear();
    TheMap.cellObjects.clear();
}

void DrawCollisionPolys() {
    const uint32_t previous = QV.graphics.color;
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(255, 255, 0));
    for (size_t i = 1; i < TheMap.collisionObjs.size(); ++i) {
        const CollisionObj& object = *TheMap.collisionObjs[i];
        if (!(object.flags & kObjBlocking)) {
            continue;
        }
        const float y = FixedPos::ToFloat(object.height) + 20.0f;
        for (size_t p = 0; p < object.poly.size(); ++p) {
            const FixedVec2& a = object.poly[p];
            // The remainder joins the last point back to the first and so closes the outline.
            const FixedVec2& b = object.poly[(p + 1) % object.poly.size()];
            const D3DXVECTOR3 from(FixedPos::ToFloat(a.x), y, FixedPos::ToFloat(a.y));
            const D3DXVECTOR3 to(FixedPos::ToFloat(b.x), y, FixedPos::ToFloat(b.y));
            QV.graphics.Line3D(&from, &to);
        }
    }
    QV.graphics.SetColor(previous);
}
