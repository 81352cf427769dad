/*
 * Pins down the rules of OobKey, six level bytes and a spare byte, mostly through pairs of keys
 * and expected answers. A key is a path down a hierarchy, with zeros in the levels it does not
 * use. The tests cover a key's depth, its order among others, its comma-separated text and its
 * string form for maps. Operations that write levels into an existing key leave its spare byte
 * alone.
 */
#include "game/foundation/oob/OobKey.h"
#include "game/foundation/oob/OobSmallOps.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

OobKey K(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t spare = 0) {
    return OobKey{{a, b, c, d, e, f}, spare};
}

TEST(OobKey, LevelAndDepth) {
    // Level counts the non-zero bytes after the first one, up to the first zero. The first byte
    // does not matter, so 0,2,3,4 gives 3 while 1,0,3 gives 0.
    const struct {
        OobKey key;
        int level;
    } levels[] = {
        {K(1, 0, 0, 0, 0, 0), 0}, {K(1, 2, 0, 0, 0, 0), 1}, {K(1, 2, 3, 4, 5, 6), 5},
        {K(1, 0, 3, 0, 0, 0), 0}, {K(0, 2, 3, 4, 0, 0), 3},
    };
    for (const auto& c : levels) {
        EXPECT_EQ(OobKey::Level(c.key), c.level);
    }
    // A depth of 0 covers two cases: a key equal to the pattern, and one outside it, such as 1,3,1
    // against 1,2. Zeros in the pattern match anything.
    const struct {
        OobKey key, pattern;
        int depth;
    } depths[] = {
        {K(1, 2, 3, 0, 0, 0), K(1, 2, 0, 0, 0, 0), 1},
        {K(1, 2, 3, 4, 0, 0), K(1, 2, 0, 0, 0, 0), 2},
        {K(1, 3, 1, 0, 0, 0), K(1, 2, 0, 0, 0, 0), 0},
        {K(1, 2, 3, 0, 0, 0), K(0, 0, 0, 0, 0, 0), 3},
        {K(1, 2, 0, 0, 0, 0), K(1, 2, 0, 0, 0, 0), 0},
    };
    for (const auto& c : depths) {
        EXPECT_EQ(OobKey::SubordinateDepth(c.key, c.pattern), c.depth);
    }
}

TEST(OobKey, EqualityAndCopies) {
    EXPECT_TRUE(OobKey::Equals(K(1, 2, 3, 4, 5, 6), K(1, 2, 3, 4, 5, 6)));
    EXPECT_FALSE(OobKey::Equals(K(1, 2, 3, 4, 5, 6), K(1, 2, 3, 4, 5, 6, 1)));
    EXPECT_FALSE(OobKey::Equals(K(1, 2, 3, 4, 5, 6), K(1, 2, 3, 4, 5, 7)));
    OobKey key = K(9, 9, 9, 9, 9, 9, 7);
    OobKey::CopyLevels(key, K(1, 2, 3, 4, 5, 6, 0));
    EXPECT_TRUE(OobKey::Equals(key, K(1, 2, 3, 4, 5, 6, 7)));
    EXPECT_TRUE(OobKey::FillLevels(key, 4));
    EXPECT_TRUE(OobKey::Equals(key, K(4, 4, 4, 4, 4, 4, 7)));
}

TEST(OobKey, SmallOps) {
    EXPECT_TRUE(TextIsEmpty(""));
    EXPECT_FALSE(TextIsEmpty(" "));
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = CurrentTime64();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
}

