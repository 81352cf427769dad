#include "game/scenario/CampaignCommands.h"

#include "game/foundation/log/GameLog.h"

#include <utility>

namespace {

bool NotBuilt(GameCommand&) {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("ExecCampaignCommand: the campaign map is not built; its commands are dropped");
    return false;
}

CampaignCommandRunner& Runner() {
    static CampaignCommandRunner runner = NotBuilt;
    return runner;
}

} // namespace

bool ExecCampaignCommand(GameCommand& command) {
    return Runner()(command);
}

CampaignCommandRunner InstallCampaignCommandRunner(CampaignCommandRunner runner) {
    CampaignCommandRunner previous = std::move(Runner());
    Runner() = runner ? std::move(runner) : CampaignCommandRunner(NotBuilt);
    return previous;
}
