// The game in-process without a window: the hub on the memory device (its
// call log off), our content folder as the game folder, a temporary user
// folder, a fixed settings file without autosave, a held clock, both random
// generators seeded from one value and a chosen number of workers. Battles
// run in 16 ms frames through the frame driver, so that the battle tick runs
// where it runs in play.
#pragma once

#include "engine/core/QVEngine.h"
#include "game/app/core/MainLoop.h"
#include "game/app/core/Startup.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTable.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/app/shared/WorldFrame.h"
#include "game/battle/BattleStateHash.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/map/BattleMap.h"
#include "game/units/CUnit.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Random.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What a recording point shows of the battle: its hash, and per unit the
// fields that tell where two runs parted.
struct BattlePoint {
    uint64_t hash = 0;
    int32_t time = 0;
    uint32_t randState = 0;
    uint32_t randDraws = 0;
    std::vector<std::string> units;
};

inline std::string EventKeys(const CUnit& unit) {
    std::string keys;
    for (int32_t key : unit.m_scriptEvent)
        keys += " " + std::to_string(key);
    return keys;
}

inline BattlePoint TakeBattlePoint() {
    BattlePoint point;
    point.hash = BattleStateHash(TheUnitList);
    point.time = CurrentGameTime;
    point.randState = plat::randState();
    point.randDraws = RandDrawCount.load();
    for (const CUnit* unit : TheUnitList.roster) {
        const FixedVec2 at = unit->Location();
        point.units.push_back(unit->m_idName + " at " + std::to_string(at.x.raw) + "," +
                              std::to_string(at.y.raw) + " men " + std::to_string(unit->m_menNow) +
                              " morale " + std::to_string(unit->m_moraleLevel) + " ai " +
                              std::to_string(unit->m_aiCountdown) + " events" + EventKeys(*unit));
    }
    const UnitList& list = TheUnitList;
    point.units.push_back(
        "tick " + std::to_string(list.aiCursor) + " " + std::to_string(list.sightCursor) + " " +
        std::to_string(list.objectiveCountdown) + " " + std::to_string(list.beatCountdown) + " " +
        std::to_string(list.visibility.raw));
    return point;
}

// Empty when the two pictures of the units agree, else the first unit that
// differs.
inline std::string FirstUnitDifference(const BattlePoint& a, const BattlePoint& b) {
    for (size_t u = 0; u < std::min(a.units.size(), b.units.size()); ++u)
        if (a.units[u] != b.units[u])
            return a.units[u] + " / " + b.units[u];
    if (a.units.size() != b.units.size())
        return std::to_string(a.units.size()) + " / " + std::to_string(b.units.size()) + " units";
    return {};
}

// Empty when the runs agree, else the first point and unit that differ.
inline std::string FirstDifference(const std::vector<BattlePoint>& a,
                                   const std::vector<BattlePoint>& b) {
    if (a.size() != b.size())
        return "the runs have " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
               " recording points";
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].hash == b[i].hash)
            continue;
        const std::string where = "point " + std::to_string(i) + ": ";
        const std::string unit = FirstUnitDifference(a[i], b[i]);
        if (!unit.empty())
            return where + unit;
        if (a[i].randState != b[i].randState || a[i].randDraws != b[i].randDraws)
            return where + "random state " + std::to_string(a[i].randDraws) + " / " +
                   std::to_string(b[i].randDraws) + " draws";
        return where + "hashes differ in fields not shown";
    }
    return {};
}

// A point in a file: its numbers on one line, then one line per unit.
inline void WriteBattlePoint(std::ostream& out, const BattlePoint& point) {
    out << point.hash << ' ' << point.time << ' ' << point.randState << ' ' << point.randDraws
        << ' ' << point.units.size() << '\n';
    for (const std::string& unit : point.units)
        out << unit << '\n';
}

inline void WriteBattlePoints(const std::string& path, const std::vector<BattlePoint>& points) {
    std::ofstream out(path);
    for (const BattlePoint& point : points)
        WriteBattlePoint(out, point);
}

// The points of a file; a point cut short (its writer ended in the middle)
// is left out.
inline std::vector<BattlePoint> ReadBattlePoints(const std::string& path) {
    std::vector<BattlePoint> points;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        BattlePoint point;
        size_t units = 0;
        std::istringstream(line) >> point.hash >> point.time >> point.randState >>
            point.randDraws >> units;
        for (size_t i = 0; i < units && std::getline(in, line); ++i)
            point.units.push_back(line);
        if (point.units.size() == units)
            points.push_back(point);
    }
    return points;
}

