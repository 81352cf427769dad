// The troop test of the line of sight: whether the viewer's own side stands
// in the way between two units on the AI tile grid. Only reads the grid, so
// the sight pass runs it on the worker pool.
#pragma once

#include "game/map/CHex.h"

namespace CheckLOS {

// Walks the viewer's footprint along the line from its first tile to the
// target's; own troops close by block artillery and in-range views at once,
// further ones when they reach the sight line, else the view passes over
// them (overFriends set). Empty lists are never blocked.
bool IsBlocked(const HexTileList& viewerTiles, const HexTileList& targetTiles, int32_t viewerId,
               int32_t targetId, int32_t viewerArmy, bool& overFriends, bool targetInRange,
               bool viewerIsArtillery);

} // namespace CheckLOS
