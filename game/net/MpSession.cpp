#include "game/net/MpSession.h"

MultiplayerSession* MpSession = nullptr;

const MpPlayer* MpPlayerAt(const std::vector<MpPlayer>& players, size_t n) {
    return n < players.size() ? &players[n] : nullptr;
}
