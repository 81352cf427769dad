// The command tree over master-form rows: entries, couriers, wagons, branch
// kinds, the chosen command and the rows that find no place.
#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/scenario/OobRows.h"
#include "tests/game/scenario/OobFixture.h"

namespace {

class OobTreeTest : public OobTest {
protected:
    // The rows cover one case each, and the numbers beside them are the indices the tests use. The
    // main formation is global state, set here to something other than the rows' "Line" so that a
    // change shows, and cleared again in TearDown.
    void SetUp() override {
        OobTest::SetUp();
        App.mainFormation = "Column";
        store.rows = {
            MasterForm("A1", "1,0,0,0,0,0", "BRIG"),     // 0 army 1
            MasterForm("A1B", "1,0,0,0,0,0", "BRIG"),    // 1 same key: left out
            MasterForm("CR", "1,9,0,0,0,0", "RIDER"),    // 2 courier
            MasterForm("BR", "1,1,1,1,0,0", "BRIG"),     // 3 brigade
            MasterForm("WG", "1,1,1,1,9,0", "WAGON"),    // 4 wagon of BR
            MasterForm("RG", "1,1,1,1,1,0", "LINE", 50), // 5 regiment
            MasterForm("C1", "1,1,1,1,1,1", "HORSE"),    // 6
            MasterForm("C2", "1,1,1,1,1,2", "LINE"),     // 7
            MasterForm("BAT", "1,1,1,1,2,0", "GUNS"),    // 8
            MasterForm("C3", "1,1,1,1,2,1", "GUNS"),     // 9
            MasterForm("U", "1,1,1,2,0,0", "NOSUCH"),    // 10 unknown class
            MasterForm("B2", "2,0,0,0,0,0", "BRIG"),     // 11 army 2
            MasterForm("CR2", "2,5,0,0,0,0", "RIDER"),   // 12
            MasterForm("X3", "3,0,0,0,0,0", "BRIG"),     // 13 army 3
            MasterForm("Y3", "3,1,0,0,0,0", "BRIG"),     // 14
            MasterForm("Z0", "0,1,0,0,0,0", "BRIG"),     // 15 no commander
        };
    }
    void TearDown() override {
        App.mainFormation.clear();
        OobTest::TearDown();
    }
    // Gives null for a row that got no entry of its own, such as a duplicate key, a courier or a
    // wagon. Rows known to be in the tree are used without a check.
    const OobEntry* EntryOfRow(int32_t row) const {
        for (const auto& entry : store.Entries()) {
            if (entry->rowIndex == row)
                return entry.get();
        }
        return nullptr;
    }
    // Fields count from 1: the key takes 1 to 6, the id is 7 and the formation 20. This holds for
    // master-form rows, which have no link field.
    std::string Id(const OobEntry* entry) const { return RowField(store.rows[entry->rowIndex], 7); }

