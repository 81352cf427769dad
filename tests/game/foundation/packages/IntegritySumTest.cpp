/*
 * Checks the package checksum and the byte scrambler from both ends: hand-fed memory files with
 * sums worked out from the weight table, and whole packages built in a temporary folder and opened
 * again. Text tables are summed field by field, and other data word by word, on top of a seed. For
 * a package the seed comes from its build time, so sums of two packages are compared only after
 * their seeds are subtracted. The last tests unpack packages to disk and look at what appears
 * there.
 */
#include "game/foundation/files/DataSums.h"
#include "game/foundation/files/IntegritySum.h"
#include "game/foundation/files/PackageConstants.h"
#include "tests/game/foundation/packages/PackageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Rewinds because writing leaves the position at the end, and returns the same file so the call
// can be nested in the summing call.
CWMemFile& Fill(CWMemFile& file, const std::string& bytes) {
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Rewind();
    return file;
}

TEST(PackageScrambler, IsItsOwnInverseAndStepsThroughTheTable) {
    // Zero bytes turn into the key stream itself, so the table can be read straight out of the
    // result.
    std::vector<uint8_t> bytes(200, 0);
    ScrambleBytes(bytes.data(), 200);
    auto key = [](int index) {
        const uint8_t t = package::kScramblerTable[static_cast<size_t>(index)];
        // A zero in the table would leave its byte unchanged, so 0x80 stands in for it.
        return t ? t : 0x80;
    };
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(bytes[static_cast<size_t>(i)], key(i)) << i;
    EXPECT_EQ(bytes[50], key(0)); // stride 2 from index 0
    EXPECT_EQ(bytes[51], key(2));
    ScrambleBytes(bytes.data(), 200);
    EXPECT_EQ(bytes, std::vector<uint8_t>(200, 0));
}

TEST(IntegritySum, WeightsRunOnAcrossLinesAndProductsWrapAt32Bits) {
    IntegritySum sum(0);
    CWMemFile file;
    // The x adds 0 but still uses up w[1], and the empty line uses no weight, so the last number
    // meets w[3].
    sum.AddTextLines(Fill(file, "3,x,-2\n\n2147483647\r\n"));
    file.Close();
    const auto& w = package::kSumWeights;
    // The product is cut to 32 bits first and only then widened with its sign; a plain 64-bit
    // product would give another sum.
    const int64_t wrapped =
        static_cast<int32_t>(static_cast<uint32_t>(w[3]) * static_cast<uint32_t>(2147483647));
    const uint64_t expected =
        static_cast<uint64_t>(int64_t{w[0]} * 3 + 0 + int64_t{w[2]} * -2 + wrapped);
    EXPECT_EQ(sum.Value(), expected);
}

TEST(IntegritySum, WordSumLeavesOutTheLastWholeWord) {
    CWMemFile file;
    IntegritySum six(package::kSumAddend);
    // Six bytes hold one whole word, which is also the last one, so nothing is added to the seed.
    six.AddWords(Fill(file, "abcdef"));
    file.Close();
    EXPECT_EQ(six.Value(), package::kSumAddend);
    IntegritySum eight(package::kSumAddend);
    // The length is given because the text holds zero bytes. Of the two words only the first
    // counts, with value 1, which adds exactly one weight.
    eight.AddWords(Fill(file, std::string("\x01\x00\x00\x00zzzz", 8)));
    file.Close();
    EXPECT_EQ(eight.Value(), package::kSumAddend + static_cast<uint64_t>(package::kSumWeights[0]));
}

TEST(IntegritySum, TextOnlyTablesStoreTheSeedAndVerify) {
    TempDir dir;
    dir.Write("t.csv", "a,b\r\nc,\"d\"\r\n");
    ASSERT_TRUE(BuildPackage(dir.path() + "/t.vux", dir.path() + "/", {"t.csv"}, nullptr));
    DataPackage package;
    ASSERT_TRUE(package.Open(dir.path() + "/t.vux"));
    EXPECT_EQ(package.StoredSum(), PackageSumSeed(package.BuildTime()));
    EXPECT_EQ(package.VerifySum(package.StoredSum()), kSumGood);
}

