// The loaded battlefield: the engine terrain and camera, the cell grid, the
// brushes and forts, the collision objects and road points, and the map
// definition's global tables.
#pragma once

#include "game/foundation/kdtree/KdTree.h"
#include "game/map/MapTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {
class QVCamera;
class QVTerrain;
} // namespace Quorvane

// Road points are cells with kind bits: 1 road brush, 2 water brush (0x80),
// 4 fort, 0x10 cover of 30 or more.
using RoadPoint = KdPoint;
enum RoadPointKind : uint8_t {
    kPointRoad = 0x01,
    kPointWater = 0x02,
    kPointFort = 0x04,
    kPointCover = 0x10,
};

struct BattleMap {
    // The camera's ground view quadrilateral.
    FixedVec2 viewQuad[4] = {};
    // Null until the cell pass finds road points.
    std::unique_ptr<KdTree> roadPoints;
    // GridWidth x GridWidth cells, cell (cx, cy) at cx x GridWidth + cy.
    std::vector<MapCell> cells;
    // kBrushCount entries, null for unused ids.
    std::vector<std::unique_ptr<MapBrush>> brushes;
    // Entry 0 is an empty placeholder.
    std::vector<std::unique_ptr<CollisionObj>> collisionObjs;
    // Cell key cx x 100000 + cy -> object indices in registration order.
    std::unordered_map<int32_t, std::vector<uint16_t>> cellObjects;
    std::string csvFile;
    std::string grayscaleFile;
    Quorvane::QVCamera* camera = nullptr;
    // The "worldwrap" option: 0 stops the terrain and entities wrapping.
    int32_t worldWrap = 1;
    // Far clip distance and far edge of the view quad (world units).
    int32_t viewDistance = 75000;
    // Half the side of the terrain window the engine draws (grid points).
    int32_t terrainViewSize = 256;
    // The "objects" debug setting: 0 hides every map object.
    int32_t showObjects = 1;
    // Null when the level has no terrain.
    Quorvane::QVTerrain* terrain = nullptr;

    // The brush of an id, or null.
    MapBrush* Brush(int32_t id) const;
};

extern BattleMap TheMap;

// Per brush id: 0 road, -1 other, -2 the water brush 25; the blocked-brush
// table of the grid path finder.
extern std::array<int32_t, kBrushCount> RoadTable;
extern std::vector<FortLine> FortLines;
extern std::vector<MapObjectivePt> MapObjectives;
// Names by side (from 1), then by army.
extern std::vector<std::vector<std::vector<std::string>>> ReplacementRoster;

// Colours of the on-screen message panel.
struct MessagePanelColours {
    uint32_t normal = 0;
    uint32_t dark = 0;
    uint32_t lite = 0;
};
extern MessagePanelColours MessageColours;
