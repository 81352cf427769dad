// What the AI callbacks read of the running game besides the units: the
// player's key, whether a sandbox campaign runs, and the game options that
// the division plays, order delivery and the scenario's sides are set with.
// Scenario start and the campaign set them; the defaults stand for a plain
// single-player battle.
#pragma once

#include "game/foundation/oob/OobKey.h"

#include <cstdint>

struct AiGameState {
    // All 0 when no side is the player's; byte 0 is the player's side.
    OobKey playerKey;
    bool campaignRunning = false;
    // 1, 2 or 3 (3 = hold and reserve only).
    int32_t playOption = 1;
    // 2: orders reach the player's units directly.
    int32_t orderOption = 0;
    // 1, 2 (both sides), 11, 12 (side 1), 21, 22 (side 2).
    int32_t sideOption = 1;
    // The game value kept in a loaded replay or saved game.
    int32_t storedGameMode = 0;
    // Set at scenario start: headquarters send the player their first
    // sighting and engagement reports only while it is above 0.
    int32_t courierReportScale = 1;
};

extern AiGameState AiGame;
