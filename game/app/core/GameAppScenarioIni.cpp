/*
 * Turns a merged scenario.ini, the options and the debug switches into the application fields and
 * battle globals that a start runs on. MergeScenarioIni gathers the copies of the file into one
 * map, and ReadScenarioSettings or ReadCampaignMapSettings spreads that map over the fields, with
 * a default for an absent key. The campaign map uses fixed values for much of what a battle reads
 * from the file. ReadScenarioSettings can stop partway when a carried-over result is missing; what
 * it set before that point keeps its new value.
 */
#include "game/app/core/GameAppScenario.h"
#include "game/app/shared/Camera.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/BattleMap.h"
#include "game/scenario/CampaignFlows.h"

#include <array>

namespace {

// Used for each grade the file leaves out, and as a whole for the campaign map. Entry 0 belongs to
// "lvl1grade", so that key defaults to -200000.
constexpr std::array<int32_t, kGradeCount> kDefaultGrades = {-200000, -15000, -10000,
                                                             -7500,   -5000,  -1000};
// Player radius in yards of the seven difficulty levels below custom.
constexpr std::array<int32_t, 7> kDifficultyRadius = {0, 0, 0, 0, 0, 10, 10};
constexpr int32_t kRadiusUnitsPerYard = 30;

std::string IniText(const IniMap& ini, const char* section, const char* key, const char* def) {
    std::string value;
    IniGetString(ini, section, key, def, value);
    return value;
}

void ReadGrades(const IniMap& ini) {
    for (int i = 0; i < kGradeCount; ++i) {
        const std::string key = "lvl" + std::to_string(i + 1) + "grade";
        GradeThresholds[static_cast<size_t>(i)] =
            IniGetInt(ini, "Init", key.c_str(), kDefaultGrades[static_cast<size_t>(i)]);
    }
}

void ReadCarryOverSettings(GameApp& app, const IniMap& ini) {
    // A session switches carrying over off here; the values below are still read but belong to a
    // disabled feature.
    app.carryOver = MpSession ? 0 : IniGetInt(ini, "Init", "CarryOver", 0);
    app.carryOverMorale = IniGetInt(ini, "Init", "CarryOverMorale", 0);
    app.carryOverMoraleValue = IniGetInt(ini, "Init", "CarryOverMoraleValue", 0);
    app.carryOverFatigue = IniGetInt(ini, "Init", "CarryOverFatigue", 0);
    app.carryOverFatigueValue = IniGetInt(ini, "Init", "CarryOverFatigueValue", 0);
    app.carryOverDead = IniGetInt(ini, "Init", "CarryOverDead", 0);
    // The file gives whole per cent and the field holds a fraction: 25 becomes 0.25.
    app.carryOverCasPct = static_cast<float>(IniGetInt(ini, "Init", "CarryOverCasPct", 0)) / 100.0f;
}

// Men per figure: the option "spriteratio" (1..50) overrides infantry and
// cavalry. Values below 1 keep the defaults: head counts are divided by them.
void ReadMenPerSprite(GameApp& app, const IniMap& ini) {
    const int32_t ratio = OptionValue("spriteratio");
    const bool byOption = ratio >= 1 && ratio <= 50;
    auto read = [&ini](const char* key, int32_t def) {
        const int32_t value = IniGetInt(ini, "MenPerSprite", key, def);
        return value < 1 ? def : value;
    };
    // A ratio of 20 gives infantry and cavalry 20 men per figure, while 0 or 51 falls back to the
    // file. Artillery follows the file in either case.
    app.infantryMenPerFigure = byOption ? ratio : read("Inf", 6);
    app.cavalryMenPerFigure = byOption ? ratio : read("Cav", 6);
    app.artilleryMenPerFigure = read("Art", 30);
}

void SetStartTime(const IniMap& ini) {
    ScenarioStartTime = ParseGameTime(IniText(ini, "Init", "StartTime", "6:00:00"));
    // Both start equal; battle frames then advance only CurrentGameTime.
    CurrentGameTime = ScenarioStartTime;
}

void SetWeather(GameApp& app, const IniMap& ini) {
    const int32_t weather = IniGetInt(ini, "Init", "Weather", 7);
    if (app.variables)
        app.variables->SetNumberByIndex(kVarWeather, weather);
}

// The result file of the scenario named in "CarryOverFrom" must exist.
bool CarryOverResultExists(const std::string& from) {
    if (FileExists(CarryOverFolder + from + ".NSC"))
        return true;
    // ResetForStart has hidden the cursor, and the start ends here, so it must be brought back
    // before the message.
    ShowGameCursor(true);
    App.cursorShown = true;
    ShowMessage("#{IDS_MP_MSG_00047} " + from);
    return false;
}

void SetPlayerKey(GameApp& app, const IniMap& ini, const OobKey* key) {
    // A key handed in by the caller wins, and the "Rank" section is then not read.
    if (key) {
        app.playerKey = *key;
        return;
    }
    for (int i = 0; i < OobKey::LevelCount; ++i) {
        const std::string name = "CmdLvl" + std::to_string(i + 1);
        // A level is one byte, so only 0 to 255 pass through the cast unchanged.
        app.playerKey.levels[i] = static_cast<uint8_t>(IniGetInt(ini, "Rank", name.c_str(), 0));
    }
}

// A campaign's sandbox battle opens its campaign for the battle it fights.
void OpenBattleCampaign(GameApp& app, const IniMap& ini) {
    const std::string campaign = IniText(ini, "Init", "Campaign", "");
    // Without a positive "GameTime" or a campaign name the battle stands alone and no campaign is
    // opened.
    if (IniGetInt(ini, "Init", "GameTime", 0) <= 0 || campaign.empty())
        return;
    // Without its number the battle would open the campaign map in the
    // middle of this start.
    const int32_t battle = IniGetInt(ini, "Init", "BattIndex", -1);
    if (battle < 0) {
        Log("Sandbox campaign battle of %s names no battle: the campaign stays closed",
            campaign.c_str());
        return;
    }
    OpenCampaign(app, campaign, battle);
}

} // namespace

