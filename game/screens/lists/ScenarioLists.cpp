// The four scenario lists: the scenario folders (and scenario packages) of
// the content sources by type, the built-in scenarios left out.
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/scenario/BuiltinScenarios.h"
#include "game/screens/lists/ListBuilders.h"

#include <algorithm>

namespace {

constexpr const char* kScenarios = "Scenarios\\";

void AddMatches(std::vector<std::string>& names, const char* pattern, const char* subFolder,
                uint32_t flags) {
    FileSearch search;
    if (search.Start(kScenarios, pattern, subFolder, flags))
        search.ListFileNames(names, false);
}

// The scenario's type when it is one of the two left out.
bool Excluded(const std::string& name, const char* typeA, const char* typeB) {
    const std::string type = GetScenarioType(name.c_str());
    return EqualNoCase(type, typeA) || (typeB && EqualNoCase(type, typeB));
}

bool AlreadyListed(const std::vector<std::string>& listed, const std::string& name) {
    return std::any_of(listed.begin(), listed.end(),
                       [&](const std::string& each) { return EqualNoCase(each, name); });
}

// The add-on of "$addonID": one of the content sources, else none.
bool AddOnSource(VariableStore& store, std::string& source) {
    source = store.ResolveText("$addonID");
    if (std::any_of(ContentSources.begin(), ContentSources.end(),
                    [&](const std::string& each) { return EqualNoCase(each, source); }))
        return true;
    static bool noted = false;
    if (!noted)
        Log("&listaoscenarios: $addonID names no content source; the list is empty");
    noted = true;
    return false;
}

} // namespace

namespace lists {

void Scenarios(ListRequest& request, ScenarioListKind kind) {
    std::vector<std::string> names;
    const char* dropA = "camp";
    const char* dropB = nullptr;
    switch (kind) {
    case kAllScenarios:
        AddMatches(names, "*.", nullptr, 0);
        AddMatches(names, "*.vux", nullptr, 0);
        break;
    case kAddOnScenarios: {
        std::string source;
        if (AddOnSource(request.store, source))
            AddMatches(names, "*.", source.c_str(), kSearchOneSource);
        dropB = "mp";
        break;
    }
    case kSingleScenarios:
        AddMatches(names, "*.", nullptr, kSearchSkipAddOns);
        AddMatches(names, "*.vux", nullptr, kSearchSkipAddOns);
        dropB = "mp";
        break;
    case kMpScenarios:
        AddMatches(names, "*.", nullptr, 0);
        AddMatches(names, "*.vux", nullptr, 0);
        dropA = "sp";
        dropB = "camp";
        break;
    }
    if (kind != kAllScenarios)
        std::sort(names.begin(), names.end());
    std::vector<std::string> listed;
    for (const std::string& name : names) {
        if (kind != kAddOnScenarios && FindBuiltinScenario(name) >= 0)
            continue;
        // A folder in several sources is one scenario; the multiplayer
        // exchange folder is what the host's choice is copied into.
        if (AlreadyListed(listed, name) || (kind == kMpScenarios && EqualNoCase(name, NetRoleName)))
            continue;
        listed.push_back(name);
        if (!Excluded(name, dropA, dropB))
            request.Add(name, name);
    }
}

} // namespace lists
