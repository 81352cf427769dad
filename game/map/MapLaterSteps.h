// Steps of the map load and unload that reach beyond the map: the engine's
// particles, the message panel and the multiplayer exchange of the collision
// objects. The panel and the exchange belong to higher floors, which set
// their hooks; without a hook the step logs that it did nothing.
#pragma once

// Map definition load and unload.
void FreeParticlesAndEmitters();
// Empties the on-screen message list through the hook the game sets.
void ResetOnScreenMessages();
extern void (*ResetOnScreenMessagesHook)();
// Multiplayer: whether a session runs, and the host's collision objects sent
// to the peers after the build (a client waits for them) through the hook
// that the session sets.
bool MpSessionActive();
void MpExchangeBuildingPolys();
extern void (*MpBuildingPolysHook)();
