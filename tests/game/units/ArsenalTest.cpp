/*
 * Checks the weapon table that LoadArsenal builds from small CSV files: numbering, texts, lookup,
 * ranges, reload times and hit chances. SetUp writes the files, loads the artillery tables and
 * then the arsenal, because guns refer to fire tables and munitions by name. Rifles take the first
 * numbers and guns follow. The tests read the result through one pointer and use the log to see
 * which bad names were reported.
 */
#include "game/map/Arsenal.h"
#include "game/map/MapRuleTables.h"
#include "tests/game/units/RulesFixture.h"
#include "tests/support/TestLanguage.h"

namespace {

class ArsenalTest : public RulesTest {
    TestLanguage language{{"IDS_MUSKET", "Smoothbore musket"}};

protected:
    void SetUp() override {
        RulesTest::SetUp();
        Write("munitions.csv", "Name,Sprite\nCanister,Hit\nShell,Hit\n");
        Write("artytables.csv", "Id,Name,Entry,A,B,Value\n1,Gun12,0,0,0,2\n");
        // The first row is a header and is not loaded, nor is a row with an empty first field.
        // Cannon12 appears here and again among the guns to test a shared name.
        Write("rifles.csv", "1,Header,Not a weapon,1,2,3,4,5,6,7,8\n"
                            "1,Ids_Musket,IDS_MUSKET,10,50,100,150,200,12.34,20,15\n"
                            ",commented\n"
                            "2,Rifle,Rifle text,10,60,120,180,240,25,30,1\n"
                            "3,Cannon12,Still a rifle,1,1,1,1,1,1,1,1\n"
                            "4,NullWeapon,Upper-case null is a name,1,2,3,4,5,6,7,8\n");
        Write("artillery.csv",
              "1,Header\n"
              "1,Cannon12,Gun,0,200,600,1000,1800,10,30,20,40,30,20,10,Gun12,canister,SHELL,,"
              "Grapeshot\n"
              "2,Howitzer,Gun,0,200,600,1000,1800,10,30,20,0,0,0,0,Gun6,,,,\n");
        LoadArtyTables();
        LoadArsenal();
        a = App.arsenal.get();
    }
    // The arsenal of the application that SetUp made afresh.
    const Arsenal* a = nullptr;
};

// There are four rifle rows and two gun rows but five weapons: the gun Cannon12 takes over number
// 2 from the rifle of that name, and only the Howitzer gets a new number, 4.
TEST_F(ArsenalTest, RiflesThenGunsKeepTheirNumbers) {
    ASSERT_EQ(a->WeaponCount(), 5);
    EXPECT_STREQ(a->WeaponName(0), "IDS_MUSKET");
    EXPECT_EQ(a->FindWeapon("rifle"), 1);
    EXPECT_EQ(a->FindWeapon("Cannon12"), 2);
    EXPECT_EQ(a->FindWeapon("Howitzer"), 4);
    EXPECT_STREQ(a->WeaponText(2, 1), "Gun");
    EXPECT_EQ(a->WeaponRange(2, 4), FixedPos::FromInt(1800 * 16));
    EXPECT_EQ(a->WeaponArtyPercent(2, 0), FixedPos::FromDouble(0.4));
    EXPECT_EQ(a->WeaponArtyPercent(2, 3), FixedPos::FromDouble(0.1));
    EXPECT_EQ(a->WeaponFireTable(2), 0);
    // Names match in any case, so canister and SHELL give 0 and 1. The empty slot and the unknown
    // Grapeshot both give -1, but only the unknown name is logged.
    const int32_t munitions[] = {0, 1, -1, -1};
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(a->WeaponMunition(2, slot), munitions[slot]) << slot;
    EXPECT_EQ(a->WeaponMunition(1, 0), -1);
    EXPECT_EQ(a->WeaponFireTable(1), 0);
    EXPECT_TRUE(Logged("Ammunition not found! - GRAPESHOT"));
    EXPECT_TRUE(Logged("ERROR: Gun6 not found in the artytables.csv file."));
    EXPECT_EQ(LogLines(), 2);
}

// A column below 0 gives the name and one above 1 gives the text. A name without a translation
// comes back in upper case, and a weapon number out of range gives null.
TEST_F(ArsenalTest, TextsAreTranslatedKeys) {
    EXPECT_STREQ(a->WeaponText(0, 0), "Smoothbore musket");
    EXPECT_STREQ(a->WeaponText(0, 1), "Smoothbore musket");
    EXPECT_STREQ(a->WeaponText(1, -3), "RIFLE");
    EXPECT_STREQ(a->WeaponText(1, 2), "Rifle text");
    EXPECT_EQ(a->WeaponText(5, 0), nullptr);
    EXPECT_EQ(a->WeaponName(-1), nullptr);
}

// A name containing lower-case null, an empty one or 0 is refused without a log line. Other
// unknown names, such as Header and NULL, are logged.
TEST_F(ArsenalTest, FindWeaponSkipsLowerCaseNullOnly) {
    for (const char* name : {"", "0", "null", "a nullweapon", "Header"}) {
        const long before = LogLines();
        EXPECT_EQ(a->FindWeapon(name), -1) << name;
        EXPECT_EQ(LogLines(), before + (std::string(name) == "Header")) << name;
    }
    EXPECT_EQ(a->FindWeapon("NullWeapon"), 3);
    EXPECT_EQ(a->FindWeapon("NULL"), -1);
    EXPECT_TRUE(Logged("Weapon not Found - NULL"));
}

TEST_F(ArsenalTest, AccuracyReloadAndRanges) {
    // Accuracy is kept in tenths and rounded up: 12.34 becomes 124.
    EXPECT_EQ(a->WeaponAccuracy(0), 124);
    EXPECT_EQ(a->WeaponAccuracy(1), 250);
    const struct {
        int weapon, modifier, seconds;
    } reloads[] = {{0, 0, 20}, {0, -10, 15}, {1, -100, 2}, {1, 5, 35}, {1, INT32_MAX, INT32_MAX},
                   {9, 0, 0}};
    for (const auto& r : reloads)
        EXPECT_EQ(a->WeaponReloadSeconds(r.weapon, r.modifier), r.seconds) << r.modifier;
    EXPECT_EQ(a->WeaponRangeYards(0, 1), FixedPos::FromInt(50));
    EXPECT_EQ(a->WeaponRangeYards(2, 0), FixedPos{});
    EXPECT_EQ(a->WeaponRangeYards(0, 5), FixedPos{});
    EXPECT_EQ(a->WeaponRangeYards(-1, 1), FixedPos{});
    // A yard is 16 units here, so the longest range of 200 yards is 3200 units, squared.
    EXPECT_EQ(a->WeaponMaxRangeSq(0), FixedPos::FromInt(3200 * 3200));
    EXPECT_EQ(Arsenal::RangeBandIndex("Optimal"), 1);
    EXPECT_EQ(Arsenal::RangeBandIndex("MAXIMUM"), 4);
    EXPECT_EQ(Arsenal::RangeBandIndex("far"), -1);
}

// The distance goes in squared. Each band includes its far limit: 10 yards still gives 201 and 11
// gives 102, while 201 yards is past the last band and gives 0.
TEST_F(ArsenalTest, HitChanceByRangeBand) {
    const struct {
        int64_t yards;
        int32_t chance;
    } cases[] = {{0, 201}, {10, 201}, {11, 102}, {50, 102},
                 {51, 51}, {150, 26}, {200, 6},  {201, 0}};
    for (const auto& c : cases) {
        const FixedPos d = FixedPos::FromInt(static_cast<int32_t>(c.yards * 16));
        EXPECT_EQ(a->WeaponHitChance(FixedMul(d, d), 0), c.chance) << c.yards;
    }
    EXPECT_EQ(a->WeaponHitChance(FixedPos{}, -1), 0);
    EXPECT_EQ(a->WeaponHitChance(FixedPos{}, 5), 0);
}

// Freeing empties the arsenal but keeps the object, so the pointer taken in SetUp can still be
// asked and answers 0 or -1.
TEST_F(ArsenalTest, FreeArsenalEmptiesIt) {
    FreeArsenal();
    EXPECT_EQ(a->WeaponCount(), 0);
    EXPECT_EQ(a->FindWeapon("Rifle"), -1);
    EXPECT_EQ(a->WeaponMunition(2, 0), -1);
}

} // namespace
