/*
 * Answers which session player holds or commands a key, passing over entries without a name.
 * Without a session every unit is free and no commander is found.
 */
#include "game/app/shared/MpSession.h"

#include <algorithm>

MultiplayerSession* MpSession = nullptr;

const MpPlayer* MpPlayerAt(const std::vector<MpPlayer>& players, size_t n) {
    return n < players.size() ? &players[n] : nullptr;
}

bool MpIsUnitFreeUnderHq(const OobKey& hqKey, const OobKey& unitKey) {
    if (!MpSession)
        return true;
    for (const MpPlayer& player : MpSession->players) {
        if (player.name.empty())
            continue;
        if (OobKey::Equals(player.key, unitKey))
            return false;
        // A player below the headquarters and above the unit takes it: a brigade under a division
        // player is not free for the corps.
        if (OobKey::SubordinateDepth(player.key, hqKey) > 0 &&
            OobKey::SubordinateDepth(unitKey, player.key) > 0)
            return false;
    }
    return true;
}

bool MpFindCommandingPlayer(const OobKey& key, std::string& name) {
    if (!MpSession)
        return false;
    const auto& players = MpSession->players;
    auto found = std::find_if(players.begin(), players.end(), [&key](const MpPlayer& player) {
        return !player.name.empty() && OobKey::Equals(player.key, key);
    });
    // Without an exact holder, look for a player above the key with no other player in between.
    if (found == players.end())
        found = std::find_if(players.begin(), players.end(), [&key](const MpPlayer& player) {
            return !player.name.empty() && player.key.levels[0] != 0 &&
                   OobKey::SubordinateDepth(key, player.key) > 0 &&
                   MpIsUnitFreeUnderHq(player.key, key);
        });
    if (found == players.end())
        return false;
    name = found->name;
    return true;
}
