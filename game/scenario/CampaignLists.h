// The campaign screens' lists: battles (newest first), towns with their
// holders, and the player's units at the selected town. Each fills display
// texts (columns separated by backslashes) and the values handed back.
#pragma once

#include <string>
#include <vector>

class SbcCampaign;

// Fills the list of the token ("&listsbcbattles", "&listsbctowns",
// "&listtownunits"); other tokens fill nothing.
void FillCampaignLists(std::vector<std::string>& texts, std::vector<std::string>& values,
                       const std::string& token, SbcCampaign& campaign);
// One unit line: localized name, regiment commander, the record's levels and
// counts.
std::string FormatUnitLine(SbcCampaign& campaign, const std::string& unitName,
                           const std::string& regimentName, int32_t trainingSkill);
