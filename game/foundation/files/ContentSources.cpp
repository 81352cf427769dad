/*
 * Builds one flat list of sources whose order is add-on packages, Base, the user folder, DLC
 * folders, then active mods. FirstDlcSource and FirstModSource mark the borders in that list, so
 * each scan must run in its place and mods may be added at the end only. InstalledMods is a
 * separate list that also holds the mods that are off; a mod counts as active when its path
 * appears in the mod part of the sources.
 */
#include "game/foundation/files/ContentSources.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/text/FormatString.h"

#include <algorithm>

std::vector<std::string> ContentSources;
std::vector<std::string> InstalledMods;
int AddOnPackageCount = 0;
int FirstDlcSource = 0;
int FirstModSource = 0;
int KnownAddOnCount = 0;
bool SearchBaseOnly = false;
bool UserFolderWide = false;

namespace {

// The add-on folders under DLC\ whose presence the main menu shows.
constexpr const char* kKnownAddOns[] = {"Expansion1", "Expansion2", "Expansion3"};
// Shorter names (".", "..", "Abc") are passed over.
constexpr size_t kShortestFolderName = 4;

std::vector<std::string> ListNames(const std::string& pattern) {
    std::vector<std::string> names;
    ListFiles(pattern, names, true);
    return names;
}

// Moves the first entry equal to `path` (without regard to case) from
// `from` to the installed mods; true when there was one.
bool TakeInstalled(std::vector<std::string>& from, const std::string& path) {
    const auto found = std::find_if(from.begin(), from.end(),
                                    [&](const std::string& e) { return EqualNoCase(e, path); });
    if (found == from.end())
        return false;
    InstalledMods.push_back(*found);
    from.erase(found);
    return true;
}

// `from` must not exceed the number of sources. FirstModSource meets this after a scan, because
// DropModSources cuts the list back to that index and no further.
bool IsSource(const std::string& path, size_t from) {
    return std::any_of(ContentSources.begin() + static_cast<long>(from), ContentSources.end(),
                       [&](const std::string& s) { return EqualNoCase(s, path); });
}

void ScanAddOnPackages() {
    for (const std::string& name : ListNames(GameFolder + "*.vux")) {
        const std::string path = GameFolder + name;
        if (!IsBasePackagePath(path))
            ContentSources.push_back(LowerText(path));
    }
    // The count is the size of the whole list, so this scan has to run first, on an emptied list.
    AddOnPackageCount = static_cast<int>(ContentSources.size());
}

void ScanDlcFolders() {
    KnownAddOnCount = 0;
    for (const std::string& name : ListNames(GameFolder + "DLC\\*.")) {
        if (name.size() < kShortestFolderName)
            continue;
        for (const char* known : kKnownAddOns)
            KnownAddOnCount += EqualNoCase(name, known) ? 1 : 0;
        // Each folder that passes the length test becomes a source, whether or not its name is a
        // known one.
        ContentSources.push_back(LowerText(GameFolder + "DLC\\" + name));
    }
    // Taken after the last DLC folder and before ScanMods adds its first source; this is the
    // border that later calls cut back to.
    FirstModSource = static_cast<int>(ContentSources.size());
}

// The mod folders, matched against the settings' list in its order.
void ScanMods() {
    for (const std::string& name : ListNames(GameFolder + "Mods\\*.vux"))
        InstalledMods.push_back(LowerText(GameFolder + "Mods\\" + name));
    std::vector<std::string> folders;
    for (const std::string& name : ListNames(GameFolder + "Mods\\*.")) {
        if (name.size() >= kShortestFolderName)
            folders.push_back(GameFolder + "Mods\\" + name);
    }
    const int count = GameIniGetInt("Mods", "Count", 0);
    std::string key;
    std::string value;
    for (int i = 0; i < count; ++i) {
        GameIniGetString("Mods", FormatString(key, "ModName%d", i).c_str(), "", value);
        const std::string path = GameFolder + value;
        // The folder moves to the installed list even when its flag is 0, as the flag is read
        // second. With folders Alfa, Beta and Gamma on disk and settings naming Mods\Beta (1) and
        // then Mods\Alfa (0), the installed folders become Beta, Alfa, Gamma and Beta alone
        // becomes a source. A name listed twice matches once, since the match is erased.
        if (TakeInstalled(folders, path) &&
            GameIniGetInt("Mods", FormatString(key, "ModActive%d", i).c_str(), 0) != 0)
            ContentSources.push_back(InstalledMods.back());
    }
    // Folders the settings do not name stay installed, but off.
    InstalledMods.insert(InstalledMods.end(), folders.begin(), folders.end());
}

} // namespace

