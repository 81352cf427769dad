/*
 * Answers what lies at a map position by combining three sources: the terrain's height, the grid
 * cell with its stored height and brush, and the collision objects registered at that cell. Both
 * height queries pick a starting height and pass it through RaiseByObjects, which can only lift
 * it. Missing terrain gives height 0, a missing cell or brush gives the shared empty brush, and a
 * missing object gives null. The high ground search is built from these same queries.
 */
#include "game/map/GroundHeight.h"

#include "engine/world/terrain/QVTerrain.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/Polygon.h"
#include "game/map/BattleMap.h"

namespace {

// Has static lifetime, so the references handed out by TerrainAt and TerrainAtCell stay valid
// after the call.
const MapBrush kEmptyBrush{};

bool StrictlyInsideMap(FixedVec2 p) {
    const FixedPos size = FixedPos::FromInt(MapSize);
    return p.x.raw > 0 && p.x < size && p.y.raw > 0 && p.y < size;
}

// For a circle, poly[0] is the centre and poly[1].x the squared radius: a stored 25 covers points
// nearer than 5. The circle flag wins over the polygon flag, and a circle with fewer than two
// points raises nothing.
bool ObjectRaisesGround(const CollisionObj& object, FixedVec2 position) {
    if (object.flags & kObjWalkableCircle) {
        return object.poly.size() >= 2 &&
               FixedVec2::DistanceSq(object.poly[0], position) < object.poly[1].x;
    }
    return (object.flags & kObjWalkablePolygon) && PointInPolygonList(object.poly, position);
}

const CollisionObj* ObjectAt(const BattleMap& map, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < map.collisionObjs.size()
               ? map.collisionObjs[static_cast<size_t>(index)].get()
               : nullptr;
}

const std::vector<int32_t>* ObjectsAt(const BattleMap& map, FixedVec2 position) {
    CellXY cell;
    const auto found = map.cellObjects.find(CellKey(PosToCell(cell, position)));
    return found == map.cellObjects.end() ? nullptr : &found->second;
}

// Raises the height to the top of every walkable object under the position.
FixedPos RaiseByObjects(const BattleMap& map, FixedPos height, FixedVec2 position) {
    // Positions on or beyond the map's edge keep the height they came with, even if an object
    // reaches there.
    if (map.cells.empty() || !StrictlyInsideMap(position)) {
        return height;
    }
    const std::vector<int32_t>* objects = ObjectsAt(map, position);
    if (!objects) {
        return height;
    }
    for (const int32_t index : *objects) {
        const CollisionObj* object = ObjectAt(map, index);
        if (object && ObjectRaisesGround(*object, position) && object->height > height) {
            height = object->height;
        }
    }
    return height;
}

FixedPos TerrainHeight(const Quorvane::QVTerrain& terrain, FixedVec2 position) {
    return FixedPos::FromFloat(
        terrain.GetHeight(FixedPos::ToFloat(position.x), FixedPos::ToFloat(position.y)));
}

// Only the flat index is tested, not each coordinate: at width 100 the cell (0, 100) gives index
// 100, which is cell (1, 0). A caller that may hold a cell off the grid must test x and y first,
// as TerrainAtCell does.
const MapCell* CellAt(const BattleMap& map, CellXY cell) {
    const size_t index =
        static_cast<size_t>(cell.x) * static_cast<size_t>(GridWidth) + static_cast<size_t>(cell.y);
    return index < map.cells.size() ? &map.cells[index] : nullptr;
}

} // namespace

FixedPos GroundHeightAt(const BattleMap& map, FixedPos& out, FixedVec2 position) {
    out = FixedPos{};
    if (!map.terrain) {
        return out;
    }
    out = RaiseByObjects(map, TerrainHeight(*map.terrain, position), position);
    return out;
}

void GroundHeightAtXY(FixedPos x, FixedPos y, FixedPos& out, const BattleMap& map) {
    GroundHeightAt(map, out, FixedVec2{x, y});
}

