/*
 * Runs the campaign map's commands by their code. The one-argument form resolves the command's
 * text through the variable store and hands both to the other form, which works out a number and
 * acts on it in two stages. Pause, the play commands and fights come first because they also run
 * without a campaign; the others need one and do nothing when there is none.
 */
#include "game/battle/CampaignCommands.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/scenario/CampaignFlows.h"

#include <cstdlib>

namespace {

enum CampaignCode {
    kDetach = 242,
    kAttach = 243,
    kPause = 244,
    kPlay = 245,
    kFastPlay = 246,
    kSave = 247,
    kBattle = 248,
    kRetreat = 249,
    kSetDest = 250,
    kFight = 251,
    kTrain = 261,
};

// The unit or value argument: a "$" text gives the resolved value's leading
// digits, an empty text the integer argument, any other a number reference.
int32_t Argument(const GameCommand& command, const std::string& resolved) {
    const std::string text = command.text;
    // With "$" the resolved text counts: "12 men" gives 12, and a text without leading digits
    // gives 0.
    if (!text.empty() && text[0] == '$')
        return static_cast<int32_t>(std::strtol(resolved.c_str(), nullptr, 10));
    if (text.empty())
        return command.arg;
    return App.variables ? App.variables->ResolveNumber(text) : 0;
}

void Play(SbcCampaign* campaign, int32_t speed) {
    if (!campaign || !campaign->CanResume()) {
        ShowMessage("#{IDS_SBC_CANT_PLAY}");
        return;
    }
    if (!IsCampaignMap || campaign->CanResume())
        App.SetPaused(false);
    App.gameSpeed = speed;
}

} // namespace

bool ExecCampaignCommand(GameCommand& command, const std::string& resolved) {
    SbcCampaign* campaign = RunningSbcCampaign;
    const int32_t code = command.code;
    // False tells the caller that the code belongs to someone else; 242 to 251 and 261 are taken
    // here.
    if ((code < kDetach || code > kFight) && code != kTrain)
        return false;
    const int32_t value = Argument(command, resolved);
    switch (code) {
    case kPause:
        App.SetPaused(true);
        App.gameSpeed = 10;
        return true;
    case kPlay:
        Play(campaign, 10);
        return true;
    case kFastPlay:
        // Each fast play adds 10 to the current speed, so after a pause, which sets 10, it gives
        // 20.
        Play(campaign, App.gameSpeed + 10);
        return true;
    case kFight:
        FightCampaignBattle(App, value);
        return true;
    default:
        break;
    }
    // Still reported as handled, since the code was a campaign command.
    if (!campaign)
        return true;
    switch (code) {
    case kDetach:
        campaign->DetachOfficer(value, true);
        break;
    case kAttach:
        campaign->AttachOfficer(value);
        break;
    case kSave:
        campaign->SerializeFile(true);
        break;
    case kBattle:
    case kRetreat:
        // Both answers share this call, and the code tells the campaign which one was given.
        campaign->SetBattleAnswer(value, code);
        break;
    case kSetDest:
        campaign->MarchArmy(command.point, value, false);
        break;
    case kTrain:
        if (!resolved.empty())
            campaign->TrainUnit(resolved);
        break;
    default:
        break;
    }
    return true;
}

bool ExecCampaignCommand(GameCommand& command) {
    const std::string text = command.text;
    const std::string resolved = App.variables ? App.variables->ResolveText(text) : text;
    return ExecCampaignCommand(command, resolved);
}
