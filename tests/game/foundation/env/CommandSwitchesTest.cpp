/*
 * Runs a table of command lines through the switch functions and compares four results, all read
 * from one split argument list. An empty expected text means the switch counts as not given.
 */
#include "game/foundation/env/CommandSwitches.h"

#include <gtest/gtest.h>

namespace {

struct SwitchCase {
    const char* line;
    const char* folder;
    const char* server;
    bool serverSwitch;
    bool clientSwitch;
};

// A value has to follow -P at once and be closed: -P"E:\Data" gives E:\Data, while a space before
// the quote or a lost closing quote gives nothing. -servers is no -server, and -TESTMP without an
// address stays empty.
const SwitchCase kCases[] = {
    {"C:\\Games\\VUXKT.exe", "", "", false, false},
    {"C:\\Games\\VUXKT.exe -P\"E:\\Data\"", "E:\\Data", "", false, false},
    {"C:\\Games\\VUXKT.exe -P \"E:\\Data\"", "", "", false, false},
    {"C:\\Games\\VUXKT.exe -P\"E:\\Data", "", "", false, false},
    {"C:\\Games\\VUXKT.exe -P\"E:\\My Data\" -TESTMP 10.0.0.1 -client", "E:\\My Data", "10.0.0.1",
     false, true},
    // Switch names inside the program's own path count for nothing.
    {"\"C:\\My -P\"\"Games -server\\VUXKT.exe\" -client", "", "", false, true},
    {"/opt/my -server games/VUXKT", "", "", false, false},
    {"/opt/-P\"x\"/VUXKT -server", "", "", true, false},
    {"VUXKT -server", "", "", true, false},
    {"VUXKT -servers -TESTMP", "", "", false, false},
};

TEST(CommandSwitches, AreWholeArgumentsAfterTheProgramPath) {
    for (const SwitchCase& c : kCases) {
        const auto args = SwitchArguments(c.line);
        EXPECT_EQ(FolderSwitch(args), c.folder) << c.line;
        EXPECT_EQ(TestServerSwitch(args), c.server) << c.line;
        EXPECT_EQ(HasSwitch(args, "-server"), c.serverSwitch) << c.line;
        EXPECT_EQ(HasSwitch(args, "-client"), c.clientSwitch) << c.line;
    }
}

} // namespace
