/*
 * Checks how the munitions and fire tables are read from CSV and looked up afterwards. Load writes
 * a base file and optional extra rows laid over it, runs the loader and returns a reference to
 * App.artyTables, so the tests look at the live tables and not at a copy. Munitions and fire
 * tables have separate lives: freeing the first leaves the second in place, and a later load keeps
 * the table numbers already given out.
 */
#include "game/map/ArtyTables.h"
#include "game/map/MapRuleTables.h"
#include "game/units/ArtyFire.h"
#include "tests/game/units/RulesFixture.h"

namespace {

constexpr const char* kMunitionHeader =
    "Name,Sprite,Puff,Explodes,Min,Max,Effect,MaxCas,Morale,GunHit,Caisson,Spread,Canister,Sound\n";
constexpr const char* kTableHeader = "Id,Name,Entry,A,B,Value\n";

class ArtyTablesTest : public RulesTest {
protected:
    const ArtyTables& Load(const std::string& munitions, const std::string& tables,
                           const std::string& extraMunitions = {},
                           const std::string& extraTables = {}) {
        const auto copy = [](const char* header, const std::string& rows) {
            // Without extra rows no header is added either, so the extra text stays empty.
            return rows.empty() ? rows : header + rows;
        };
        Write("munitions.csv", kMunitionHeader + munitions, copy(kMunitionHeader, extraMunitions));
        Write("artytables.csv", kTableHeader + tables, copy(kTableHeader, extraTables));
        LoadArtyTables();
        return *App.artyTables;
    }
    static std::string Names(const ArtyTables& t) {
        std::string text;
        for (const Munition& m : t.munitions)
            text += std::to_string(m.index) + ":" + m.name + " ";
        return text;
    }
};

// Names are matched without regard to case. The extra SHELL row replaces the values of number 0
// and takes no new number, the row with a blank name takes none either, and canister becomes
// number 2.
TEST_F(ArtyTablesTest, MunitionsAreNumberedByFirstAppearance) {
    const auto& t = Load("Shell,ShellHit,1,1,300,1600.5,0.3,12,10,7,5,0,0,Boom\n"
                         ",Commented\nSolid,SolidHit,0,0,100,1800,0.0001,8,4,9,3,0,0,Thud\n",
                         "",
                         "canister,CanHit,0,0,0,400,0.25,20,15,5,2,10.5,50,Blast\n"
                         "SHELL,Other,0,0,350,1500,0.3,11,10,7,5,0,0,Bang\n");
    EXPECT_EQ(Names(t), "0:SHELL 1:SOLID 2:CANISTER ");
    const Munition& shell = *t.MunitionAt(0);
    EXPECT_EQ(shell.effectSpriteName, "Other");
    EXPECT_EQ(shell.minRange, FixedPos::FromInt(350 * 16));
    EXPECT_EQ(shell.maxRangeSq, FixedPos::FromInt(24000 * 24000));
    EXPECT_EQ(shell.effectChance, 300);
    EXPECT_EQ(shell.maxCasualties, 11);
    EXPECT_EQ(shell.soundName, "Bang");
    // Chances are kept in thousandths. 0.0001 would come to 0.1, but a chance above zero is held
    // at 1 or more so that it does not vanish.
    EXPECT_EQ(t.MunitionAt(1)->effectChance, 1);
    const Munition& canister = *t.MunitionAt(2);
    EXPECT_EQ(canister.effectChance, 250);
    EXPECT_EQ(canister.spreadAngle, FixedPos::FromDouble(10.5));
    EXPECT_EQ(canister.canisterValue, FixedPos::FromInt(50));
    EXPECT_EQ(canister.moraleHit, 15);
    EXPECT_EQ(canister.gunHitPercent, 5);
    EXPECT_EQ(canister.caissonPercent, 2);
    EXPECT_TRUE(t.MunitionAt(1)->explodes == false && shell.impactPuff == false);
    EXPECT_EQ(t.MunitionIndexByName("Canister"), 2);
    EXPECT_EQ(t.MunitionIndexByName(""), -1);
    EXPECT_EQ(LogLines(), 0);
    EXPECT_EQ(t.MunitionIndexByName("Grape"), -1);
    EXPECT_TRUE(Logged("Ammunition not found! - Grape"));
    EXPECT_EQ(t.MunitionAt(3), nullptr);
    // These kinds are fixed and do not depend on the loaded rows: SOLID is kind 3 here although it
    // is munition 1, and only the spelling with a doubled n is known.
    EXPECT_EQ(ArtyTables::MunitionKindByName("cannister"), 0);
    EXPECT_EQ(ArtyTables::MunitionKindByName("SOLID"), 3);
    EXPECT_EQ(ArtyTables::MunitionKindByName("Canister"), -1);
}

TEST_F(ArtyTablesTest, FireTableKeysAndNearestEntries) {
    const auto& t = Load("Shell\n",
                         "1,A,5,0,0,1.5\n1,B,1,0,0,9\n1,C,5,0,0,2.5\n"
                         "1,C,2,0,0,0.5\n1,C,7,0,0,0.75\n1,D,100,0,0,3\n1,E,-1,0,0,3\n",
                         "", "1,c,5,0,0,4\n1,F,0,0,0,6\n");
    // The key is table x 100 + entry, so entry 5 of table 2 is 205. An entry of 100 would run into
    // the next table, so 100 and -1 are refused, and D and E get no table number.
    EXPECT_EQ(t.fireValues.count(5), 1u);
    EXPECT_EQ(t.fireValues.count(205), 1u);
    EXPECT_EQ(t.FireTableValue(2, 5), FixedPos::FromInt(4));
    EXPECT_EQ(t.FireTableIndex("f"), 3);
    EXPECT_EQ(t.fireTableNames.size(), 4u);
    EXPECT_EQ(LogLines(), 2);
    EXPECT_TRUE(Logged("entry 100 of D"));
    EXPECT_TRUE(Logged("entry -1 of E"));
    // A missing entry takes the nearest one below it, and the first one above when there is none
    // below. Table 2 holds 2, 5 and 7: entry 4 reads entry 2, 6 reads 5, 99 reads 7 and 0 reads 2.
    // An unknown table gives 0.
    const struct {
        int table, entry;
        double value;
    } cases[] = {{2, 2, 0.5}, {2, 4, 0.5}, {2, 0, 0.5}, {2, 99, 0.75}, {2, 6, 4},
                 {1, 0, 9},   {0, 5, 1.5}, {3, 50, 6},  {4, 0, 0},     {-1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(t.FireTableValue(c.table, c.entry), FixedPos::FromDouble(c.value))
            << c.table << "," << c.entry;
    const long lines = LogLines();
    t.FireTableValue(2, 4);
    EXPECT_EQ(LogLines(), lines);
    // An unknown name logs an error and gives 0, the same number as the first table, where an
    // unknown munition gives -1.
    EXPECT_EQ(t.FireTableIndex("Missing"), 0);
    EXPECT_TRUE(Logged("ERROR: Missing not found in the artytables.csv file."));
}

TEST_F(ArtyTablesTest, SpreadGrowsWithRangeAndTablesOutliveTheMunitions) {
    Load("Shell\n", "1,Gun,3,0,0,2\n");
    // The table value 2 is the spread at 100 yards. At 200 it doubles to a diameter of 4, with an
    // area of pi x 2 x 2 = 12.566.
    const FireSpread spread = FireTableSpread(FixedPos::FromInt(200 * 16), 0, 3);
    EXPECT_EQ(spread.diameter, FixedPos::FromInt(4));
    EXPECT_NEAR(FixedPos::ToDouble(spread.area), 12.566, 0.001);
    FreeMunitions();
    EXPECT_EQ(App.artyTables->MunitionCount(), 0);
    EXPECT_EQ(FireTableSpread(FixedPos::FromInt(200 * 16), 0, 3).diameter, FixedPos::FromInt(4));
    // Other comes first in the new file, yet Gun keeps number 0 and takes the new value 3, so
    // numbers held from the earlier load stay good.
    Write("artytables.csv", std::string(kTableHeader) + "1,Other,0,0,0,1\n1,GUN,3,0,0,3\n");
    LoadArtyTables();
    EXPECT_EQ(App.artyTables->FireTableIndex("Gun"), 0);
    EXPECT_EQ(App.artyTables->FireTableValue(0, 3), FixedPos::FromInt(3));
    EXPECT_EQ(App.artyTables->FireTableIndex("Other"), 1);
    EXPECT_EQ(App.artyTables->MunitionCount(), 1);
}

} // namespace
