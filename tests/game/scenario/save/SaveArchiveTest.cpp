/*
 * Exercises the save archive on real files in a temporary directory: round trips, the exact byte
 * framing, the checksum, version gates, and the handling of damaged or cut files and failed
 * writes. One Serialize routine runs in both directions, and the archive's open mode decides
 * whether it stores or loads. A file is a 12-byte head, the items and a closing sum word, so a
 * load has to reach Close before IsIntact can judge the sum. Several tests change or cut the
 * stored bytes at offsets that follow from the order of the items in Record.
 */
#include "game/scenario/save/SaveArchive.h"

#include "game/foundation/files/CWReplacingFile.h"
#include "tests/support/FullDiskFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A held clock makes the time stamp, and with it the sum, the same on each run. It appears in the
// file as 04 03 02 01.
int64_t ArchiveHeldClock() {
    return 0x01020304;
}

// The items of the test records, run in either direction.
struct Record {
    // The defaults for key and text are what gets stored, as Filled sets just the numbers and the
    // block. The text has a zero inside to show that its length is stored and not found by a
    // terminator.
    int32_t numbers[30] = {};
    OobKey key{{1, 2, 3, 0, 0, 0}, 5};
    std::string text = std::string("a\0b", 3);
    uint8_t block[256] = {};

    void Serialize(SaveArchive& archive) {
        // The last argument is a version gate: an item gated above the file's version is skipped.
        // Changing the order or size of these items moves the offsets used in the tests below.
        archive.Int(numbers[0], -1);
        archive.Key(key);
        archive.Text(text, 0);
        archive.Bytes(block, sizeof block, 0);
        for (int i = 1; i < 30; ++i)
            archive.Int(numbers[i], 0);
    }
};

struct SaveArchiveTest : ::testing::Test {
    SaveArchiveTest() { archive.clock = ArchiveHeldClock; }

    std::string Path() const { return dir.path() + "/game.sav"; }

    bool Store(Record& record) {
        CWReplacingFile file;
        if (!archive.Open(true, &file, Path()))
            return false;
        record.Serialize(archive);
        return archive.Close();
    }

    bool Load(Record& record) {
        CWFile file;
        if (!archive.Open(false, &file, Path()))
            return false;
        record.Serialize(archive);
        // Close comes first because the low word of the sum is the last thing in the file.
        return archive.Close() && archive.IsIntact();
    }

    static Record Filled() {
        Record record;
        for (int i = 0; i < 30; ++i)
            record.numbers[i] = i * 7919 - 100000;
        for (int i = 0; i < 256; ++i)
            record.block[i] = static_cast<uint8_t>(i);
        return record;
    }

    SaveArchive archive;
    TempDir dir;
};

TEST_F(SaveArchiveTest, ARecordRoundTripsAndTheSumMatches) {
    Record written = Filled();
    ASSERT_TRUE(Store(written));
    Record read;
    // Key and text get other values than the stored ones, so a load that skips them cannot pass.
    read.key = OobKey{};
    read.text = "other";
    ASSERT_TRUE(Load(read));
    EXPECT_EQ(archive.version, SaveArchive::kVersion);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(read.numbers[i], written.numbers[i]);
    // The record was stored with 5 as the key's last member, yet the loaded key must count as
    // equal to one with 0 there.
    EXPECT_TRUE(OobKey::Equals(read.key, OobKey{{1, 2, 3, 0, 0, 0}, 0}));
    EXPECT_EQ(read.text, std::string("a\0b", 3));
    EXPECT_EQ(read.block[255], 255);
}

TEST_F(SaveArchiveTest, TheFramingIsPinned) {
    CWReplacingFile file;
    ASSERT_TRUE(archive.Open(true, &file, Path()));
    int32_t value = 7;
    archive.Int(value, 0);
    ASSERT_TRUE(archive.Close());
    const std::string bytes = dir.Read("game.sav");
    // version 21, sum high word, time stamp, the item, sum low word
    const std::string expected("\x15\x00\x00\x00\x27\x4e\x8e\x1d\x04\x03\x02\x01\x07\x00\x00\x00"
                               "\xba\xcf\x01\xf9",
                               20);
    EXPECT_EQ(bytes, expected);
}

TEST_F(SaveArchiveTest, ChangedWordsBreakTheSumButTextAndBlocksDoNot) {
    Record written = Filled();
    ASSERT_TRUE(Store(written));
    const std::string good = dir.Read("game.sav");
    // Offsets: head 12, number 4, key 7, text length 4 + 3 characters, block 256.
    const struct {
        size_t offset;
        bool intact;
    } cases[] = {{8, false}, {12, false}, {23, false}, {27, true}, {30 + 100, true}, {400, false}};
    // Offset 8 is the time stamp, 12 the first number and 400 the last one. At 23 the text length
    // turns from 3 into 67, which shifts the later items until the file runs out.
    for (const auto& c : cases) {
        std::string bytes = good;
        bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x40);
        dir.Write("game.sav", bytes);
        Record read;
        EXPECT_EQ(Load(read), c.intact) << "offset " << c.offset;
    }
}

