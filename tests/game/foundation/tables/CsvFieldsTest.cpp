/*
 * Checks readers that take fields off the front of a CSV line. The line is passed by reference and
 * shortened with each call, so a series of reads walks through it and the order of calls must
 * match the order of fields. The tests therefore check both the value and what remains of the
 * line. The readers differ in how they treat quotes, blanks and values out of range, and the cases
 * pin those differences.
 */
#include "game/foundation/tables/CsvFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(CsvFields, GetFieldByNumber) {
    // Fields count from 1, and everything up to and including the field asked for is removed from
    // the line. Zero or a negative number takes the whole line as it is. Quotes hide separators
    // and are dropped, even in the middle of a field; an unclosed quote swallows the rest, so in
    // the last case no third field is left.
    const struct {
        const char* line;
        char separator;
        int n;
        const char* field;
        const char* rest;
    } cases[] = {
        {"x,y,z", ',', 1, "x", "y,z"},
        {"x,y,z", ',', 2, "y", "z"},
        {"x,y,z", ',', 3, "z", ""},
        {"x,y,z", ',', 4, "", ""},
        {"x,y,z", ',', 0, "x,y,z", ""},
        {"x,y,z", ',', -2, "x,y,z", ""},
        {"\"a,b\",c", ',', 1, "a,b", "c"},
        {"\"a\"x,y", ',', 1, "ax", "y"},
        {"a,\"b,c\",d", ',', 2, "b,c", "d"},
        {"a,", ',', 1, "a", ""},
        {",a", ',', 1, "", "a"},
        {"", ',', 1, "", ""},
        {"k v w", ' ', 1, "k", "v w"},
        {"\"open,never,closed", ',', 1, "open,never,closed", ""},
        {"a,\"open,b", ',', 3, "", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::string field = "old";
        EXPECT_STREQ(CsvGetField(line, c.separator, field, c.n), c.field) << c.line << " " << c.n;
        EXPECT_EQ(line, c.rest) << c.line << " " << c.n;
    }
}

TEST(CsvFields, SeparatorSearchAndDropping) {
    EXPECT_EQ(CsvFindSeparator("ab,c", 0, ','), 2);
    EXPECT_EQ(CsvFindSeparator("\"a,b\",c", 0, ','), 5);
    EXPECT_EQ(CsvFindSeparator("abc", 0, ','), -1);
    // A start outside the text, on either side, reports no separator.
    EXPECT_EQ(CsvFindSeparator("a,b", 9, ','), -1);
    EXPECT_EQ(CsvFindSeparator("a,b", -1, ','), -1);
    std::string line = "abc";
    CsvDropThrough(line, 0);
    EXPECT_EQ(line, "bc");
    CsvDropThrough(line, 1);
    EXPECT_EQ(line, "");
    line = "abc";
    // An index of -1 is what CsvFindSeparator returns when no separator follows. Dropping through
    // it empties the line, which is right for the last field.
    CsvDropThrough(line, -1);
    EXPECT_EQ(line, "");
    line = "\"1,2\",3";
    CsvSkipField(line, ',');
    EXPECT_EQ(line, "3");
}

TEST(CsvFields, IntegerFieldsKeepQuotesAndFrontReadersSkipBlanks) {
    std::string line = "\"12\",3";
    int32_t value = -1;
    // The integer readers do not strip quotes, so the text starts with a quote character and
    // converts to 0, yet the field is still consumed.
    EXPECT_EQ(CsvGetFieldInt(line, ',', value, 1), 0);
    EXPECT_EQ(line, "3");
    line = " 12,3";
    EXPECT_EQ(CsvReadInt(line, value, ','), 12);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(line, "3");
    line = "a,b,-7,x";
    EXPECT_EQ(CsvGetFieldInt(line, ',', value, 3), -7);
    EXPECT_EQ(line, "x");
    line = "99999999999,4";
    // A number too large for 32 bits stops at the limit; the narrower readers below wrap instead.
    EXPECT_EQ(CsvReadInt(line, value, ','), INT32_MAX);
}

