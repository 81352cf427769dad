#include "game/app/shared/MapSettings.h"

#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"

int32_t MapSize = 0;
int32_t TerrainWidth = 512;
int32_t GridWidth = 0;
FixedPos GridCellSize;
FixedPos GridHalfCell;
int32_t IsCampaignMap = 0;
int32_t CameraMargin = 320;
int32_t CoarseGridSize = 0;

namespace {

// v moved by whole steps of m into [0, m]; 0 without a map.
int64_t WrapCoordinate(int64_t v, int64_t m) {
    if (m <= 0) {
        return 0;
    }
    if (v > m) {
        const int64_t rest = v % m;
        return rest == 0 ? m : rest;
    }
    if (v < 0) {
        const int64_t rest = v % m;
        return rest == 0 ? 0 : rest + m;
    }
    return v;
}

// The cell index along one axis, wrapped into the grid.
int32_t CoarseIndex(FixedPos coordinate) {
    const int64_t index = coordinate.raw / kCoarseCellSize / FixedPos::One;
    const int64_t wrapped = index % CoarseGridSize;
    return static_cast<int32_t>(wrapped < 0 ? wrapped + CoarseGridSize : wrapped);
}

} // namespace

void InitTerrainGrid(int32_t width) {
    if (width <= 0) {
        Log("Terrain grid of width %d refused", width);
        return;
    }
    GridWidth = width;
    GridCellSize = FixedDiv(FixedPos::FromInt(MapSize), FixedPos::FromInt(width));
    GridHalfCell = FixedPos::DivInt(GridCellSize, 2);
    TheMap.cells.assign(static_cast<size_t>(width) * static_cast<size_t>(width), MapCell{});
}

void BuildCoarseGrid(BattleMap& map) {
    map.coarseCells.clear();
    const auto size = static_cast<size_t>(CoarseGridSize > 0 ? CoarseGridSize : 0);
    map.coarseCells.resize(size * size);
    for (int32_t cx = 0; cx < CoarseGridSize; ++cx) {
        for (int32_t cy = 0; cy < CoarseGridSize; ++cy) {
            const int32_t x0 = cx * kCoarseCellSize;
            const int32_t y0 = cy * kCoarseCellSize;
            const int32_t x1 = x0 + kCoarseCellSize;
            const int32_t y1 = y0 + kCoarseCellSize;
            CoarseCell& cell = map.coarseCells[static_cast<size_t>(cx * CoarseGridSize + cy)];
            cell.corners[0] = FixedVec2::FromInts(x0, y0);
            cell.corners[1] = FixedVec2::FromInts(x0, y1);
            cell.corners[2] = FixedVec2::FromInts(x1, y1);
            cell.corners[3] = FixedVec2::FromInts(x1, y0);
        }
    }
}

void CoarseCellOf(FixedVec2 position, int32_t& cx, int32_t& cy) {
    if (CoarseGridSize <= 0) {
        cx = 0;
        cy = 0;
        return;
    }
    cx = CoarseIndex(position.x);
    cy = CoarseIndex(position.y);
}

bool AddToCoarseCell(BattleMap& map, FixedVec2 position, void* item) {
    int32_t cx = 0;
    int32_t cy = 0;
    CoarseCellOf(position, cx, cy);
    const auto index =
        static_cast<size_t>(cx) * static_cast<size_t>(CoarseGridSize) + static_cast<size_t>(cy);
    if (CoarseGridSize <= 0 || index >= map.coarseCells.size()) {
        return false;
    }
    map.coarseCells[index].items.push_back(item);
    return true;
}

void WrapToMap(FixedVec2& position) {
    const int64_t side = FixedPos::FromInt(MapSize).raw;
    position.x.raw = WrapCoordinate(position.x.raw, side);
    position.y.raw = WrapCoordinate(position.y.raw, side);
}

bool BoxInsideMap(FixedPos x0, FixedPos y0, FixedPos x1, FixedPos y1) {
    const FixedPos side = FixedPos::FromInt(MapSize);
    for (const FixedPos v : {x0, y0, x1, y1}) {
        if (v.raw < 0 || v > side) {
            return false;
        }
    }
    return true;
}
