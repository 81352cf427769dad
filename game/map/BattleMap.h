// The loaded battlefield: the engine terrain and camera, the cell grid, the
// brushes and forts, the collision objects and road points, and the map
// definition's global tables.
#pragma once

#include "game/foundation/kdtree/KdTree.h"
#include "game/map/CHex.h"
#include "game/map/LineOfSight.h"
#include "game/map/MapTypes.h"
#include "platform/d3dx9/D3DXMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {
class QVCamera;
class QVLight;
class QVMaterial;
class QVTerrain;
} // namespace Quorvane

// The AI tile grid; built by the map code.
class CHex;

// One square of the coarse grid, 16384 world units on a side.
struct CoarseCell {
    // (x0, y0), (x0, y1), (x1, y1), (x1, y0).
    FixedVec2 corners[4] = {};
    // Set each battle frame when the cell touches the view quad.
    uint8_t visible = 0;
    // Map decoration items registered in the cell.
    std::vector<void*> items;
};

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
    std::unordered_map<int32_t, std::vector<int32_t>> cellObjects;
    std::string mapName;
    // The AI tile grid; made by the map-settings load once the map's extent
    // is known, freed with the level.
    std::unique_ptr<CHex> aiGrid;
    std::string csvFile;
    std::string grayscaleFile;
    std::string minimapFile;
    std::vector<std::string> roadMaps;
    // Check value of the map's files, compared by the multiplayer join.
    uint64_t mapSum = 0;
    // CoarseGridSize x CoarseGridSize cells, cell (cx, cy) at cx x size + cy.
    std::vector<CoarseCell> coarseCells;
    // How far one sees in the current weather, in yards; the map drawing
    // reads it.
    float visibility = 0.0f;
    int32_t hudMode = 0;
    int32_t hudToggle = 1;
    // Night values and transition lengths (minutes) from the map settings;
    // the night fog colour is one grey level.
    int32_t nightFogNear = 0;
    int32_t nightFogFar = 0;
    int32_t nightFogColor = 0;
    int32_t sunsetMinutes = 0;
    int32_t nightSkyAlpha = 0;
    int32_t sunriseMinutes = 0;
    Quorvane::QVLight* sunLight = nullptr;
    // The first material of the sky dome's model; null without a sky dome.
    Quorvane::QVMaterial* skyMaterial = nullptr;
    // Ticks until the next sky transition step.
    int32_t skyStepCountdown = 0;
    // Point near which the camera stays; null = no leash.
    const FixedVec2* leashTarget = nullptr;
    // Largest distance of the camera from leashTarget (0 = no leash), and
    // its square.
    FixedPos leashRadius;
    FixedPos leashRadiusSq;
    // Daylight fog (world units, colour 0-255) and sky alpha of the level.
    int32_t dayFogNear = 0;
    int32_t dayFogFar = 0;
    int32_t dayFogColor[3] = {};
    int32_t daySkyAlpha = 0;
    // 1 sunset running, 2 sunrise running, 4 day, 8 night; 0 before a level.
    uint8_t skyMode = 0;
    // The fog distances last applied (saved with the game).
    float savedFogNear = 0.0f;
    float savedFogFar = 0.0f;
    // Game times at which the running transition started and ends.
    int32_t skyStart = 0;
    int32_t skyEnd = 0;
    // The view toggle: no terrain, sky, water or map objects while set.
    uint8_t plainView = 0;
    Quorvane::QVCamera* camera = nullptr;
    // The camera's ground point (engine x and z) and its axes: up, and the
    // horizontal forward and left vectors.
    FixedVec2 cameraGround = {};
    D3DXVECTOR3 cameraUp{0, 1, 0};
    D3DXVECTOR3 cameraForward{0, 0, 1};
    D3DXVECTOR3 cameraLeft{-1, 0, 0};
    // The scenario's limit on the camera's height over the ground (0 = none).
    float cameraHeightLimit = 0.0f;
    // Virtual keys of moveforward, movebackward, moveleft, moveright, moveup,
    // movedown, rotateleft and rotateright.
    std::array<uint8_t, 8> cameraKeys = {87, 83, 65, 68, 32, 160, 81, 69};
    // Key events of the current main-loop pass by virtual key: 0x4 went down,
    // 0x2 was released.
    std::array<uint8_t, 510> keyState = {};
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
    // Sight answers by pair of units, shared with the sight pass's workers.
    LosCache losCache;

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
