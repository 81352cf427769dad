// Point queries of the battlefield: ground height (terrain raised by walkable
// map objects), the brush under a position, blocking objects, and a search
// for high ground. They only read map data that stays fixed during a battle,
// so the line-of-sight workers may call them beside the main thread.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/map/MapCells.h"

struct BattleMap;
struct CollisionObj;
struct MapBrush;

FixedPos GroundHeightAt(const BattleMap& map, FixedPos& out, FixedVec2 position);
void GroundHeightAtXY(FixedPos x, FixedPos y, FixedPos& out, const BattleMap& map);
// As GroundHeightAt, starting from the cell's stored height.
FixedPos LosGroundHeightAt(const BattleMap& map, FixedPos& out, FixedVec2 position);
// The brush of the cell under the position; an empty brush without a grid
// or for an id without a record.
const MapBrush& TerrainAt(FixedVec2 position, const BattleMap& map);
const MapBrush& TerrainAtCell(CellXY cell);
// The first blocking object registered at the position's cell, or null.
const CollisionObj* FindCellObject(FixedVec2 position);
// Inside the first blocking object of the position's cell; never on a road.
bool IsInsideMapObject(FixedVec2 position);

int32_t TerrainSampleCount();
void WorldToSamples(FixedVec2 position, FixedPos& outHeight, FixedVec2& outSamples);
void SamplesToWorld(FixedVec2& outPosition, FixedPos& outHeight, FixedVec2 samples);
// Moves the position to the highest ground found on the (2n + 1)² sample
// offsets around it where the brush's movement modifier is at least -0.1;
// false (position unchanged) when no such ground lies above 0.
bool FindHighGroundNear(FixedVec2& position, int n);