// Game ticks of one 16 ms frame.
inline constexpr int32_t kHeadlessFrameTicks = 6;
inline constexpr int32_t kRecordingInterval = 1800;

// The game's side of the headless run, for tests and benchmarks: opened on
// a started hub with a user folder, closed before the hub shuts down.
class HeadlessSession {
public:
    void Open(const std::string& userFolder) {
        // The engine's random table is made once per process from this seed.
        setenv("VUX_RANDOM_SEED", "1", 0);
        savedFolder_ = QV.fileSystem.GetCurrentFolder();
        savedStart_ = QV.fileSystem.GetStartPath();
        App = GameApp{};
        // Earlier tests may have handed rows in.
        ScenarioRowSource = ReadScenarioRows;
        App.quietLoading = true;
        App.ownedVariables = std::make_unique<VariableStore>();
        App.variables = App.ownedVariables.get();
        for (const char* folder : {"Saved Games/Replay", "Saved Games/Cont", "Campaign"})
            std::filesystem::create_directories(userFolder + folder);
        OpenGameLog(userFolder + "game.log");
        GameFolder = std::string(VUX_CONTENT_DIR) + "/";
        UserDataFolder = userFolder;
        SavedGamesFolder = UserDataFolder + "Saved Games\\";
        CarryOverFolder = SavedGamesFolder + "Cont\\";
        ReplayFolder = SavedGamesFolder + "Replay\\";
        CampaignFolder = UserDataFolder + "Campaign\\";
        ActiveReplayPath = ReplayFolder + "_active_replay.log";
        GameSettings.clear();
        GameIniSetInt("Options", "autosave", 0);
        for (OptionRow& row : OptionsTable)
            row.value = row.defaultValue;
        plat::HoldTickCount(100000);
        ScanContentSources(false, true);
        LoadLanguageTable(GameFolder + "Base/Layout");
        QV.fileSystem.InitPath(GameFolder);
        QV.fileSystem.GoStartPath();
        InitWorldEngine(App.width, App.height, -1);
        plat::memd3d::AsMemoryDevice(QV.device)->Log().SetRecording(false);
        QV.gameEngine.RegisterPackageFunction(PackageFolderCallback);
        QV.gameEngine.RegisterPostDrawFunction(ZelkUnits);
        QV.gameEngine.RegisterHUDFunction(HUD);
    }
    void Close() {
        if (BattleMapLoaded || App.levelReady)
            App.UnloadLevel(false);
        WorkerPool.Stop();
        FreeLevelWorld();
        QV.gameEngine.RegisterPackageFunction(nullptr);
        QV.gameEngine.RegisterPostDrawFunction(nullptr);
        QV.gameEngine.RegisterHUDFunction(nullptr);
        QV.gameEngine.RegisterLevelLoadCallback(nullptr);
        QV.gameEngine.RegisterDrawObjCallback(nullptr);
        QV.gameEngine.RegisterRenderStagingFunction(nullptr);
        QV.gameEngine.projectSettings = Quorvane::QV_ProjectSettings{};
        QV.gameEngine.camera = nullptr;
        QV.gameEngine.lights.RemoveLight(TheMap.sunLight);
        TheMap = BattleMap{};
        App = GameApp{};
        // A replay's playback forces these on.
        OptionLimits.noAi = 0;
        DebugAlphaOmega = 0;
        GameSettings.clear();
        plat::ReleaseTickCount();
        GameLogFile.Close();
        FreeLanguageTable();
        ContentSources.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        CampaignFolder.clear();
        QV.fileSystem.InitPath(savedStart_ + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder_);
    }

    // Seeds both generators and starts the scenario with that many workers.
    static bool Start(const std::string& scenario, int32_t kind, int workers, uint32_t seed = 1) {
        WorkerPool.Stop();
        WorkerPool.Start(workers);
        srand(seed);
        plat::srand(seed);
        QV.math.RestartRandom();
        RandDrawCount = 0;
        return App.StartScenario(scenario, kind);
    }

    // Runs frames for the game ticks; the battle at every recording point
    // crossed goes to `points`.
    static void Run(int32_t ticks, std::vector<BattlePoint>* points = nullptr) {
        for (int32_t run = 0; run < ticks && !App.quitRequested && App.levelReady;
             run += kHeadlessFrameTicks) {
            const int32_t before = CurrentGameTime / kRecordingInterval;
            App.realTicks = App.frameTicks = kHeadlessFrameTicks;
            WarRender(App);
            if (points && CurrentGameTime / kRecordingInterval != before)
                points->push_back(TakeBattlePoint());
        }
    }

private:
    std::string savedFolder_;
    std::string savedStart_;
};
