// Lists over the content sources: installed mods and add-on packages by
// short name, the campaign map's town places and the playable maps.
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/screens/lists/ListBuilders.h"

#include <algorithm>
#include <cstring>

namespace {

// "Mods\Big.Mod\" -> "Big"; the game folder's part may be written with
// either separator.
std::string ShortName(std::string path) {
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos)
        path.erase(0, slash + 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    return path;
}

void AddShortNames(ListRequest& request, std::vector<std::string> paths) {
    for (std::string& path : paths) {
        std::string name = ShortName(path);
        request.Add(std::move(name), std::move(path));
    }
}

bool FoundUnderMaps(const char* name) {
    FileSearch search;
    return name && *name && search.Start("Maps\\", name, nullptr, 0);
}

// Neither a campaign map nor one whose level is missing.
bool Playable(const std::string& ini) {
    if (std::strcmp(GetMapIniString("Campaign", ini.c_str(), "Settings"), "1") == 0)
        return false;
    const std::string level = GetMapIniString("VDLFile", ini.c_str(), "Files");
    return FoundUnderMaps(level.c_str());
}

} // namespace

namespace lists {

void Mods(ListRequest& request) {
    std::vector<std::string> mods;
    GetInstalledMods(mods);
    AddShortNames(request, std::move(mods));
}

void AddOns(ListRequest& request) {
    std::vector<std::string> packages;
    ListAddOnPackages(packages);
    AddShortNames(request, std::move(packages));
}

// Rows of the "SOUNDS" section whose ninth field is "1": the tenth field
// names a town.
void CampaignPlaces(ListRequest& request) {
    FileSearch search;
    CWMemFile file;
    if (!search.Start("Maps\\", "KTCampaign.csv", nullptr, 0) ||
        !search.NextFile(file, true, nullptr))
        return;
    std::vector<std::string> lines;
    ReadTerrainTableSection(lines, "SOUNDS", file);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.empty() || line[0] == ',')
            continue;
        std::string flag;
        std::string town;
        CsvGetField(line, ',', flag, 9);
        CsvGetField(line, ',', town, 1);
        if (flag == "1")
            request.Add("#{" + town + "}", town);
    }
}

void Maps(ListRequest& request) {
    FileSearch search;
    std::vector<std::string> names;
    if (search.Start("Maps\\", "*.ini", nullptr, 0))
        search.ListFileNames(names, false);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.size() < 4 || !Playable(name))
            continue;
        request.Add(GetMapIniString("MapName", name.c_str(), "About"),
                    name.substr(0, name.size() - 4));
    }
    SetRandomPick(request.store, "$setrandommap", request.values);
}

} // namespace lists
