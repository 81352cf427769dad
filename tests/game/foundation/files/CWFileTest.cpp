/*
 * Checks CWFile, CWStdioFile and the disk helpers against real files, with a TempDir declared in
 * each test. Content goes in through one side and comes back through another: written by TempDir
 * and read by CWFile, or written by a file object and read by Slurp. The first test drives one
 * object through write, reopen and failed open, so its steps depend on their order.
 */
#include "game/foundation/files/CWFile.h"
#include "game/foundation/files/DiskFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/time.h>

namespace {

// Reads through std::ifstream in binary mode, so the result shows the bytes on disk without going
// through the classes under test.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CWFile, OpenFlagsBuildTheModeAndAFailedOpenKeepsThePath) {
    TempDir dir;
    const std::string path = dir.path() + "/out.bin";
    CWFile file;
    ASSERT_TRUE(file.OpenFlags(path, kFileWrite | kFileCommit | kFileText)); // "wct"
    ASSERT_TRUE(file.Write("abc", 3));
    file.Flush();
    EXPECT_EQ(file.Size(), 3u);
    EXPECT_EQ(file.Tell(), 3u);
    EXPECT_EQ(file.Close(), 0);
    ASSERT_TRUE(file.OpenFlags(path, kFileRead | kFileBinary)); // "rb"
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 4), 3u);
    EXPECT_TRUE(file.AtEnd());
    // The read above asked for 4 bytes of a 3-byte file and ran into the end. Seeking back has to
    // make reading possible again.
    file.Seek(1);
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'b');

    const std::string missing = dir.path() + "/none/x.txt";
    // The object still holds the file opened above. After the failed open it must be closed, and
    // the calls below must report zero.
    EXPECT_FALSE(file.OpenFlags(missing, kFileRead | kFileText));
    EXPECT_EQ(file.Path(), missing);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Close(), 0);
}

TEST(CWFile, OpensByWindowsNameInAnyCase) {
    TempDir dir;
    dir.Write("Data/Rules.ini", "x");
    CWFile file;
    EXPECT_TRUE(file.Open(dir.path() + "\\DATA\\rules.INI", "rb"));
    EXPECT_EQ(file.Size(), 1u);
}

TEST(CWFile, ReadLineTakesLongLinesWholeAndDropsLineEnds) {
    TempDir dir;
    const std::string longLine(300, 'L');
    const std::string exact(128, 'E');
    dir.Write("lines.txt", longLine + "\n" + exact + "\nwindows\r\n\nlast");
    CWFile file;
    ASSERT_TRUE(file.Open(dir.path() + "/lines.txt", "rt"));
    // The two empty entries after "last" are calls past the end. They give the same text as the
    // blank line, so the text alone does not tell a caller that the file is over.
    const char* expected[] = {longLine.c_str(), exact.c_str(), "windows", "", "last", "", ""};
    std::string line = "junk";
    for (const char* want : expected) {
        file.ReadLine(line);
        EXPECT_EQ(line, want);
    }
    CWFile closed;
    line = "kept";
    closed.ReadLine(line);
    EXPECT_EQ(line, "kept");
}

TEST(CWFile, WriteTextAppendsWithoutTerminator) {
    TempDir dir;
    const std::string path = dir.path() + "/t.txt";
    {
        CWStdioFile file;
        ASSERT_TRUE(file.Open(path, "wb"));
        file.WriteText("ab");
        file.WriteTextFlush("cd");
        EXPECT_EQ(file.Size(), 4u);
    }
    EXPECT_EQ(Slurp(path), "abcd");
}

TEST(DiskFiles, ExistenceSizeAndTime) {
    TempDir dir;
    dir.Write("a.txt", "12345");
    const std::string path = dir.path() + "/a.txt";
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(dir.path() + "/b.txt"));
    // A folder does not count as a file, although its path exists.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_EQ(FileSizeOnDisk(path), 5u);
    // A missing file gives 0, the same size as an empty one.
    EXPECT_EQ(FileSizeOnDisk(dir.path() + "/b.txt"), 0u);

    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 2 is March. timegm reads the fields as UTC,
    // and the text expected below has the same hour.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 2;
    const timeval times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
    std::string text = "unchanged";
    FormatFileTime(dir.path() + "/b.txt", text);
    EXPECT_EQ(text, "unchanged");
    FormatFileTime(path, text);
    EXPECT_EQ(text, "3/7/2024 9:5:2");
    FormatDateTime(12, 31, 1999, 23, 59, 0, text);
    EXPECT_EQ(text, "12/31/1999 23:59:0");

    std::string s = "abcdef";
    EXPECT_STREQ(StringSetLength(s, 3), "abc");
    StringSetLength(s, 5);
    // Growing pads with NUL bytes. The explicit length 5 is needed because a plain literal would
    // end at the first NUL.
    EXPECT_EQ(s, std::string("abc\0\0", 5));
    StringSetLength(s, -4);
    EXPECT_EQ(s, "");
}

} // namespace
