/*
 * Stores a running battle to a file and brings one back. Storing writes the header and then the
 * state sections in one go. Loading is split: LoadGame reads the header, applies it and starts the
 * scenario, and the body is read during that start by SerializeGameState, which reaches the same
 * open file through the process-wide archive and closes it. Campaign and start-up work goes
 * through the replaceable hooks in SavedGameServices.
 */
#include "game/scenario/save/SavedGame.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/battle/MapLocation.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/scenario/BuiltinScenarios.h"
#include "game/scenario/CampaignFlows.h"
#include "game/scenario/save/SaveFields.h"
#include "game/scenario/save/SavedGameHeader.h"
#include "game/scenario/save/UnitSection.h"
#include "game/scenario/save/WorldSections.h"
#include "game/units/BattleScript.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"

#include <set>
#include <strings.h>

using namespace SaveFields;

namespace {

constexpr const char* kDefaultSaveName = "defsave.sav";
constexpr const char* kSaveExtension = ".sav";

void NotBuilt(const char* part) {
    // Keyed by the name's address: each name is one literal.
    static std::set<const char*> noted;
    if (noted.insert(part).second)
        Log("%s: not built", part);
}

CampaignBattle* RunningBattle() {
    return RunningSbcCampaign ? RunningSbcCampaign->CurrentBattle() : nullptr;
}

// The hooks capture nothing and look up the running campaign when called, so one set stays right
// as campaigns come and go. Without a running battle campaignBattle returns false and leaves its
// argument as it was.
SavedGameHooks DefaultSavedGameHooks() {
    SavedGameHooks hooks;
    hooks.startScenario = [](const std::string& scenario, int32_t mode) {
        return App.StartScenario(scenario, mode);
    };
    hooks.campaignBattle = [](CampaignBattleRef& ref) {
        const CampaignBattle* battle = RunningBattle();
        if (!battle)
            return false;
        ref.name = RunningSbcCampaign->name;
        ref.index = battle->number;
        ref.flags = battle->flags;
        return true;
    };
    hooks.setCampaignBattleTime = [](int32_t time) {
        if (CampaignBattle* battle = RunningBattle())
            battle->time = time;
    };
    hooks.storeCampaign = [] {
        if (RunningSbcCampaign)
            RunningSbcCampaign->SerializeFile(true);
    };
    hooks.openCampaign = [](const std::string& name, int32_t battle) {
        OpenCampaign(App, name, battle);
    };
    hooks.localPlayerKey = [](OobKey&) { NotBuilt("Multiplayer local player key"); };
    return hooks;
}

bool HasSaveExtension(const std::string& path) {
    const size_t length = std::char_traits<char>::length(kSaveExtension);
    return path.size() >= length &&
           strcasecmp(path.c_str() + path.size() - length, kSaveExtension) == 0;
}

// Loading clears the table first, so a file with fewer grades leaves zeros in the rest. With more,
// the surplus is read into a throwaway value: two extra grades cost 8 bytes that must be passed
// for the next field to line up.
void Grades(SaveArchive& archive) {
    auto count = static_cast<int32_t>(kGradeCount);
    if (!archive.storing)
        GradeThresholds.fill(0);
    if (!Count(archive, count, INT32_MAX, 4))
        return;
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        int32_t grade = i < kGradeCount ? GradeThresholds[static_cast<size_t>(i)] : 0;
        archive.Int(grade, 0);
        if (i < kGradeCount)
            GradeThresholds[static_cast<size_t>(i)] = grade;
    }
}

void Scalars(SaveArchive& archive, GameApp& app) {
    archive.Int(ScenarioStartTime, 0);
    archive.Int(CurrentGameTime, 0);
    archive.Key(app.playerKey);
    if (MpSession)
        SavedGameServices.localPlayerKey(app.playerKey);
    Float(archive, PlayerRadiusF);
    Fixed(archive, PlayerRadius);
    // The square is not in the file; working it out here keeps it in step with a radius just
    // loaded.
    PlayerRadiusSq = FixedProduct(PlayerRadius, PlayerRadius);
    Grades(archive);
    archive.Int(app.failGrade, 0);
}

