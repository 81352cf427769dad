/*
 * Checks small helpers of the screens: rounding, progress bar geometry, map distance, key
 * comparison and comparing fixed-point with real numbers. The bar cases go through the fixture's
 * variable store and settings because a bar's text may name variables, while the others pass
 * values straight to their helper. The distance cases also depend on the global UnitsPerYard,
 * which their fixture sets and puts back.
 */
#include "game/app/shared/UiUtilities.h"
#include "tests/game/screens/ScreensFixture.h"

#include <cmath>
#include <limits>

namespace {

using UiUtilitiesTest = ScreensTest;

// Ties go towards positive infinity, so 2.5 gives 3 but -2.5 gives -2; NaN gives 0 and values
// beyond int32_t stop at its limits.
TEST(RoundToNearestTest, NearerWholeNumberTiesUpwardAndSaturates) {
    const struct {
        float x;
        int32_t rounded;
    } cases[] = {
        {0.5f, 1},
        {-0.5f, 0},
        {1.4999f, 1},
        {2.5f, 3},
        {-2.5f, -2},
        {-2.6f, -3},
        {7.0f, 7},
        {std::nanf(""), 0},
        {1e10f, std::numeric_limits<int32_t>::max()},
        {-1e10f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToNearest(c.x), c.rounded) << c.x;
}

TEST_F(UiUtilitiesTest, ProgressBarCoversTheValuesShareOfTheWidth) {
    store.SetNumberLocal("#low", 10);
    store.SetNumberLocal("#now", 15);
    store.SetNumberLocal("#negative", -10);
    // This bound lies in the settings alone, so the bar must read it through the store.
    GameIniSetInt("Variables", "#high", 20);
    const RECT full{100, 50, 200, 60};
    // Each text is low-value-high over a bar 100 wide from x = 100: "0-2-3" fills 66.7 and rounds
    // to 167. Values outside the range stop at the edges, and an empty range or text gives an
    // empty bar.
    const struct {
        const char* text;
        int32_t right;
    } cases[] = {
        {"0-0-100", 100},  {"0-100-100", 200},       {"0-150-100", 200},
        {"0-25-100", 125}, {"10-5-20", 100},         {"0-1-3", 133},
        {"0-2-3", 167},    {"#low-#now-#high", 150}, {"#negative-0-10", 150},
        {"5-7-5", 100},    {"#low-#now-#low", 100},  {"", 100},
    };
    for (const auto& c : cases) {
        RECT bar{};
        ProgressBarRect(c.text, store, full, bar);
        EXPECT_EQ(bar.right, c.right) << c.text;
        EXPECT_EQ(bar.left, 100) << c.text;
        EXPECT_EQ(bar.top, 50) << c.text;
        EXPECT_EQ(bar.bottom, 60) << c.text;
    }
    int32_t high = 0;
    EXPECT_TRUE(store.FindNumber("#high", high));
    EXPECT_EQ(high, 20);
}

TEST_F(UiUtilitiesTest, ProgressBarOverHugeRangesStaysInRange) {
    store.SetNumberLocal("#min", std::numeric_limits<int32_t>::min());
    store.SetNumberLocal("#max", std::numeric_limits<int32_t>::max());
    // The right edge is the largest int32_t and the value range spans 2^32 - 1, so neither may be
    // computed in 32 bits.
    const RECT wide{std::numeric_limits<int32_t>::max() - 10, 0,
                    std::numeric_limits<int32_t>::max(), 10};
    RECT bar{};
    ProgressBarRect("#min-#max-#max", store, wide, bar);
    EXPECT_EQ(bar.right, std::numeric_limits<int32_t>::max());
    ProgressBarRect("#min-0-#max", store, RECT{0, 0, 1000, 10}, bar);
    EXPECT_EQ(bar.right, 500);
}

class MapDistanceTest : public ::testing::Test {
protected:
    void SetUp() override { UnitsPerYard = FixedPos::FromInt(8); }
    void TearDown() override { UnitsPerYard = saved; }
    // Initialised when the fixture is constructed, before SetUp replaces the global.
    FixedPos saved = UnitsPerYard;
};

TEST_F(MapDistanceTest, SquaredDistanceInYards) {
    const FixedVec2 a = FixedVec2::FromInts(100, 200);
    EXPECT_EQ(SquaredMapDistance(a, a), FixedPos{});
    // 3 yards across and 4 up: 9 + 16 = 25.
    EXPECT_EQ(SquaredMapDistance(a, FixedVec2::FromInts(100 + 3 * 8, 200 - 4 * 8)),
              FixedPos::FromInt(25));
    // The difference of the two points still fits in 64 bits, but its square does not and is held
    // at FixedMax.
    const FixedVec2 far = FixedVec2::FromXY(FixedPos::FromRaw(INT64_MAX / 2), FixedPos{});
    EXPECT_EQ(SquaredMapDistance(far, FixedVec2::Negate(far)), FixedMax);
}

TEST(OobKeyNotEqualTest, AnyOfTheSevenBytes) {
    const OobKey key{{1, 2, 3, 4, 5, 6}, 0};
    EXPECT_FALSE(OobKeyNotEqual(key, key));
    for (int byte = 0; byte < 7; ++byte) {
        OobKey other = key;
        if (byte < OobKey::LevelCount)
            ++other.levels[byte];
        else
            other.spare = 1;
        EXPECT_TRUE(OobKeyNotEqual(key, other)) << byte;
    }
}

// The real number is scaled by One and truncated towards zero first: 1.5 steps become 1, so raw 1
// is not greater but raw 2 is. NaN compares as 0.
TEST(GreaterThanRealTest, ComparesWithTheTruncatedScaledValue) {
    const double step = 1.0 / FixedPos::One;
    const struct {
        int64_t raw;
        double x;
        bool greater;
    } cases[] = {
        {1, 1.5 * step, false},   {2, 1.5 * step, true},          {-1, -1.5 * step, false},
        {0, -1.5 * step, true},   {FixedPos::One, 0.99999, true}, {FixedPos::One, 1.0, false},
        {INT64_MAX, 1e30, false}, {0, std::nan(""), false},       {1, std::nan(""), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedPos::GreaterThanReal(FixedPos::FromRaw(c.raw), c.x), c.greater) << c.raw;
}

} // namespace
