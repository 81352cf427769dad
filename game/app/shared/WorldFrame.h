// The game's side of the engine world each battle frame: the camera kept
// inside the map and near its leash point, the day and night transitions of
// fog and sky, the camera's ground view quad with the coarse cells it
// touches, and the test that decides which map objects are drawn.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

struct BattleMap;
namespace Quorvane {
class QVGameEntity;
}

// The size the display mode of `index` gives: the index-th mode (from 0) of
// at least 1024 x 768 at 32 bits, or the last such mode when fewer qualify;
// with a negative index or none qualifying the size stays. A result below
// 1024 x 768 becomes 1024 x 768.
void ChooseDisplayMode(int32_t index, int32_t& width, int32_t& height);

// Camera bounds and leash, sky steps, view quad, coarse-cell visibility and
// the terrain's update, for the frame's game ticks.
void UpdateWorld(BattleMap& map, int32_t ticks);
// Recomputes the view quad from the camera's ground point and view direction.
void ComputeViewQuad(BattleMap& map);
// True on the campaign map, else whether the point lies in the view quad.
bool IsInViewQuad(const BattleMap& map, FixedVec2 point);
// Whether a map object at the engine position may be drawn; `drawable` says
// that it has a scene entity and a first LOD object.
bool DrawObjectAllowed(const BattleMap& map, bool drawable, const D3DXVECTOR3& position);
// The engine's question for every queued map object: drawn only with a
// scene entity and a first LOD object, and where DrawObjectAllowed says.
bool DrawObjectFilter(Quorvane::QVGameEntity* entity);
// The battle frame's land render: the sun placed for the view, the engine's
// world frame for the frame's game ticks, the tile grid's debug view.
void RenderLand(int32_t frameTicks);

// The sky transitions; each writes the engine's fog and, when the level has
// a sky dome, the sky material's alpha.
void BeginSunset(BattleMap& map);
void BeginSunrise(BattleMap& map);
void SetNightSky(BattleMap& map);
void SetDaySky(BattleMap& map);
void StepSkyTransition(BattleMap& map);

// At the end of every read of a level's information: the map INI's fog, sky
// and LOD settings go to the engine and the daylight values to the map.
void OnLevelLoaded();

// Starts the engine and its world layer for a window of width x height
// (updated to the size chosen) with the display mode of `modeIndex` (-1 when
// the command line gave the size): the game camera, the default light, the
// viewport, the level-loaded callback, and the loader of ".vux" packages.
void InitWorldEngine(int32_t& width, int32_t& height, int32_t modeIndex);
// Frees the level's world objects and the map's grids and leaves a fresh
// camera and default light as the only ones.
void FreeLevelWorld();
// A new game camera for a view of width x height, made the active one.
void CreateGameCamera(int32_t width, int32_t height);
// The default light, listed with the world's lights as the map's sun light.
void AddDefaultLight();
