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
