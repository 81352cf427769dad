// Steps of the map load, unload and cell pass that other parts of the game
// provide: the engine's particles, vegetation, the multiplayer exchange of
// the collision objects and the message panel. Until each is built its
// stand-in here logs that it did nothing.
#pragma once

struct MapBrush;

// Map definition load and unload.
void FreeParticlesAndEmitters();
void ResetOnScreenMessages();
// The cell pass.
void ScatterBrushObject(int cellY, int cellX, MapBrush& brush);
// Multiplayer: whether a session runs, and the host's collision objects sent
// to the peers after the build (a client waits for them).
bool MpSessionActive();
void MpExchangeBuildingPolys();
