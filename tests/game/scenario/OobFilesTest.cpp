// Reading master, sandbox and scenario order-of-battle files through the
// content sources, and the merge of a scenario over its master.
#include "game/battle/OobFiles.h"
#include "game/scenario/OobRows.h"
#include "tests/game/scenario/OobFixture.h"

namespace {

// Mind the argument order: the category, such as "OOBs\\", comes last here although it is the
// leading part of the path.
OrderOfBattle Load(const std::string& subFolder, const std::string& name,
                   const std::string& category) {
    OrderOfBattle store;
    LoadOOB(subFolder, name, store, category);
    return store;
}

const char* const kScenarioHeader =
    "label,ID,ARMY,CORPS,DIV,BGDE,REG,CMP,LINK,AMMO,dir x,dir z,loc x,loc z,Formation,"
    "Head Count,Fatigue,Morale\n";

// Both sources hold a.csv, and the add-on's copy replaces the base one instead of being joined to
// it. The 34 fields of a line lose the label and gain four default direction and position fields,
// giving 37. A file that does not exist gives no rows.
TEST_F(OobTest, TheLastSourcesCopyIsReadAsAMasterOf37Fields) {
    Content("OOBs/a.csv", std::string(kMasterHeader) + MasterLine("BASE", "1,0,0,0,0,0", "BRIG"));
    Content("OOBs/a.csv", std::string(kMasterHeader) + MasterLine("MOD", "1,0,0,0,0,0", "BRIG"),
            true);
    const OrderOfBattle store = Load("", "a.csv", "OOBs\\");
    ASSERT_EQ(store.rows.size(), 1u);
    EXPECT_EQ(store.rows[0], MasterForm("MOD", "1,0,0,0,0,0", "BRIG"));
    EXPECT_EQ(SplitRowFields(store.rows[0]).size(), 37u);
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(Load("", "none.csv", "OOBs\\").rows.empty());
}

// A sandbox row is kept as it stands, while a master row is rearranged, so comparing the stored
// row with the input tells which way the file was read. A longer word or other letter case in the
// first header field falls back to the master form.
TEST_F(OobTest, OnlyTheExactSandboxHeaderMakesASandboxFile) {
    const std::string row = "1,0,0,0,0,0,0,ID,n1,n2,BRIG,p,w,40,0.0,1.0,0.0,0.0,f";
    const struct {
        std::string first;
        bool sandbox;
    } cases[] = {{"SANDBOXOOB", true}, {"SANDBOXOOBX", false}, {"SandboxOOB", false}};
    for (const auto& c : cases) {
        Content("OOBs/s.csv", c.first + ",ARMY,CORPS\n" + row + "\n");
        const OrderOfBattle store = Load("", "s.csv", "OOBs\\");
        ASSERT_EQ(store.rows.size(), 1u) << c.first;
        EXPECT_EQ(store.rows[0] == row, c.sandbox) << c.first;
    }
}

// Ids are compared without regard to case, so "a" repeats "A" and the third row repeats it again.
// That makes two log lines, both with the upper-case id, and no row is lost.
TEST_F(OobTest, RepeatedIdsAreLoggedAndKept) {
    Content("OOBs/a.csv", std::string(kMasterHeader) + MasterLine("A", "1,0,0,0,0,0", "BRIG") +
                              MasterLine("a", "1,1,0,0,0,0", "BRIG") +
                              MasterLine("A", "1,2,0,0,0,0", "BRIG"));
    EXPECT_EQ(Load("", "a.csv", "OOBs\\").rows.size(), 3u);
    EXPECT_EQ(Count("a.csv file, A repeated id name."), 2);
    EXPECT_EQ(LogLines(), 2);
}

TEST_F(OobTest, KeysOutOfOrderAreLoggedWithTheirLineInBothKinds) {
    // Master: the header is line 1 and comment lines count.
    Content("OOBs/m.csv", std::string(kMasterHeader) + MasterLine("A", "1,0,0,0,0,0", "BRIG") +
                              ",comment\n" + MasterLine("B", "1,1,0,0,0,0", "BRIG") +
                              MasterLine("C", "1,1,2,0,0,0", "BRIG") +
                              MasterLine("D", "1,2,0,0,0,0", "BRIG"));
    EXPECT_EQ(Load("", "m.csv", "OOBs\\").rows.size(), 4u);
    EXPECT_EQ(Count("m.csv line:5"), 1);
    // Sandbox: the first line after the header is line 1.
    Content("OOBs/s.csv",
            std::string(kSandboxOobHeader) + "\n1,0,0,0,0,0,0,A\n,c\n1,1,2,0,0,0,0,B\n");
    EXPECT_EQ(Load("", "s.csv", "OOBs\\").rows.size(), 2u);
    EXPECT_EQ(Count("s.csv line:3"), 1);
    EXPECT_EQ(Count("OOB Error"), 2);
}

// The scenario supplies key, link, ammunition, direction, position, formation, men, fatigue and
// morale; names, class, weapon and abilities come from the master row with the same id. The match
// ignores case and the master's spelling wins, so "a" becomes "A". Of the two B rows in the master
// the later one counts, hence HORSE.
TEST_F(OobTest, AScenarioTakesItsMastersRowsFieldByField) {
    Content("OOBs/m.csv", std::string(kMasterHeader) + MasterLine("A", "9,9,9,9,9,9", "BRIG") +
                              MasterLine("B", "1,0,0,0,0,0", "OLD") +
                              MasterLine("B", "1,0,0,0,0,0", "HORSE"));
    Content("Scenarios/Test/scenario.csv",
            std::string(kScenarioHeader) + "MASTER,m.csv\n" +
                "s,a,1,0,0,0,0,0,0,50,0.5,0.25,100,200,Column,300,12,34\n"
                "s,Missing,1,1,0,0,0,0,0,50,0,1,0,0,Line,1,1,1\n"
                ",comment\n"
                "master,other.csv\n"
                "s,B,1,1,0,0,0,0,A,60,1,0,5,6,Line,7,8,9\n");
    const OrderOfBattle store =
        OrderOfBattle::OrderOfBattleFromFile("Scenarios\\", "scenario.csv", "Test");
    ASSERT_EQ(store.rows.size(), 2u);
    EXPECT_EQ(store.rows[0], "1,0,0,0,0,0,0,A,An1,An2,BRIG,Ap,Aw,50,0.5,0.25,100,200,Af1,Af2,"
                             "Column,300,a1,a2,a3,a4,a5,a6,12,34,s1,s2,s3,s4,s5,s6,s7,s8");
    EXPECT_EQ(store.rows[1], "1,1,0,0,0,0,A,B,Bn1,Bn2,HORSE,Bp,Bw,60,1,0,5,6,Bf1,Bf2,Line,7,"
                             "a1,a2,a3,a4,a5,a6,8,9,s1,s2,s3,s4,s5,s6,s7,s8");
    // A merged row has one field more than a master row: the link, between the key and the id.
    EXPECT_EQ(SplitRowFields(store.rows[0]).size(), 38u);
    EXPECT_EQ(Count("Error in scenario.csv file, MISSING not found."), 1);
    EXPECT_EQ(Count("m.csv file, B repeated id name."), 1);
    EXPECT_EQ(LogLines(), 2);
}

// Fields missing from either file become empty ones and are not logged, so later readers still
// find the id in its usual place.
TEST_F(OobTest, ShortScenarioRowsReadAsEmptyFields) {
    Content("OOBs/m.csv", std::string(kMasterHeader) + "u,A\n");
    Content("Scenarios/Test/scenario.csv", std::string(kScenarioHeader) + "MASTER,m.csv\ns,A,2\n");
    const OrderOfBattle store = Load("Test", "scenario.csv", "Scenarios\\");
    ASSERT_EQ(store.rows.size(), 1u);
    EXPECT_EQ(store.rows[0], "2,,,,,,,A,,,,,,,,,,,,,,,,,,,,,,,");
    EXPECT_EQ(LogText(), "");
}

TEST_F(OobTest, RowsOfArmy20OrMoreAreDroppedInEveryKind) {
    Content("OOBs/m.csv", std::string(kMasterHeader) + MasterLine("A", "1,0,0,0,0,0", "BRIG") +
                              MasterLine("B", "20,0,0,0,0,0", "BRIG") +
                              MasterLine("C", "19,0,0,0,0,0", "BRIG"));
    EXPECT_EQ(Load("", "m.csv", "OOBs\\").rows.size(), 2u);
    EXPECT_EQ(Count("m.csv file line 3, army 20 is out of range"), 1);
    // 276 is reported as army 20, since the number is cut to a byte before the check: 276 - 256 =
    // 20.
    Content("OOBs/s.csv",
            std::string(kSandboxOobHeader) + "\n276,0,0,0,0,0,0,A\n1,0,0,0,0,0,0,B\n");
    EXPECT_EQ(Load("", "s.csv", "OOBs\\").rows.size(), 1u);
    EXPECT_EQ(Count("s.csv file line 1, army 20 is out of range"), 1);
    Content("Scenarios/T/scenario.csv",
            std::string(kScenarioHeader) + "MASTER,m.csv\ns,A,255\ns,C,19\n");
    EXPECT_EQ(Load("T", "scenario.csv", "Scenarios\\").rows.size(), 1u);
    EXPECT_EQ(Count("scenario.csv file line 3, army 255 is out of range"), 1);
}

// The files with the refused names mostly exist, so the empty results come from the name check and
// not from a failed search. Path parts are refused in the master's name, the subfolder and the
// file name alike, each with one log line.
TEST_F(OobTest, NamesThatAreNotPlainFileNamesAreNotSearched) {
    Content("OOBs/m.csv", std::string(kMasterHeader) + MasterLine("A", "1,0,0,0,0,0", "BRIG"));
    Content("Scenarios/T/scenario.csv",
            std::string(kScenarioHeader) + "MASTER,..\\OOBs\\m.csv\ns,A,1\n");
    Content("Scenarios/T/sub/scenario.csv",
            std::string(kMasterHeader) + MasterLine("A", "1,0,0,0,0,0", "BRIG"));
    EXPECT_TRUE(Load("T", "scenario.csv", "Scenarios\\").rows.empty());
    EXPECT_TRUE(Logged("master file \"..\\OOBs\\m.csv\""));
    EXPECT_TRUE(Load("T\\sub", "scenario.csv", "Scenarios\\").rows.empty());
    EXPECT_TRUE(Load("..", "scenario.csv", "Scenarios\\").rows.empty());
    EXPECT_TRUE(Load("", "..\\OOBs\\m.csv", "Scenarios\\").rows.empty());
    EXPECT_EQ(Count("is not a plain file name"), 4);
}

} // namespace
