/*
 * Gives the scenario's shared values their storage and the defaults they hold beforehand.
 */
#include "game/app/shared/ScenarioGlobals.h"

int32_t ScenarioStartTime = 0;
std::array<int32_t, kGradeCount> GradeThresholds = {-200000, -15000, -10000, -7500, -5000, -1000};
FixedPos PlayerRadius;
float PlayerRadiusF = 0.0f;
FixedPos PlayerRadiusSq;
