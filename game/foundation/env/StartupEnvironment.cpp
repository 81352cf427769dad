/*
 * Sets up the process-wide paths, settings, logs and content sources, and tears them down again.
 * InitGameEnvironment works in a fixed order, because each step reads globals set by an earlier
 * one: the game folder and switches give the user data folder, that gives the working folders and
 * the settings path, and the settings and role follow before the log is opened and content is
 * scanned. ShutdownGameEnvironment saves the settings while their path is still known.
 */
#include "game/foundation/env/StartupEnvironment.h"

#include "engine/core/CBench.h"
#include "engine/core/QVEngine.h"
#include "game/foundation/env/CommandSwitches.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/PackageCipher.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/CommandLine.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/text/FormatString.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Random.h"

#include <ctime>

namespace {

constexpr const char* kProgramName = "VuxKT";
constexpr int kTestNameRange = 20001;

// An empty folder stays empty, since adding a backslash would turn it into the root of the drive.
std::string WithBackslash(const std::string& folder) {
    return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
}

// The program name is added below the chosen folder: a switch value of "D:\Play" gives
// "D:\Play\VuxKT\". Without a documents folder the game's own "Work" folder is used and the switch
// is not looked at.
void ChooseUserDataFolder(const std::vector<std::string>& args) {
    const auto documents = plat::DocumentsFolder();
    if (!documents) {
        UserDataFolder = GameFolder + "Work\\";
        return;
    }
    const std::string given = FolderSwitch(args);
    UserDataFolder = WithBackslash(given.empty() ? *documents : given) + kProgramName + "\\";
}

void MakeFolders() {
    const std::string scenarios = UserDataFolder + "Scenarios\\";
    // Parents come before the folders inside them: the user data folder first, the saved games
    // folder before the two below it, and "Scenarios" before "SandBox".
    for (const std::string& folder :
         {UserDataFolder, SavedGamesFolder, CampaignFolder, CarryOverFolder, ReplayFolder,
          scenarios, scenarios + "SandBox"})
        plat::CreateFolder(folder);
}

// A missing or unopened file leaves the map empty, so the lookups below give their defaults. The
// map is cleared first so that no value from an earlier read remains.
void ReadSettings() {
    GameSettings.clear();
    CWFile file;
    if (FileExists(SettingsFilePath) && file.OpenFlags(SettingsFilePath, kFileRead | kFileBinary))
        ParseIni(file, GameSettings);
    DebugAlphaOmega = GameIniGetInt("Debug", "AlphaOmega", 0);
    DebugLevel = GameIniGetInt("Debug", "DbgLvl", 0);
    DebugDrawTiles = GameIniGetInt("Debug", "DrawTiles", 0);
    DebugRakLog = GameIniGetInt("Debug", "RakLog", 0);
    gbBench = GameIniGetInt("Debug", "BenchMark", 0);
    DebugAutoGameDB = GameIniGetInt("Debug", "AutoGameDB", 0);
    std::string phrase;
    PackagePassPhrase =
        GameIniGetString("Packages", "PassPhrase", kDefaultPackagePassPhrase, phrase);
}

// The network role, the game log's name and the sync log's name start.
void ChooseRole(const std::vector<std::string>& args) {
    std::string logStart;
    TestMpName.clear();
    if (!TestMpServer.empty()) {
        // The remainder lies between 0 and 20000 for a draw that is not negative, so names run
        // from "TESTMP0" to "TESTMP20000".
        FormatString(TestMpName, "TESTMP%d", QV.math.GetRand() % kTestNameRange);
        GameLogPath = UserDataFolder + TestMpName + ".log";
        NetRoleName = TestMpName;
        logStart = "vuxmp_" + TestMpName + "_log_";
    } else if (HasSwitch(args, "-server")) {
        GameLogPath = UserDataFolder + kProgramName + "Serv.log";
        NetRoleName = "NetServ";
        logStart = "vuxmp_serv_";
    } else if (HasSwitch(args, "-client")) {
        GameLogPath = UserDataFolder + kProgramName + "Clnt.log";
        NetRoleName = "NetClnt";
        logStart = "vuxmp_clnt_";
    } else {
        GameLogPath = UserDataFolder + kProgramName + ".log";
        NetRoleName = "NetServ";
        logStart = "vuxmp_log_";
    }
    MpTransferFolder = UserDataFolder + "Scenarios\\" + NetRoleName + "\\";
    // Lies inside "Scenarios", which MakeFolders must have created before.
    plat::CreateFolder(MpTransferFolder);
    MpLogPrefix = UserDataFolder + logStart;
}

} // namespace

// Expects CommandLineText to be set already. TestMpServer has to be known before ChooseRole, and
// SettingsFilePath before ReadSettings.
void InitGameEnvironment(const std::string& gameFolder) {
    GameFolder = gameFolder;
    const std::vector<std::string> args = SwitchArguments(CommandLineText);
    ChooseUserDataFolder(args);
    TestMpServer = TestServerSwitch(args);
    CurrentGameTime = 0;
    SavedGamesFolder = UserDataFolder + "Saved Games\\";
    CampaignFolder = UserDataFolder + "Campaign\\";
    CarryOverFolder = SavedGamesFolder + "Cont\\";
    ReplayFolder = SavedGamesFolder + "Replay\\";
    SettingsFilePath = UserDataFolder + kProgramName + ".ini";
    ActiveReplayPath = ReplayFolder + "_active_replay.log";
    CurrentMapName.clear();
    CurrentScenarioName.clear();
    ClosePackage();
    MakeFolders();
    MpLogEnabled = 0;
    ReadSettings();
    plat::srand(static_cast<uint32_t>(std::time(nullptr)));
    ChooseRole(args);
    OpenGameLog(GameLogPath);
    // Comes after ReadSettings, which sets the package pass phrase.
    ScanContentSources(false, true);
}

void ShutdownGameEnvironment() {
    RuleDefines.clear();
    GameLogFile.Close();
    MpLogOpen(false);
    ClearPackageRegistry();
    // The path also marks that start-up has run. It is cleared at the end, so a second call cannot
    // overwrite the file with the emptied settings.
    if (!SettingsFilePath.empty())
        SaveIni(GameSettings, SettingsFilePath);
    GameSettings.clear();
    SettingsFilePath.clear();
}
