/*
 * Starts and shuts down the whole game environment inside a temporary home and checks the global
 * paths, the folders on disk, the logs and the settings file. Tests put switches on the command
 * line, start, and then compare globals. Those paths hold backslashes, while the same places are
 * looked up on disk with forward slashes. Because the state is global, a test that starts twice
 * shuts down in between, and TearDown resets what is left.
 */
#include "game/foundation/env/StartupEnvironment.h"
#include "engine/core/CBench.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/CommandLine.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Copies the value, since a later setenv may invalidate getenv's pointer. An unset variable gives
// nullopt, which keeps it apart from one set to an empty text.
std::optional<std::string> Saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// A home folder with a documents folder, and a game folder, in a temporary
// directory; the environment is torn down after each test.
class StartupEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home() + "/Documents");
        fs::create_directories(dir.path() + "/Game");
        setenv("HOME", home().c_str(), 1);
        // Removed so that a setting of the user running the tests cannot influence the folders.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        // Comes first, while HOME and the path globals still hold the test's values, because
        // shutdown writes the settings file. Some tests have shut down already, so a second call
        // must do no harm.
        ShutdownGameEnvironment();
        Restore("HOME", savedHome);
        Restore("XDG_CONFIG_HOME", savedConfig);
        CommandLineText.clear();
        ContentSources.clear();
        InstalledMods.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        MpTransferFolder.clear();
        TestMpServer.clear();
        DebugLevel = 0;
        gbBench = 0;
    }
    std::string home() const { return dir.path() + "/home"; }
    std::string docs() const { return home() + "/Documents"; }
    // The switches text needs its leading space; without it the first switch would become part of
    // the program path.
    void Start(const std::string& switches) {
        CommandLineText = dir.path() + "/Game/VUXKT" + switches;
        InitGameEnvironment(dir.path() + "/Game/");
    }

    TempDir dir;
    // Member initialisers run before SetUp, so these two hold the values from before the test
    // changed them.
    std::optional<std::string> savedHome = Saved("HOME");
    std::optional<std::string> savedConfig = Saved("XDG_CONFIG_HOME");
};

TEST_F(StartupEnvironment, WithoutSwitchesBuildsTheTreeInTheDocumentsFolder) {
    Start("");
    // The documents part keeps its forward slashes and the game's part is added with backslashes,
    // as in /tmp/x/home/Documents\VuxKT\.
    const std::string user = docs() + "\\VuxKT\\";
    EXPECT_EQ(UserDataFolder, user);
    EXPECT_EQ(SavedGamesFolder, user + "Saved Games\\");
    EXPECT_EQ(CarryOverFolder, user + "Saved Games\\Cont\\");
    EXPECT_EQ(ActiveReplayPath, user + "Saved Games\\Replay\\_active_replay.log");
    EXPECT_EQ(SettingsFilePath, user + "VuxKT.ini");
    EXPECT_EQ(GameLogPath, user + "VuxKT.log");
    EXPECT_EQ(MpLogPrefix, user + "vuxmp_log_");
    EXPECT_EQ(MpTransferFolder, user + "Scenarios\\NetServ\\");
    for (const char* folder : {"Saved Games/Cont", "Saved Games/Replay", "Campaign",
                               "Scenarios/SandBox", "Scenarios/NetServ"})
        EXPECT_TRUE(fs::is_directory(docs() + "/VuxKT/" + folder)) << folder;
    Log("hello %d", 5);
    std::ifstream log(docs() + "/VuxKT/VuxKT.log");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    // Only the end of the file is compared, because other text precedes the message.
    EXPECT_TRUE(text.ends_with(" hello 5\n")) << text;
    EXPECT_EQ(ContentSources.size(), 2u);
    EXPECT_EQ(ContentSources[1], user);
}

struct RoleCase {
    const char* switches;
    const char* log;
    const char* role;
    const char* prefix;
};