TEST(CsvFields, FrontNumberReadersConsumeOneFieldEach) {
    std::string line = "1,2,3,4,5,6,70000,300,0,7,x,-1,-2,9000000000,2.5,\"9\"";
    RECT rect{};
    CsvReadRect(line, rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    IntPair pair;
    CsvReadIntPair(line, pair);
    EXPECT_EQ(pair.first, 5);
    EXPECT_EQ(pair.second, 6);
    int16_t s = 0;
    // Only the low 16 bits are kept, so 70000 becomes 4464. The byte reader does the same with 8
    // bits, and 300 becomes 44.
    EXPECT_EQ(CsvReadShort(line, s), static_cast<int16_t>(70000 - 65536));
    uint8_t b = 0;
    EXPECT_EQ(CsvReadByte(line, b, ','), 300 - 256);
    bool flag = true;
    EXPECT_FALSE(CsvReadBool(line, flag));
    EXPECT_TRUE(CsvReadBool(line, flag));
    char c = 0;
    EXPECT_EQ(CsvReadChar(line, c, ','), 'x');
    uint32_t u = 0;
    // A negative text wraps to the top of the unsigned range: -1 gives 0xFFFFFFFF.
    EXPECT_EQ(CsvReadUInt(line, u), 0xFFFFFFFFu);
    EXPECT_EQ(CsvReadUInt(line, u, ','), 0xFFFFFFFEu);
    int64_t wide = 0;
    EXPECT_EQ(CsvReadInt64(line, wide), 9000000000);
    double d = 0;
    EXPECT_EQ(CsvReadDouble(line, d, ','), 2.5);
    int32_t quoted = -1;
    EXPECT_EQ(CsvReadInt(line, quoted, ','), 0);
    EXPECT_EQ(line, "");
    EXPECT_EQ(CsvReadChar(line, c, ','), '\0');
}

TEST(CsvFields, FixedReaderTakesAtMostFourFractionDigits) {
    // Raw values have 28 fraction bits, so 2.5 is 2.5 * 268435456 = 671088640. A fifth fraction
    // digit is ignored, which makes 1.23456 equal to 1.2345. The last bit follows neither plain
    // rounding nor truncation: 0.3 goes up from 80530636.8, while 0.1 goes down from 26843545.6.
    // Text after the number is skipped up to the separator.
    const struct {
        const char* line;
        int64_t raw;
        const char* rest;
    } cases[] = {
        {"2.5,7", 671088640, "7"},     {"-0.5", -134217728, ""},
        {"0.3", 80530637, ""},         {"0.1", 26843545, ""},
        {"1.5", 402653184, ""},        {"-0.25", -67108864, ""},
        {"1.23456,x", 331383571, "x"}, {"1.2345", 331383571, ""},
        {"3,4.5", 805306368, "4.5"},   {"abc,1", 0, "1"},
        {".5", 134217728, ""},         {"7.", 1879048192, ""},
        {"2.5x9,1", 671088640, "1"},   {" -1.5,2", -402653184, "2"},
        {"12", 3221225472, ""},        {"", 0, ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        // Starts from a value that no case expects, so a reader that returned a result without
        // storing it would fail.
        FixedPos value = FixedPos::FromInt(99);
        EXPECT_EQ(CsvReadFixed(line, value, ',').raw, c.raw) << c.line;
        EXPECT_EQ(value.raw, c.raw) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    std::string line = "1.25,-3,rest";
    FixedVec2 v;
    CsvReadFixedVec2(line, v);
    EXPECT_EQ(v.x.raw, 335544320);
    EXPECT_EQ(v.y.raw, -805306368);
    EXPECT_EQ(line, "rest");
}

TEST(CsvFields, TextFloatsAndCopies) {
    std::string line = std::string(300, 'w') + ",next";
    char buffer[256];
    // Filled with a visible character so that a missing terminator would show in the length. The
    // field is cut to 255 characters, but all 300 leave the line.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(std::strlen(CsvGetFieldText(line, buffer, 1)), 255u);
    EXPECT_EQ(std::string(buffer), std::string(255, 'w'));
    EXPECT_EQ(line, "next");
    line = "a,\"b,c\",d,e";
    EXPECT_STREQ(CsvGetFieldText(line, buffer, 2), "b,c");
    EXPECT_EQ(line, "d,e");

    line = "\"1.5\",2e3,junk";
    float f = 0;
    // The float reader strips quotes, unlike the integer readers.
    EXPECT_EQ(CsvReadFloat(line, f), 1.5f);
    EXPECT_EQ(CsvReadFloat(line, f), 2000.0f);
    EXPECT_EQ(CsvReadFloat(line, f), 0.0f);
    line = "1e300";
    EXPECT_TRUE(std::isinf(CsvReadFloat(line, f)));

    std::string out = "k:";
    line = "\"a\",b,c,d";
    // Each copied field is followed by a comma, the last one too, and loses its quotes. The text
    // already in the output is kept.
    CsvCopyFields(out, line, 3);
    EXPECT_EQ(out, "k:a,b,c,");
    EXPECT_EQ(line, "d");
}

} // namespace
