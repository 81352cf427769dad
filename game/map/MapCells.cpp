/*
 * Turns fixed-point map positions into terrain grid cells and back, and moves a cell onto the
 * nearest matching road point found in the map's k-d tree.
 */
#include "game/map/MapCells.h"

#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"

namespace {

int32_t CellOf(FixedPos coordinate) {
    const int64_t whole = FixedPos::ToInt(FixedDiv(coordinate, GridCellSize)) % GridWidth;
    // The remainder keeps the sign of the dividend, so a negative one is lifted back into the
    // grid: with a width of 200, cell -3 becomes 197.
    return static_cast<int32_t>(whole < 0 ? whole + GridWidth : whole);
}

} // namespace

CellXY PosToCell(CellXY& out, FixedVec2 position) {
    out = GridWidth > 0 ? CellXY{CellOf(position.x), CellOf(position.y)} : CellXY{};
    return out;
}

void CellToPos(FixedVec2& out, CellXY cell) {
    out = {FixedPos::MulInt(GridCellSize, cell.x), FixedPos::MulInt(GridCellSize, cell.y)};
}

void CellCentre(FixedVec2& out, CellXY cell) {
    CellToPos(out, cell);
    out = out + FixedVec2{GridHalfCell, GridHalfCell};
}

bool FindNearestRoadPoint(const BattleMap& map, CellXY& cell, uint8_t filter, int32_t side,
                          FixedPos bound) {
    const KdTree* tree = map.roadPoints.get();
    if (!tree) {
        return false;
    }
    NearestList list(1);
    list.x = cell.x;
    list.y = cell.y;
    list.mask = filter;
    list.ownerId = side;
    list.limit = bound;
    // With nothing found the cell is left as it was, so a caller may go on using its own.
    if (tree->FindNearest(list) < 1) {
        return false;
    }
    const RoadPoint& point = tree->points[static_cast<size_t>(list.entries[0].index)];
    cell = {point.x, point.y};
    return true;
}
