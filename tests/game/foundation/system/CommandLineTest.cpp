/*
 * Feeds whole command lines to SplitCommandLine and checks the two globals it fills,
 * CommandLineArgs and CommandLineText. Both tests share those globals, so each result is read
 * before the next call replaces it.
 */
#include "game/foundation/system/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsTheWayTheProgramReceivedIt) {
    // Quotes group words only around the program path. A later quoted argument still splits at its
    // space and loses just its opening quote, so "D:\My Docs" becomes D:\My and Docs".
    const struct {
        const char* line;
        Args args;
    } cases[] = {
        {"\"C:\\Program Files\\VuxKT\\VUXKT.exe\" -server -x",
         {"C:\\Program Files\\VuxKT\\VUXKT.exe", "-server", "-x"}},
        {"C:\\Program Files\\VuxKT\\VUXKT.exe -TESTMP",
         {"C:\\Program Files\\VuxKT\\VUXKT.exe", "-TESTMP"}},
        {"VUXKT.exe", {"VUXKT.exe"}},
        {"\"VUXKT.exe\"  -a   -b ", {"VUXKT.exe", "-a", "-b"}},
        {"C:\\g\\v.exe -P \"D:\\My Docs\" -client",
         {"C:\\g\\v.exe", "-P", "D:\\My", "Docs\"", "-client"}},
        {"C:\\g\\v.exe \"-quoted\" x", {"C:\\g\\v.exe", "-quoted\"", "x"}},
        {"", {""}},
        // Without quotes the last backslash of the line ends the program path.
        {"C:\\My Game\\v.exe -log C:\\x", {"C:\\My Game\\v.exe -log C:\\x"}},
    };
    for (const auto& c : cases) {
        SplitCommandLine(c.line);
        EXPECT_EQ(CommandLineArgs, c.args) << c.line;
        EXPECT_EQ(CommandLineText, c.line);
    }
}

TEST(CommandLine, LongLinesAreCutAndNullChangesNothing) {
    const std::string line = "C:\\v.exe " + std::string(2000, 'a');
    SplitCommandLine(line.c_str());
    ASSERT_EQ(CommandLineArgs.size(), 2u);
    // The program path and its space use 9 of the first 1022 characters, which leaves 1013 for the
    // second argument. CommandLineText still keeps the uncut line.
    EXPECT_EQ(CommandLineArgs[1].size(), 1022u - 9u);
    EXPECT_EQ(CommandLineText, line);
    SplitCommandLine(nullptr);
    EXPECT_EQ(CommandLineArgs.size(), 2u);
}

} // namespace
