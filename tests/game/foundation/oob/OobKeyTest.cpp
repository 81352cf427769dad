#include "game/foundation/oob/OobKey.h"
#include "game/foundation/oob/OobSmallOps.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

OobKey K(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t spare = 0) {
    return OobKey{{a, b, c, d, e, f}, spare};
}

TEST(OobKey, LevelAndDepth) {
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

} // namespace
