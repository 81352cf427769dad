/*
 * Checks small independent helpers for paging, text search, number and character conversion,
 * rounding and the clock. The paging test runs from a table; the other calls share no state beyond
 * the local output variables they write to.
 */
#include "game/foundation/system/SmallOps.h"

#include <gtest/gtest.h>

namespace {

TEST(SmallOps, PageWindowSteps) {
    // Pages advance by 255 and a window spans 255. For page 3 of 1000 the plain result would be
    // 765 to 1020, so the window slides back to 745 to 1000; page 9 gives the same.
    const struct {
        int n, count, first, last;
    } cases[] = {
        {0, 100, 0, 255},    {3, 256, 0, 255},     {0, 1000, 0, 255},    {1, 1000, 255, 510},
        {2, 1000, 510, 765}, {3, 1000, 745, 1000}, {9, 1000, 745, 1000}, {1, 512, 255, 510},
        {2, 512, 255, 510},  {1, 300, 45, 300},
    };
    for (const auto& c : cases) {
        int first = -1, last = -1;
        PageWindow(c.n, c.count, first, last);
        EXPECT_EQ(first, c.first) << c.n << "/" << c.count;
        EXPECT_EQ(last, c.last) << c.n << "/" << c.count;
    }
}

TEST(SmallOps, TextsNumbersAndSigns) {
    EXPECT_EQ(FindTextNoCase({"Alpha", "beta", "BETA"}, "Beta"), 1);
    EXPECT_EQ(FindTextNoCase({"Alpha"}, "Alph"), -1);
    std::string out;
    IntToTextInto(-5, out);
    EXPECT_EQ(out, "-5");
    IntToTextInto(3, 4, out);
    EXPECT_EQ(out, "3/4");
    // The value is above INT32_MAX, so it would come out negative if it passed through a signed
    // int.
    IntToTextInto(4000000000u, out);
    EXPECT_EQ(out, "4000000000");

    EXPECT_EQ(WideLength(nullptr), 0);
    EXPECT_EQ(WideLength(L"abc"), 3);
    char buffer[4];
    // Four places hold three characters and the terminator, and the returned count leaves the
    // terminator out.
    EXPECT_EQ(WideToNarrow(L"caf\u00e9", buffer, 8 > 4 ? 4 : 8), 3);
    EXPECT_STREQ(buffer, "caf");
    char big[8];
    EXPECT_EQ(WideToNarrow(L"caf\u00e9", big, 8), 4);
    EXPECT_STREQ(big, "caf\xe9");
    EXPECT_EQ(WideToNarrow(nullptr, big, 8), 0);
    EXPECT_STREQ(big, "");

    const POINT p = RoundFixedVec2(FixedVec2{FixedPos::FromRaw(FixedPos::One * 5 / 2),
                                             FixedPos::FromRaw(-FixedPos::One * 26 / 10)});
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -3);
    EXPECT_EQ(FloatSign(-0.5f), -1);
    EXPECT_EQ(FloatSign(0.0f), 0);
    EXPECT_EQ(FloatSign(2.0f), 1);
    EXPECT_FALSE(MpLogIsOpen());
    EXPECT_GT(CurrentTimeSeconds(), 1700000000);
    EXPECT_EQ(FileSizeIfPresent("/nonexistent/file"), 0u);
}

} // namespace
