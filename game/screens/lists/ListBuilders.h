// The builders of the list tokens, one per token, grouped by where their rows
// come from; the dispatch in ListProviders.cpp picks one by token.
#pragma once

#include "game/screens/lists/ListProviders.h"

namespace lists {

// The battle, the campaign and the application (GameLists.cpp).
// The unit lists and campaign lists of the request's token.
void UnitLists(ListRequest& request);
void Campaign(ListRequest& request);
void Objectives(ListRequest& request);
// Kind 0 custom, 1 add-on, 2 multiplayer, 3 built-in scenarios; values
// numbered.
void HighScores(ListRequest& request, int kind);
void MapLocations(ListRequest& request);
void FortUnits(ListRequest& request);
void Messages(ListRequest& request, bool received);
void OrderTimes(ListRequest& request);
void Languages(ListRequest& request);
void DebugText(ListRequest& request);
void MpServers(ListRequest& request);
void MpStatus(ListRequest& request);
void Compass(ListRequest& request);

// Files of the user's folders and the engine's display modes (FileLists.cpp).
void ScreenModes(ListRequest& request);
void SavedGames(ListRequest& request);
void SavedCampaigns(ListRequest& request);
void Replays(ListRequest& request);
void SavedGamesWithHeaders(ListRequest& request);
void SavedGamesOfScenario(ListRequest& request);

// Content lists: mods, add-ons, campaign places and maps (ContentLists.cpp).
void Mods(ListRequest& request);
void AddOns(ListRequest& request);
void CampaignPlaces(ListRequest& request);
void Maps(ListRequest& request);

// The four scenario lists (ScenarioLists.cpp); kinds below.
enum ScenarioListKind : int { kAllScenarios, kAddOnScenarios, kSingleScenarios, kMpScenarios };
void Scenarios(ListRequest& request, ScenarioListKind kind);

} // namespace lists
