/*
 * Checks a file held in one memory buffer, which is either filled by Write or handed over through
 * Attach. AttachCopy supplies buffers and ReadAll drains them from the current position, so a test
 * that has moved the position rewinds first. Positions and sizes are counted from the first
 * visible byte, behind a hidden byte order mark if there is one.
 */
#include "game/foundation/files/CWMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Attaches a malloc'ed copy of `bytes`, as the content search does.
void AttachCopy(CWMemFile& file, const std::string& bytes, bool checkMark) {
    // The extra byte keeps malloc from being asked for zero bytes; it is not set and not counted
    // in the size. The file takes the buffer over, so the tests free it only after Detach has
    // given it back.
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(buffer, bytes.data(), bytes.size());
    file.Attach(buffer, static_cast<uint32_t>(bytes.size()), checkMark);
}

std::string ReadAll(CWMemFile& file) {
    std::string out;
    char c;
    // A read that returns nothing also ends the loop, so a wrong AtEnd cannot make it run forever.
    while (!file.AtEnd() && file.Read(&c, 1) == 1)
        out += c;
    return out;
}

TEST(CWMemFile, ByteOrderMarkIsHiddenOnlyWhenDataFollowsIt) {
    // A mark with nothing behind it stays visible as 3 bytes. The mark is a separate literal
    // before "a,b" because a hex escape would otherwise swallow the "a" as another digit.
    const struct {
        std::string bytes;
        bool check;
        bool hidden;
        uint32_t size;
    } cases[] = {
        {"\xEF\xBB\xBF", true, false, 3},
        {"\xEF\xBB\xBFx", true, true, 1},
        {"\xEF\xBB\xBFx", false, false, 4},
        {"\xEF\xBB\xBF"
         "a,b\r\nc,d",
         true, true, 8},
        {"abcd", true, false, 4},
    };
    for (const auto& c : cases) {
        CWMemFile file;
        AttachCopy(file, c.bytes, c.check);
        EXPECT_EQ(file.HasHiddenMark(), c.hidden) << c.bytes;
        EXPECT_EQ(file.Size(), c.size) << c.bytes;
        // Takes the last c.size bytes: 4 bytes with a visible size of 1 give substr(3), which is
        // "x".
        EXPECT_EQ(ReadAll(file), c.bytes.substr(c.bytes.size() - c.size)) << c.bytes;
        EXPECT_TRUE(file.AtEnd());
    }
}

TEST(CWMemFile, ReadsAreCutAtTheEndAndSeeksPastItReadNothing) {
    CWMemFile file;
    AttachCopy(file, "hello", false);
    char buffer[16] = {};
    file.Seek(3);
    EXPECT_EQ(file.Read(buffer, 10), 2u);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    EXPECT_EQ(file.Read(buffer, 10), 0u);
    // The position is not clamped to the 5 bytes held; only the read that follows comes back
    // empty.
    file.Seek(99);
    EXPECT_EQ(file.Tell(), 99u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    file.SeekEnd();
    EXPECT_EQ(file.Tell(), 5u);
    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    EXPECT_EQ(file.Tell(), 0u);
}

TEST(CWMemFile, GrowsInSteps0f1024) {
    const std::string big(3000, 'q');
    CWMemFile a;
    ASSERT_TRUE(a.Write("x", 1));
    EXPECT_EQ(a.Capacity(), 1024u);
    CWMemFile b;
    ASSERT_TRUE(b.Write(big.data(), 3000));
    // Capacity is rounded up to whole blocks: 3000 bytes need three, 3 * 1024 = 3072. Exactly 1024
    // bytes still fit one block, and byte 1025 brings the second.
    EXPECT_EQ(b.Capacity(), 3072u);
    CWMemFile c;
    ASSERT_TRUE(c.Write(std::string(1024, 'z').data(), 1024));
    EXPECT_EQ(c.Capacity(), 1024u);
    ASSERT_TRUE(c.Write("y", 1));
    EXPECT_EQ(c.Capacity(), 2048u);
    EXPECT_EQ(c.Size(), 1025u);
}

TEST(CWMemFile, WritesBehindAHiddenMarkAndOverwritesInPlace) {
    CWMemFile file;
    AttachCopy(file,
               "\xEF\xBB\xBF"
               "abc",
               true);
    // Position 1 is the "b", byte 4 of the buffer. Writing "XYZ" covers "bc" and adds one byte, so
    // the visible size goes from 3 to 4.
    file.Seek(1);
    ASSERT_TRUE(file.Write("XYZ", 3));
    EXPECT_EQ(file.Size(), 4u);
    file.Rewind();
    EXPECT_EQ(ReadAll(file), "aXYZ");
    uint8_t* data = file.Detach();
    // Detach hands out the whole buffer with the mark in front: 3 + 4 = 7 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 7), "\xEF\xBB\xBF"
                                                             "aXYZ");
    std::free(data);
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Data(), nullptr);
}

TEST(CWMemFile, AttachingAgainReplacesTheHeldBuffer) {
    CWMemFile file;
    ASSERT_TRUE(file.Write("old", 3));
    AttachCopy(file, "new data", false);
    EXPECT_EQ(file.Size(), 8u);
    EXPECT_EQ(ReadAll(file), "new data");
}

TEST(CWMemFile, AWriteThatCannotFitIsRefusedAndChangesNothing) {
    CWMemFile file;
    ASSERT_TRUE(file.Write("abc", 3));
    // The end of this write would be 4294967294 + 3, which wraps to 1 in 32 bits and would look as
    // if it fitted the 1024 bytes held.
    file.Seek(UINT32_MAX - 1);
    EXPECT_FALSE(file.Write("abc", 3));
    EXPECT_EQ(file.Size(), 3u);
    EXPECT_EQ(file.Capacity(), 1024u);
    EXPECT_FALSE(file.Open("x", "rb"));
    EXPECT_FALSE(file.IsOpen());
}

} // namespace
