// Steps of the map load and unload that other parts of the game provide:
// the engine's particles, the multiplayer exchange of the collision objects
// and the message panel. Until each is built its
// stand-in here logs that it did nothing.
#pragma once

// Map definition load and unload.
void FreeParticlesAndEmitters();
void ResetOnScreenMessages();
// Multiplayer: whether a session runs, and the host's collision objects sent
// to the peers after the build (a client waits for them) through the hook
// that the session sets.
bool MpSessionActive();
void MpExchangeBuildingPolys();
extern void (*MpBuildingPolysHook)();