TEST(OobKey, TextForms) {
    std::string line = "3,1,0,0,0,0,Name,More";
    OobKey key = K(9, 9, 9, 9, 9, 9, 7);
    OobKey::Parse(line, key);
    EXPECT_TRUE(OobKey::Equals(key, K(3, 1, 0, 0, 0, 0, 7)));
    EXPECT_EQ(line, "Name,More");

    // 258 keeps only its low byte, 2. The word and the missing fields become 0.
    line = "258,1,word";
    OobKey::Parse(line, key);
    EXPECT_TRUE(OobKey::Equals(key, K(2, 1, 0, 0, 0, 0, 7)));
    EXPECT_EQ(line, "");

    // Both fields end in a low byte of 255: 99999999999 is 0x174876E7FF, and -1 has all bits set.
    line = "99999999999,-1";
    OobKey::Parse(line, key);
    EXPECT_TRUE(OobKey::Equals(key, K(255, 255, 0, 0, 0, 0, 7)));

    std::string text = "T";
    OobKey::PrependTo(text, K(2, 1, 3, 0, 0, 0));
    EXPECT_EQ(text, "2,1,3,0,0,0,T");
    text.clear();
    OobKey::PrependTo(text, K(1, 0, 0, 0, 0, 0));
    EXPECT_EQ(text, "1,0,0,0,0,0,");

    const std::string mapKey = OobKey::ToMapKey(K(1, 2, 0, 0, 0, 0));
    // Each level is stored plus one, so an unused level becomes 1 and the string holds no zero
    // byte.
    EXPECT_EQ(mapKey, std::string("\x02\x03\x01\x01\x01\x01"));
    OobKey back = K(0, 0, 0, 0, 0, 0, 5);
    OobKey::FromMapKey(mapKey, back);
    EXPECT_TRUE(OobKey::Equals(back, K(1, 2, 0, 0, 0, 0, 5)));
    // Levels missing from a short string are set to 0, not left as they were.
    OobKey::FromMapKey(std::string("\x03\x02"), back);
    EXPECT_TRUE(OobKey::Equals(back, K(2, 1, 0, 0, 0, 0, 5)));
}

TEST(OobKey, LevelTests) {
    EXPECT_EQ(OobKey::LevelsBelow(K(1, 2, 0, 0, 0, 0)), 4);
    EXPECT_EQ(OobKey::LevelsBelow(K(1, 2, 3, 4, 5, 6)), 0);
    EXPECT_EQ(OobKey::LevelsBelow(K(0, 0, 0, 0, 0, 0)), 0);
    // The number is the count of levels below the key, as LevelsBelow gives it, not its depth:
    // 1,2,3 has three below it.
    EXPECT_TRUE(OobKey::IsLevel(K(1, 2, 3, 0, 0, 0), 3));
    EXPECT_FALSE(OobKey::IsLevel(K(1, 0, 3, 0, 0, 0), 3));
    EXPECT_TRUE(OobKey::IsLevel(K(1, 0, 0, 0, 0, 0), 5));
    EXPECT_TRUE(OobKey::IsLevel(K(1, 2, 3, 4, 5, 6), 0));
    EXPECT_FALSE(OobKey::IsLevel(K(1, 2, 3, 4, 5, 6), -1));
    EXPECT_TRUE(OobKey::IsEmpty(K(0, 0, 0, 0, 0, 0, 3)));
    EXPECT_FALSE(OobKey::IsEmpty(K(0, 0, 0, 0, 0, 1)));

    // A key follows when it adds a first child, or raises one level by one and drops what lies
    // under it, as 1,1,1,2 does after 1,1,1,1,3,2. Skipping a number or a level fails. When the
    // first byte rises by one the rest is not checked, and 255 does not wrap to 0.
    const struct {
        OobKey previous, key;
        bool next;
    } cases[] = {
        {K(1, 1, 1, 1, 0, 0), K(1, 1, 1, 1, 1, 0), true},
        {K(1, 1, 1, 1, 3, 2), K(1, 1, 1, 2, 0, 0), true},
        {K(1, 1, 1, 0, 0, 0), K(1, 1, 1, 1, 1, 0), false},
        {K(1, 1, 2, 0, 0, 0), K(1, 1, 2, 0, 0, 0), false},
        {K(1, 3, 2, 1, 0, 0), K(2, 5, 7, 0, 0, 0), true},
        {K(1, 1, 0, 0, 0, 0), K(1, 3, 0, 0, 0, 0), false},
        {K(1, 1, 1, 0, 0, 0), K(1, 2, 1, 0, 0, 0), false},
        {K(0, 0, 0, 0, 0, 0), K(1, 0, 0, 0, 0, 0), true},
        {K(0, 0, 0, 0, 0, 0), K(0, 1, 0, 0, 0, 0), false},
        {K(255, 0, 0, 0, 0, 0), K(0, 0, 0, 0, 0, 0), false},
    };
    for (const auto& c : cases) {
        // IsNextAfter takes the key first and the previous one second, the reverse of the table's
        // order.
        EXPECT_EQ(OobKey::IsNextAfter(c.key, c.previous), c.next)
            << OobKey::ToMapKey(c.previous) << " -> " << OobKey::ToMapKey(c.key);
    }
}

} // namespace
