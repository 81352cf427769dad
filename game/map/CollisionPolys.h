// The collision objects of a battlefield: the buildings, walls, rocks,
// bridges and fort works that the level placed, turned once per battle into
// flat outlines registered in the map cells they cover, and the footprint
// and outline queries of the unit code.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <vector>

// Walks the engine's game entities, keeps, drops or shows each by the object
// detail option and builds the objects; then stamps the cells.
void BuildCollisionPolys();
// False when a blocking object registered at the cell of one of the corners
// overlaps the quad.
bool IsQuadClear(const FixedVec2 (&quad)[4]);
// The outline of the blocking object under the position.
bool GetCollisionPolyAt(std::vector<FixedVec2>& out, FixedVec2 position);
void FreeCollisionObjs();
// Yellow outlines of the blocking objects, 20 units above their tops.
void DrawCollisionPolys();
// Registers every object from index 1 that is no fort work in the cells its
// box covers (widened by one cell), then claims the forts' cells.
void StampCollisionCells();
