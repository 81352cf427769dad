// The store's row operations: look-ups by key and identifier, field
// replacement, the subordinate and parent walks, the command-row filters and
// the sandbox file's round trip.
#include "game/app/shared/GameApp.h"
#include "game/battle/OobFiles.h"
#include "game/scenario/OobRows.h"
#include "tests/game/scenario/OobFixture.h"

#include <filesystem>

namespace {

// A scenario-form row (38 fields).
std::string ScenarioRow(const std::string& key, const std::string& id) {
    // The key text supplies fields 0 to 5, the link number is field 6 and the identifier field 7.
    // Facing falls in fields 14 and 15, position in 16 and 17, and the formation in field 20,
    // counting from 0. The expectations below depend on these places.
    return key + ",0," + id + ",n1,n2,LINE,p,w,40,0.0,1.0,0.0,0.0,f1,f2,Line,100," +
           "a1,a2,a3,a4,a5,a6,fa,mo,s1,s2,s3,s4,s5,s6,s7,s8";
}

OrderOfBattle Store(std::initializer_list<std::string> rows) {
    OrderOfBattle store;
    store.rows = rows;
    return store;
}

// Nothing here checks whether the text parsed, so callers pass all six numbers.
OobKey Key(std::string text) {
    OobKey key;
    OobKey::Parse(text, key);
    return key;
}

TEST(OrderOfBattleRows, KeyLookUpMatchesWholeNumbers) {
    OrderOfBattle store =
        Store({ScenarioRow("1,11,0,0,0,0", "A"), ScenarioRow("1,1,0,0,0,0", "B")});
    // Row 0 holds 1,11 and stands first on purpose: as text, 1,1 is a prefix of 1,11, so a plain
    // prefix match would return 0 instead of 1.
    EXPECT_EQ(store.RowIndexOfKey(Key("1,1,0,0,0,0")), 1);
    EXPECT_EQ(store.RowIndexOfKey(Key("1,11,0,0,0,0")), 0);
    EXPECT_EQ(store.RowIndexOfKey(Key("2,0,0,0,0,0")), -1);
    EXPECT_EQ(store.RowIndexOfId("B"), 1);
    EXPECT_EQ(store.RowIndexOfId("b"), -1);
    EXPECT_EQ(store.RowId(0), "A");
    // An index past the end or below zero yields an empty identifier rather than a failure.
    EXPECT_EQ(store.RowId(2), "");
    EXPECT_EQ(store.RowId(-1), "");
}

TEST(OrderOfBattleRows, FieldsAreReplacedInPlaceAndShortRowsPadded) {
    OrderOfBattle store = Store({"a,b,c,d", "a", ScenarioRow("1,0,0,0,0,0", "A")});
    // SetRowField counts fields from 0, so field 2 of a,b,c,d is c. RowField further down counts
    // from 1, which is why 21 there names the formation at place 20.
    store.SetRowField(0, 2, -7);
    // A one-field row grows with empty fields until field 3 exists, giving a,,,5, with a closing
    // comma. The two calls after this name rows that do not exist and must neither add a row nor
    // change one.
    store.SetRowField(1, 3, 5);
    store.SetRowField(3, 0, 1);
    store.SetRowField(-1, 0, 1);
    EXPECT_EQ(store.rows[0], "a,b,-7,d");
    EXPECT_EQ(store.rows[1], "a,,,5,");
    App.mainFormation = "Column";
    store.SetRowMainFormation(2);
    store.SetRowMainFormation(3);
    EXPECT_EQ(RowField(store.rows[2], 21), "Column");
    EXPECT_EQ(RowField(store.rows[2], 22), "100");
    EXPECT_EQ(store.rows.size(), 3u);
    // The formation lives in the global App, so it is emptied again to keep later tests from
    // seeing Column.
    App.mainFormation.clear();
}

TEST(OrderOfBattleRows, APoseGoesIntoTheRowOfItsKey) {
    OrderOfBattle store = Store({ScenarioRow("1,0,0,0,0,0", "A"), ScenarioRow("1,1,0,0,0,0", "B")});
    const std::string before = store.rows[0];
    // The first two values are the position and the last two the facing, but the row stores facing
    // first: 0.50,-1.00 precede 100.25,2000.00. Each is written with two decimals.
    const FixedPose pose =
        FixedPose::FromValues(FixedPos::FromDouble(100.25), FixedPos::FromInt(2000),
                              FixedPos::FromDouble(0.5), FixedPos::FromInt(-1));
    store.SetUnitPose(pose, Key("1,1,0,0,0,0"));
    // No row has this key, so the call must leave both rows as they are.
    store.SetUnitPose(pose, Key("2,0,0,0,0,0"));
    EXPECT_EQ(store.rows[0], before);
    EXPECT_EQ(store.rows[1], "1,1,0,0,0,0,0,B,n1,n2,LINE,p,w,40,0.50,-1.00,100.25,2000.00,f1,f2,"
                             "Line,100,a1,a2,a3,a4,a5,a6,fa,mo,s1,s2,s3,s4,s5,s6,s7,s8");
}

TEST(OrderOfBattleRows, DroppingTheLinkGivesTheMasterForm) {
    OrderOfBattle store = Store({ScenarioRow("1,2,0,0,0,0", "A")});
    // Only field 6, the link number, goes; the identifier moves up into its place and the
    // remaining text is kept unchanged.
    store.DropLinkField();
    EXPECT_EQ(store.rows[0], "1,2,0,0,0,0,A,n1,n2,LINE,p,w,40,0.0,1.0,0.0,0.0,f1,f2,Line,100,"
                             "a1,a2,a3,a4,a5,a6,fa,mo,s1,s2,s3,s4,s5,s6,s7,s8");
}

TEST(OrderOfBattleRows, SplitRowPadsTo38) {
    std::string forty = "x";
    for (int i = 1; i < 40; ++i)
        forty += "," + std::to_string(i);
    OrderOfBattle store = Store({"1,2,3,4,5,6,7,8,9,10", forty});
    std::vector<std::string> fields;
    store.SplitRow(fields, 0);
    ASSERT_EQ(fields.size(), 38u);
    EXPECT_EQ(fields[9], "10");
    // Ten given fields plus 28 empty ones make 38. The padding is a minimum, not a limit: the
    // 40-field row keeps all its fields, and a missing row gives 38 empty ones.
    EXPECT_EQ(std::count(fields.begin(), fields.end(), ""), 28);
    store.SplitRow(fields, 1);
    EXPECT_EQ(fields.size(), 40u);
    EXPECT_EQ(fields[39], "39");
    store.SplitRow(fields, 2);
    EXPECT_EQ(fields, std::vector<std::string>(38));
}

TEST(OrderOfBattleRows, SubordinatesAndParentsFollowTheRowOrder) {
    OrderOfBattle store = Store({
        ScenarioRow("1,0,0,0,0,0", "ARMY"),
        ScenarioRow("1,1,0,0,0,0", "CORPS"),
        ScenarioRow("1,1,1,0,0,0", "DIV"),
        ScenarioRow("1,1,1,1,0,0", "BRIG"),
        ScenarioRow("1,1,1,1,1,0", "REG1"),
        ScenarioRow("1,1,1,1,1,1", "C11"),
        ScenarioRow("1,1,1,1,1,2", "C12"),
        ScenarioRow("1,1,1,1,1,3", "C13"),
        ScenarioRow("1,1,1,1,2,0", "REG2"),
        ScenarioRow("1,1,1,2,0,0", "BRIG2"),
        ScenarioRow("2,0,0,0,0,0", "ARMY2"),
    });
    using Ids = std::vector<std::string>;
    // The stale entry shows that the list is emptied before it is filled. That also holds for an
    // unknown identifier, where the result is an empty list.
    Ids ids{"stale"};
    store.CollectSubordinateIds("BRIG", ids);
    EXPECT_EQ(ids, (Ids{"REG1", "C11", "C12", "C13", "REG2"}));
    store.CollectSubordinateIds("DIV", ids);
    // DIV takes every deeper row until ARMY2: both brigades, both regiments and the three
    // companies, which makes seven.
    EXPECT_EQ(ids.size(), 7u);
    store.CollectSubordinateIds("C11", ids);
    EXPECT_TRUE(ids.empty());
    store.CollectSubordinateIds("NONE", ids);
    EXPECT_TRUE(ids.empty());

    EXPECT_EQ(store.ParentRowId("C13"), "REG1");
    // Row order decides here: C13 passes over its siblings C12 and C11 to reach REG1, while REG2
    // gives C13, the row directly above it.
    EXPECT_EQ(store.ParentRowId("REG2"), "C13");
    EXPECT_EQ(store.ParentRowId("CORPS"), "ARMY");
    EXPECT_EQ(store.ParentRowId("ARMY"), "");
    EXPECT_EQ(store.ParentRowId("NONE"), "");
}

TEST_F(OobTest, CommandRowFiltersKeepTheLastOfARun) {
    OrderOfBattle store = Store({
        MasterForm("A1", "1,0,0,0,0,0", "BRIG"),
        MasterForm("X", "1,1,0,0,0,0", "BRIG"),
        MasterForm("Y", "1,1,0,0,0,0", "BRIG"),
        MasterForm("W", "1,1,0,0,0,0", "WAGON"),
        MasterForm("Z", "1,1,0,0,0,0", "BRIG"),
        MasterForm("R", "1,1,1,0,0,0", "RIDER"),
        MasterForm("CO1", "1,1,1,1,1,1", "LINE"),
        MasterForm("CO2", "1,1,1,1,1,1", "LINE"),
        MasterForm("B", "2,0,0,0,0,0", "BRIG"),
        MasterForm("U", "2,1,0,0,0,0", "NOSUCH"),
    });
    auto ids = [](const std::vector<std::string>& rows) {
        std::vector<std::string> out;
        for (const std::string& row : rows)
            out.push_back(RowField(row, 7));
        return out;
    };
    using Ids = std::vector<std::string>;
    std::vector<std::string> rows{MasterForm("OLD", "1,0,0,0,0,0", "BRIG")};
    store.CollectArmyRows(rows, 0);
    // Rows are appended, so OLD stays in front. X, Y and W share the key of Z and give way to it
    // as the last of the run, yet CO1 and CO2 are both kept although their keys are equal.
    EXPECT_EQ(ids(rows), (Ids{"OLD", "A1", "Z", "R", "CO1", "CO2"}));
    rows.clear();
    store.CollectArmyRows(rows, 1);
    EXPECT_EQ(ids(rows), (Ids{"B", "U"}));

    OrderOfBattle all;
    all.rows = store.rows;
    EXPECT_EQ(all.RowIndexOfId("LINE"), -1);
    all.KeepSideLeaders(0);
    // With 0 the leaders of both sides remain, with 1 only those whose key starts with 1. R, CO1
    // and CO2 lie deeper and are dropped in both cases.
    EXPECT_EQ(ids(all.rows), (Ids{"A1", "Z", "B", "U"}));
    store.KeepSideLeaders(1);
    EXPECT_EQ(ids(store.rows), (Ids{"A1", "Z"}));
    EXPECT_TRUE(Logged("Can't find unit class type NOSUCH"));
}

TEST_F(OobTest, ASandboxFileReadsBackItsRows) {
    const OrderOfBattle store = [] {
        OrderOfBattle s;
        s.rows = {ScenarioRow("1,0,0,0,0,0", "A"), ScenarioRow("1,1,0,0,0,0", "B")};
        return s;
    }();
    const std::string path = dir.path() + "/Game/Base/OOBs/sb.csv";
    std::filesystem::create_directories(dir.path() + "/Game/Base/OOBs");
    ASSERT_TRUE(WriteSandboxOOB(store, path));
    EXPECT_EQ(FileText(path), std::string(kSandboxOobHeader) + "\n\n" + store.rows[0] + "\n" +
                                  store.rows[1] + "\n");
    ScanContentSources(false, true);
    OrderOfBattle loaded;
    LoadOOB("", "sb.csv", loaded, "OOBs\\");
    EXPECT_EQ(loaded.rows, store.rows);
    EXPECT_EQ(LogText(), "");
    // The file beside cannot be made: the old file stays.
    std::filesystem::create_directories(path + ".tmp");
    EXPECT_FALSE(WriteSandboxOOB(OrderOfBattle{}, path));
    // The size is the header, two line ends, both rows and their two line ends, so the empty store
    // replaced nothing.
    EXPECT_EQ(FileText(path).size(), std::string(kSandboxOobHeader).size() + 2 +
                                         store.rows[0].size() + store.rows[1].size() + 2);
}

} // namespace
