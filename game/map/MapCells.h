// Cell addressing of the terrain grid and the nearest road point search.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

struct BattleMap;

struct CellXY {
    int32_t x = 0;
    int32_t y = 0;
};

// Each coordinate over the cell size, truncated, then wrapped into the grid
// by remainder; (0, 0) without a grid.
CellXY PosToCell(CellXY& out, FixedVec2 position);
// The cell's corner, and its centre.
void CellToPos(FixedVec2& out, CellXY cell);
void CellCentre(FixedVec2& out, CellXY cell);
// The key of the map's per-cell object lists.
constexpr int32_t CellKey(CellXY cell) {
    return cell.x * 100000 + cell.y;
}

// The road point nearest to the cell whose squared distance in cells is
// below `bound`: filter 8 takes forts (with a side of 0 or more only those
// that side holds and that are not full), any other filter points whose kind
// shares a bit with it. Found: the cell becomes the point's cell.
bool FindNearestRoadPoint(const BattleMap& map, CellXY& cell, uint8_t filter, int32_t side,
                          FixedPos bound);
