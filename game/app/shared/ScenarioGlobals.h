// Values the scenario start sets for the battle subsystems: the game time at
// which the scenario began, the grade thresholds of the six command levels
// and the player radius in its three forms.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <array>
#include <cstdint>

inline constexpr int kGradeCount = 6;

extern int32_t ScenarioStartTime;
// "lvl1grade" to "lvl6grade".
extern std::array<int32_t, kGradeCount> GradeThresholds;
// The player radius, its float twin and its square.
extern FixedPos PlayerRadius;
extern float PlayerRadiusF;
extern FixedPos PlayerRadiusSq;
