// The officer and order-of-battle lists, read from the files: the sandbox
// orders of battle, their leaders, and a scenario's officers. Names taken
// from variables must be bare file names; class lookups use a registry of
// their own, made and freed for each build.
#include "game/screens/lists/OfficerLists.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/IniMap.h"
#include "game/units/OrderOfBattle.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

namespace {

constexpr const char* kDefaultOob = "OOB_SB_Dornvale_Campaign.csv";
constexpr int kScenarioFieldsNeeded = OobKey::LevelCount + 5;

// Loading texts stay off the screen while the build loads files; cleared on
// every way out.
struct QuietLoading {
    QuietLoading() { App.quietLoading = true; }
    ~QuietLoading() { App.quietLoading = false; }
    QuietLoading(const QuietLoading&) = delete;
    QuietLoading& operator=(const QuietLoading&) = delete;
};

bool BareOrLogged(const std::string& name, const char* token) {
    if (IsBareFileName(name))
        return true;
    static bool noted = false;
    if (!noted)
        Log("%s: \"%s\" is not a plain file name; the list is empty", token, name.c_str());
    noted = true;
    return false;
}

// "-" army to "----" brigade; regiments and companies "1-----", or "2" or
// "3" in front for cavalry and artillery classes.
std::string DepthPrefix(const OobKey& key, int32_t arm) {
    const int level = OobKey::Level(key);
    if (level <= 3)
        return std::string(static_cast<size_t>(level) + 1, '-');
    return (arm == 3 ? "3" : arm == 2 ? "2" : "1") + std::string(5, '-');
}

// The "4" in front of each row that starts a new army.
class ArmyMarker {
public:
    // Whether the row's army differs from the last one marked; that army
    // becomes the reference.
    bool Starts(const OobKey& key) {
        if (key.levels[0] == army_)
            return false;
        army_ = key.levels[0];
        return true;
    }

private:
    uint8_t army_ = 0;
};

// The player's command of the scenario's scenario.ini ("Rank", CmdLvl1-6;
// values outside a byte count as 0).
OobKey CommandKey(const std::string& scenario) {
    OobKey key;
    FileSearch search;
    CWMemFile file;
    if (!search.Start("Scenarios\\", "scenario.ini", scenario.c_str(), 0) ||
        !search.NextFile(file, true, nullptr))
        return key;
    IniMap ini;
    ParseIni(file, ini);
    for (int level = 0; level < OobKey::LevelCount; ++level) {
        const std::string name = "CmdLvl" + std::to_string(level + 1);
        const int32_t value = IniGetInt(ini, "Rank", name.c_str(), 0);
        key.levels[level] = static_cast<uint8_t>(value >= 0 && value <= 255 ? value : 0);
    }
    return key;
}

bool SameLevels(const OobKey& a, const OobKey& b) {
    return std::equal(std::begin(a.levels), std::end(a.levels), std::begin(b.levels));
}

struct ScenarioRow {
    OobKey key;
    std::string id;
    std::string className;
};

// The key, then LINK, ID, two names and CLASS; false for a row too short.
bool ReadScenarioRow(std::string line, ScenarioRow& row) {
    if (line.empty() || line[0] == ',' ||
        std::count(line.begin(), line.end(), ',') + 1 < kScenarioFieldsNeeded)
        return false;
    OobKey::Parse(line, row.key);
    CsvGetField(line, ',', row.id, 2);
    CsvGetField(line, ',', row.className, 3);
    return true;
}

} // namespace

namespace lists {

void OpenOrdersOfBattle(ListRequest& request) {
    FileSearch search;
    std::vector<std::string> names;
    if (search.Start("OOBs\\", "OOB_SB_*.csv", nullptr, 0))
        search.ListFileNames(names, false);
    for (std::string& name : names)
        name.erase(name.size() >= 4 ? name.size() - 4 : 0);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        request.Add(name, name);
    SetRandomPick(request.store, "$setrandomoob", request.values);
}

void AllOfficers(ListRequest& request) {
    std::string file = kDefaultOob;
    int32_t side = 0;
    for (size_t i = 0; i < std::min<size_t>(request.params.size(), 3); ++i) {
        const std::string& param = request.params[i];
        std::string text;
        if (!param.empty() && param[0] == '#')
            request.store.GetText(param, text, &side);
        else if (!param.empty() && param[0] == '$')
            file = request.store.ResolveText(param) + ".csv";
    }
    if (BareOrLogged(file, "&listallofficers")) {
        QuietLoading quiet;
        OrderOfBattle oob = OrderOfBattle::OrderOfBattleFromFile("OOBs\\", file, "");
        oob.KeepSideLeaders(side);
        UnitTypeRegistry registry;
        ArmyMarker marker;
        for (std::string line : oob.rows) {
            OobKey key;
            OobKey::Parse(line, key);
            std::string id;
            std::string className;
            CsvGetField(line, ',', id, 1);
            CsvGetField(line, ',', className, 3);
            const UnitClassType* unitClass = registry.FindClass(className, false, false);
            if (!unitClass)
                continue;
            std::string text = DepthPrefix(key, unitClass->ArmCode()) + "#{" + id + "}";
            request.Add(marker.Starts(key) ? "4" + text : text, id);
        }
    }
    SetRandomPick(request.store, "$setrandomofficer", request.values);
}

void ScenarioOfficers(ListRequest& request, bool all) {
    std::string scenario;
    if (request.params.empty() || request.params[0].empty())
        return;
    request.store.GetText(request.params[0], scenario);
    const char* token = all ? "&listallscenofficers" : "&listscenofficers";
    if (!BareOrLogged(scenario, token))
        return;
    const OobKey command = all ? OobKey{} : CommandKey(scenario);
    const bool commandSet = command.levels[0] != 0;
    OrderOfBattle oob =
        OrderOfBattle::OrderOfBattleFromFile("Scenarios\\", "scenario.csv", scenario);
    QuietLoading quiet;
    UnitTypeRegistry registry;
    ArmyMarker marker;
    for (size_t i = 0; i < oob.rows.size(); ++i) {
        ScenarioRow row;
        if (!ReadScenarioRow(oob.rows[i], row))
            continue;
        if (commandSet ? !SameLevels(row.key, command) : row.key.levels[5] != 0)
            continue;
        const UnitClassType* unitClass = registry.FindClass(row.className, false, false);
        if (!unitClass || unitClass->ArmCode() == 4 || unitClass->ArmCode() == 5)
            continue;
        std::string text = DepthPrefix(row.key, unitClass->ArmCode()) + "#{" + row.id + "}";
        const bool takesPart = all || OobKey::Level(row.key) <= 3;
        if (takesPart && marker.Starts(row.key) && !(all && i == 0))
            text = "4" + text;
        request.Add(std::move(text), OobKey::ToMapKey(row.key));
        if (commandSet)
            break;
    }
}

} // namespace lists
