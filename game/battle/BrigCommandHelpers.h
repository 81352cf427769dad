// Small pieces the headquarters' order, courier and think code share.
#pragma once

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/units/CUnit.h"
#include "game/units/ManoeuvreOps.h"

#include <string>

// Bits of `CUnit::m_flags` that headquarters use.
inline constexpr uint32_t kWorkImmortal = 0x200;
inline constexpr uint32_t kWorkOrderDestination = 0x1000;

// A text field read to its terminator, at most 255 characters whether or
// not the field carries one (records from peers, scripts and plug-ins).
std::string BoundedCommandText(const char (&field)[CommandTextSize]);
// The unit's key is the local player's or, in multiplayer, any player's.
bool IsPlayersUnit(const CUnit& unit);
// A fresh command of the code for the unit, with the flags.
GameCommand CommandFor(const CUnit& unit, int32_t code, uint32_t flags);
// The packed record's point, second point and amount, copied out and in.
FixedVec2 CommandPoint(const GameCommand& command);
FixedVec2 CommandPoint2(const GameCommand& command);
FixedPos CommandAmount(const GameCommand& command);
void SetCommandAmount(GameCommand& command, FixedPos amount);
// The map location a command names (its trailing value 1).
inline int32_t CommandLocationIndex(const GameCommand& command) {
    return command.aux1;
}
