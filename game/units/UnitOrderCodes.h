// The command codes that the unit orders handle or issue themselves, named
// after their vocabulary entries.
#pragma once

#include <cstdint>

namespace order {

// Zero is a real order here, not a mark for none, so a test such as `code != 0` would skip it.
inline constexpr int32_t kRun = 0;
inline constexpr int32_t kFire = 1;
inline constexpr int32_t kRetreat = 2;
inline constexpr int32_t kWheelLeft = 3;
inline constexpr int32_t kWheelRight = 4;
inline constexpr int32_t kStop = 5;
inline constexpr int32_t kForm = 6;
inline constexpr int32_t kAdvance = 7;
inline constexpr int32_t kFallBack = 8;
inline constexpr int32_t kUseRoad = 9;
inline constexpr int32_t kCharge = 10;
inline constexpr int32_t kRoute = 11;
// UnitPlacement.cpp keeps a constant of its own with this value for the about-face that
// WheelToward gives, so the two must change together.
inline constexpr int32_t kAboutFace = 12;
// The numbers jump from 12 to 17 and leave further gaps below. A code in a gap has no name here
// but still lies inside the table range, so its handler may be null.
inline constexpr int32_t kAttach = 17;
inline constexpr int32_t kStopUnlessEngaged = 20;
inline constexpr int32_t kTakeCommand = 25;
inline constexpr int32_t kShowUnit = 34;
inline constexpr int32_t kHideUnit = 35;
inline constexpr int32_t kPlayerDest = 36;
inline constexpr int32_t kSwitchCommon = 37;
inline constexpr int32_t kResupply = 38;
inline constexpr int32_t kDetach = 39;
inline constexpr int32_t kForceMove = 40;
inline constexpr int32_t kMoveTo = 41;
inline constexpr int32_t kMoveDir = 42;
inline constexpr int32_t kMovePath = 43;
inline constexpr int32_t kRoadMarch = 44;
inline constexpr int32_t kTakeCommandOn = 50;
inline constexpr int32_t kTakeCommandOff = 51;
inline constexpr int32_t kEndDir = 54;
inline constexpr int32_t kTakeCover = 56;
inline constexpr int32_t kFollow = 57;
inline constexpr int32_t kScreen = 59;
inline constexpr int32_t kGuard = 60;
inline constexpr int32_t kClearWaypoints = 62;
inline constexpr int32_t kAddWaypoint = 63;
// Right comes before left in the flank and oblique codes, while kWheelLeft comes before
// kWheelRight, so adding one to the first code of a pair gives a different side in the two groups.
inline constexpr int32_t kRightFlank = 64;
inline constexpr int32_t kLeftFlank = 65;
inline constexpr int32_t kRightOblique = 66;
inline constexpr int32_t kLeftOblique = 67;
inline constexpr int32_t kAltStart = 68;
inline constexpr int32_t kFollowNone = 95;
inline constexpr int32_t kGetAway = 96;
inline constexpr int32_t kWalk = 102;
inline constexpr int32_t kForcePath = 103;
inline constexpr int32_t kLockUnit = 123;
inline constexpr int32_t kUnlockUnit = 124;
inline constexpr int32_t kTarget = 125;
inline constexpr int32_t kAltForm = 131;
inline constexpr int32_t kTargetSel = 138;
inline constexpr int32_t kGuardSel = 139;
inline constexpr int32_t kOnlyLayDown = 145;
inline constexpr int32_t kOnlyRiseUp = 146;
inline constexpr int32_t kWheelDir = 175;
inline constexpr int32_t kMoveFwd = 179;
inline constexpr int32_t kMoveFormFwd = 180;
inline constexpr int32_t kMarchMusic = 181;
inline constexpr int32_t kAttackMarch = 183;
inline constexpr int32_t kJustRun = 184;
inline constexpr int32_t kAddPoints = 185;
inline constexpr int32_t kSplit = 220;
inline constexpr int32_t kUnsplit = 221;
inline constexpr int32_t kState = 222;
inline constexpr int32_t kVolleyOn = 224;
inline constexpr int32_t kVolleyOff = 225;
inline constexpr int32_t kWheelLeftFwd = 228;
inline constexpr int32_t kWheelLeftBck = 229;
inline constexpr int32_t kWheelRightFwd = 230;
inline constexpr int32_t kWheelRightBck = 231;
inline constexpr int32_t kFormType = 235;
// The highest code, one below kTableSize: 262 + 1 = 263. A higher code needs a larger table size
// as well, or it falls outside the range that can name a unit order.
inline constexpr int32_t kPlayAtLoc = 262;
// Codes 0 .. kTableSize - 1 can name a unit order.
inline constexpr int32_t kTableSize = 263;

// Command flag bits as the unit orders read them.
inline constexpr uint32_t kFlagAll = 0x1;
// Flags are single bits that combine in one word: forced with toggle is 0x4 | 0x8 = 0xC. Test them
// with a mask, not for equality, since other bits may be set beside them.
inline constexpr uint32_t kFlagForced = 0x4;
inline constexpr uint32_t kFlagToggle = 0x8;
inline constexpr uint32_t kFlagFacingOnly = 0x20;
inline constexpr uint32_t kFlagKeepFiringForm = 0x40;
inline constexpr uint32_t kFlagUncrowded = 0x80;

// The highest unit state.
inline constexpr int32_t kLastState = 12;

} // namespace order