TEST_F(SaveArchiveTest, AGatedItemIsSkippedWithoutMovingTheWeights) {
    CWReplacingFile out;
    ASSERT_TRUE(archive.Open(true, &out, Path()));
    int32_t a = 11, b = 22;
    archive.Int(a, 0);
    archive.Int(b, 0);
    ASSERT_TRUE(archive.Close());

    CWFile in;
    ASSERT_TRUE(archive.Open(false, &in, Path()));
    int32_t ra = 0, later = 99, rb = 0;
    std::string laterText = "kept";
    archive.Int(ra, 0);
    // The index picks the weight of the next word. If a skipped item moved it, the items after it
    // would be summed with other weights than when they were stored.
    const int32_t index = archive.sumIndex;
    archive.Int(later, SaveArchive::kVersion + 1);
    archive.Text(laterText, SaveArchive::kVersion + 1);
    EXPECT_EQ(archive.sumIndex, index);
    archive.Int(rb, 0);
    EXPECT_TRUE(archive.Close());
    EXPECT_TRUE(archive.IsIntact());
    EXPECT_EQ(later, 99);
    EXPECT_EQ(laterText, "kept");
    EXPECT_EQ(rb, 22);
}

TEST_F(SaveArchiveTest, TheWeightsWrapAfterTwentyFiveWords) {
    CWReplacingFile file;
    ASSERT_TRUE(archive.Open(true, &file, Path()));
    // The time stamp has taken the first weight, so 24 more words reach 25 and the next one starts
    // over at 1.
    EXPECT_EQ(archive.sumIndex, 1); // the time stamp
    int32_t value = 1;
    for (int i = 0; i < 24; ++i)
        archive.Int(value, 0);
    EXPECT_EQ(archive.sumIndex, 25);
    archive.Int(value, 0);
    EXPECT_EQ(archive.sumIndex, 1);
    archive.Close();
}

TEST_F(SaveArchiveTest, BadHeadsAreRefused) {
    CWFile file;
    EXPECT_FALSE(archive.Open(false, &file, dir.path() + "/missing.sav"));
    // The heads are version 22, one above the current 21, then version -1, then a file too short
    // for its version word.
    const std::string heads[] = {std::string("\x16\0\0\0\0\0\0\0\0\0\0\0", 12),
                                 std::string("\xff\xff\xff\xff\0\0\0\0\0\0\0\0", 12),
                                 std::string("\x15\0\0", 3)};
    for (const std::string& head : heads) {
        dir.Write("game.sav", head);
        EXPECT_FALSE(archive.Open(false, &file, Path()));
        EXPECT_FALSE(archive.IsOpen());
    }
}

TEST_F(SaveArchiveTest, ACutFileLeavesTheRestUnreadAndFailsTheCheck) {
    Record written = Filled();
    ASSERT_TRUE(Store(written));
    const std::string good = dir.Read("game.sav");
    // The cuts fall inside the first number, the key, the text length, the block and the closing
    // sum word of a 406-byte file.
    for (const size_t length : {size_t{14}, size_t{20}, size_t{26}, size_t{200}, good.size() - 2}) {
        dir.Write("game.sav", good.substr(0, length));
        Record read;
        read.numbers[29] = -5;
        EXPECT_FALSE(Load(read)) << length;
        EXPECT_TRUE(archive.Failed());
        // With the last two bytes gone the items are still complete, so numbers[29] is read and
        // just the sum is missing; that case is left out here.
        if (length + 4 < good.size()) {
            EXPECT_EQ(read.numbers[29], -5);
        }
    }
}

TEST_F(SaveArchiveTest, ATextLengthBeyondTheFileFailsWithoutReading) {
    for (const int32_t length : {-1, 1 << 30}) {
        CWReplacingFile out;
        ASSERT_TRUE(archive.Open(true, &out, Path()));
        // The number is stored as a plain word and read back as a text's length. After it just the
        // 4 bytes of the sum remain, so neither length can be met.
        int32_t word = length;
        archive.Int(word, 0);
        ASSERT_TRUE(archive.Close());
        CWFile in;
        ASSERT_TRUE(archive.Open(false, &in, Path()));
        std::string text = "kept";
        archive.Text(text, 0);
        EXPECT_TRUE(archive.Failed());
        EXPECT_EQ(text, "kept");
        EXPECT_FALSE(archive.Close());
    }
}

TEST_F(SaveArchiveTest, AFailedWriteKeepsTheOldSaveAndCloseSaysSo) {
    dir.Write("game.sav", "previous save");
    FullDiskFile file(40);
    ASSERT_TRUE(archive.Open(true, &file, Path()));
    Record record = Filled();
    // Serialize returns nothing, so a caller learns of a failed write from Close. The record needs
    // 406 bytes in all.
    record.Serialize(archive);
    EXPECT_FALSE(archive.Close());
    EXPECT_EQ(dir.Read("game.sav"), "previous save");
}

TEST_F(SaveArchiveTest, ARecordThatFailsWhileStoringKeepsTheOldSave) {
    dir.Write("game.sav", "previous save");
    CWReplacingFile file;
    ASSERT_TRUE(archive.Open(true, &file, Path()));
    Record record = Filled();
    record.Serialize(archive);
    // A caller can reject a record whose writes all went through. It must do so before Close,
    // which then leaves the old file in place.
    archive.MarkFailed();
    EXPECT_FALSE(archive.Close());
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(dir.Read("game.sav"), "previous save");
}

} // namespace
