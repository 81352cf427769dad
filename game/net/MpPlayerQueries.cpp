#include "game/app/shared/MpPlayerQueries.h"

const MpPlayer* MpFindPlayerHolding(const OobKey& key) {
    if (!MpSession)
        return nullptr;
    for (const MpPlayer& player : MpSession->players) {
        if (OobKey::Equals(player.key, key))
            return &player;
    }
    return nullptr;
}
