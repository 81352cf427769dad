/*
 * Checks reading through QVFile: bounded reads and seeks, lines, strings, chunks, and the check
 * sum that reads of two and four bytes feed. OpenFile writes the given bytes to a temporary file
 * and opens it for the length of a test. The sum lives in the global gLevelCheck, not in the file
 * object. CheckMode therefore has to be created before OpenFile, since the sum must already be at
 * its start value when the file has been opened.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVDataKeys.h"
#include "engine/core/files/QVFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Quorvane::gLevelCheck;
using Quorvane::QV_CHUNKHEADER;
using Quorvane::QVFile;
namespace Keys = Quorvane::DataKeys;

namespace {

// A file on disk with the given bytes, open as a QVFile.
class OpenFile {
public:
    explicit OpenFile(const std::string& bytes) {
        dir_.Write("data.bin", bytes);
        opened_ = file.fopen(dir_.path() + "/data.bin");
    }
    ~OpenFile() { file.fclose(); }

    QVFile file;
    bool opened() const { return opened_; }

private:
    TempDir dir_;
    bool opened_ = false;
};

// Takes ints so that values such as 0xFF need no cast at the call, and zero bytes stay part of the
// string.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

struct CheckMode {
    CheckMode() { gLevelCheck = {1, 0, 0, 0, 0}; }
    ~CheckMode() { gLevelCheck.mode = 0; }
};

} // namespace

TEST(QVFile, OpensWholeFilesFromDisk) {
    OpenFile f("hello");
    ASSERT_TRUE(f.opened());
    EXPECT_EQ(f.file.GetSize(), 5);
    EXPECT_EQ(f.file.ftell(), 0);
    QVFile missing;
    EXPECT_FALSE(missing.fopen("/nonexistent/file.bin"));
    EXPECT_EQ(missing.GetBuffer(), nullptr);
}

TEST(QVFile, ReadsStopAtTheEnd) {
    OpenFile f(std::string(10, 'a'));
    char buffer[64] = {};
    f.file.fseek(4, SEEK_SET);
    // The result counts bytes, not items: 40 are asked for, and 6 remain after position 4.
    EXPECT_EQ(f.file.fread(buffer, 4, 10), 6);
    EXPECT_TRUE(f.file.eof());
    EXPECT_EQ(f.file.fread(buffer, 1, 1), 0);
    // At the end fgetc gives 0, which a zero byte in the data would give too; eof tells them
    // apart.
    EXPECT_EQ(f.file.fgetc(), 0);
    EXPECT_EQ(f.file.ftell(), 10);
    f.file.fseek(0, SEEK_SET);
    EXPECT_EQ(f.file.fread(buffer, 0, 5), 0);
    EXPECT_EQ(f.file.fread(buffer, -3, 5), 0);
    // A size of zero or less reads nothing and leaves the position alone, so the first byte is
    // still next.
    EXPECT_EQ(f.file.fgetc(), 'a');
}

TEST(QVFile, SeeksWithinTheData) {
    OpenFile f("0123456789");
    struct Case {
        int32_t offset, origin, position;
    };
    // Each case starts where the one before ended: 3, then 3 + 2 = 5, then 10 - 4 = 6. Targets
    // outside the data stop at 10 or 0, and with the unknown origin 9 the position is 0.
    const Case cases[] = {{3, SEEK_SET, 3},   {2, SEEK_CUR, 5},   {-4, SEEK_END, 6},
                          {40, SEEK_END, 10}, {-99, SEEK_CUR, 0}, {7, 9, 0}};
    for (const Case& c : cases) {
        f.file.fseek(c.offset, c.origin);
        EXPECT_EQ(f.file.ftell(), c.position) << c.offset << "/" << c.origin;
    }
}

TEST(QVFile, ReadsLinesWithoutTheirEnds) {
    OpenFile f("abcdefgh\r\nxy");
    char line[16];
    // A size of 5 leaves room for 4 characters and the terminator; the rest of the line stays for
    // the next call.
    f.file.fgets(line, 5);
    EXPECT_STREQ(line, "abcd");
    EXPECT_EQ(f.file.ftell(), 4);
    f.file.fgets(line, sizeof(line));
    EXPECT_STREQ(line, "efgh");
    // Both end characters are consumed but not stored: 8 letters and 2 end bytes make 10.
    EXPECT_EQ(f.file.ftell(), 10);
    f.file.fgets(line, sizeof(line));
    EXPECT_STREQ(line, "xy");
    EXPECT_TRUE(f.file.eof());

    OpenFile g("ab\r\ncd");
    g.file.fgets(line, sizeof(line));
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(g.file.fgetc(), 'c');
}

TEST(QVFile, WordsAndStrings) {
    OpenFile f(Bytes({0x34, 0x12, 'h', 'i', 0, 0xFF}));
    EXPECT_EQ(f.file.Read_word(), 0x1234);
    EXPECT_STREQ(f.file.Read_string(), "hi");
    // Only one byte is left, so it becomes the low half and the high half is 0.
    EXPECT_EQ(f.file.Read_word(), 0xFF);
    EXPECT_EQ(f.file.Read_word(), 0);

    OpenFile g(std::string(300, 'z'));
    EXPECT_EQ(std::strlen(g.file.Read_string()), 255u);
    // The text is cut at 255 characters, but 256 bytes are consumed.
    EXPECT_EQ(g.file.ftell(), 256);
}

TEST(QVFile, ChunkHeaders) {
    // An empty chunk, then one whose end lies past the data.
    OpenFile f(Bytes({0x10, 0x00, 6, 0, 0, 0, 0x20, 0x00, 50, 0, 0, 0, 1, 2}));
    QV_CHUNKHEADER header{};
    f.file.BeginChunk(&header);
    EXPECT_EQ(header.id, 0x10);
    // The length includes the 6-byte header, so an empty chunk has 6 and ends at start + 6.
    EXPECT_EQ(header.length, 6);
    EXPECT_EQ(header.start, 0);
    EXPECT_EQ(header.end, 6);
    f.file.EndChunk(&header);
    EXPECT_EQ(f.file.ftell(), 6);
    f.file.BeginChunk(&header);
    EXPECT_EQ(header.id, 0x20);
    EXPECT_EQ(header.end, 56);
    f.file.EndChunk(&header);
    // The chunk claims to end at 6 + 50 = 56, but the data ends at 14, and the position stops
    // there.
    EXPECT_EQ(f.file.ftell(), 14);

    OpenFile negative(Bytes({0x01, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 9, 9}));
    negative.file.BeginChunk(&header);
    EXPECT_EQ(header.length, -16);
    negative.file.EndChunk(&header);
    // The end works out as 0 - 16, and the seek stops at the start of the data.
    EXPECT_EQ(negative.file.ftell(), 0);
}

TEST(QVFile, CheckSumWeighsTwoAndFourByteReads) {
    CheckMode on;
    OpenFile f(Bytes({0xFE, 0xFF, 5, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(gLevelCheck.sum, Keys::kCheckStart);
    int16_t word = 0;
    int32_t value = 0;
    f.file.fread(&word, 2, 1);
    f.file.fread(&value, 4, 1);
    // The two-byte value counts as signed: FE FF is -2, taken times the first weight, and the 5
    // times the second.
    EXPECT_EQ(gLevelCheck.sum,
              Keys::kCheckStart - 2 * Keys::kCheckWeights[0] + 5 * Keys::kCheckWeights[1]);
    EXPECT_EQ(gLevelCheck.weight, 2);
    const int64_t before = gLevelCheck.sum;
    // Without a header to fill, the call takes four bytes as a check word; these feed neither the
    // sum nor the weight index.
    f.file.BeginChunk(nullptr); // the high check word
    EXPECT_EQ(gLevelCheck.checkHigh, static_cast<int32_t>(0xDDCCBBAAu));
    EXPECT_EQ(gLevelCheck.sum, before);
    EXPECT_EQ(gLevelCheck.weight, 2);
}

TEST(QVFile, CheckSumWeightsWrapAfterTwentyFive) {
    CheckMode on;
    std::string bytes;
    for (int i = 0; i < 26; ++i) {
        bytes += Bytes({1, 0});
    }
    OpenFile f(bytes);
    int64_t expected = Keys::kCheckStart;
    for (int i = 0; i < 26; ++i) {
        f.file.Read_word();
        // Each word is 1, so it adds its bare weight. The 26th read uses the first weight again,
        // which leaves the index at 1.
        expected += Keys::kCheckWeights[i % 25];
    }
    EXPECT_EQ(gLevelCheck.sum, expected);
    EXPECT_EQ(gLevelCheck.weight, 1);
    // Single bytes feed nothing.
    f.file.fseek(0, SEEK_SET);
    char c;
    f.file.fread(&c, 1, 1);
    EXPECT_EQ(gLevelCheck.sum, expected);
}

TEST(QVFile, CheckWordAfterTheLastWeightRestartsTheIndex) {
    CheckMode on;
    OpenFile f(Bytes({1, 2, 3, 4}));
    // One past the last index, 24. The check word uses no weight itself, yet it brings the index
    // back to 0.
    gLevelCheck.weight = 25;
    f.file.EndChunk(nullptr);
    EXPECT_EQ(gLevelCheck.checkLow, 0x04030201);
    EXPECT_EQ(gLevelCheck.weight, 0);
}
