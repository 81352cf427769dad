/*
 * Checks across real processes that a host's scenario choice and its changed rule file reach two
 * clients as identical files. The host test starts this test program twice more, and VUX_MP_FILES
 * tells each child where to connect, which folder to fill and how many files to expect. A child
 * ends once the count is right, while the host compares contents with its own exchange folder. The
 * transfer folder is a global, so peers with different folders need separate processes.
 */
#include "MpSessionFixture.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestChild.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Set in a child process: "<port>:<name>:<exchange folder>:<file count>".
const char* const FilesVariable = "VUX_MP_FILES";

// Maps each file name to its bytes, so == on two maps compares both the names and the contents of
// two folders. A folder that does not exist counts as empty, and subfolders are not searched.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::is_directory(folder))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class MpFileProcessTest : public MpSessionFixture {
protected:
    void TearDown() override {
        MpSessionFixture::TearDown();
        MpTransferFolder.clear();
        ContentSources.clear();
    }
    bool Wait(const std::function<bool()>& done) {
        // Up to 30 rounds of Pump, because starting a process and copying files can outlast a
        // single round.
        for (int i = 0; i < 30 && !done(); ++i)
            Pump(done);
        return done();
    }
};

// The client half, run only in a child process: it joins with the base
// content alone and ends once its exchange folder holds the files.
TEST_F(MpFileProcessTest, ClientProcess) {
    const char* setting = std::getenv(FilesVariable);
    if (!setting)
        GTEST_SKIP() << "runs as a child of TwoClientProcessesGetTheHostsChoice";
    std::istringstream fields(setting);
    std::string port, name, folder, count;
    std::getline(fields, port, ':');
    std::getline(fields, name, ':');
    std::getline(fields, folder, ':');
    std::getline(fields, count, ':');
    ContentSources = {std::string(VUX_CONTENT_DIR) + "/Base"};
    MpTransferFolder = folder;
    ASSERT_TRUE(OpenClient(name, static_cast<uint16_t>(std::atoi(port.c_str()))));
    const size_t files = static_cast<size_t>(std::atoi(count.c_str()));
    // Only the number of files is checked here; the parent compares their contents. The parent
    // creates the folder empty, and a file left in it would end this wait too soon.
    ASSERT_TRUE(Wait([&] { return FolderFiles(folder).size() == files; }));
}

TEST_F(MpFileProcessTest, TwoClientProcessesGetTheHostsChoice) {
    TempDir dir;
    const std::string savedUser = UserDataFolder, savedRole = NetRoleName;
    UserDataFolder = dir.path() + "/user\\";
    NetRoleName = "NetServ";
    MpTransferFolder = UserDataFolder + "Scenarios\\NetServ\\";
    std::filesystem::create_directories(dir.path() + "/user/Scenarios/NetServ");
    const std::string base = std::string(VUX_CONTENT_DIR) + "/Base";
    dir.Write("mod/Logistics/artillery.csv", "a battle rule changed in a mod\n");
    ContentSources = {base, dir.path() + "/mod", UserDataFolder};
    OpenHost();
    const std::string exchange = dir.path() + "/user/Scenarios/NetServ/";
    EXPECT_EQ(FolderFiles(exchange).size(), 1u);

    // The Demo files plus the one that opening the session has already put there: 5 scenario files
    // would give 6. The children get this number at their start, so it is worked out before the
    // transfer.
    const size_t expected = FolderFiles(base + "/Scenarios/Demo").size() + 1;
    const std::string port = std::to_string(TheMpSession->peer.Port());
    auto child = [&](const std::string& name) {
        const std::string folder = dir.path() + "/" + name + "/";
        std::filesystem::create_directories(folder);
        return std::make_unique<TestChild>("MpFileProcessTest.ClientProcess",
                                           std::string(FilesVariable) + "=" + port + ":" + name +
                                               ":" + folder + ":" + std::to_string(expected),
                                           ::testing::TempDir() + "mp_files_" + name + ".txt");
    };
    auto ann = child("ann");
    auto ben = child("ben");
    // The host is a player too, so two clients make three.
    ASSERT_TRUE(Wait([] { return TheMpSession->players.size() == 3; }));
    GameCommand command = FreshGameCommand();
    command.code = 119;
    ASSERT_TRUE(MpRunCommand("Demo", "", command));
    ASSERT_EQ(FolderFiles(exchange).size(), expected);
    ASSERT_TRUE(Wait([&] {
        return FolderFiles(dir.path() + "/ann/") == FolderFiles(exchange) &&
               FolderFiles(dir.path() + "/ben/") == FolderFiles(exchange);
    }));
    EXPECT_TRUE(ann->Wait());
    EXPECT_TRUE(ben->Wait());
    UserDataFolder = savedUser;
    NetRoleName = savedRole;
}

} // namespace
