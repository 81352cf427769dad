// The sandbox battle menu's choices as the generator takes them: each value
// held to its range, a campaign battle's fixed values in their place.
#pragma once
#include "game/scenario/SandboxSetup.h"

#include <cstdint>

class VariableStore;

// Fills the setup's choices and the battle type from the menu variables (or
// the campaign battle). False, with a log line, when the master or map name
// is not a plain file name.
bool ReadSandboxMenu(VariableStore& variables, SandboxSetup& setup, int32_t& type,
                     const SandboxCampaignBattle* battle);
// A battle type outside 1..4 becomes 4.
int32_t ClampSandboxType(int32_t type);
// The sandbox type a campaign battle's kind flags give: 4 on the open map,
// the army facing the one at a town as the attacker, else 3 (line of sight).
int32_t CampaignBattleType(const SandboxCampaignBattle& battle);
