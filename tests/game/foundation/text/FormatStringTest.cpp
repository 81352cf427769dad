/*
 * Checks printf-style formatting into a string and a set of substring helpers. FormatString
 * replaces the output's old content and also returns the result, so the tests look at either. The
 * helpers are tested mainly at their edges: negative or too large positions, null or empty
 * patterns, and bytes above 127.
 */
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/SubString.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdint>

namespace {

std::string Repeat(size_t n) {
    return std::string(n, 'x');
}

TEST(FormatString, TextsAroundTheBufferSizesComeOutWholeOrCutAt43007) {
    // The lengths lie on both sides of 2048, 6144 and 43008, where a wrong limit would lose a
    // character. From 43008 on, only the first 43007 characters are kept.
    const struct {
        size_t length;
        size_t expected;
    } cases[] = {{0, 0},       {2047, 2047},   {2048, 2048},   {6143, 6143},
                 {6144, 6144}, {43007, 43007}, {43008, 43007}, {50000, 43007}};
    for (const auto& c : cases) {
        const std::string text = Repeat(c.length);
        std::string out = "old";
        FormatString(out, "%s", text.c_str());
        EXPECT_EQ(out, text.substr(0, c.expected)) << c.length;
    }
}

TEST(FormatString, WideAndLongValuesKeepTheirExactConversions) {
    std::string out;
    // The PRI macros supply the right conversion for 64-bit values on each platform. The size of
    // long differs as well, so the expected text below is built from LONG_MAX.
    EXPECT_EQ(FormatString(out, "%" PRId64 " %" PRIu64, INT64_MIN, UINT64_MAX),
              "-9223372036854775808 18446744073709551615");
    EXPECT_EQ(FormatString(out, "%ld %lu", LONG_MAX, 7ul), std::to_string(LONG_MAX) + " 7");
    EXPECT_EQ(FormatString(out, "%d,%u,%.2f,%x", -5, 4000000000u, 2.345, 255),
              "-5,4000000000,2.35,ff");
}

TEST(FormatString, TheOutputMayBeItsOwnFormatOrArgument) {
    std::string out = "take %d";
    // The format points into the string being written, so the whole result has to be built before
    // the output changes. The second half does the same with an argument longer than 2048
    // characters.
    FormatString(out, out.c_str(), 3);
    EXPECT_EQ(out, "take 3");
    out = Repeat(3000);
    FormatString(out, "<%s>", out.c_str());
    EXPECT_EQ(out, "<" + Repeat(3000) + ">");
}

TEST(FormatString, TypedForms) {
    std::string out;
    const std::string a = "ab", b = "cd";
    const int n = 7;
    EXPECT_EQ(FormatString(out, "%s-%s-%d", a, b, n), "ab-cd-7");
    EXPECT_EQ(FormatSixStrings(out, "%s%s%s%s%s%s", a, b, a, b, a, b), "abcdabcdabcd");
    const uint8_t k[6] = {1, 2, 255, 0, 9, 10};
    // Without a format text, the six bytes are written as unsigned numbers with a comma after
    // each, the last included.
    EXPECT_EQ(FormatString(out, k[0], k[1], k[2], k[3], k[4], k[5]), "1,2,255,0,9,10,");
}

TEST(StringHelpers, UpperLeftAndReplace) {
    std::string s = "abz AZ 09,.\xe9\x80";
    // Only ASCII letters change; bytes above 127 pass through untouched.
    EXPECT_EQ(StrToUpper(s), "ABZ AZ 09,.\xe9\x80");

    const struct {
        int n;
        const char* expected;
    } lefts[] = {{-1, ""}, {0, ""}, {2, "ab"}, {3, "abc"}, {5, "abc"}};
    for (const auto& c : lefts)
        EXPECT_EQ(StrLeft("abc", c.n), c.expected) << c.n;

    // Replaced text is not searched again: "aaa" with a doubled gives six letters and a count of
    // 3, where a rescan would never end. A null or empty pattern replaces nothing, and a null
    // replacement deletes the matches.
    const struct {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
        int count;
    } replaces[] = {
        {"aaa", "a", "aa", "aaaaaa", 3}, {"abc", "", "x", "abc", 0},
        {"abc", nullptr, "x", "abc", 0}, {"a.b.c", ".", nullptr, "abc", 2},
        {"xyxy", "xy", "z", "zz", 2},    {"abc", "d", "e", "abc", 0},
    };
    for (const auto& c : replaces) {
        std::string text = c.text;
        EXPECT_EQ(StrReplaceAll(text, c.pattern, c.replacement), c.count) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(StringHelpers, SubstringsClampTheirRanges) {
    const std::string t = "abcdef";
    EXPECT_EQ(SubString(t, 2, 2), "cd");
    // A negative start moves to 0 and the count stays as given, so two characters come back and
    // not none.
    EXPECT_EQ(SubString(t, -3, 2), "ab");
    EXPECT_EQ(SubString(t, 4, 99), "ef");
    EXPECT_EQ(SubString(t, 6, 1), "");
    EXPECT_EQ(SubString(t, 1, -1), "");
    EXPECT_EQ(SubStringFrom(t, -1), "abcdef");
    EXPECT_EQ(SubStringFrom(t, 4), "ef");
    EXPECT_EQ(SubStringFrom(t, 9), "");
    EXPECT_EQ(SubStringRight(t, 2), "ef");
    EXPECT_EQ(SubStringRight(t, 9), "abcdef");
    EXPECT_EQ(SubStringRight(t, -2), "");
    std::string q = "\"a\"b\"";
    EXPECT_EQ(RemoveAllChars('"', q), 3);
    EXPECT_EQ(q, "ab");
}

} // namespace
