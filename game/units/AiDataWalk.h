// Walking the arrays an AI module hands over. A module's arrays are outside
// input: each walk stops at the array's end mark or after VUX_AI_MAX_RECORDS
// records (logged), and names are read up to VUX_AI_MAX_NAME characters.
#pragma once

#include "plugins/include/vux_ai.h"

#include <string>
#include <vector>

// Records up to the first negative value.
std::vector<const VuxPlayRecord*> WalkPlays(const VuxPlayRecord* plays);
// Records up to the first id 0.
std::vector<const VuxPersonality*> WalkPersonalities(const VuxPersonality* personalities);
// Records up to the first null or empty name.
std::vector<const VuxOrderRecord*> WalkOrders(const VuxOrderRecord* orders);
// The text up to its end or VUX_AI_MAX_NAME characters; "" for null.
std::string AiName(const char* text);
