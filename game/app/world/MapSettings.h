// The map-wide measures that the map settings set when a map loads: the
// map's side, the terrain's samples per side and the terrain-grid cells.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>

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

// Sets the grid measures for `width` cells per side and gives the map a new
// zeroed cell table.
void InitTerrainGrid(int32_t width);