// Two add-on packages, one DLC folder and one active mod give AddOnPackageCount 2, FirstDlcSource
// 4 (after Base and the user folder), FirstModSource 5 and six sources in all. CountModSources
// then returns 2, the DLC folder and the mod.
void ScanContentSources(bool baseOnly, bool userFolderWide) {
    ClearRuleDefines();
    SearchBaseOnly = baseOnly;
    UserFolderWide = userFolderWide;
    InstalledMods.clear();
    ContentSources.clear();
    ScanAddOnPackages();
    ContentSources.push_back(LowerText(GameFolder + "Base\\"));
    ContentSources.push_back(UserDataFolder);
    FirstDlcSource = static_cast<int>(ContentSources.size());
    ScanDlcFolders();
    ScanMods();
}

void GetContentSource(int n, std::string& out, bool keepFull) {
    const long index = long{FirstDlcSource} + n;
    if (n < 0 || index >= static_cast<long>(ContentSources.size()))
        return;
    const std::string& source = ContentSources[static_cast<size_t>(index)];
    // The game folder is cut off by length, not by comparing text, which works because the DLC and
    // mod paths are built with it in front. The min keeps substr from throwing on a shorter path.
    out = keepFull ? source : source.substr(std::min(GameFolder.size(), source.size()));
}

int CountModSources() {
    return std::max(static_cast<int>(ContentSources.size()) - FirstDlcSource, 0);
}

// The installed list is left alone, so the mods can still be listed and switched on again.
void DropModSources() {
    if (ContentSources.size() > static_cast<size_t>(FirstModSource))
        ContentSources.resize(static_cast<size_t>(FirstModSource));
}

void ActivateSavedGameMod(const std::string& relativeName) {
    const std::string full = GameFolder + relativeName;
    // Searches from index 0 because a saved game may also name a DLC folder, which is already a
    // source; adding it again would make searches visit it twice.
    if (IsSource(full, 0))
        return;
    const auto found = std::find_if(InstalledMods.begin(), InstalledMods.end(),
                                    [&](const std::string& m) { return EqualNoCase(m, full); });
    if (found != InstalledMods.end())
        ContentSources.push_back(*found);
    else
        Log("Mod in saved game not found! %s", relativeName.c_str());
}

// Rebuilds the installed list in the order of `paths` and keeps the mod sources in step. A path
// that is not installed is still written to the settings but does not become a source. `paths`
// must not be InstalledMods itself, which the swap below empties.
void SaveModSettings(const std::vector<std::string>& paths, const std::vector<int>& flags) {
    std::vector<std::string> before;
    before.swap(InstalledMods);
    DropModSources();
    GameIniSetInt("Mods", "Count", static_cast<int32_t>(paths.size()));
    std::string key;
    for (size_t i = 0; i < paths.size(); ++i) {
        const int flag = i < flags.size() ? flags[i] : 0;
        const std::string relative = paths[i].substr(std::min(GameFolder.size(), paths[i].size()));
        GameIniSetString("Mods", FormatString(key, "ModName%d", static_cast<int>(i)).c_str(),
                         relative);
        GameIniSetInt("Mods", FormatString(key, "ModActive%d", static_cast<int>(i)).c_str(), flag);
        if (TakeInstalled(before, paths[i]) && flag != 0)
            ContentSources.push_back(InstalledMods.back());
    }
    // Installed mods that `paths` leaves out go to the end and are off, so they do not vanish from
    // the list.
    InstalledMods.insert(InstalledMods.end(), before.begin(), before.end());
}

// The flags follow the order of InstalledMods, so they pair by index with the names from
// GetInstalledMods.
void GetModActiveFlags(std::vector<int>& out) {
    out.clear();
    for (const std::string& mod : InstalledMods)
        out.push_back(IsSource(mod, static_cast<size_t>(FirstModSource)) ? 1 : 0);
}

void LogActiveMods() {
    for (const std::string& mod : InstalledMods) {
        if (IsSource(mod, static_cast<size_t>(FirstModSource)))
            Log("Mod: %s", mod.c_str());
    }
}

// Appends to `out` without clearing it. The upper bound leaves out mods that are themselves
// packages.
void ListAddOnPackages(std::vector<std::string>& out) {
    const size_t end = std::min(ContentSources.size(), static_cast<size_t>(FirstModSource));
    for (size_t i = 0; i < end; ++i) {
        if (IsPackagePath(ContentSources[i]) && !IsBasePackagePath(ContentSources[i]))
            out.push_back(ContentSources[i]);
    }
}

void GetInstalledMods(std::vector<std::string>& out) {
    out = InstalledMods;
}

void ClearRuleDefines() {
    RuleDefines.clear();
}