ScenarioDebugSwitches ReadScenarioDebugSwitches() {
    ScenarioDebugSwitches debug;
    debug.noAi = GameIniGetInt("Debug", "NoAI", 0);
    debug.alphaOmega = GameIniGetInt("Debug", "AlphaOmega", 0);
    debug.erinfMgazy = GameIniGetInt("Debug", "ErinfMgazy", 0);
    debug.showFortMen = GameIniGetInt("Debug", "ShowFortMen", 0);
    return debug;
}

void ApplyDebugSwitches(const ScenarioDebugSwitches& debug) {
    OptionLimits.noAi = debug.noAi;
    DebugAlphaOmega = debug.alphaOmega;
}

void EndReplayPlayback(GameApp& app) {
    app.replayMode = false;
    ApplyDebugSwitches(ReadScenarioDebugSwitches());
}

IniMap MergeScenarioIni(const char* category, const std::string& scenario) {
    IniMap ini;
    FileSearch search;
    MakeFileSearch(scenario.c_str(), kScenarioIniFile, search, category, 0);
    CWMemFile file;
    // Each copy is parsed into the same map. If none is found the map stays empty and the readers
    // fall back to their defaults.
    while (search.NextFile(file, false, nullptr))
        ParseIni(file, ini);
    return ini;
}

