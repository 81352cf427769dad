// The campaign's scenario starts and level unloads go to the application
// unless a test put its own in place.
#include "game/scenario/CampaignLinks.h"

#include "game/app/shared/GameApp.h"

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
    return app.StartScenario(scenario, kind);
}

void UnloadLevelForCampaign(GameApp& app) {
    if (Unloader())
        Unloader()(app);
    else
        app.UnloadLevel(false);
}

CampaignScenarioStarter InstallCampaignScenarioStarter(CampaignScenarioStarter starter) {
    return std::exchange(Starter(), std::move(starter));
}

CampaignLevelUnloader InstallCampaignLevelUnloader(CampaignLevelUnloader unloader) {
    return std::exchange(Unloader(), std::move(unloader));
}
