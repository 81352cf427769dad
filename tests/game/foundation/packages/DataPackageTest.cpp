/*
 * Builds packages in temporary folders, opens them and checks what reads back, from whole images
 * and from damaged ones. An image holds a header, the packed entries, a block with the stored
 * length, a directory of fixed-size records and a trailer with the record count. The bytes on disk
 * are scrambled, and a second ScrambleBytes undoes the first, so a test can edit the plain bytes
 * and scramble them again. SmallPackage supplies a package of five entries and its plain bytes. A
 * package can stay loaded although opening returned false, so the two are checked separately.
 */
#include "game/foundation/files/PackageConstants.h"
#include "game/foundation/log/GameLog.h"
#include "tests/game/foundation/packages/PackageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Passing true gives a buffer for std::free, while buffers read with false or by index are
// released with delete[]. The two must not be mixed. The length comes from EntrySize, so the bytes
// need no terminator.
std::string ReadText(const DataPackage& package, const std::string& name) {
    uint8_t* bytes = package.ReadEntryByName(name, true);
    if (!bytes)
        return "<null>";
    std::string text(reinterpret_cast<char*>(bytes), package.EntrySize(name));
    std::free(bytes);
    return text;
}

TEST(DataPackage, RoundTripsAFolderWithNamesInAnyCase) {
    SmallPackage small;
    ASSERT_TRUE(small.built);
    DataPackage package;
    ASSERT_TRUE(package.Open(small.dir.path() + "/EXTRA.VUX"));
    EXPECT_EQ(package.EntryCount(), 5);
    EXPECT_EQ(ReadText(package, "LOGISTICS\\GFX.CSV"), "name,a,b\r\nx,10,-20\r\ny,3,4\r\n");
    EXPECT_EQ(ReadText(package, "highscore.dat"), "5,6,7\r\n");
    EXPECT_EQ(package.FindEntry("Logistics\\missing.csv"), nullptr);
    EXPECT_EQ(package.EntrySize("missing"), 0u);
    EXPECT_EQ(package.FindEntryIndex("maps\\BETA\\c.ini"), 3);
    EXPECT_STREQ(package.EntryByIndex(0)->name, "Logistics\\gfx.csv");
    EXPECT_EQ(package.EntryByIndex(5), nullptr);
    EXPECT_EQ(package.ReadEntryByIndex(5), nullptr);
    // Index 5 is past the last entry, so the buffer must keep this text.
    char buffer[6] = "keep";
    package.EntryNameToBuffer(5, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "keep");
    package.EntryNameToBuffer(0, buffer, sizeof buffer);
    // Six bytes hold five characters and the terminator.
    EXPECT_STREQ(buffer, "Logis");
    // These are the first two entries: the gfx table has lines of 10, 10 and 7 bytes, and the next
    // entry has 8.
    EXPECT_EQ(package.TotalUnpackedSize(2), 27u + 8u);
}

TEST(DataPackage, FirstEntryIsFollowedByTheBlockAndTheDirectoryClosesTheImage) {
    TempDir dir;
    CWMemFile memory;
    memory.Write("1,2\r\n", 5);
    const std::string path = dir.path() + "/one.vux";
    // With a memory file the second argument is the entry's name. Without one it is the folder
    // that the listed files are read from.
    ASSERT_TRUE(BuildPackage(path, "One.csv", {}, &memory));
    memory.Close();
    std::vector<uint8_t> image = ReadBytes(path);
    ScrambleBytes(image.data(), static_cast<uint32_t>(image.size()));
    DataPackage package;
    ASSERT_TRUE(package.Open(path));
    const PackageEntry& entry = *package.EntryByIndex(0);
    EXPECT_EQ(entry.offset, 8u);
    const size_t block = entry.offset + entry.packedSize;
    // The 16-byte block, one directory record and the 8-byte trailer must fill the rest of the
    // image exactly.
    EXPECT_EQ(block + 16 + PackageEntry::kStoredSize + 8, image.size());
    EXPECT_EQ(GetU32(image, image.size() - 8), 1u);
    double length = 0;
    // The length lies 4 bytes into the block, where a double need not be aligned, so it is copied
    // out.
    std::memcpy(&length, &image[block + 4], 8);
    EXPECT_EQ(length, static_cast<double>(image.size()));
}