bool ReadScenarioSettings(GameApp& app, const IniMap& ini, int32_t kind, const OobKey* key,
                          const ScenarioDebugSwitches& debug, std::string& carryOverFrom) {
    app.unitHotkeys.fill(-1);
    CurrentMapName = IniText(ini, "Init", "Map", "");
    app.sandBox = IniGetInt(ini, "Init", "SandBox", 0);
    if (app.sandBox != 0)
        app.mainFormation = GetDefine("MainFormation", "Defines");
    if (kind == 2)
        OpenBattleCampaign(app, ini);
    app.sandboxSize = IniGetInt(ini, "Init", "SandBoxSize", 0);
    app.strategicAI = IniGetInt(ini, "Init", "StrategicAI", 1);
    app.failGrade = IniGetInt(ini, "Init", "FailGrade", -100000);
    ReadGrades(ini);
    ReadCarryOverSettings(app, ini);
    ReadMenPerSprite(app, ini);
    // Stays empty for kind 2 and in a session, which makes LoadLevel skip the carried-over result.
    carryOverFrom.clear();
    if (!MpSession && kind == 0) {
        carryOverFrom = IniText(ini, "Init", "CarryOverFrom", "");
        if (!carryOverFrom.empty() && !CarryOverResultExists(carryOverFrom))
            return false;
    }
    SetStartTime(ini);
    SetWeather(app, ini);
    SetPlayerKey(app, ini, key);
    // A session passes 0 for the switch, so the radius there follows the difficulty.
    SetPlayerRadius(MpSession ? 0 : debug.erinfMgazy);
    return true;
}

void ReadCampaignMapSettings(GameApp& app, const IniMap& ini, const OobKey* key) {
    app.unitHotkeys.fill(-1);
    CurrentMapName = IniText(ini, "Init", "Map", "");
    app.scenarioKind = 5;
    app.sandBox = app.sandboxSize = 0;
    app.strategicAI = 2;
    app.failGrade = -100000;
    // The file's own "lvlNgrade" keys are not consulted for the campaign map.
    GradeThresholds = kDefaultGrades;
    app.carryOver = app.carryOverMorale = app.carryOverMoraleValue = 0;
    app.carryOverFatigue = app.carryOverFatigueValue = app.carryOverDead = 0;
    app.carryOverCasPct = 0.0f;
    app.infantryMenPerFigure = app.cavalryMenPerFigure = 4;
    app.artilleryMenPerFigure = 30;
    TheMap.nightFogNear = 0;
    TheMap.nightFogFar = 10000;
    TheMap.nightFogColor = 0;
    TheMap.sunsetMinutes = 60;
    TheMap.nightSkyAlpha = 0;
    TheMap.sunriseMinutes = 60;
    SetStartTime(ini);
    SetWeather(app, ini);
    // Without a key the player's key stays as it was; unlike SetPlayerKey, nothing is read from
    // "Rank".
    if (key)
        app.playerKey = *key;
    // Zero whatever the difficulty, which is why SetPlayerRadius is not used here. RunStart
    // squares it afterwards.
    PlayerRadius = FixedPos{};
    PlayerRadiusF = 0.0f;
}

void SetPlayerRadius(int32_t erinfMgazy) {
    int32_t radius = 0;
    float radiusF = 0.0f;
    // Any non-zero switch leaves both radii at 0 and ignores the difficulty.
    if (erinfMgazy == 0) {
        const int32_t level = OptionValue("difficulty");
        // Custom takes the yards from "plyrradius"; otherwise the level is an index into the
        // table, so level 4 gives 0 yards and level 5 gives 10. A level outside the table leaves
        // 0.
        if (level == kCustomDifficulty) {
            radius = OptionValue("plyrradius");
            radiusF = static_cast<float>(radius);
        } else if (level >= 0 && level < static_cast<int32_t>(kDifficultyRadius.size())) {
            radius = kDifficultyRadius[static_cast<size_t>(level)];
            radiusF = static_cast<float>(radius);
        }
    }
    // The fixed-point and float values must describe the same distance: 10 yards become 300 units
    // in both.
    PlayerRadius = FixedPos::FromInt(radius * kRadiusUnitsPerYard);
    PlayerRadiusF = radiusF * static_cast<float>(kRadiusUnitsPerYard);
}