void QueuedCommands(SaveArchive& archive, GameApp& app) {
    auto count = static_cast<int32_t>(app.commandQueue.Records().size());
    if (archive.storing) {
        archive.Int(count, 0);
        for (const auto& record : app.commandQueue.Records()) {
            // Serialize can write to its object, so storing works on a copy and leaves the queued
            // record alone.
            GameCommand copy = *record;
            copy.Serialize(archive);
        }
        return;
    }
    // Must come before the first loaded command is queued, or it would act on those as well.
    app.commandQueue.RunCommandQueue(false, false, 0);
    if (!Count(archive, count, INT32_MAX, kCommandBytes))
        return;
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        GameCommand command = FreshGameCommand();
        command.unitId = -1;
        command.Serialize(archive);
        // A command cut short is not queued. Those queued before it stay until LoadFailed discards
        // the battle.
        if (!archive.Failed())
            app.QueueCommands(1, &command);
    }
}

void Locations(SaveArchive& archive) {
    if (TheMapLocations) {
        SerializeMapLocations(archive, *TheMapLocations, GameMessageTexts());
        return;
    }
    // Without a location set the section still has to be written or read past, so that the forts
    // after it are found where they belong.
    MapLocationSet standIn;
    SerializeMapLocations(archive, standIn, GameMessageTexts());
}

// What a failed load built goes again.
void DiscardLoadedBattle(GameApp& app) {
    TheUnitList.Clear();
    if (TheMapLocations)
        TheMapLocations->Clear();
    TheBattleScript.Clear();
    app.commandQueue.RunCommandQueue(false, false, 0);
}

void ReportLoadError(const std::string& name) {
    std::string text = "Error loading game: " + name;
    Log("%s", text.c_str());
    ShowMessageSinglePlayer(text.c_str());
}

// For failures after the header was applied, when the old battle can no longer be kept. Earlier
// failures call ReportLoadError alone.
void LoadFailed(GameApp& app, const std::string& name) {
    DiscardLoadedBattle(app);
    ReportLoadError(name);
}

void RescanSources(const SavedGameHeader& header) {
    if (FindBuiltinScenario(header.scenario) >= 0)
        ScanContentSources(true, false);
    else
        ScanContentSources(false, true);
    // The drop has to precede the loop, which activates the header's sources in their stored order
    // and skips names of built-in scenarios.
    DropModSources();
    for (const std::string& source : header.sources)
        if (FindBuiltinScenario(source) < 0)
            ActivateSavedGameMod(source);
}

// A multiplayer session outranks the stored kind: a file of kind 3 starts as a sandbox alone but
// as multiplayer within a session.
int32_t StartMode(const SavedGameHeader& header) {
    if (MpSession)
        return kStartSavedMultiplayer;
    return header.gameKind == 2 || header.gameKind == 3 ? kStartSavedSandbox : kStartSavedGame;
}

bool LoadGame(GameApp& app, const std::string& path, const std::string& name) {
    SaveArchive& archive = TheSaveArchive();
    // The archive keeps a pointer to this local file, so it must have let go of it before any
    // return.
    CWFile file;
    if (!archive.Open(false, &file, path)) {
        // Nothing was read: the running battle stays.
        ReportLoadError(name);
        return false;
    }
    SavedGameHeader header;
    header.SerializeIdentity(archive);
    header.SerializeSettings(archive);
    // Checked before Apply, so a header that is cut short or holds names that are not bare changes
    // nothing in the app.
    if (archive.Failed() || !header.NamesAreBare()) {
        archive.Close();
        ReportLoadError(name);
        return false;
    }
    header.Apply(app);
    RescanSources(header);
    bool started = SavedGameServices.startScenario(header.scenario, StartMode(header));
    // SerializeGameState ends by closing the archive, so one still open here shows that the body
    // was not reached.
    if (archive.IsOpen()) {
        // The start ended before its level load read the body.
        archive.Close();
        started = false;
    }
    if (!started || archive.Failed()) {
        LoadFailed(app, name);
        return false;
    }
    // Failures were ruled out above, so false means that the stored and computed sums differ. The
    // load still stands, but the player key's six levels are set to 1 and the mismatch is logged.
    const bool intact = archive.IsIntact();
    if (!intact)
        app.playerKey = OobKey{{1, 1, 1, 1, 1, 1}, app.playerKey.spare};
    app.battleRunning = true;
    app.followUnit = 0;
    TheUnitList.CameraToUnit(0);
    if (!intact)
        Log("Error loading game: %s", name.c_str());
    return true;
}

} // namespace

