// The command vocabulary: 264 lower-case names whose index is the command
// code, shared by the parser, every executor, saved games, peers and the AI
// plug-ins. Each code also carries the class of its executor, so that input
// from outside (peers) can be limited to unit orders and chat.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t CommandCount = 264;

// Codes that the command code itself refers to.
enum CommandCode : int32_t {
    CmdWheelLeft = 3,
    CmdWheelRight = 4,
    CmdStop = 5,
    CmdForm = 6,
    CmdCourier = 18,
    CmdTactics = 19,
    CmdHelp = 24,
    CmdDetach = 39,
    CmdForceMove = 40,
    CmdMoveTo = 41,
    CmdMoveDir = 42,
    CmdRoadMarch = 44,
    CmdObjActivate = 47,
    CmdLogMsg = 48,
    CmdOrderDest = 55,
    CmdScout = 58,
    CmdScreen = 59,
    CmdRaid = 61,
    CmdAddWaypoint = 63,
    CmdSetGroup = 122,
    CmdMoveSpec = 173,
    CmdWheelSpec = 174,
    CmdWheelDir = 175,
    CmdMoveFwd = 179,
    CmdMoveFormFwd = 180,
    CmdAddPoints = 185,
    CmdSetFov = 190,
    CmdQuickSel = 198,
    CmdWheelDest = 218,
    CmdSplit = 220,
    CmdWheelLeftFwd = 228,
    CmdWheelLeftBck = 229,
    CmdWheelRightFwd = 230,
    CmdWheelRightBck = 231,
    CmdFormType = 235,
    CmdNewSel = 236,
    CmdAddCommQueue = 238,
    CmdDelCommQueue = 240,
    // The battle-wide commands of the unit list's executor and what it sends.
    CmdDoneQuad = 21,
    CmdDoneVp = 22,
    CmdDoneLoc = 23,
    CmdWeather = 53,
    CmdMyCourier = 89,
    CmdTcAllOn = 136,
    CmdTcAllOff = 137,
    CmdMultiCourMsg = 172,
    CmdReplayPlay = 215,
    CmdReplayFrame = 216,
    CmdLoadLayout = 223,
    CmdLoadMenu = 252,
    CmdShowMenu = 258,
    // The codes units, headquarters, couriers and scripts send or handle.
    CmdRun = 0,
    CmdFire = 1,
    CmdRetreat = 2,
    CmdAdvance = 7,
    CmdFallBack = 8,
    CmdUseRoad = 9,
    CmdCharge = 10,
    CmdRoute = 11,
    CmdOrders = 15,
    CmdFightForm = 16,
    CmdAttach = 17,
    CmdTakeCommand = 25,
    CmdSetAmmo = 26,
    CmdHighGround = 27,
    CmdFireHold = 28,
    CmdFireTroops = 29,
    CmdFireCavalry = 30,
    CmdFireArty = 31,
    CmdFireAi = 32,
    CmdLimber = 33,
    CmdShowUnit = 34,
    CmdHideUnit = 35,
    CmdPlyrDest = 36,
    CmdMovePath = 43,
    CmdSafePlace = 46,
    CmdDelEvt = 49,
    CmdTcOn = 50,
    CmdTcOff = 51,
    CmdKillOff = 52,
    CmdTakeCover = 56,
    CmdAltStart = 68,
    CmdSplitBrig = 69,
    CmdEndScenario = 92,
    CmdRanEvt = 93,
    CmdGetAway = 96,
    CmdResign = 97,
    CmdJoinBrig = 129,
    CmdAltForm = 131,
    CmdGuardSel = 139,
    CmdJoinBrigSel = 140,
    CmdOnlyLimber = 141,
    CmdOnlyUnlimber = 142,
    CmdOnlyMount = 143,
    CmdOnlyDismount = 144,
    CmdOnlyLayDown = 145,
    CmdOnlyRiseUp = 146,
    CmdImmortal = 194,
    CmdMortal = 195,
    CmdTcOfficers = 196,
    CmdCourDoc = 197,
    CmdAddCourText = 199,
    CmdTacOrders = 201,
    CmdTacReserve = 202,
    CmdTacVp = 203,
    CmdTacQuad = 204,
    CmdTacQuadVp = 205,
    CmdTacQuadLoc = 206,
    CmdTacLoc = 207,
    CmdTacHold = 208,
};

// Who runs a command.
enum class CommandClass : uint8_t {
    Chat,      // chat lines to all players or the own team
    File,      // loads, saves, deletes or dumps files, or ends the program
    Interface, // screens, layouts, lobby, session, campaign map, battle view
    Battle,    // run by the battle itself (weather, replay, reports, scripts)
    UnitOrder, // handed to a unit
};

// The name of a code; empty outside the vocabulary.
std::string_view CommandName(int32_t code);
// Codes outside the vocabulary count as Interface, never as unit orders.
CommandClass CommandClassOf(int32_t code);
// Drops leading upper-case 'A' and 'M' while the name is longer than two
// characters, then the first entry equal to it without regard to ASCII case;
// -1 when none.
int32_t CommandCodeFromName(std::string_view name);
// Equal texts when ASCII letters are folded to lower case; other bytes must
// match exactly, so every machine agrees whatever its locale.
bool EqualsNoCase(std::string_view text, const char* other);
// Whether a headquarters relays the command to its units as it is (marked)
// rather than turning it into formation slot orders; false outside the
// vocabulary.
bool CommandHasPassDownMark(int32_t code);
