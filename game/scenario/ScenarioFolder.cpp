/*
 * Builds the scenario.ini of a generated sandbox battle and finds the names of its text files. The
 * player's army picks a template, whose keys are parsed into a map; the battle's values then
 * overwrite theirs, and the map is cleaned and saved in the user data folder. Text file names are
 * translated separately and share no state with that.
 */
#include "game/scenario/ScenarioFolder.h"

#include "game/app/shared/LanguageTags.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/text/FormatString.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <climits>

namespace {

// The score times the factor, truncated and held within 32 bits.
int32_t Grade(int32_t score, double factor) {
    // The clamp works on doubles before the cast, because casting an out-of-range double to
    // int32_t is undefined. A score of 25 at -0.5 gives -12.
    return static_cast<int32_t>(std::clamp(score * factor, double{INT32_MIN}, double{INT32_MAX}));
}

void DropControlCharacters(std::string& text) {
    // The unsigned cast keeps bytes from 0x80 up, which a signed char would make negative and so
    // drop.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

std::string SandboxIniTemplateName(int32_t playerArmy) {
    return std::string(kSandboxIniTemplate) + (playerArmy == 1 ? "1.ini" : "2.ini");
}

void SetSandboxIniKeys(IniMap& ini, const SandboxIniValues& values) {
    IniSetString(ini, "Init", "map", values.map);
    IniSetInt(ini, "Init", "StrategicAI", 1);
    IniSetInt(ini, "Init", "SandBox", values.battleType);
    IniSetInt(ini, "Init", "CarryOver", 0);
    IniSetInt(ini, "Init", "FailGrade", Grade(values.score, -2.0));
    IniSetInt(ini, "Init", "SandBoxSize", values.size);
    // A campaign battle starts at a tick count, any other at a whole hour: 6 becomes 06:00:00.
    if (values.inCampaign) {
        IniSetInt(ini, "Init", "StartTime", values.gameTime);
        IniSetString(ini, "Init", "Campaign", values.campaign);
        IniSetInt(ini, "Init", "GameTime", values.gameTime);
        IniSetInt(ini, "Init", "BattIndex", values.battleIndex);
    } else {
        std::string time;
        IniSetString(ini, "Init", "StartTime", FormatString(time, "%02d:00:00", values.startHour));
    }
    IniSetInt(ini, "EndMajWin", "grade", Grade(values.score, 1.2));
    IniSetInt(ini, "EndWin", "grade", values.score);
    IniSetInt(ini, "EndTie", "grade", Grade(values.score, 0.5));
    IniSetInt(ini, "EndFail", "grade", Grade(values.score, -0.5));
    IniSetInt(ini, "EndMajFail", "grade", Grade(values.score, -1.0));
    for (int level = 0; level < OobKey::LevelCount; ++level) {
        const std::string key = "CMDLVL" + std::to_string(level + 1);
        IniSetInt(ini, "Rank", key.c_str(), values.playerKey.levels[level]);
    }
}

bool WriteSandboxScenarioIni(const SandboxIniValues& values) {
    IniMap ini;
    FileSearch search;
    const std::string templateName = SandboxIniTemplateName(values.playerKey.levels[0]);
    MakeFileSearch(kSandBoxFolder, templateName.c_str(), search, kScenariosFolder, 0);
    CWMemFile file;
    // Without a template the map stays empty and the file is written from the battle's keys alone.
    if (search.NextFile(file, true, nullptr))
        ParseIni(file, ini);
    SetSandboxIniKeys(ini, values);
    // Runs after the keys are set, so template and battle values are both stripped.
    for (auto& entry : ini)
        DropControlCharacters(entry.second);
    const std::string folder = UserDataFolder + kScenariosFolder + kSandBoxFolder + "\\";
    plat::CreateFolder(plat::ResolvePath(folder));
    return SaveIni(ini, folder + kScenarioIniFile);
}

std::string ScenarioTextFileName(unsigned kind) {
    const std::string name = ScenarioIntroTag(kind);
    if (plat::IsBareFileName(name))
        return name;
    // An empty translation returns empty without a log line.
    if (!name.empty())
        Log("Scenario file name \"%s\" is not a plain file name and is not used.", name.c_str());
    return {};
}