TEST(DataPackage, EmptyMemoryFileGivesOneEmptyEntry) {
    TempDir dir;
    CWMemFile memory;
    ASSERT_TRUE(BuildPackage(dir.path() + "/empty.vux", "Empty.dat", {}, &memory));
    DataPackage package;
    ASSERT_TRUE(package.Open(dir.path() + "/empty.vux"));
    ASSERT_EQ(package.EntryCount(), 1);
    EXPECT_EQ(package.EntryByIndex(0)->unpackedSize, 0u);
    // A zlib stream of no data still has its header and checksum, so the packed size is not zero.
    EXPECT_GT(package.EntryByIndex(0)->packedSize, 0u);
    uint8_t* bytes = package.ReadEntryByIndex(0);
    // An empty entry still reads as a buffer, which keeps null as the sign of a failed read.
    EXPECT_NE(bytes, nullptr);
    delete[] bytes;
}

TEST(DataPackage, ListedFilesThatDoNotExistAreLeftOut) {
    TempDir dir;
    dir.Write("a.csv", "1\r\n");
    ASSERT_TRUE(
        BuildPackage(dir.path() + "/p.vux", dir.path() + "/", {"a.csv", "gone.csv"}, nullptr));
    DataPackage package;
    ASSERT_TRUE(package.Open(dir.path() + "/p.vux"));
    EXPECT_EQ(package.EntryCount(), 1);
    // With no file left to pack the build fails, and the last check shows that it leaves no output
    // behind.
    EXPECT_FALSE(BuildPackage(dir.path() + "/q.vux", dir.path() + "/", {"gone.csv"}, nullptr));
    EXPECT_FALSE(BuildPackage(dir.path() + "/q.vux", dir.path() + "/", {}, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/q.vux"));
}

TEST(DataPackage, BasePackageIsEncipheredAndOnlyOpensAsTheBase) {
    TempDir dir;
    dir.Write("src/Logistics/unittype.csv", "id,v\r\n1,2\r\n");
    const std::string base = dir.path() + "/VuxKT.vux";
    ASSERT_TRUE(BuildPackage(base, dir.path() + "/src/", {"Logistics\\unittype.csv"}, nullptr));
    const std::vector<uint8_t> image = ReadBytes(base);
    EXPECT_EQ(image.size() % 8, 0u);
    DataPackage package;
    ASSERT_TRUE(package.Open(base));
    EXPECT_EQ(ReadText(package, "logistics\\unittype.csv"), "id,v\r\n1,2\r\n");
    DataPackage renamed;
    // The same bytes under another file name are refused, so the name takes part in deciding how
    // an image is read.
    EXPECT_FALSE(renamed.OpenImage(dir.path() + "/other.vux", image.data(),
                                   static_cast<uint32_t>(image.size())));
    EXPECT_EQ(renamed.EntryCount(), 0);
    PackagePassPhrase = "another phrase";
    EXPECT_FALSE(renamed.Open(base));
    // The pass phrase is global, so the default must be back before another test opens a base
    // package.
    PackagePassPhrase = kDefaultPackagePassPhrase;
    EXPECT_EQ(renamed.EntryCount(), 0);
}

TEST(DataPackage, MatchesFilesAndSubFoldersByPattern) {
    SmallPackage small;
    DataPackage package;
    ASSERT_TRUE(package.Open(small.path));
    std::vector<std::string> out;
    // Below Maps this pattern gives the sub-folders, each of them once, in the spelling the
    // package stores.
    EXPECT_NE(package.MatchEntries("maps\\*.", out), nullptr);
    EXPECT_EQ(out, (std::vector<std::string>{"Maps\\alpha", "Maps\\beta"}));
    out.clear();
    package.MatchEntries("MAPS\\*.ini", out);
    EXPECT_EQ(out.size(), 3u);
    out.clear();
    EXPECT_NE(package.MatchEntries("logistics\\GFX.csv", out), nullptr);
    // Without a wildcard the name comes back as the pattern spells it, not as the package stores
    // it.
    EXPECT_EQ(out, std::vector<std::string>{"logistics\\GFX.csv"});
    out.clear();
    EXPECT_EQ(package.MatchEntries("Logistics\\*.ini", out), nullptr);
    EXPECT_TRUE(out.empty());
}

// A damaged image: a record that does not fit costs only its own entry; an
// image that cannot hold its directory is refused whole.
struct Damage {
    const char* what;
    void (*apply)(const SmallPackage&, std::vector<uint8_t>&);
    // False here with loaded true means that the directory was usable but the stored length could
    // not be confirmed.
    bool opened;          // what Open returns
    bool loaded;          // whether the package stays loaded
    // The digits follow the order of SmallPackage::names.
    const char* readable; // which of the five entries read back, '1' or '0'
    int warnings;         // WARNING lines in the game log
};

// Directory bytes are stored with kDirectoryOffset added, so the value goes in low byte first with
// that amount on each byte. The field is a byte position in the record: 0 for the data offset, 4
// for the packed size, 8 for the name and 268 for the unpacked size.
void PlainRecordSet(const SmallPackage& s, std::vector<uint8_t>& image, size_t record, size_t field,
                    uint32_t value) {
    const size_t at = s.RecordAt(record) + field;
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<uint8_t>((value >> (8 * i)) + package::kDirectoryOffset);
}

void PlainRecordZero(const SmallPackage& s, std::vector<uint8_t>& image, size_t record) {
    // A zero byte is stored as kDirectoryOffset itself, so this fill reads back as a record of
    // zeros.
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(s.RecordAt(record)),
                PackageEntry::kStoredSize, package::kDirectoryOffset);
}

// The directory is located from the end, at size - 8 - count * kStoredSize. A count of 4 in place
// of 5 therefore starts it at the second record, and the entry taken as first no longer leads to
// the length block.
const Damage kDamages[] = {
    {"zero record among good ones",
     [](const SmallPackage& s, std::vector<uint8_t>& b) { PlainRecordZero(s, b, 1); }, true, true,
     "10111", 1},
    {"first record zero: the stored length cannot be read",
     [](const SmallPackage& s, std::vector<uint8_t>& b) { PlainRecordZero(s, b, 0); }, false, true,
     "01111", 2},
    {"offset past the image",
     [](const SmallPackage& s, std::vector<uint8_t>& b) {
         PlainRecordSet(s, b, 2, 0, static_cast<uint32_t>(b.size()) + 100);
     },
     true, true, "11011", 1},
    {"offset in the header",
     [](const SmallPackage& s, std::vector<uint8_t>& b) { PlainRecordSet(s, b, 1, 0, 2); }, true,
     true, "10111", 1},
    {"packed size past the directory",
     [](const SmallPackage& s, std::vector<uint8_t>& b) {
         // Added to the entry's offset in 32 bits, this size would wrap to a small number and seem
         // to fit.
         PlainRecordSet(s, b, 4, 4, 0xFFFFFFF0u);
     },
     true, true, "11110", 1},
    {"unpacked size over the cap",
     [](const SmallPackage& s, std::vector<uint8_t>& b) {
         // One byte over the cap is the smallest size that must be refused.
         PlainRecordSet(s, b, 3, 268, kMaxPackageEntrySize + 1);
     },
     true, true, "11101", 1},
    {"count one short: the first record is lost and the block misread",
     [](const SmallPackage&, std::vector<uint8_t>& b) { SetU32(b, b.size() - 8, 4); }, false, true,
     "01111", 0},
    {"count zero", [](const SmallPackage&, std::vector<uint8_t>& b) { SetU32(b, b.size() - 8, 0); },
     false, true, "00000", 1},
    {"count beyond the image",
     [](const SmallPackage&, std::vector<uint8_t>& b) { SetU32(b, b.size() - 8, 0x7FFFFFFF); },
     false, false, "00000", 0},
    {"image shorter than its trailer",
     [](const SmallPackage&, std::vector<uint8_t>& b) { b.resize(15); }, false, false, "00000", 0},
};

int CountWarnings(const std::string& logPath) {
    // Closing the log first puts its lines in the file, so call this after the last read whose
    // warnings should count.
    GameLogFile.Close();
    std::ifstream in(logPath);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find("WARNING: package") != std::string::npos;
    return count;
}

TEST(DataPackage, DamagedRecordsCostOnlyTheirOwnEntries) {
    SmallPackage small;
    for (const Damage& damage : kDamages) {
        // Each case starts from a fresh copy, so damage does not add up.
        std::vector<uint8_t> image = small.plain;
        damage.apply(small, image);
        const std::string logPath = small.dir.path() + "/game.log";
        OpenGameLog(logPath);
        DataPackage package;
        EXPECT_EQ(small.OpenPlain(package, image), damage.opened) << damage.what;
        EXPECT_EQ(package.IsLoaded(), damage.loaded) << damage.what;
        std::string readable;
        for (const std::string& name : small.names) {
            uint8_t* bytes = package.ReadEntryByName(name, true);
            readable += bytes ? '1' : '0';
            std::free(bytes);
        }
        EXPECT_EQ(readable, damage.readable) << damage.what;
        // Refused entries give null here, which delete[] accepts.
        for (int i = 0; i < package.EntryCount(); ++i)
            delete[] package.ReadEntryByIndex(i);
        EXPECT_EQ(CountWarnings(logPath), damage.warnings) << damage.what;
    }
}

TEST(DataPackage, TwoRecordPackageWithAZeroSecondRecordKeepsTheFirst) {
    TempDir dir;
    dir.Write("src/a.csv", "1,2\r\n");
    dir.Write("src/b.csv", "3,4\r\n");
    const std::string path = dir.path() + "/two.vux";
    ASSERT_TRUE(BuildPackage(path, dir.path() + "/src/", {"a.csv", "b.csv"}, nullptr));
    std::vector<uint8_t> image = ReadBytes(path);
    ScrambleBytes(image.data(), static_cast<uint32_t>(image.size()));
    // The last record ends where the 8-byte trailer begins.
    const size_t second = image.size() - 8 - PackageEntry::kStoredSize;
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(second), PackageEntry::kStoredSize,
                package::kDirectoryOffset);
    // OpenImage is given the bytes as they would be on disk, so the edited image is scrambled
    // again.
    ScrambleBytes(image.data(), static_cast<uint32_t>(image.size()));
    DataPackage package;
    EXPECT_TRUE(package.OpenImage(path, image.data(), static_cast<uint32_t>(image.size())));
    // The zero record keeps its place in the count, so the indices of other entries do not shift.
    EXPECT_EQ(package.EntryCount(), 2);
    EXPECT_EQ(ReadText(package, "a.csv"), "1,2\r\n");
    EXPECT_EQ(package.ReadEntryByIndex(1), nullptr);
    std::vector<std::string> out;
    EXPECT_NE(package.MatchEntries("*.", out), nullptr);
    // At the top level the same kind of pattern gives the file itself, and the record without a
    // name adds nothing.
    EXPECT_EQ(out, std::vector<std::string>{"a.csv"});
    // The lost entry's numbers were in the stored sum.
    EXPECT_EQ(package.VerifySum(package.StoredSum()), kSumNoMatch);
}

