// The application calls the campaign flows make: starting the campaign map
// or a campaign battle as a scenario, and unloading the level. Tests put
// their own in place with the installers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct GameApp;

// Starts the scenario of that kind (5 the campaign map, 2 a sandbox battle);
// false when it did not start.
bool StartScenarioForCampaign(GameApp& app, const std::string& scenario, int32_t kind);
// Unloads the running level.
void UnloadLevelForCampaign(GameApp& app);

using CampaignScenarioStarter = std::function<bool(GameApp&, const std::string&, int32_t)>;
using CampaignLevelUnloader = std::function<void(GameApp&)>;
// Each returns the previous one; an empty one restores the default.
CampaignScenarioStarter InstallCampaignScenarioStarter(CampaignScenarioStarter starter);
CampaignLevelUnloader InstallCampaignLevelUnloader(CampaignLevelUnloader unloader);
