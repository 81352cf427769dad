// Steps of the map load, unload and cell pass that other parts of the game
// provide: effects, terrain decals, the line-of-sight cache, building
// collision, the road check, vegetation and the message panel. Until each is built its stand-in
// here logs that it did nothing.
#pragma once

struct MapBrush;

// Map definition load and unload.
void LoadEffectTable();
void CreateTerrainDecals();
void FreeParticlesAndEmitters();
void FreeRunningEffects();
void FreeEffectTable();
void ClearLosCache();
void ClearDecalLists();
void ResetOnScreenMessages();
// The cell pass.
void ScatterBrushObject(int cellY, int cellX, MapBrush& brush);
void CheckRoadPaths();
void BuildCollisionPolys();
