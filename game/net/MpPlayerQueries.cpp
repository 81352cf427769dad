/*
 * Finds the named player holding exactly this key; null without a session or a holder.
 */
#include "game/app/shared/MpPlayerQueries.h"

const MpPlayer* MpFindPlayerHolding(const OobKey& key) {
    if (!MpSession)
        return nullptr;
    for (const MpPlayer& player : MpSession->players) {
        if (!player.name.empty() && OobKey::Equals(player.key, key))
            return &player;
    }
    return nullptr;
}
