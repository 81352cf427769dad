/*
 * Stores a text through AccessLobbyDat, whose flag is false to write and true to read, and checks
 * what comes back. The fixture keeps both Lobby.dat and the key file in a temporary directory, so
 * tests can damage the file, swap the key or write a package themselves. A missing file leaves the
 * caller's string as it was, while a damaged one empties it.
 */
#include "game/foundation/env/LobbyLogin.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/PackageBuilder.h"
#include "platform/protect/DataProtection.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

class LobbyLogin : public ::testing::Test {
protected:
    void SetUp() override {
        UserDataFolder = dir.path() + "/";
        plat::SetProtectionKeyFile(dir.path() + "/key/user.key");
    }
    void TearDown() override {
        // The key file path and the user folder are globals that outlive the fixture.
        plat::SetProtectionKeyFile("");
        UserDataFolder.clear();
    }
    std::string FileText() const {
        std::ifstream in(dir.path() + "/Lobby.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Builds the package without AccessLobbyDat, so a test decides the exact text of its lines.
    void StorePlain(const std::string& content) const {
        CWMemFile memory;
        memory.Write(content.data(), static_cast<uint32_t>(content.size()));
        BuildPackage(dir.path() + "/Lobby.dat", "Lobby.dat", {}, &memory);
        memory.Close();
    }

    TempDir dir;
};

TEST_F(LobbyLogin, StoresSealedAndReadsBack) {
    std::string text = "s3cret,pw";
    EXPECT_TRUE(AccessLobbyDat(false, text));
    EXPECT_EQ(FileText().find("s3cret"), std::string::npos);
    std::string read = "old";
    EXPECT_TRUE(AccessLobbyDat(true, read));
    EXPECT_EQ(read, "s3cret,pw");
    // Storing an empty text succeeds, yet reading it back reports false.
    std::string empty;
    EXPECT_TRUE(AccessLobbyDat(false, empty));
    read = "old";
    EXPECT_FALSE(AccessLobbyDat(true, read));
    EXPECT_EQ(read, "");
}

TEST_F(LobbyLogin, MissingFileLeavesTheTextAlone) {
    std::string read = "keep";
    EXPECT_FALSE(AccessLobbyDat(true, read));
    EXPECT_EQ(read, "keep");
}

TEST_F(LobbyLogin, DamagedForeignOrForgedFilesReadAsEmpty) {
    std::string text = "pw";
    ASSERT_TRUE(AccessLobbyDat(false, text));
    std::string bytes = FileText();
    // Flips a single bit and keeps the file's length.
    bytes[10] ^= 0x20;
    std::ofstream(dir.path() + "/Lobby.dat", std::ios::binary) << bytes;
    std::string read = "old";
    EXPECT_FALSE(AccessLobbyDat(true, read));
    EXPECT_EQ(read, "");

    ASSERT_TRUE(AccessLobbyDat(false, text));
    plat::SetProtectionKeyFile(dir.path() + "/other/user.key");
    EXPECT_FALSE(AccessLobbyDat(true, read));
    EXPECT_EQ(read, "");

    // The line carries the sealed mark but was never sealed, so it must not come back as plain
    // text.
    StorePlain("sealed:00FF,\n\r,\n\r");
    EXPECT_FALSE(AccessLobbyDat(true, read));
}

TEST_F(LobbyLogin, UnsealedLinesOfOlderFilesStillRead) {
    StorePlain("plainpw,\n\rsecond,\n\r");
    std::string read;
    EXPECT_TRUE(AccessLobbyDat(true, read));
    EXPECT_EQ(read, "plainpw");
}

} // namespace
