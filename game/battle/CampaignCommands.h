// Commands of the sandbox campaign map: officers detached and attached,
// pauses and speeds, battle answers, marches, fights and training.
#pragma once

#include <string>

struct GameCommand;

// Runs a campaign command; `resolved` is the value of a "$" variable the
// command's text names. False when the code is not a campaign command.
bool ExecCampaignCommand(GameCommand& command, const std::string& resolved);
// The same with the text resolved through the UI variable store.
bool ExecCampaignCommand(GameCommand& command);