TEST(DataPackage, NameWithoutTerminatorIsCutToTheRecord) {
    SmallPackage small;
    std::vector<uint8_t> image = small.plain;
    // The name field runs from byte 8 to 267, 260 bytes, and is filled here without a zero. Its
    // last byte goes to the terminator, which leaves 259 letters.
    for (size_t i = 8; i < 268; ++i)
        image[small.RecordAt(4) + i] = static_cast<uint8_t>('a' + package::kDirectoryOffset);
    DataPackage package;
    EXPECT_TRUE(small.OpenPlain(package, image));
    EXPECT_EQ(std::string(package.EntryByIndex(4)->name), std::string(259, 'a'));
    uint8_t* bytes = package.ReadEntryByName(std::string(259, 'a'), false);
    EXPECT_NE(bytes, nullptr);
    delete[] bytes;
}

TEST(DataPackage, EveryTruncationIsRefusedWithoutACrash) {
    SmallPackage small;
    for (size_t size = 0; size < small.plain.size(); ++size) {
        // With the end cut off, the last 8 bytes are no longer the trailer, so the count comes
        // from whatever lies there.
        std::vector<uint8_t> image(small.plain.begin(), small.plain.begin() + size);
        DataPackage package;
        EXPECT_FALSE(small.OpenPlain(package, image)) << size;
    }
}

