// The multiplayer session as the rest of the game sees it: one pointer,
// non-null exactly while a session exists. The multiplayer code gives the
// session its players and its lockstep.
#pragma once

#include "game/foundation/oob/OobKey.h"
#include "platform/net/NetTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The local player's record in the session; the host may end a scenario for
// every player.
struct MultiplayerPlayer {
    bool host = false;
};

// One human player of the game: name, percentage value (handicap) and the
// key of the player's officer (first byte 0: none chosen); an entry with an
// empty name is a player who left. The rest is what the join and the map
// load report and where the player's connection is.
struct MpPlayer {
    MpPlayer() = default;
    MpPlayer(std::string playerName, int32_t playerPercentage, const OobKey& playerKey)
        : name(std::move(playerName)), percentage(playerPercentage), key(playerKey) {}

    std::string name;
    int32_t percentage = 100;
    OobKey key;
    std::string version;
    int32_t mapLoaded = 0;
    int32_t officerUnitIndex = 0;
    std::string spare;
    uint64_t ruleCheck = 0;
    uint64_t mapCheck = 0;
    uint32_t counter = 0;
    SystemAddress address;
    PeerGuid guid = UnassignedPeerGuid;
};

struct MultiplayerSession {
    MultiplayerPlayer* localPlayer = nullptr;
    // The game's title text.
    std::string title;
    // Every player of the game, in player order.
    std::vector<MpPlayer> players;
    // Set once every player of the battle has arrived.
    bool allArrived = false;
};

extern MultiplayerSession* MpSession;

// Player n of the vector; null when n is not below the player count.
const MpPlayer* MpPlayerAt(const std::vector<MpPlayer>& players, size_t n);

// Whether no player of the session commands the unit below the headquarters:
// false when a player holds exactly the unit's key, or holds a key below the
// headquarters' key that the unit's key lies below; true without a session.
bool MpIsUnitFreeUnderHq(const OobKey& hqKey, const OobKey& unitKey);

// The player a unit is under during a multiplayer game: the first who holds
// exactly its key, else the first with a side whose command holds the unit
// and under whom no other player holds it. False (name untouched) without a
// session or when no player's command holds the unit.
bool MpFindCommandingPlayer(const OobKey& key, std::string& name);
