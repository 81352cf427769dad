/*
 * Checks the conversion between tick counts and clock texts, the list of time choices and the wall
 * clock texts. A second has 360 ticks, a minute 21600, an hour 1296000 and a day 31104000. The
 * tests set the global CurrentGameTime where a function reads it, and put it back to 0 afterwards.
 */
#include "game/foundation/text/GameTime.h"
#include "game/foundation/system/GameGlobals.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>

namespace {

TEST(GameTime, FormatsWithAndWithoutSecondsAndDays) {
    // One day, 2 hours, 3 minutes and 4 seconds. The day number appears only once a full day has
    // passed, and ticks short of a second are dropped, so 359 still shows zero.
    const int32_t dayAndMore = 31104000 + 1296000 * 2 + 21600 * 3 + 360 * 4;
    const struct {
        int32_t ticks;
        bool seconds;
        const char* text;
    } cases[] = {
        {0, true, "00:00:00"},
        {359, true, "00:00:00"},
        {dayAndMore, true, "1 02:03:04"},
        {dayAndMore, false, "1 02:03"},
        {1296000 * 23 + 21600 * 59, false, "23:59"},
        {360 * 61, true, "00:01:01"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatGameTime(c.ticks, c.seconds), c.text) << c.ticks;
    CurrentGameTime = 21600 * 5;
    // Ticks of -1 stand for the current game time. The text is also left in the global
    // GameTimeText.
    EXPECT_STREQ(FormatGameTime(-1, true), "00:05:00");
    EXPECT_EQ(GameTimeText, "00:05:00");
    CurrentGameTime = 0;
}

TEST(GameTime, ParsesClockTextsAndTickCounts) {
    // Two parts are hours and minutes, so "1:30" is 1296000 + 30 * 21600 = 1944000. A number
    // without a colon is already a tick count, and reading stops at the comma.
    const struct {
        const char* text;
        int32_t ticks;
    } cases[] = {
        {"1:30", 1944000},
        {"0:0:10", 3600},
        {"720", 720},
        {":30", 0},
        {"10:17:42", 10 * 1296000 + 17 * 21600 + 42 * 360},
        {"2:00:05,x", 2 * 1296000 + 1800},
        {"", 0},
        {"abc", 0},
        {"9999:0", static_cast<int32_t>(9999u * 1296000u)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGameTime(c.text), c.ticks) << c.text;
}

TEST(GameTime, TimesFromOutsideFilesSaturate) {
    const struct {
        const char* text;
        int32_t ticks;
    } cases[] = {
        {"1:00:00", 1296000},           {"0:00:30", 10800},          {"12345", 12345},
        {"99999:0:0", INT32_MAX},       {"-99999:00:00", INT32_MIN}, {"1:99999999:0", INT32_MAX},
        {"0:0:99999999999", INT32_MAX}, {"99999999999", INT32_MAX},
    };
    // Same texts, but a result out of range stops at the nearest 32-bit limit. The last check of
    // this test shows that the plain parser does not do so.
    for (const auto& c : cases)
        EXPECT_EQ(ParseGameTimeSaturated(c.text), c.ticks) << c.text;
    EXPECT_NE(ParseGameTime("99999:0:0"), INT32_MAX);
}

TEST(GameTime, ElevenChoicesFromNowInHalfHourSteps) {
    const struct {
        int32_t now;
        std::vector<std::string> labels;
    } cases[] = {
        {10 * 1296000 + 17 * 21600 + 42 * 360,
         {"10:17:42", "10:17:00", "10:30:00", "11:00:00", "11:30:00", "12:00:00", "12:30:00",
          "13:00:00", "13:30:00", "14:00:00", "14:30:00"}},
        {10 * 1296000 + 45 * 21600,
         {"10:45:00", "11:00:00", "11:30:00", "12:00:00", "12:30:00", "13:00:00", "13:30:00",
          "14:00:00", "14:30:00", "15:00:00", "15:30:00"}},
    };
    for (const auto& c : cases) {
        CurrentGameTime = c.now;
        // Labels are appended, so the entry already there must survive at the front; it is removed
        // before comparing. Values run parallel to the labels and hold tick counts as text.
        std::vector<std::string> labels = {"kept"}, values;
        ListTimeChoices(labels, values);
        labels.erase(labels.begin());
        EXPECT_EQ(labels, c.labels);
        ASSERT_EQ(values.size(), 11u);
        EXPECT_EQ(values[0], std::to_string(c.now));
        EXPECT_EQ(ParseGameTime(labels[5]), std::stoi(values[5]));
    }
    CurrentGameTime = 0;
}

TEST(GameTime, WallClockTexts) {
    std::string text;
    MakeDateTimeStamp(text);
    // The real clock is read, so only the shape of the text can be checked.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d-\d\d-\d\d_\d\d-\d\d-\d\d)"))) << text;
    FormatLocalDateTime(text);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/2[5-9]\d\d \d\d:\d\d:\d\d)")))
        << text;
}

} // namespace
