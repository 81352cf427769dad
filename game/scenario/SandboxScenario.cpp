/*
 * Builds a sandbox battle in two stages, one that may refuse and one that writes. Generate reads
 * the menu or campaign battle, loads the order of battle, measures the map and cuts the two sides,
 * passing everything along in one SandboxSetup. Each stage needs the results of the one before:
 * the battle type settles the grid, and the cut settles the cell size and the player's new key.
 * Only then does WriteFolder produce the scenario's files. GenerateSandboxScenario wraps this and
 * puts the application's fields back after a refusal.
 */
#include "game/scenario/SandboxScenario.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/scenario/CampaignSandboxBattle.h"
#include "game/scenario/SandboxBattleScript.h"
#include "game/scenario/SandboxMenu.h"
#include "game/scenario/SandboxObjectives.h"
#include "game/scenario/SandboxOob.h"
#include "game/scenario/SandboxPlacement.h"
#include "game/scenario/ScenarioFolder.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

namespace {

// Kinds of ScenarioTextFileName.
constexpr unsigned kBriefingText = 0;
constexpr unsigned kAttackText = 1;
constexpr unsigned kDefendText = 2;
constexpr unsigned kScreenText = 5;
constexpr int32_t kLargeOob = 1000;
constexpr int32_t kLargeMap = 150000;

const char* const kMapLocationsHeader =
    "Name,ID,Priority,Type,AI,loc x,loc z,radius,Men,Points,Fatigue,Morale,Ammo,OccMod,Beg,End,"
    "Interval,Sprite,Army1,Army2,Army3";

std::string SandboxFolder() {
    return UserDataFolder + kScenariosFolder + kSandBoxFolder + "\\";
}

// True only when opening, writing and closing all succeed; Close reports success as 0.
bool WriteText(const std::string& name, const std::string& text) {
    CWReplacingFile file;
    return file.Open(SandboxFolder() + name, "wt") &&
           file.Write(text.data(), static_cast<uint32_t>(text.size())) && file.Close() == 0;
}

// The application fields a refused generation gives back.
struct SavedState {
    // Must be taken before Generate, which changes these fields early on. Restore also clears
    // generatingSandbox, which a refusal in LoadSides leaves set.
    explicit SavedState(const GameApp& app)
        : mapName(CurrentMapName), scenarioName(CurrentScenarioName), playerKey(app.playerKey),
          sandBox(app.sandBox) {}
    void Restore(GameApp& app) const {
        CurrentMapName = mapName;
        CurrentScenarioName = scenarioName;
        app.playerKey = playerKey;
        app.sandBox = sandBox;
        app.generatingSandbox = false;
    }
    std::string mapName;
    std::string scenarioName;
    OobKey playerKey;
    int32_t sandBox;
};

// Types 1 and 2 of the menu say whether the player attacks; from here on
// they name the attacking army.
int32_t AttackingArmyType(int32_t type, int32_t playerArmy) {
    // For player army 2, type 1 becomes 2 and type 2 becomes 1; for army 1 both stay. Convert only
    // once: a second pass for army 2 would turn the result back.
    if (type == 1 && playerArmy != 1)
        return 2;
    if (type == 2 && playerArmy == 2)
        return 1;
    return type;
}

// Fills the store and finds the player's officer: from the campaign, or
// from the master file with the officer of the menu. False when the master
// gives no rows.
bool LoadSides(GameApp& app, SandboxSetup& setup, SandboxCampaignBattle* battle) {
    if (battle != nullptr) {
        // Building the rows may change the battle's kind flags, so it comes before the battle type
        // is taken. An officer row of -1 is not refused here but later, by GenerateSandboxOob.
        setup.officerRow = battle->BuildBattleOob(setup.store);
        app.sandBox = ClampSandboxType(CampaignBattleType(*battle));
        return true;
    }
    LoadOOB("", setup.oobName, setup.store, kOobsFolder);
    if (setup.store.rows.empty()) {
        Log("Sandbox: the order of battle %s has no rows", setup.oobName.c_str());
        return false;
    }
    setup.officerRow = setup.store.BuildArmyTree(app.playerKey, setup.officerId, true);
    app.sandBox = AttackingArmyType(app.sandBox, app.playerKey.levels[0]);
    return true;
}

// The map's measures, its grid and the distance constants of its scale.
void ReadMap(const GameApp& app, SandboxSetup& setup) {
    setup.mapSize = ReadMapInfo(setup.mapName, setup.unitsPerYard, setup.mapObjectsFile);
    setup.yards150 = setup.unitsPerYard * 150;
    const bool attack = app.sandBox == 1 || app.sandBox == 2;
    // Depends on the final battle type, so LoadSides must have run. CutArmies may still raise the
    // 8 to 16.
    setup.gridCells = setup.mapSize <= kLargeMap || attack ? 8 : 16;
    LoadOptions(FixedPos::FromInt(setup.unitsPerYard), false);
}

bool CutArmies(GameApp& app, SandboxSetup& setup, bool campaignBattle) {
    if (!GenerateSandboxOob(app, setup, campaignBattle))
        return false;
    // An order of battle above 1000 rows gets the finer grid whatever ReadMap chose, attacks
    // included. The cell size has to be worked out after this: a map of 80000 units has cells of
    // 10000 on a grid of 8 but 5000 on one of 16.
    if (setup.store.rows.size() > kLargeOob)
        setup.gridCells = 16;
    setup.cellSize = setup.mapSize / setup.gridCells;
    // The integer division gives 0 when the map has fewer units than the grid has cells. Placement
    // divides by the cell size and steps by it, so such a map stops here.
    if (setup.cellSize <= 0) {
        Log("Sandbox: map %s of %d units is too small for its grid", setup.mapName.c_str(),
            setup.mapSize);
        return false;
    }
    return true;
}

void WriteScenarioIni(const GameApp& app, const SandboxSetup& setup,
                      const SandboxCampaignBattle* battle) {
    SandboxIniValues values;
    values.map = setup.mapName;
    values.battleType = app.sandBox;
    values.size = setup.size;
    values.score = setup.score;
    values.startHour = setup.start;
    // This is the key the cut gave the officer, so the file must be written after CutArmies.
    values.playerKey = app.playerKey;
    if (battle != nullptr) {
        values.inCampaign = true;
        values.campaign = battle->CampaignName();
        values.gameTime = battle->GameTime();
        values.battleIndex = battle->BattleIndex();
    }
    WriteSandboxScenarioIni(values);
}

void WriteMapLocations(const std::vector<std::string>& lines) {
    std::string text = std::string(kMapLocationsHeader) + "\n\n";
    for (const std::string& line : lines)
        text += line + "\n";
    WriteText(kMapLocationsFile, text);
}

// Everything after a successful cut: the files of the folder.
void WriteFolder(GameApp& app, SandboxSetup& setup, const SandboxCampaignBattle* battle) {
    plat::CreateFolder(plat::ResolvePath(SandboxFolder()));
    CopySandboxTemplate(app);
    WriteScenarioIni(app, setup, battle);
    // Drawn once and handed to both the objectives and the armies, so that a type 3 battle uses
    // the same line for both.
    const int32_t variant = app.sandBox == 3 ? QV.math.GetRand() % 6 : 0;
    FixedVec2 objective;
    std::vector<std::string> lines;
    // Types 1 and 2 are placed around the objective, so this runs for them even with an objective
    // count of 0.
    if (setup.objectiveCount >= 1 || app.sandBox == 1 || app.sandBox == 2)
        BuildSandboxObjectives(setup, objective, app, lines, variant, battle != nullptr);
    WriteMapLocations(lines);
    // Needs the objective from the step above, and must come before the store is saved because it
    // writes facing and place into the rows.
    PlaceSandboxArmies(app, setup, variant, objective);
    WriteSandboxOOB(setup.store, SandboxFolder() + kScenarioCsvFile);
    WriteText(kBattleScriptFile, SandboxBattleScript(app, setup, battle != nullptr));
}

bool Generate(GameApp& app, SandboxSetup& setup) {
    // Lives in this scope so that a battle kept in it lasts as long as the pointer is used.
    std::optional<CampaignSandboxBattle> running;
    SandboxCampaignBattle* battle =
        app.campaignBattle ? app.campaignBattle : RunningCampaignBattle(running);
    if (!ReadSandboxMenu(*app.variables, setup, app.sandBox, battle))
        return false;
    CurrentMapName.clear();
    CurrentScenarioName.clear();
    app.generatingSandbox = true;
    if (!LoadSides(app, setup, battle))
        return false;
    app.generatingSandbox = false;
    ReadMap(app, setup);
    if (!CutArmies(app, setup, battle != nullptr))
        return false;
    // The refusals all lie above this call, so a refused generation leaves the scenario folder
    // untouched.
    WriteFolder(app, setup, battle);
    return true;
}

} // namespace