TEST(IntegritySum, VerifyTellsWhichSumTheContentsMatch) {
    SmallPackage small;
    DataPackage package;
    ASSERT_TRUE(package.Open(small.path));
    const uint64_t stored = package.StoredSum();
    EXPECT_NE(stored, PackageSumSeed(package.BuildTime())); // the numbers counted
    EXPECT_EQ(package.VerifySum(stored), kSumGood);
    // The argument is the sum the caller expects. Here it is off by one, while the contents still
    // agree with the stored sum.
    EXPECT_EQ(package.VerifySum(stored + 1), kSumContentsMatchStored);
    // A stored sum altered in the image: the contents still match the true one.
    std::vector<uint8_t> image = small.plain;
    const PackageEntry& first = *package.EntryByIndex(0);
    // The low half of the stored sum lies right behind the packed data of entry 0.
    const size_t low = first.offset + first.packedSize;
    SetU32(image, low, GetU32(image, low) + 7);
    DataPackage altered;
    ASSERT_TRUE(small.OpenPlain(altered, image));
    EXPECT_EQ(altered.VerifySum(stored), kSumContentsMatchExpected);
    // With the altered sum expected as well, the contents agree with neither.
    EXPECT_EQ(altered.VerifySum(altered.StoredSum()), kSumNoMatch);
}

TEST(IntegritySum, ByteOrderMarkAndLineEndsDoNotChangeTheSum) {
    TempDir dir;
    dir.Write("a/x.csv", "1,2\r\n3\r\n");
    // The literal is split because a hex escape takes every hex digit that follows, and the 1
    // would become part of it.
    dir.Write("b/x.csv", "\xEF\xBB\xBF"
                         "1,2\n\n3");
    ASSERT_TRUE(BuildPackage(dir.path() + "/a.vux", dir.path() + "/a/", {"x.csv"}, nullptr));
    ASSERT_TRUE(BuildPackage(dir.path() + "/b.vux", dir.path() + "/b/", {"x.csv"}, nullptr));
    DataPackage a, b;
    ASSERT_TRUE(a.Open(dir.path() + "/a.vux"));
    ASSERT_TRUE(b.Open(dir.path() + "/b.vux"));
    EXPECT_EQ(a.StoredSum() - PackageSumSeed(a.BuildTime()),
              b.StoredSum() - PackageSumSeed(b.BuildTime()));
    EXPECT_EQ(b.VerifySum(b.StoredSum()), kSumGood);
}

TEST(ExtractPackage, WritesEveryEntryAndChecksTheSum) {
    SmallPackage small;
    DataPackage package;
    ASSERT_TRUE(package.Open(small.path));
    small.dir.Write("out/stale.txt", "old");
    EXPECT_TRUE(ExtractPackage(package, small.dir.path() + "/out"));
    // Extraction empties the target folder first, so files from an earlier run do not survive.
    EXPECT_FALSE(std::filesystem::exists(small.dir.path() + "/out/stale.txt"));
    EXPECT_EQ(ReadBytes(small.dir.path() + "/out/Maps/beta/c.ini").size(), 8u);
    EXPECT_EQ(ReadBytes(small.dir.path() + "/out/Logistics/gfx.csv").size(), 27u);
}

TEST(ExtractPackage, RefusesNamesThatClimbOutOfTheFolder) {
    TempDir dir;
    for (const char* name : {"..\\evil.csv", "/abs.csv", "C:\\drive.csv", "a\\..\\..\\up.csv"}) {
        CWMemFile memory;
        memory.Write("1\r\n", 3);
        // With a memory file and no name list, the second argument is the entry's name.
        ASSERT_TRUE(BuildPackage(dir.path() + "/bad.vux", name, {}, &memory)) << name;
        memory.Close();
        DataPackage package;
        ASSERT_TRUE(package.Open(dir.path() + "/bad.vux"));
        EXPECT_FALSE(ExtractPackage(package, dir.path() + "/deep/out")) << name;
    }
    // From deep/out, one step up lands in deep, so these are the places the climbing names would
    // have reached.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/deep/evil.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/deep/up.csv"));
    EXPECT_FALSE(std::filesystem::exists("/abs.csv"));
}

} // namespace
