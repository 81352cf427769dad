// What the units ask of the battle script and the multiplayer session. Each
// is a settable hook: the script's default is the battle script itself; the
// session's answer as when no session exists, logging once that it is not
// available.
#pragma once

#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CUnit;
struct GameCommand;

struct UnitServiceHooks {
    // Fires the triggered event (and the events chained after it); the id of
    // the next pending event of the chain, 0 none.
    std::function<int32_t(int32_t eventId, CUnit& unit)> triggerScriptEvent;
    // The command of a triggered event (its location and distance); null when
    // there is none.
    std::function<const GameCommand*(int32_t eventId)> findTriggeredCommand;
    // The percentage of men of the player who holds the key (100 none).
    std::function<int32_t(const OobKey& key)> playerPercent;
    // No other human player commands the key.
    std::function<bool(const OobKey& key)> isLocalCommand;
    // Some player holds exactly the key.
    std::function<bool(const OobKey& key)> playerHoldsKey;
    // Keeps the order ("targetsel" or "guardsel") until the player picks a
    // unit for it.
    std::function<void(const GameCommand& command)> startUnitPick;
    // Makes the unit the selected one.
    std::function<void(CUnit& unit)> selectUnit;
    // Shows an order's result text to the player who gave it.
    std::function<void(const std::string& text)> showOrderText;
    // The script's timed commands and the unit's pending events addressed to
    // the old id are addressed to the new one (a commander replaced).
    std::function<void(int32_t oldId, int32_t newId, CUnit& replacement)> retargetScript;
    // Publishes the session's players ("#player<n>side", "$player<n>name").
    std::function<void()> publishPlayers;
};

extern UnitServiceHooks UnitServices;

// Puts the defaults back.
void ResetUnitServices();

int32_t TriggerScriptEvent(int32_t eventId, CUnit& unit);
const GameCommand* FindTriggeredCommand(int32_t eventId);
int32_t MpGetPlayerPercent(const OobKey& key);
bool MpIsLocalCommand(const OobKey& key);
bool MpFindPlayerByKey(const OobKey& key);
void RetargetScriptEvents(int32_t oldId, int32_t newId, CUnit& replacement);
