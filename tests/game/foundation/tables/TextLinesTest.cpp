/*
 * Checks reading and writing of text lines on a file held in memory. Reading goes on until the
 * position reaches the file's size, and each call returns a count as well as the line.
 */
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/files/CWMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Closes the file before filling it, and rewinds so that reading starts at the first byte. A
// failed ASSERT_TRUE leaves only this helper, and it requires a function returning void.
void Load(CWMemFile& file, const std::string& bytes) {
    file.Close();
    if (!bytes.empty()) {
        ASSERT_TRUE(file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    file.Rewind();
}

struct LineCase {
    std::string content;
    bool strip;
    std::vector<std::string> lines;
    // What each call returns: the characters read before the line end. Quotes count even when they
    // are stripped, so "a,b","c" gives 9 although the line a,b,c has 5.
    std::vector<int> counts;
};

TEST(ReadTextLine, SplitsOnAnyRunOfLineEnds) {
    // A run of CR and LF in any order and length ends one line, so blank lines in the middle
    // vanish. At the very start there is no line before the run, and an empty first line results.
    const LineCase cases[] = {
        {"a\r\n\r\nb", false, {"a", "b"}, {1, 1}},
        {"a\n\rb", false, {"a", "b"}, {1, 1}},
        {"one\rtwo\nthree", false, {"one", "two", "three"}, {3, 3, 5}},
        {"last line", false, {"last line"}, {9}},
        {"\r\nfirst\r\n", false, {"", "first"}, {0, 5}},
        {"\"a,b\",\"c\"\r\n", true, {"a,b,c"}, {9}},
        {"\"a,b\",\"c\"\r\n", false, {"\"a,b\",\"c\""}, {9}},
    };
    for (const auto& c : cases) {
        CWMemFile file;
        Load(file, c.content);
        std::vector<std::string> lines;
        std::vector<int> counts;
        std::string line;
        while (file.Tell() < file.Size()) {
            counts.push_back(ReadTextLine(line, file, c.strip));
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << c.content;
        EXPECT_EQ(counts, c.counts) << c.content;
        line = "x";
        // At the end of the file the call returns 0 and empties the line, so old text cannot be
        // mistaken for a new line.
        EXPECT_EQ(ReadTextLine(line, file, c.strip), 0);
        EXPECT_EQ(line, "");
    }
}

TEST(ReadTextLine, ReadsBehindAHiddenByteOrderMarkToTheLastByte) {
    const std::string bytes = "\xEF\xBB\xBFhead\r\nx,1";
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    CWMemFile file;
    // The three mark bytes must not show up in the first line. The last line has no line end and
    // must still arrive whole, with none of its bytes lost to the skipped mark.
    file.Attach(buffer, static_cast<uint32_t>(bytes.size()), true);
    std::string line;
    ReadTextLine(line, file, false);
    EXPECT_EQ(line, "head");
    ReadTextLine(line, file, false);
    EXPECT_EQ(line, "x,1");
    EXPECT_TRUE(file.AtEnd());
}

TEST(WriteTextLine, EndsWithLineFeedThenCarriageReturn) {
    CWMemFile file;
    // The result counts the text only, while the file grows by two more bytes. ReadTextLine takes
    // this reversed pair as a single line end.
    EXPECT_EQ(WriteTextLine("abc", file), 3);
    ASSERT_EQ(file.Size(), 5u);
    EXPECT_EQ(std::memcmp(file.Data(), "abc\n\r", 5), 0);
}

} // namespace
