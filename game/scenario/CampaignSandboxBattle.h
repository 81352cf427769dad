// The running campaign's current battle as the sandbox generator sees it:
// the battle's kind, time and armies, and its order of battle built from
// the campaign's.
#pragma once

#include "game/scenario/SandboxSetup.h"

#include <optional>

class SbcCampaign;
struct CampaignBattle;

class CampaignSandboxBattle : public SandboxCampaignBattle {
public:
    CampaignSandboxBattle(SbcCampaign& campaign, CampaignBattle& battle)
        : campaign_(campaign), battle_(battle) {}

    int32_t KindFlags() const override;
    int32_t GameTime() const override;
    int32_t ArmyANumber() const override;
    int32_t ArmyBNumber() const override;
    std::string CampaignName() const override;
    int32_t BattleIndex() const override;
    // The campaign's rows of both armies, then the tree built around the
    // commander of the player's army in this battle; his row, -1 none.
    int32_t BuildBattleOob(OrderOfBattle& store) override;

private:
    SbcCampaign& campaign_;
    CampaignBattle& battle_;
};

// The battle of the running campaign about to be fought, made in `holder`;
// null when no campaign runs or none of its battles is current.
SandboxCampaignBattle* RunningCampaignBattle(std::optional<CampaignSandboxBattle>& holder);
