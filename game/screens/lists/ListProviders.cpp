// The dispatch of VariableStore::BuildList: the tokens in one table, compared
// without regard to case, the first match building; any other name is a list
// variable of the store.
#include "game/screens/lists/ListProviders.h"

#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/screens/lists/ListBuilders.h"
#include "game/screens/lists/OfficerLists.h"

#include <array>
#include <random>

namespace {

using Builder = void (*)(ListRequest&);

// The name must be written in lower case, because BuildList lowers only the requested name before
// comparing; an entry with a capital would never match.
struct ListToken {
    const char* name;
    Builder build;
};

// Makes the kind a template argument, so that each instance takes only the request and fits the
// Builder pointer, which has no room for a second parameter.
template <int Kind> void Scores(ListRequest& r) {
    lists::HighScores(r, Kind);
}
// Does the same for the scenario kinds: each instance is a separate function with its kind fixed.
template <lists::ScenarioListKind Kind> void ScenarioList(ListRequest& r) {
    lists::Scenarios(r, Kind);
}

// Names are compared whole, so "&list" at the end doesn't catch the longer tokens; it succeeds
// with no rows. Entries that share UnitLists or Campaign are told apart by the token stored in the
// request.
constexpr ListToken kTokens[] = {
    {"&listcas", lists::UnitLists},
    {"&listtarg", lists::UnitLists},
    {"&listsubs", lists::UnitLists},
    {"&listallsubs", lists::UnitLists},
    {"&listoffsubs", lists::UnitLists},
    {"&listordertimes", lists::OrderTimes},
    {"&listlanguages", lists::Languages},
    {"&listpeersub", lists::UnitLists},
    {"&listdetach", lists::UnitLists},
    {"&listpeers", lists::UnitLists},
    {"&listsbcoff", lists::UnitLists},
    {"&treesbcseloff", lists::UnitLists},
    {"&treeseloff", lists::UnitLists},
    {"&liststats", lists::UnitLists},
    {"&treealloob", lists::UnitLists},
    {"&listallpeers", lists::UnitLists},
    {"&listsbcbattles", lists::Campaign},
    {"&listtownunits", lists::Campaign},
    {"&listsbctowns", lists::Campaign},
    {"&listobjectives", lists::Objectives},
    {"&listcusthighscore", Scores<0>},
    {"&listaohighscore", Scores<1>},
    {"&listmultihighscore", Scores<2>},
    {"&listhighscore", Scores<3>},
    {"&listmaplocs", lists::MapLocations},
    {"&listfortunits", lists::FortUnits},
    {"&listreceivedmessages", [](ListRequest& r) { lists::Messages(r, true); }},
    {"&listsentmessages", [](ListRequest& r) { lists::Messages(r, false); }},
    {"&listscrres", lists::ScreenModes},
    {"&listsavedgames", lists::SavedGames},
    {"&listsavedcampgames", lists::SavedCampaigns},
    {"&listallcamplocs", lists::CampaignPlaces},
    {"&listdebugtxt", lists::DebugText},
    {"&listmpservers", lists::MpServers},
    {"&listrepgames", lists::Replays},
    {"&listsavescengames", lists::SavedGamesWithHeaders},
    {"&listsavethisscengames", lists::SavedGamesOfScenario},
    {"&listcompass", lists::Compass},
    {"&listmpstatus", lists::MpStatus},
    {"&listallmods", lists::Mods},
    {"&listaddons", lists::AddOns},
    {"&listscenarios", ScenarioList<lists::kAllScenarios>},
    {"&listaoscenarios", ScenarioList<lists::kAddOnScenarios>},
    {"&listspscenarios", ScenarioList<lists::kSingleScenarios>},
    {"&listmpscenarios", ScenarioList<lists::kMpScenarios>},
    {"&listallmaps", lists::Maps},
    {"&listallopenoob", lists::OpenOrdersOfBattle},
    {"&listallofficers", lists::AllOfficers},
    {"&listscenofficers", [](ListRequest& r) { lists::ScenarioOfficers(r, false); }},
    {"&listallscenofficers", [](ListRequest& r) { lists::ScenarioOfficers(r, true); }},
    {"&list", [](ListRequest&) {}},
};

// The lists the session (players, messages) and the lobby fill directly in
// their widgets.
constexpr std::array<const char*, 7> kDirectLists = {
    "&listplyrs",     "&formatgamechat",  "&listlobbyusers", "&listlobbyrooms",
    "&listroomusers", "&formatlobbychat", "&formatroomchat"};

// Handles the names that match no token. A list already in the store wins; failing that, one of
// the direct lists is started on first request, and any other name is logged and refused.
bool BuildFromVariable(VariableStore& store, const std::string& name, ListRequest& request) {
    const UiList* list = store.FindList(name);
    if (!list) {
        for (const char* direct : kDirectLists) {
            // This comparison is exact and uses the name as the caller wrote it, unlike the token
            // table, which ignores case.
            if (name == direct)
                list = &store.StartList(name, name);
        }
    }
    if (!list) {
        Log("List not found %s", name.c_str());
        return false;
    }
    // Only the texts are taken from the store's items; the values become row numbers.
    for (const UiListItem& item : list->items)
        request.texts.push_back(item.text);
    request.NumberValues();
    return true;
}

// A single generator shared by seeding and picking, created on first use. It starts from the fixed
// seed 1, so the picks repeat from run to run unless SeedListPicks is called.
std::minstd_rand& ListPicks() {
    static std::minstd_rand generator(1);
    return generator;
}

} // namespace

