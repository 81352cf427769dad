// Commands of the sandbox campaign map (destinations, pauses, screens). Until
// the campaign exists the interpreter is a settable hook; the default logs
// once that it is not built and declines every command.
#pragma once

#include <functional>

struct GameCommand;

// Runs a campaign command; false when it was not handled.
bool ExecCampaignCommand(GameCommand& command);

using CampaignCommandRunner = std::function<bool(GameCommand&)>;
// Makes `runner` the interpreter (empty restores the default); returns the
// previous one.
CampaignCommandRunner InstallCampaignCommandRunner(CampaignCommandRunner runner);
