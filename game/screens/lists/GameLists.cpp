// Lists of the running battle, the campaign, the scores and the application:
// the rows come from the subsystems' own fillers.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/battle/MapLocationViews.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitScreenLists.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/MapDefinition.h"
#include "game/scenario/CampaignLists.h"
#include "game/scenario/HighScoreLists.h"
#include "game/screens/UiCommands.h"
#include "game/screens/lists/ListBuilders.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <map>

namespace lists {

// One builder serves many tokens: request.token tells the filler which list is wanted, so it must
// be set before the call. The filler's rows then replace the request's vectors, its keys becoming
// the values.
void UnitLists(ListRequest& request) {
    ScreenList rows;
    FillUnitListVariable(TheUnitList, request.token, request.unitId, rows);
    request.texts = std::move(rows.texts);
    request.values = std::move(rows.keys);
}

void Campaign(ListRequest& request) {
    // Without a running campaign both vectors stay as BuildList left them, empty.
    if (RunningSbcCampaign)
        FillCampaignLists(request.texts, request.values, request.token, *RunningSbcCampaign);
}

void Objectives(ListRequest& request) {
    if (App.mapLocations)
        FillObjectiveList(*App.mapLocations, request.texts);
    // Each objective's text is also its value. The copy stands outside the test so that the two
    // vectors match in length in either case.
    request.values = request.texts;
}

// Kinds 0 and 1 share a filler and differ only in the flag, true for kind 1. Any number other than
// 0, 1 or 2 takes the default branch.
void HighScores(ListRequest& request, int kind) {
    switch (kind) {
    case 0:
    case 1:
        FillCustomHighScoreList(request.texts, kind == 1);
        break;
    case 2:
        FillMultiHighScoreList(request.texts);
        break;
    default:
        FillHighScoreList(request.texts);
        break;
    }
    // Has to follow the filling, since NumberValues makes one value per text already present.
    request.NumberValues();
}

void MapLocations(ListRequest& request) {
    ListMapObjectives(request.texts, request.values);
}

void FortUnits(ListRequest& request) {
    TheUnitList.FillFortUnitList(request.texts, request.unitId, request.values);
}

void Messages(ListRequest& request, bool received) {
    if (App.mapLocations) {
        // The filler takes a callback that rewrites a batch of lines in place. The markup is built
        // in a separate vector, because the input is still being read, and is then moved over the
        // lines.
        FillLogMessageList(request.texts, *App.mapLocations, received,
                           [](std::vector<std::string>& lines) {
                               std::vector<std::string> shown;
                               BuildMessageMarkup(shown, lines);
                               lines = std::move(shown);
                           });
    }
    // Runs without map locations too, where no texts means no values.
    request.NumberValues();
}

void OrderTimes(ListRequest& request) {
    ListTimeChoices(request.texts, request.values);
}

void Languages(ListRequest& request) {
    // The argument order is values first and texts second, the reverse of OrderTimes; swapping
    // them would show the values on screen.
    ListLanguages(request.values, request.texts);
}

void DebugText(ListRequest& request) {
    // A copy, so the application keeps its own lines and later additions show only after another
    // build.
    request.texts = App.debugLines;
    request.NumberValues();
}

// Settings keys are "[section]key" in lower case; the rows go by key so that
// they do not follow the hash map's order.
void MpServers(ListRequest& request) {
    static const std::string kPrefix = "[mphosts]";
    std::map<std::string, std::string> hosts;
    for (const auto& [key, value] : GameSettings) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The key
        // "[mphosts]home" passes, and cutting the nine characters of the prefix leaves the name
        // "HOME".
        if (LowerText(key).rfind(kPrefix, 0) == 0)
            hosts.emplace(UpperText(key.substr(kPrefix.size())), value);
    }
    // The map yields the hosts sorted by upper-case name. The text shows name and address as two
    // columns, and the value is the address alone.
    for (const auto& [name, address] : hosts)
        request.Add(name + "\\" + address, address);
}

void MpStatus(ListRequest&) {
    static bool noted = false;
    if (!noted)
        Log("&listmpstatus: the multiplayer player list is not available yet; the list is empty");
    noted = true;
}

// The rows run clockwise from north, each word serving as both text and value.
void Compass(ListRequest& request) {
    for (const char* direction :
         {"north", "northeast", "east", "southeast", "south", "southwest", "west", "northwest"})
        request.Add(direction, direction);
}

} // namespace lists
