// The checker that stands between replaceable format texts and the formatter.
#include "game/foundation/text/PrintfCheck.h"

#include <gtest/gtest.h>

namespace {

// Each letter of kinds stands for one argument the caller will pass, in order: s for text, d for
// an integer, f for a floating-point value. For example "%-10s|%+5.2f|%05d|% i|%.3e" reads as s,
// f, d, d, f, so flags, width and precision leave the kind alone, while "%%" takes no letter.
struct FormatCase {
    const char* format;
    const char* kinds;
    bool matches;
};

TEST(PrintfCheck, AcceptsOnlyTheExpectedConversions) {
    const FormatCase cases[] = {
        {"%s (%s, %s) men %d radius %d, %d min, %f points %d/%d/%d", "sssdddfddd", true},
        {"%-10s %+5.2f %05d %#x", "sfdd", false},
        {"%-10s|%+5.2f|%05d|% i|%.3e", "sfddf", true},
        {"100%% of %s", "s", true},
        {"plain text", "", true},
        {"%s %s", "sss", false},       // missing
        {"%s %s %s %d", "sss", false}, // extra
        {"%s %n", "sd", false},        // writes through an argument
        {"%d", "s", false},            // wrong type
        {"%s", "d", false},
        {"%f", "d", false},
        {"%*d", "dd", false},
        {"%ld", "d", false},
        {"%1$s", "s", false},
        {"%", "", false},
        {"%5.", "", false},
        {"%c", "d", false},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(PrintfFormatMatches(c.format, c.kinds), c.matches) << c.format;
}

} // namespace
