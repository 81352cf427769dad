// When the player's orders travel by courier: the courier level of the
// difficulty (the highest command level, 0 army ... 5 company, whose orders
// go by courier; -1 never) and the courier distance beyond which they do.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>

// Reasons of what a headquarters sends for the player: his report to his
// superior, his order to a unit.
inline constexpr int kCourierReasonReport = 27;
inline constexpr int kCourierReasonOrder = 28;

// The difficulty table's courier level, or the custom "courierlvl" at
// difficulty 7; -1 for a difficulty outside the table.
int32_t CourierLevel();
// The courier level for one command: wheels never go by courier.
int32_t CourierLevelFor(int32_t code);
bool IsWheelCommand(int32_t code);
// (50 yards)^2 in squared world units.
FixedPos CourierDistanceSq();
