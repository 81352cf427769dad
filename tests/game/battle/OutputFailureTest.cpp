/*
 * Runs the unit list's file writers into failures and checks what is left on disk and in the log.
 * The three writers with fixed names are blocked through the ".tmp" path beside their target: the
 * old file must stay as it was until a complete new one can replace it. The two writers of stamped
 * files are only sent to a folder that does not exist. Log counts are running totals within a
 * test, so expected numbers grow with each failed write.
 */
#include "tests/game/battle/OutputFixture.h"
#include "tests/support/LogCount.h"

#include <functional>

namespace unittest {
namespace {

class OutputFailureTest : public OutputFixture {
protected:
    struct Writer {
        const char* name;
        std::function<void()> write;
        // The target, relative to the user data folder.
        const char* file;
    };
    // The last two writers share scenario.csv, so a test has to put the old text back before each
    // writer runs.
    static std::vector<Writer> FixedNameWriters() {
        return {
            {"casfx", [] { TheUnitList.WriteCasualtyEffects(); }, "casfx.csv"},
            {"dumpscen", [] { TheUnitList.SaveSandboxOob(); }, "Scenarios/ScenSave/scenario.csv"},
            {"dumpoobscen", [] { TheUnitList.SaveScenarioPositions(); },
             "Scenarios/ScenSave/scenario.csv"}};
    }
    // Every file under the user data folder, relative to it.
    std::vector<std::string> UserFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(UserFolder()))
            files.push_back(std::filesystem::relative(entry.path(), UserFolder()).string());
        // Directory iteration has no fixed order. Sorted by bytes, capitals come first, so
        // "Scenarios" stands before "casfx.csv" in the expected lists.
        std::sort(files.begin(), files.end());
        return files;
    }
    int Count(const std::string& text) const { return logcount::CountIn(LogText(), text); }
};

TEST_F(OutputFailureTest, AFileThatCannotBeOpenedKeepsTheOldOneAndIsLogged) {
    int logged = 0;
    for (const Writer& writer : FixedNameWriters()) {
        dir.Write(std::string("User/") + writer.file, "old\n");
        const std::string tmp = UserFolder() + writer.file + ".tmp";
        // A folder holding the temporary name makes opening that name as a file fail.
        std::filesystem::create_directory(tmp);
        writer.write();
        EXPECT_EQ(UserFile(writer.file), "old\n") << writer.name;
        EXPECT_EQ(Count("Error opening file: "), ++logged) << writer.name;
        std::filesystem::remove(tmp);
        // With the folder gone the same call must succeed, and the log count must stay where it
        // was.
        writer.write();
        EXPECT_NE(UserFile(writer.file), "old\n") << writer.name;
        EXPECT_EQ(Count("Error opening file: "), logged) << writer.name;
    }
    EXPECT_EQ(UserFiles(),
              (std::vector<std::string>{"Scenarios", "Scenarios/ScenSave",
                                        "Scenarios/ScenSave/scenario.csv", "casfx.csv"}))
        << "no temporary file is left";
}

TEST_F(OutputFailureTest, AWriteThatFailsKeepsTheOldFileAndDropsTheTemporaryOne) {
    for (const Writer& writer : FixedNameWriters()) {
        dir.Write(std::string("User/") + writer.file, "old\n");
        const std::string tmp = UserFolder() + writer.file + ".tmp";
        // The temporary file's bytes go to a full disk.
        std::filesystem::create_symlink("/dev/full", tmp);
        writer.write();
        EXPECT_EQ(UserFile(writer.file), "old\n") << writer.name;
        // is_symlink looks at the link itself, so a leftover link is found even though its target
        // exists.
        EXPECT_FALSE(std::filesystem::is_symlink(tmp)) << writer.name;
    }
    EXPECT_EQ(Count("Error writing file: "), 3);
}

TEST_F(OutputFailureTest, AScenariosFileInTheWayOfTheFolderGivesNoFile) {
    dir.Write("User/Scenarios", "not a folder");
    for (const Writer& writer : FixedNameWriters()) {
        // casfx.csv lies directly in the user folder, so the blocked "Scenarios" name does not
        // affect it; the other two writers give the two errors.
        if (std::string(writer.file) != "casfx.csv")
            writer.write();
    }
    EXPECT_EQ(Count("Error opening file: "), 2);
    EXPECT_EQ(UserFiles(), std::vector<std::string>{"Scenarios"});
}

TEST_F(OutputFailureTest, StampedFilesOutsideAnyFolderAreLogged) {
    UserDataFolder = dir.path() + "/missing/";
    TheUnitList.WriteStartLocations();
    TheUnitList.WriteBattleResults();
    EXPECT_EQ(Count("Error opening file: "), 2);
    // The failed writers must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(UserDataFolder));
}

} // namespace
} // namespace unittest