    OrderOfBattle store;
};

TEST_F(OobTreeTest, EntriesCouriersWagonsAndKinds) {
    OobKey key;
    // The officer is found without regard to case and becomes the root, yet the whole tree is
    // built, both armies included. Nine rows get entries: 0, 3 and 5 to 11. The others are
    // couriers, a wagon, a repeated key or have no place.
    EXPECT_EQ(store.BuildArmyTree(key, "rg", true), 5);
    EXPECT_EQ(OobKey::ToMapKey(key), OobKey::ToMapKey(RowKey(store.rows[5])));
    EXPECT_EQ(Id(store.RootEntry()), "RG");
    EXPECT_EQ(store.Entries().size(), 9u);
    EXPECT_EQ(EntryOfRow(1), nullptr);
    EXPECT_EQ(store.CourierRows(1), std::vector<int32_t>{2});
    EXPECT_EQ(store.CourierRows(2), std::vector<int32_t>{12});

    const OobEntry* army = store.ArmyEntry(1);
    const OobEntry* brigade = EntryOfRow(3);
    ASSERT_TRUE(army && brigade);
    EXPECT_EQ(army->rowIndex, 0);
    EXPECT_EQ(army->parent, nullptr);
    EXPECT_EQ(brigade->parent, army);
    EXPECT_EQ(brigade->attachedRows, std::vector<int32_t>{4});
    std::vector<std::string> children;
    for (const OobEntry* child : brigade->children)
        children.push_back(Id(child));
    EXPECT_EQ(children, (std::vector<std::string>{"RG", "BAT"}));
    // No row has the key of the levels between, so the parent is the nearest commander above, here
    // the army itself.
    EXPECT_EQ(EntryOfRow(10)->parent, army);
    EXPECT_EQ(store.ArmyEntry(2)->rowIndex, 11);
    EXPECT_EQ(EntryOfRow(5)->men, 50);

    // Companies raise their commands: infantry before cavalry before artillery.
    const struct {
        // C2 is infantry, so RG is 1 despite the cavalry of C1. BAT has only guns and is 3, and
        // the brigade takes the 1 of RG. An unknown class, or a command without companies like
        // army 2, stays 0.
        int32_t row;
        int32_t kind;
    } kinds[] = {{0, 1}, {3, 1}, {5, 1}, {6, 2}, {7, 1}, {8, 3}, {9, 3}, {10, 0}, {11, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(EntryOfRow(k.row)->kind, k.kind) << k.row;

    EXPECT_EQ(RowField(store.rows[3], 20), "Column");
    EXPECT_EQ(RowField(store.rows[5], 20), "Line");
    EXPECT_TRUE(Logged("Can't find unit class type NOSUCH"));
    EXPECT_EQ(Count("army 3 has no place in the tree"), 2);
    // The message counts rows from 1, so this is index 15.
    EXPECT_TRUE(Logged("Order of battle row 16: no commander for its key"));
}

// A company, an unknown name and a command with nothing below it cannot be the root, and army 1 in
// row 0 takes over. B2 falls back too, because its only follower is a courier, which is not a
// child.
TEST_F(OobTreeTest, AnUnknownOrChildlessOfficerGivesArmy1) {
    OobKey key;
    for (const char* officer : {"c1", "nobody", "u"}) {
        EXPECT_EQ(store.BuildArmyTree(key, officer, false), 0) << officer;
        EXPECT_EQ(OobKey::ToMapKey(key), OobKey::ToMapKey(RowKey(store.rows[0])));
    }
    EXPECT_EQ(RowField(store.rows[3], 20), "Line");
    EXPECT_EQ(store.BuildArmyTree(key, "B2", false), 0);
}

TEST_F(OobTreeTest, WithoutAnOfficerTheRootIsDrawn) {
    store.rows = {store.rows[0], store.rows[3], store.rows[5], store.rows[6]};
    // Reads the next random number, then goes once round the whole table so that BuildArmyTree
    // draws the same one. A draw of 6 over four rows gives 6 % 4 = 2, the regiment.
    const int32_t draw = QV.math.GetRand();
    for (int i = 1; i < Quorvane::QVMath::kRandomCount; ++i)
        QV.math.GetRand();
    // Rows 0 to 2 command others; row 3 is a company, so a draw of 3 gives army 1.
    const int32_t drawn = draw % 4;
    OobKey key;
    EXPECT_EQ(store.BuildArmyTree(key, "", true), drawn == 3 ? 0 : drawn);
}

TEST_F(OobTreeTest, NoTreeWithoutRowsOrWithoutArmy1) {
    OobKey key;
    // The key starts out filled, so the check below proves that a failed build clears it and does
    // not merely leave it alone.
    key.levels[0] = 7;
    OrderOfBattle empty;
    EXPECT_EQ(empty.BuildArmyTree(key, "", true), -1);
    EXPECT_TRUE(OobKey::IsEmpty(key));
    EXPECT_EQ(empty.RootEntry(), nullptr);

    OrderOfBattle second;
    second.rows = {MasterForm("B", "2,0,0,0,0,0", "BRIG"), MasterForm("C", "2,1,0,0,0,0", "LINE")};
    // The officer C exists, but without a commander of army 1 there is no tree at all, and the
    // result is -1 as for an empty list.
    EXPECT_EQ(second.BuildArmyTree(key, "C", false), -1);
    EXPECT_TRUE(OobKey::IsEmpty(key));
    EXPECT_TRUE(Logged("no commander of army 1"));
}

} // namespace
