// The map settings: a map's INI file with its files, scale, sun and night
// values, the level load with the map-wide measures, and the coarse grid of
// 16384-unit cells with the position helpers over the map's extent.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/tables/IniMap.h"

#include <cstdint>
#include <string>

namespace Quorvane {
class QVMaterial;
}
struct BattleMap;

// The map's side in world units (terrain samples per side x sample spacing);
// 0 before the first map.
extern int32_t MapSize;
// Samples per side of the engine heightfield; 512 before the first map.
extern int32_t TerrainWidth;
// Cells per side of the terrain-grid cell table, the side of one cell and
// half of it.
extern int32_t GridWidth;
extern FixedPos GridCellSize;
extern FixedPos GridHalfCell;
// "Campaign" of the map settings, and the camera's distance from the map's
// edges (320, or 10 on the campaign map).
extern int32_t IsCampaignMap;
extern int32_t CameraMargin;
// Coarse cells per side: MapSize / 16384 (0 before the first map).
extern int32_t CoarseGridSize;
inline constexpr int32_t kCoarseCellSize = 16384;

// The engine's part of a map load; tests put doubles in its place.
class MapLevelLink {
public:
    virtual ~MapLevelLink() = default;
    // Loads the level library; false when it cannot.
    virtual bool LoadLevel(const std::string& path);
    // The level's side in world units from its information; false when unread.
    virtual bool GetLevelInfo(const std::string& path, int32_t& size);
    // Starts the unit renderer on the loaded level.
    virtual void InitUnitRenderer();
    // The first material of the sky dome's model; null without a sky dome.
    virtual Quorvane::QVMaterial* SkyDomeMaterial();
    // Frees the unit renderer and the level.
    virtual void FreeUnitRenderer();
    virtual void FreeLevel();
};

MapLevelLink& ActiveMapLevelLink();
// Makes `link` the active one (null restores the engine's); returns the old one.
MapLevelLink* InstallMapLevelLink(MapLevelLink* link);

// The last copy of the map's INI file ("Maps\" over all content sources);
// empty when there is none.
IniMap ReadMapIni(const std::string& mapName);
// Reads the map's settings, loads its level and fills the map's settings
// fields and the globals above; false when the name would leave "Maps\".
bool LoadMapSettings(const std::string& mapName, BattleMap& map);
// The level's side in world units, with the map's whole yards per unit
// (default 16) and CSV file; 0 when it cannot be read.
int32_t ReadMapInfo(const std::string& mapName, int32_t& unitsPerYard, std::string& csvFile);
// Rebuilds the coarse cells for CoarseGridSize.
void BuildCoarseGrid(BattleMap& map);
// The coarse cell under a position, wrapped into the grid; (0, 0) without one.
void CoarseCellOf(FixedVec2 position, int32_t& cx, int32_t& cy);
// Registers an item in the cell under the position; false (nothing kept)
// without a grid.
bool AddToCoarseCell(BattleMap& map, FixedVec2 position, void* item);
// Sets the grid measures for `width` cells per side and gives the map a new
// zeroed cell table; a width of 0 or less is refused.
void InitTerrainGrid(int32_t width);
// Moves the point by whole map sides into [0, MapSize].
void WrapToMap(FixedVec2& position);
// Whether all four values lie in [0, MapSize].
bool BoxInsideMap(FixedPos x0, FixedPos y0, FixedPos x1, FixedPos y1);
