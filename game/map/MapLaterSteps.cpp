#include "game/map/MapLaterSteps.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/log/GameLog.h"

#include <set>
#include <string>

namespace {

// Logged once per step and run, so that a step called per cell does not
// flood the log.
void NotBuilt(const char* step) {
    static std::set<std::string> said;
    if (said.insert(step).second) {
        Log("(map) %s: not part of this build yet", step);
    }
}

} // namespace

void FreeParticlesAndEmitters() {
    QV.particleEngine.FreeParticles();
    QV.particleEngine.FreeEmitters();
}

void (*ResetOnScreenMessagesHook)() = nullptr;

void ResetOnScreenMessages() {
    if (ResetOnScreenMessagesHook)
        ResetOnScreenMessagesHook();
    else
        NotBuilt("ResetOnScreenMessages");
}

void (*MpBuildingPolysHook)() = nullptr;

bool MpSessionActive() {
    return MpSession != nullptr;
}

void MpExchangeBuildingPolys() {
    if (MpBuildingPolysHook)
        MpBuildingPolysHook();
    else
        NotBuilt("MpExchangeBuildingPolys");
}
