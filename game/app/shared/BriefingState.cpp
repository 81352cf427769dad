/*
 * Defines the two briefing globals, initially 0 and empty.
 */
#include "game/app/shared/BriefingState.h"

int32_t ScenarioObjectiveKind = 0;
std::vector<std::string> TempTextLines;
