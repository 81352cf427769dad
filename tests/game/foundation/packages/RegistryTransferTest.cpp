/*
 * Exercises three ways to reach packaged data: the registry and its hooks, the transfer records
 * that carry one file through a memory stream, and the engine's own file system reading through
 * the package loader. The registry and CurrentPackage are global, so tests that use them clear the
 * registry before and after. Transfer tests share one stream whose position decides which record
 * is read next, so it has to be rewound between packing and unpacking.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "game/foundation/files/FileTransfer.h"
#include "game/foundation/files/PackageLoader.h"
#include "game/foundation/files/PackageRegistry.h"
#include "tests/game/foundation/packages/PackageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(PackageRegistry, OpensEachPathOnceWhateverItsCase) {
    SmallPackage small;
    ClearPackageRegistry();
    EXPECT_TRUE(OpenPackage(small.path));
    DataPackage* first = CurrentPackage;
    // The same file under another case must find the registered package: the pointer stays the
    // same and the registry keeps one item.
    EXPECT_TRUE(OpenPackage(small.dir.path() + "/EXTRA.VUX"));
    EXPECT_EQ(CurrentPackage, first);
    EXPECT_EQ(PackageRegistry.size(), 1u);
    EXPECT_EQ(PackageEntryCountHook(), 5);
    EXPECT_EQ(PackageEntrySizeHook("LOGISTICS\\gfx.csv"), 27);
    // The caller owns the returned block and releases it with free.
    void* bytes = PackageReadHook("maps\\alpha\\A.INI");
    ASSERT_NE(bytes, nullptr);
    std::free(bytes);
    std::string name = "stale";
    // Valid indexes are 0 to 4. An index past the end empties the name instead of leaving the old
    // text.
    PackageEntryNameHook(5, name);
    EXPECT_EQ(name, "");
    PackageEntryNameHook(4, name);
    EXPECT_EQ(name, "HighScore.dat");
    EXPECT_EQ(CurrentPackageHasEntry("highscore.dat"), 1);
    std::vector<std::string> listed;
    EXPECT_STREQ(ListCurrentPackageEntries("LOGISTICS\\Gfx.CSV", listed)->name,
                 "Logistics\\gfx.csv");
    EXPECT_EQ(ListCurrentPackageEntries("Logistics\\none.csv", listed), nullptr);
    // The list receives the name as it was asked for, while the returned entry keeps the spelling
    // in the package. The failed lookup added nothing.
    EXPECT_EQ(listed, std::vector<std::string>{"LOGISTICS\\Gfx.CSV"});
    ClosePackage();
    EXPECT_EQ(PackageReadHook("highscore.dat"), nullptr);
    // Without a current package the answer is -1; 0 means there is a package but it lacks the
    // entry.
    EXPECT_EQ(CurrentPackageHasEntry("highscore.dat"), -1);
    EXPECT_EQ(PackageRegistry.size(), 1u);
    ClearPackageRegistry();
}

// A package that fails to open still becomes the current one, with no entries, so lookups answer 0
// here and not -1.
TEST(PackageRegistry, MissingPackageStaysRegisteredAndEmpty) {
    TempDir dir;
    ClearPackageRegistry();
    EXPECT_FALSE(OpenPackage(dir.path() + "/nothing.vux"));
    EXPECT_EQ(PackageEntryCountHook(), 0);
    EXPECT_EQ(PackageReadHook("a.csv"), nullptr);
    EXPECT_EQ(PackageEntrySizeHook("a.csv"), 0);
    EXPECT_EQ(CurrentPackageHasEntry("a.csv"), 0);
    EXPECT_EQ(PackageRegistry.size(), 1u);
    EXPECT_EQ(FindBasePackage(), nullptr);
    ClearPackageRegistry();
    EXPECT_EQ(CurrentPackage, nullptr);
    EXPECT_TRUE(PackageRegistry.empty());
}

class Transfer : public ::testing::Test {
protected:
    // Appends one record to the stream, going through a real file on disk because the packer reads
    // from an open file.
    bool Pack(const std::string& relative, const std::string& content) {
        dir.Write(relative, content);
        CWFile source;
        return source.OpenFlags(dir.path() + "/" + relative, kFileRead | kFileBinary) &&
               PackFileForTransfer(source, stream);
    }
    // Unpacks the record at the stream's current position. The output is closed before it is read
    // back so that all its bytes are on disk.
    std::string Unpack() {
        CWFile out;
        out.OpenFlags(dir.path() + "/out.bin", kFileWrite | kFileBinary);
        if (!UnpackTransferredFile(stream, out))
            return "<failed>";
        out.Close();
        const auto bytes = ReadBytes(dir.path() + "/out.bin");
        return std::string(bytes.begin(), bytes.end());
    }
    void TearDown() override { stream.Close(); }

    TempDir dir;
    CWMemFile stream;
};

TEST_F(Transfer, RecordsRoundTripAndPeekingKeepsThePosition) {
    ASSERT_TRUE(Pack("Scen/scenario.csv", "a,b,c\r\n1,2,3\r\n"));
    ASSERT_TRUE(Pack("empty.txt", ""));
    stream.Rewind();
    // The record starts with the name length, terminator included: 12 letters and a zero give 13.
    // Only the file name travels, without its Scen folder.
    EXPECT_EQ(GetU32(std::vector<uint8_t>(stream.Data(), stream.Data() + 4), 0), 13u);
    EXPECT_EQ(PeekPackedFileName(stream), "scenario.csv");
    EXPECT_EQ(PeekPackedFileName(stream), "scenario.csv");
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(Unpack(), "a,b,c\r\n1,2,3\r\n");
    EXPECT_EQ(PeekPackedFileName(stream), "empty.txt");
    EXPECT_EQ(Unpack(), "");
    // Both records were consumed to the last byte, so a third would start exactly where the second
    // ended.
    EXPECT_EQ(stream.Tell(), stream.Size());
}

// Hostile records from a peer are refused without writing anything.
TEST_F(Transfer, HostileRecordsAreRefused) {
    ASSERT_TRUE(Pack("good.csv", "1,2,3\r\n"));
    const std::vector<uint8_t> good(stream.Data(), stream.Data() + stream.Size());
    // For good.csv n is 9. The name starts at 4, the unpacked size at 13, the packed size at 17
    // and the data at 21; the changes below are aimed at these places.
    const uint32_t n = GetU32(good, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh copy of the good record, so each one has a single thing
    // wrong.
    auto with = [&](const char* what, auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        cases.push_back({what, bytes});
    };
    with("name length huge", [](auto& b) { SetU32(b, 0, 0x7FFFFFFF); });
    with("name length zero", [](auto& b) { SetU32(b, 0, 0); });
    with("name not terminated", [&](auto& b) { b[4 + n - 1] = 'x'; });
    // The new name has 8 characters like good.csv, so the length and the terminator stay valid and
    // only the path is at fault.
    with("name climbs out", [&](auto& b) { std::memcpy(&b[4], "..\\x.csv", 8); });
    with("unpacked size huge", [&](auto& b) { SetU32(b, 4 + n, 0xFFFFFFFF); });
    // The contents are 7 bytes long, so unpacking would run past a size of 2.
    with("unpacked size too small", [&](auto& b) { SetU32(b, 4 + n, 2); });
    with("packed size past the end", [&](auto& b) { SetU32(b, 8 + n, GetU32(b, 8 + n) + 1); });
    with("data corrupted", [&](auto& b) { b[12 + n + 3] ^= 0x5A; });
    // Ten bytes end inside the name, which would reach up to 13.
    with("truncated", [&](auto& b) { b.resize(10); });
    for (const Case& c : cases) {
        stream.Close();
        stream.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        stream.Rewind();
        EXPECT_EQ(Unpack(), "<failed>") << c.what;
    }
    stream.Close();
    // Eight bytes hold the length and just four letters of the name, so peeking gives an empty
    // name.
    stream.Write(good.data(), 8);
    stream.Rewind();
    EXPECT_EQ(PeekPackedFileName(stream), "");
}

} // namespace

namespace {

TEST(PackageLoader, EngineReadsItsFilesOutOfPackages) {
    SmallPackage small;
    ClearPackageRegistry();
    // The loader has to be registered before OpenLibrary, which relies on it to open the package.
    ASSERT_TRUE(RegisterPackageLoader(QV.fileSystem));
    ASSERT_TRUE(QV.fileSystem.OpenLibrary(small.path));
    EXPECT_EQ(QV.fileSystem.GetNumFiles(), 5);
    std::string name;
    QV.fileSystem.GetFileName(1, name);
    EXPECT_EQ(name, "Maps\\alpha\\a.ini");
    Quorvane::QVFile file;
    ASSERT_TRUE(file.fopen("MAPS\\ALPHA\\A.INI"));
    // Zeroed and larger than the 8 bytes of the entry, so the text is terminated and the read
    // stops at the end of the entry.
    char text[16] = {};
    EXPECT_EQ(file.fread(text, 1, sizeof text), 8);
    EXPECT_STREQ(text, "[Init]\r\n");
    file.fclose();
    EXPECT_FALSE(file.fopen("maps\\missing.ini"));
    QV.fileSystem.CloseLibrary();
    EXPECT_EQ(CurrentPackage, nullptr);
    ClearPackageRegistry();
}

} // namespace
