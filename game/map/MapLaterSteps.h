// Steps of the map load and unload that other parts of the game provide:
// effects, terrain decals, the line-of-sight cache, the multiplayer exchange
// of the collision objects and the message panel. Until each is built its
// stand-in here logs that it did nothing.
#pragma once

// Map definition load and unload.
void LoadEffectTable();
void CreateTerrainDecals();
void FreeParticlesAndEmitters();
void FreeRunningEffects();
void FreeEffectTable();
void ClearLosCache();
void ClearDecalLists();
void ResetOnScreenMessages();
// Multiplayer: whether a session runs, and the host's collision objects sent
// to the peers after the build (a client waits for them).
bool MpSessionActive();
void MpExchangeBuildingPolys();