bool GenerateSandboxScenario(GameApp& app) {
    const SavedState saved(app);
    SandboxSetup setup;
    app.mainFormation = GetDefine("MainFormation", "Defines");
    setup.menPerArty = GetDefineInt("SandboxMenPerArty", 15, "Defines");
    // The null test comes first because Generate dereferences app.variables.
    if (app.variables == nullptr || !Generate(app, setup)) {
        Log("Sandbox battle not generated");
        saved.Restore(app);
        return false;
    }
    return true;
}

void CopySandboxTemplate(GameApp& app) {
    const int32_t type = app.sandBox;
    unsigned kind = type == 3 ? 3u : 4u;
    // The type already names the attacking army, so the player attacks when his army number equals
    // it: type 2 with army 2 takes the attack text, type 2 with army 1 the defence text.
    if (type == 1 || type == 2)
        kind = app.playerKey.levels[0] == type ? kAttackText : kDefendText;
    const std::string folder = SandboxFolder();
    const std::string intro = ScenarioTextFileName(kind);
    const std::string briefing = ScenarioTextFileName(kBriefingText);
    const std::string screen = ScenarioTextFileName(kScreenText);
    // The intro is saved under the briefing's name, while the screen file keeps its own. A
    // template that is not found is passed over and does not stop the generation.
    const std::pair<std::string, std::string> copies[] = {{intro, briefing}, {screen, screen}};
    for (const auto& [from, to] : copies) {
        if (from.empty() || to.empty())
            continue;
        FileSearch search;
        MakeFileSearch(kSandBoxFolder, from.c_str(), search, kScenariosFolder, 0);
        if (search.ResultCount() > 0)
            ExportFoundFile(folder, to.c_str(), search);
    }
}
