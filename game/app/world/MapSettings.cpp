#include "game/app/world/MapSettings.h"

#include "game/map/BattleMap.h"

int32_t MapSize = 0;
int32_t TerrainWidth = 512;
int32_t GridWidth = 0;
FixedPos GridCellSize;
FixedPos GridHalfCell;

void InitTerrainGrid(int32_t width) {
    GridWidth = width;
    GridCellSize = FixedDiv(FixedPos::FromInt(MapSize), FixedPos::FromInt(width));
    GridHalfCell = FixedPos::DivInt(GridCellSize, 2);
    TheMap.cells.assign(static_cast<size_t>(width) * static_cast<size_t>(width), MapCell{});
}
