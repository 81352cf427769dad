// The project library writer: entries replaced by rewriting the library,
// read back through the engine's archive reader.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace Quorvane;

// Runs each test inside a temporary directory made the current one, because the library is opened
// by the relative name "project.lib". Update puts a file on disk and hands its name to the writer.
// The result is then checked through the engine's reader in Entries, or as raw bytes in Bytes. The
// reader, QV.fileSystem, is shared by the whole process, so its library is closed before and after
// each test.
class ProjectLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        QV.fileSystem.CloseLibrary();
    }
    void TearDown() override {
        // Close first, then leave the directory; both happen before `folder` is destroyed.
        QV.fileSystem.CloseLibrary();
        std::filesystem::current_path(previous);
    }
    // Writes the file under its upper-case name and updates it by `name`.
    void Update(const std::string& name, const std::string& content) {
        std::string upper = name;
        for (char& c : upper) {
            // toupper is undefined for negative values, hence the cast to unsigned char.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        folder.Write(upper, content);
        // A copy keeps the caller's name intact whatever is done with the buffer.
        std::string writable = name;
        writer.UpdateFile(writable.data());
    }
    // Each entry's name and contents, in library order.
    static std::vector<std::pair<std::string, std::string>> Entries() {
        std::vector<std::pair<std::string, std::string>> entries;
        QV.fileSystem.OpenLibrary("project.lib");
        for (int32_t i = 0; i < QV.fileSystem.GetNumFiles(); ++i) {
            std::string name;
            QV.fileSystem.GetFileName(i, name);
            QVFile file;
            std::string data;
            if (file.fopen(name)) {
                data.assign(reinterpret_cast<const char*>(file.GetBuffer()),
                            static_cast<size_t>(file.GetSize()));
                file.fclose();
            }
            // An entry that does not open is still listed, with empty contents.
            entries.emplace_back(name, data);
        }
        QV.fileSystem.CloseLibrary();
        return entries;
    }
    static std::string Bytes() {
        std::ifstream in("project.lib", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir folder;
    std::filesystem::path previous;
    QVBspEngine writer;
};

TEST_F(ProjectLibraryTest, AnUpdatedEntryMovesLastWithItsNewContents) {
    writer.MakeNewLib("project.lib");
    Update("A", "first");
    Update("B", "second");
    Update("C", "third");
    // The lower-case name finds entry "B", which leaves second place and returns at the end.
    Update("b", "new second");
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"A", "first"}, {"C", "third"}, {"B", "new second"}}));
    Update("bsp.dat", "one");
    Update("Bsp.Dat", "two");
    EXPECT_EQ(Entries().back(), (Entry{"BSP.DAT", "two"}));
    // Both spellings name one entry, so three plus one makes four.
    EXPECT_EQ(Entries().size(), 4u);
}

TEST_F(ProjectLibraryTest, SizesSplitIntoTwoHalvesAndAMissingLibraryIsMade) {
    std::string name = "big.bin";
    writer.MakeNewLib("project.lib");
    // With the file deleted, the update finds no library on disk and has to create one.
    std::filesystem::remove("project.lib");
    Update(name, std::string(70000, 'x'));
    const std::string bytes = Bytes();
    // 21 bytes, one 126-byte entry record, then the contents.
    ASSERT_EQ(bytes.size(), 21u + 126u + 70000u);
    const auto field = [&bytes](size_t at) {
        return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
    };
    // 70000 is 1 * 65536 + 4464: low half first, then the high half.
    EXPECT_EQ(field(21 + 122), 4464);
    EXPECT_EQ(field(21 + 124), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 4);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 1);
}

TEST_F(ProjectLibraryTest, AnUnreadableFileLeavesTheLibraryAsItWas) {
    writer.MakeNewLib("project.lib");
    Update("A", "");
    const std::string before = Bytes();
    std::string missing = "missing.dat";
    writer.UpdateFile(missing.data());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].second, "");
    // Just "A" and "project.lib": the failed update leaves no extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              2);
}

} // namespace