TEST(DataPackage, CorruptedDataIsAFailedReadAndBreaksTheSum) {
    SmallPackage small;
    std::vector<uint8_t> image = small.plain;
    image[8 + 6] ^= 0x55; // inside the first entry's zlib stream
    DataPackage package;
    // Opening succeeds, so the damage shows only when this entry is read or the sum is checked.
    EXPECT_TRUE(small.OpenPlain(package, image));
    EXPECT_EQ(package.ReadEntryByName("logistics\\gfx.csv", true), nullptr);
    EXPECT_EQ(package.VerifySum(package.StoredSum()), kSumNoMatch);
    EXPECT_EQ(ReadText(package, "highscore.dat"), "5,6,7\r\n");
}

TEST(DataPackage, StoredLengthThatDiffersKeepsThePackageLoaded) {
    SmallPackage small;
    DataPackage good;
    ASSERT_TRUE(good.Open(small.path));
    // The length block follows the first entry's packed data, so its place is taken from an intact
    // package.
    const PackageEntry& first = *good.EntryByIndex(0);
    std::vector<uint8_t> image = small.plain;
    const double wrong = static_cast<double>(image.size() + 1);
    std::memcpy(&image[first.offset + first.packedSize + 4], &wrong, 8);
    DataPackage package;
    // A wrong length makes opening return false, yet the entries stay readable. VerifySum reports
    // it as its own result, apart from a sum that differs.
    EXPECT_FALSE(small.OpenPlain(package, image));
    EXPECT_TRUE(package.IsLoaded());
    EXPECT_EQ(ReadText(package, "highscore.dat"), "5,6,7\r\n");
    EXPECT_EQ(package.VerifySum(package.StoredSum()), kSumBadLength);
}

} // namespace