// Drops any values already present and makes exactly one per text: three texts give "0", "1" and
// "2". Texts added later need another call.
void ListRequest::NumberValues() {
    values.clear();
    for (size_t row = 0; row < texts.size(); ++row)
        values.push_back(std::to_string(row));
}

bool VariableStore::BuildList(const std::string& name, const std::vector<std::string>& params,
                              std::vector<std::string>& texts, std::vector<std::string>& values,
                              int32_t unitId) {
    // The builders append, so leftovers from an earlier build would remain as extra rows. The
    // params vector must not be one of these two, or it would be emptied here before a builder
    // reads it.
    texts.clear();
    values.clear();
    // The request holds references, so the builders write straight into the caller's vectors.
    ListRequest request{*this, params, unitId, texts, values};
    const std::string lower = LowerText(name);
    for (const ListToken& token : kTokens) {
        if (lower == token.name) {
            // Set before the builder runs, because some builders read it to choose their rows. It
            // points to the table's literal, not to the local lower-case copy.
            request.token = token.name;
            token.build(request);
            // True means that the token is known, not that there are rows; a builder with nothing
            // to list still ends here.
            return true;
        }
    }
    // Passes the name in its original case, which the store lookup and the direct lists receive
    // unchanged.
    return BuildFromVariable(*this, name, request);
}

void FillModCheckList(std::vector<int>& flags, const std::string& listName) {
    // Cleared first so that a vector reused from the mod list doesn't carry its flags over to
    // another list.
    flags.clear();
    if (EqualNoCase(listName, "&listallmods"))
        GetModActiveFlags(flags);
}

// Restarts the sequence: the same seed followed by the same picks over the same counts gives the
// same rows again.
void SeedListPicks(uint32_t seed) {
    ListPicks().seed(seed);
}

int32_t PickListRow(size_t count) {
    // Without this exit, count - 1 would wrap around to the largest size_t and the pick would be a
    // meaningless row.
    if (count == 0)
        return -1;
    // Both bounds are included, so a count of 4 gives a row from 0 to 3.
    std::uniform_int_distribution<size_t> row(0, count - 1);
    return static_cast<int32_t>(row(ListPicks()));
}

void SetRandomPick(VariableStore& store, const char* name, const std::vector<std::string>& values) {
    const int32_t row = PickListRow(values.size());
    // The variable is written even when there are no rows, so a pick from an earlier build doesn't
    // linger. The test for a negative row comes before the index is used.
    store.SetLocal(name, row < 0 ? std::string() : values[static_cast<size_t>(row)]);
}
