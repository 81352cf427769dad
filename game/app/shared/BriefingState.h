// What the running scenario gives the screens' text sources: the kind of
// objective its briefing lists and the temporary text list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// 0 the briefing file; 1 or 2 the number of the attacking side, 3 a sight
// objective, 4 a search objective, each with the objective listing.
extern int32_t ScenarioObjectiveKind;
// Lines that code hands to a screen shown under "temparraybuff".
extern std::vector<std::string> TempTextLines;
