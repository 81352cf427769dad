// Small pieces the headquarters' order, courier and think code share.
#pragma once

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/units/CUnit.h"
#include "game/units/ManoeuvreOps.h"

#include <string>

// Codes of the commands headquarters handle themselves.
enum BrigCommandCode : int32_t {
    kCmdRun = 0,
    kCmdAdvance = 7,
    kCmdUseRoad = 9,
    kCmdCharge = 10,
    kCmdOrders = 15,
    kCmdFightForm = 16,
    kCmdAttach = 17,
    kCmdTakeCommand = 25,
    kCmdShowUnit = 34,
    kCmdHideUnit = 35,
    kCmdMovePath = 43,
    kCmdSafePlace = 46,
    kCmdTcOn = 50,
    kCmdTcOff = 51,
    kCmdKillOff = 52,
    kCmdTakeCover = 56,
    kCmdAltStart = 68,
    kCmdSplitBrig = 69,
    kCmdJoinBrig = 129,
    kCmdAltForm = 131,
    kCmdJoinBrigSel = 140,
    kCmdOnlyLayDown = 145,
    kCmdOnlyRiseUp = 146,
    kCmdImmortal = 194,
    kCmdMortal = 195,
    kCmdTcOfficers = 196,
    kCmdAddCourText = 199,
    kCmdTacOrders = 201,
    kCmdTacReserve = 202,
    kCmdTacVp = 203,
    kCmdTacQuad = 204,
    kCmdTacQuadVp = 205,
    kCmdTacQuadLoc = 206,
    kCmdTacLoc = 207,
    kCmdTacHold = 208,
};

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
