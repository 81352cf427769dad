// The flows around the sandbox campaign: making a campaign file, opening it
// on its campaign map or for one of its battles, saving and closing it, and
// fighting a pending battle as a sandbox battle.
#pragma once

#include <cstdint>
#include <string>

struct GameApp;
class SbcCampaign;
struct CampaignBattle;

// Makes the campaign file from the new-campaign screen's variables; false
// (shown) when it exists already. The campaign is not opened.
bool NewCampaign(const std::string& campaignName);
// Opens the campaign on its campaign map (battle < 0) or for one of its
// battles; false when the name is empty or not a plain file name, or the
// campaign file does not load.
bool OpenCampaign(GameApp& app, const std::string& campaignName, int32_t battle);
// Stores the running battle's saved game (off the campaign map) and the
// campaign file; false when no campaign is open.
bool SaveCampaign(GameApp& app);
// Saves and frees the open campaign.
void CloseCampaign(GameApp& app);
// Turns a pending battle into a sandbox battle, or resumes its saved game.
void FightCampaignBattle(GameApp& app, int32_t battle);
// The open campaign becomes `campaign` (the previous one is freed).
void SetOpenCampaign(SbcCampaign* campaign);

// Finds, loads and binds the campaign AI plug-in.
void LoadCampaignAI(SbcCampaign& campaign);
// The same for a library of that file name in the module folder.
void BindCampaignAI(SbcCampaign& campaign, const std::string& libraryName);
// "<campaign>_<nnn>.sav".
std::string BattleSaveName(const std::string& campaignName, int32_t number);
// Deletes the battle's saved game; only a file under the name the campaign
// gives its battles, so a crafted campaign file deletes nothing else.
void DeleteBattleSave(const SbcCampaign& campaign, const CampaignBattle& battle);
