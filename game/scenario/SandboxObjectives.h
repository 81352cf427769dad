// The objectives of a sandbox battle: chosen from the map's OBJECTIVES table
// (or laid on a line of sight) and written as maplocations.csv rows.
#pragma once
#include "game/foundation/fixed/FixedVec.h"
#include "game/scenario/SandboxSetup.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameApp;

// Chooses the objectives for the application's sandbox type and formats
// their rows into `lines`; the first one's position goes to `objective` and
// the setup's objective count becomes the number of rows. False, with the
// lines empty, when the map offers no objective inside its 150-yard border.
bool BuildSandboxObjectives(SandboxSetup& setup, FixedVec2& objective, GameApp& app,
                            std::vector<std::string>& lines, int32_t variant, bool campaignBattle);
