/*
 * Finds INI files by category and name and answers lookups from them. GetDefine fills RuleDefines
 * and keeps it for later calls, while the map and scenario lookups search and parse their files
 * anew on each call.
 */
#include "game/foundation/tables/RuleDefines.h"

#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/tables/NumberText.h"

IniMap RuleDefines;

namespace {

void ParseEveryMatch(const char* category, const char* pattern, IniMap& map) {
    FileSearch search;
    MakeFileSearch(nullptr, pattern, search, category, 0);
    CWMemFile file;
    // ParseIni overwrites equal keys, so the last match that sets a key wins.
    while (search.NextFile(file, false, nullptr))
        ParseIni(file, map);
}

// The value from the first match that gives a non-empty one (see header).
const char* FirstIniValue(const char* category, const char* subFolder, const char* fileName,
                          const char* section, const char* key) {
    SharedResultText.clear();
    FileSearch search;
    MakeFileSearch(subFolder, fileName, search, category, 0);
    IniMap map;
    CWMemFile file;
    while (search.NextFile(file, false, nullptr)) {
        // After a value is found, the remaining matches are still stepped through but no longer
        // parsed.
        if (!SharedResultText.empty())
            continue;
        // The map is shared by all matches: a key that an earlier file set to empty still counts
        // as present when a later file lacks it.
        ParseIni(file, map);
        IniGetString(map, section, key, key, SharedResultText);
    }
    return SharedResultText.c_str();
}

} // namespace

const char* GetDefine(const char* key, const char* section) {
    SharedResultText.clear();
    // An empty map is the only sign of "not loaded", so the search repeats on each call until some
    // entry is found.
    if (RuleDefines.empty()) {
        ParseEveryMatch("Logistics\\", "defines.ini", RuleDefines);
        // Parsed second, so its values replace equal keys from defines.ini.
        ParseEveryMatch("Logistics\\", "battledef.ini", RuleDefines);
    }
    return IniGetString(RuleDefines, section, key, "", SharedResultText);
}

int32_t GetDefineInt(const char* key, int32_t defaultValue, const char* section) {
    const std::string text = GetDefine(key, section);
    return text.empty() ? defaultValue : DecimalToInt(text.c_str());
}

const char* GetMapIniString(const char* key, const char* fileName, const char* section) {
    return FirstIniValue("Maps\\", nullptr, fileName, section, key);
}

const char* GetScenarioType(const char* scenarioFolder) {
    return FirstIniValue(kScenariosFolder, scenarioFolder, kScenarioIniFile, "Init", "type");
}
