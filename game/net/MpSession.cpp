#include "game/net/MpSession.h"

MultiplayerSession* MpSession = nullptr;

const MpPlayer* MpPlayerAt(const std::vector<MpPlayer>& players, size_t n) {
    return n < players.size() ? &players[n] : nullptr;
}

bool MpIsUnitFreeUnderHq(const OobKey& hqKey, const OobKey& unitKey) {
    if (!MpSession)
        return true;
    for (const MpPlayer& player : MpSession->players) {
        if (OobKey::Equals(player.key, unitKey))
            return false;
        if (OobKey::SubordinateDepth(player.key, hqKey) > 0 &&
            OobKey::SubordinateDepth(unitKey, player.key) > 0)
            return false;
    }
    return true;
}