FixedPos LosGroundHeightAt(const BattleMap& map, FixedPos& out, FixedVec2 position) {
    out = FixedPos{};
    if (!map.terrain) {
        return out;
    }
    CellXY cell;
    const MapCell* stored = map.cells.empty() ? nullptr : CellAt(map, PosToCell(cell, position));
    // The stored height is one whole number per cell, so positions in the same cell start level.
    // The terrain is asked only when there is no grid or no such cell.
    const FixedPos start =
        stored ? FixedPos::FromInt(stored->height) : TerrainHeight(*map.terrain, position);
    out = RaiseByObjects(map, start, position);
    return out;
}

const MapBrush& TerrainAt(FixedVec2 position, const BattleMap& map) {
    CellXY cell;
    const MapCell* stored = map.cells.empty() ? nullptr : CellAt(map, PosToCell(cell, position));
    const MapBrush* brush = stored ? map.Brush(stored->brush) : nullptr;
    return brush ? *brush : kEmptyBrush;
}

const MapBrush& TerrainAtCell(CellXY cell) {
    const bool onGrid = cell.x >= 0 && cell.y >= 0 && cell.x < GridWidth && cell.y < GridWidth;
    const MapCell* stored = onGrid ? CellAt(TheMap, cell) : nullptr;
    const MapBrush* brush = stored ? TheMap.Brush(stored->brush) : nullptr;
    return brush ? *brush : kEmptyBrush;
}

const CollisionObj* FindCellObject(FixedVec2 position) {
    const std::vector<int32_t>* objects = ObjectsAt(TheMap, position);
    if (!objects) {
        return nullptr;
    }
    for (const int32_t index : *objects) {
        const CollisionObj* object = ObjectAt(TheMap, index);
        if (object && (object->flags & kObjBlocking)) {
            return object;
        }
    }
    return nullptr;
}

bool IsInsideMapObject(FixedVec2 position) {
    // The road test comes first, so a road cell answers false even where an object's polygon
    // covers it.
    if (TerrainAt(position, TheMap).flags & kBrushRoad) {
        return false;
    }
    const CollisionObj* object = FindCellObject(position);
    return object && PointInPolygonList(object->poly, position);
}

int32_t TerrainSampleCount() {
    return TerrainWidth;
}

// Divides by TerrainWidth, which must not be 0. The height returned belongs to the position as
// given, not to the sample coordinates.
void WorldToSamples(FixedVec2 position, FixedPos& outHeight, FixedVec2& outSamples) {
    outSamples = {FixedPos::DivInt(position.x, TerrainWidth),
                  FixedPos::DivInt(position.y, TerrainWidth)};
    GroundHeightAt(TheMap, outHeight, position);
}

void SamplesToWorld(FixedVec2& outPosition, FixedPos& outHeight, FixedVec2 samples) {
    outPosition = {FixedPos::MulInt(samples.x, TerrainWidth),
                   FixedPos::MulInt(samples.y, TerrainWidth)};
    GroundHeightAt(TheMap, outHeight, outPosition);
}

bool FindHighGroundNear(FixedVec2& position, int n) {
    // Must precede WorldToSamples, which divides by this width.
    if (TerrainWidth <= 0) {
        return false;
    }
    FixedPos height;
    FixedVec2 base;
    WorldToSamples(position, height, base);
    const FixedPos samples = FixedPos::FromInt(TerrainWidth);
    const FixedPos slowest = FixedPos::FromDouble(-0.1);
    FixedPos best;
    FixedVec2 bestPosition;
    for (int i = -n; i <= n; ++i) {
        for (int j = -n; j <= n; ++j) {
            // The base keeps its fraction, so candidates lie whole sample steps from the position
            // itself, which is tried too at offset (0, 0). One step is TerrainWidth world units; n
            // = 2 gives 25 candidates.
            const FixedVec2 candidate = base + FixedVec2::FromInts(i, j);
            if (candidate.x.raw <= 0 || candidate.x >= samples || candidate.y.raw <= 0 ||
                candidate.y >= samples) {
                continue;
            }
            FixedVec2 world;
            SamplesToWorld(world, height, candidate);
            // The strict comparison keeps the first of equally high candidates, in order of i and
            // then j. As `best` starts at 0, ground at or below 0 is not accepted.
            if (MapBrush::SpeedMod(TerrainAt(world, TheMap)) >= slowest && height > best) {
                best = height;
                bestPosition = world;
            }
        }
    }
    if (best.raw <= 0) {
        return false;
    }
    position = bestPosition;
    return true;
}
