// Until the application's scenario start and level unload are reachable the
// links log that they are not built; the start then fails.
#include "game/foundation/log/GameLog.h"
#include "game/scenario/CampaignLinks.h"

#include <utility>

namespace {

CampaignScenarioStarter& Starter() {
    static CampaignScenarioStarter starter;
    return starter;
}

CampaignLevelUnloader& Unloader() {
    static CampaignLevelUnloader unloader;
    return unloader;
}

} // namespace

bool StartScenarioForCampaign(GameApp& app, const std::string& scenario, int32_t kind) {
    if (Starter())
        return Starter()(app, scenario, kind);
    Log("Campaign: starting scenario %s (kind %d) is not built", scenario.c_str(), kind);
    return false;
}

void UnloadLevelForCampaign(GameApp& app) {
    if (Unloader()) {
        Unloader()(app);
        return;
    }
    Log("Campaign: unloading the level is not built");
}

CampaignScenarioStarter InstallCampaignScenarioStarter(CampaignScenarioStarter starter) {
    return std::exchange(Starter(), std::move(starter));
}

CampaignLevelUnloader InstallCampaignLevelUnloader(CampaignLevelUnloader unloader) {
    return std::exchange(Unloader(), std::move(unloader));
}