bool StoreSavedGameFile(GameApp& app, CWReplacingFile& file, const std::string& path) {
    SaveArchive& archive = TheSaveArchive();
    if (!archive.Open(true, &file, path)) {
        Log("Game not saved: %s cannot be written", path.c_str());
        return false;
    }
    SavedGameHeader header;
    header.Take(app);
    header.scenario = CurrentScenarioName;
    header.mapName = CurrentMapName;
    CampaignBattleRef battle;
    const bool inCampaign = SavedGameServices.campaignBattle(battle);
    if (inCampaign) {
        header.campaignName = battle.name;
        if ((battle.flags & kCampaignBattleSettled) == 0)
            SavedGameServices.setCampaignBattleTime(CurrentGameTime);
        header.campaignTime = CurrentGameTime;
        app.campaignBattleIndex = battle.index;
    }
    // Outside a campaign this is the index the app already held; inside one it was just taken from
    // the running battle, so app and header agree.
    header.campaignIndex = app.campaignBattleIndex;
    header.SerializeIdentity(archive);
    header.SerializeSettings(archive);
    // This closes the archive on failure too, and Close abandons a replacing file whose store
    // failed, so nothing is left to undo here.
    if (!SerializeGameState(app)) {
        Log("Game not saved: %s could not be written in full", path.c_str());
        return false;
    }
    DebugLog("GAME SAVED");
    // The campaign's file follows once the game file is complete and the shared archive is free
    // again; a failed save returns before it.
    if (inCampaign) {
        SavedGameServices.setCampaignBattleTime(CurrentGameTime);
        SavedGameServices.storeCampaign();
    }
    return true;
}

SavedGameHooks SavedGameServices = DefaultSavedGameHooks();

void ResetSavedGameServices() {
    SavedGameServices = DefaultSavedGameHooks();
}

// An empty result means the name was refused. An empty name becomes defsave.sav, "slot1" becomes
// slot1.SAV in the save folder, and "slot1.sav" stays as it is, since the extension is compared
// without regard to case.
std::string SavedGamePath(const GameApp& app, const std::string& name) {
    const std::string file = name.empty() ? std::string(kDefaultSaveName) : name;
    if (!plat::IsBareFileName(file)) {
        Log("Saved game name %s is not a plain file name", name.c_str());
        return {};
    }
    std::string path = GetSaveFolder(app) + file;
    if (!HasSaveExtension(path))
        path += ".SAV";
    return path;
}

bool SerializeSavedGame(GameApp& app, const std::string& name, bool storing) {
    const std::string path = SavedGamePath(app, name);
    if (path.empty())
        return false;
    // Open does not reset this flag, so one left by an earlier use of the archive would carry into
    // this game.
    TheSaveArchive().carryOver = false;
    if (!storing)
        return LoadGame(app, path, name);
    CWReplacingFile file;
    return StoreSavedGameFile(app, file, path);
}

bool LoadSavedGameFile(GameApp& app, const std::string& path) {
    TheSaveArchive().carryOver = false;
    return LoadGame(app, path, path);
}

// Needs an open archive positioned just past the header, and closes it whatever happens. The
// section order is the file format and must be the same both ways. After a failure the later
// sections are skipped, so a load does not go on building from missing data.
bool SerializeGameState(GameApp& app) {
    SaveArchive& archive = TheSaveArchive();
    Scalars(archive, app);
    TheBattleScript.Serialize(archive);
    QueuedCommands(archive, app);
    if (!archive.Failed())
        SerializeUnits(archive, TheUnitList);
    if (!archive.Failed())
        Locations(archive);
    if (!archive.Failed())
        SerializeForts(archive, TheMap);
    if (!archive.Failed())
        SerializeDaylight(archive, TheMap);
    const bool closed = archive.Close();
    if (archive.storing || !closed)
        return closed;
    // Reached by a complete load alone, and after Close, because campaign files use the same
    // archive.
    if (!app.campaignName.empty())
        SavedGameServices.openCampaign(app.campaignName, app.campaignBattleIndex);
    return true;
}

// Reads no further than the header's identity part, so the sum is not checked. It borrows the
// shared archive, which must not be in use. The name is taken with its extension: "slot1" does not
// find slot1.SAV. When it returns false the three strings are unchanged.
bool ReadSavedGameInfo(const GameApp& app, const std::string& name, std::string& mapName,
                       std::string& scenarioName, std::string& fileTime) {
    if (name.empty() || !plat::IsBareFileName(name))
        return false;
    const std::string path = GetSaveFolder(app) + name;
    SaveArchive& archive = TheSaveArchive();
    CWFile file;
    archive.carryOver = false;
    if (!archive.Open(false, &file, path))
        return false;
    FormatFileTime(path, fileTime);
    SavedGameHeader header;
    header.SerializeIdentity(archive);
    archive.Close();
    scenarioName = header.scenario;
    mapName = header.mapName;
    return true;
}