TEST_F(StartupEnvironment, ServerAndClientSwitchesNameTheLogsAndTransferFolder) {
    // The last row shows that -clientx does not count as -client: the log names and the transfer
    // folder stay those of a start without switches.
    const RoleCase cases[] = {
        {" -server", "VuxKTServ.log", "NetServ", "vuxmp_serv_"},
        {" -client", "VuxKTClnt.log", "NetClnt", "vuxmp_clnt_"},
        {" -clientx", "VuxKT.log", "NetServ", "vuxmp_log_"},
    };
    for (const RoleCase& c : cases) {
        Start(c.switches);
        const std::string user = docs() + "\\VuxKT\\";
        EXPECT_EQ(GameLogPath, user + c.log) << c.switches;
        EXPECT_EQ(NetRoleName, c.role) << c.switches;
        EXPECT_EQ(MpTransferFolder, user + "Scenarios\\" + c.role + "\\") << c.switches;
        EXPECT_EQ(MpLogPrefix, user + c.prefix) << c.switches;
        EXPECT_TRUE(fs::exists(docs() + "/VuxKT/" + c.log)) << c.switches;
        // Lets the next row start afresh instead of on top of this one.
        ShutdownGameEnvironment();
    }
}

TEST_F(StartupEnvironment, TestMultiplayerSwitchNamesEverythingAfterItsNumber) {
    // Both switches are given, and the test name wins over the client role in the role name and in
    // both log names.
    Start(" -TESTMP 10.0.0.1 -client");
    EXPECT_EQ(TestMpServer, "10.0.0.1");
    ASSERT_TRUE(TestMpName.starts_with("TESTMP"));
    // Skips the six letters of TESTMP, so TESTMP1234 gives 1234. The number is not known
    // beforehand, hence the check of its range.
    const int number = std::atoi(TestMpName.c_str() + 6);
    EXPECT_TRUE(number >= 0 && number <= 20000);
    EXPECT_EQ(NetRoleName, TestMpName);
    EXPECT_EQ(GameLogPath, UserDataFolder + TestMpName + ".log");
    EXPECT_EQ(MpLogPrefix, UserDataFolder + "vuxmp_" + TestMpName + "_log_");
    MpLogOpen(true);
    EXPECT_EQ(MpLogEnabled, 1);
    MpLogOpen(false);
}

TEST_F(StartupEnvironment, FolderSwitchReplacesTheDocumentsFolderOnlyAsAWholeArgument) {
    Start(" -P\"" + dir.path() + "/Data\"");
    EXPECT_EQ(UserDataFolder, dir.path() + "/Data\\VuxKT\\");
    // SetUp does not create Data, so the start has to make it along with the tree below it.
    EXPECT_TRUE(fs::is_directory(dir.path() + "/Data/VuxKT/Campaign"));
    ShutdownGameEnvironment();
    Start(" -P \"" + dir.path() + "/Data\"");
    EXPECT_EQ(UserDataFolder, docs() + "\\VuxKT\\");
    ShutdownGameEnvironment();
    // The switch text now stands in the middle of the program's own path, so the documents folder
    // is used again.
    CommandLineText = dir.path() + "/My-P\"" + dir.path() + "/Data\"Game/VUXKT";
    InitGameEnvironment(dir.path() + "/Game/");
    EXPECT_EQ(UserDataFolder, docs() + "\\VuxKT\\");
}

TEST_F(StartupEnvironment, WithoutAHomeTheGameFolderHoldsTheUserData) {
    unsetenv("HOME");
    // The -P switch is given as well, and without HOME it has no effect: the data goes to Work in
    // the game folder.
    Start(" -P\"/elsewhere\"");
    EXPECT_EQ(UserDataFolder, dir.path() + "/Game/Work\\");
    EXPECT_TRUE(fs::is_directory(dir.path() + "/Game/Work/Saved Games/Replay"));
}

TEST_F(StartupEnvironment, SettingsAreReadAtStartAndWrittenAtExit) {
    // Writing the file needs its folder, which the game has not created at this point.
    fs::create_directories(docs() + "/VuxKT");
    std::ofstream(docs() + "/VuxKT/VuxKT.ini") << "[Debug]\r\nDbgLvl=2\r\nBenchMark=1\r\n";
    Start("");
    EXPECT_EQ(DebugLevel, 2);
    EXPECT_EQ(gbBench, 1);
    GameIniSetInt("Options", "Volume", 7);
    ShutdownGameEnvironment();
    // Shutdown also empties the settings in memory, so they must reach the file before that.
    EXPECT_TRUE(GameSettings.empty());
    std::ifstream in(docs() + "/VuxKT/VuxKT.ini");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Set as "Volume" but found as "volume": keys are written in lower case. The dbglvl check
    // shows that values read at the start are kept in the file.
    EXPECT_NE(text.find("volume=7"), std::string::npos) << text;
    EXPECT_NE(text.find("dbglvl=2"), std::string::npos) << text;
}

} // namespace
