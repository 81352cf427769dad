/*
 * Loads attribute files of NEW rows followed by level rows, then checks the table's lookups, its
 * changes to unit values and its combat loss. Most tests go through Load, which fills the
 * application's own table from the base source and, if given, the DLC source. The combat loss
 * tests instead set the constants on a table of their own and reseed the generator for each
 * computed loss, so their numbers can be worked out by hand.
 */
#include "game/map/UnitAttributeTable.h"
#include "tests/game/units/RulesFixture.h"

namespace {

// A level row: threshold, name and the modifiers of columns 0, 1, ...
std::string Level(int threshold, const std::string& name, const std::string& modifiers = {}) {
    // Without modifiers the row ends at the name, with no trailing comma.
    return "1," + std::to_string(threshold) + "," + name + (modifiers.empty() ? "" : ",") +
           modifiers + "\n";
}

class AttributeTest : public RulesTest {
protected:
    UnitAttributeTable& Load(const std::string& base, const std::string& extra = {}) {
        Write("unitattributes.csv", base, extra);
        // The table is not cleared here, so a test that loads twice has to call Clear itself.
        LoadUnitAttributes(*App.unitAttributes);
        return *App.unitAttributes;
    }
    std::string Names(const UnitAttributeTable& table) const {
        std::string text;
        for (const UnitAttribute& a : table.attributes)
            text += a.name + ":" + std::to_string(a.levels.size()) + " ";
        return text;
    }
};

TEST_F(AttributeTest, NewOnTheFirstLineAndThresholds) {
    const auto& t = Load("NEW,Weather\n" + Level(10, "Clear") + ",comment\n\n" + Level(20, "Rain") +
                         Level(30, "Fog"));
    ASSERT_EQ(t.Count(), 1);
    const struct {
        int value, level;
    } cases[] = {{-5, 0}, {10, 0}, {11, 1}, {20, 1}, {30, 2}, {31, 2}, {100000, 2}};
    // A threshold is the highest value of its level: 10 is still level 0 and 11 is level 1. Values
    // above the last threshold stay in the last level.
    for (const auto& c : cases)
        EXPECT_EQ(t.LevelOf(0, c.value), c.level) << c.value;
    EXPECT_EQ(t.LevelValue(0, -1), 0);
    EXPECT_EQ(t.LevelValue(0, 1), 20);
    // A level past the end reads the last threshold, whereas a negative one reads 0.
    EXPECT_EQ(t.LevelValue(0, 3), 30);
    EXPECT_EQ(t.attributes[0].topValue, 30);
    EXPECT_STREQ(t.LevelName(1, 0, false), "Rain");
    // LevelName takes the level before the attribute, the reverse of LevelValue. With true it
    // returns the attribute's name and does not mind that level 7 is missing.
    EXPECT_STREQ(t.LevelName(7, 0, true), "Weather");
    EXPECT_EQ(t.LevelIndexByName(0, "fOG"), 2);
    EXPECT_EQ(t.LevelIndexByName(0, "Snow"), -1);
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(AttributeTest, ARedefinedAttributeKeepsItsPlaceAndEmptyOnesVanish) {
    const auto& t = Load("NEW,Morale\n" + Level(5, "Low") + Level(9, "High") +
                             "NEW,Nothing\nNEW,Fatigue\n" + Level(3, "Fresh"),
                         "NEW,MORALE\n" + Level(100, "Only") + "NEW,Skill\n" + Level(1, "Some"));
    // The later source's Morale takes over place 0 with its own spelling and its single level.
    // Nothing has no levels and is dropped, so Fatigue moves up to index 1.
    EXPECT_EQ(Names(t), "MORALE:1 Fatigue:1 Skill:1 ");
    EXPECT_EQ(t.LevelOf(0, 50), 0);
    EXPECT_EQ(t.LevelValue(0, 9), 100);
    EXPECT_EQ(t.LevelOf(1, 0), 0);
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(AttributeTest, LevelRowsBeforeAnyNewRowAreSkippedAndLogged) {
    const auto& t = Load(Level(5, "Stray") + "NEW,Weather\n" + Level(1, "Clear"),
                         Level(7, "Stray too") + "NEWS,Second\n" + Level(2, "Kept"));
    // The stray row of the second source is not added to Weather, so the open attribute does not
    // carry over from one source to the next. A first cell of NEWS opens an attribute as well.
    EXPECT_EQ(Names(t), "Weather:1 Second:1 ");
    EXPECT_EQ(LogLines(), 2);
    EXPECT_TRUE(Logged("1,5,Stray"));
}

TEST_F(AttributeTest, WeatherIsBroughtIntoTheWeatherLevels) {
    store.SetNumberByIndex(8, 5);
    Load("NEW,Weather\n" + Level(1, "Clear") + Level(2, "Rain") + Level(3, "Fog"));
    // Three levels allow 0 to 2, so the stored 5 is brought down to 2. In the second load 1 is
    // already in range and must stay.
    EXPECT_EQ(store.GetNumberByIndex(8, -1), 2);
    store.SetNumberByIndex(8, 1);
    App.unitAttributes->Clear();
    LoadUnitAttributes(*App.unitAttributes);
    EXPECT_EQ(store.GetNumberByIndex(8, -1), 1);
}

TEST_F(AttributeTest, ModifierSumsUsedColumnsAtTheUnitsLevels) {
    const auto& t = Load("NEW,A\n" + Level(1, "a0", "0,0,5") + Level(2, "a1", "0,0,7,0,1") +
                         "NEW,B\n" + Level(1, "b0", "0,0,-2") + "NEW,C\n" + Level(1, "c0"));
    EXPECT_TRUE(t.attributes[0].usesColumn[2]);
    EXPECT_TRUE(t.attributes[0].usesColumn[4]);
    EXPECT_FALSE(t.attributes[2].usesColumn[2]);
    const int16_t levels[] = {1, 0, 0};
    // Level 1 of A gives 7 and level 0 of B gives -2, while C has no modifiers: 7 - 2 = 5.
    EXPECT_EQ(t.ModifierSum(2, levels), 5);
    EXPECT_EQ(t.ModifierSum(4, levels), 1);
    const int16_t pastTheEnd[] = {1, 1, 0};
    // B has only level 0, so level 1 adds nothing and A's 7 is left. A negative level is passed
    // over in the same way.
    EXPECT_EQ(t.ModifierSum(2, pastTheEnd), 7);
    const int16_t negative[] = {-1, 0, 0};
    EXPECT_EQ(t.ModifierSum(2, negative), -2);
    for (const int column : {-1, 33, 1000})
        EXPECT_EQ(t.ModifierSum(column, levels), 0);
}

TEST_F(AttributeTest, AddToValueClampsCapsAndCountsTheMoraleBonus) {
    std::string text;
    for (int n = 0; n <= 8; ++n)
        text += "NEW,A" + std::to_string(n) + "\n" + Level(10, "l0") + Level(20, "l1") +
                Level(30000, "l2");
    const auto& t = Load(text);
    int16_t raw[9] = {};
    int16_t levels[9] = {};
    raw[8] = 5;
    // The bonus of 10 counts for the level but is not stored: the raw value becomes 5 + 3 = 8, and
    // 18 falls in level 1.
    t.AddToValue(8, raw, 3, levels, 10, -1);
    EXPECT_EQ(raw[8], 8);
    EXPECT_EQ(levels[8], 1);
    // Attribute 7 ignores the bonus: 15 is level 1, while 25 would have been level 2.
    t.AddToValue(7, raw, 15, levels, 10, -1);
    EXPECT_EQ(levels[7], 1);
    // The last argument caps the value, so 115 becomes 12; -1 means no cap.
    t.AddToValue(7, raw, 100, levels, 0, 12);
    EXPECT_EQ(raw[7], 12);
    t.AddToValue(6, raw, 29999, levels, 0, -1);
    // The sum of 59998 would not fit in 16 bits, so the addition has to be limited before it is
    // stored. It stops at 30000, the top threshold here.
    t.AddToValue(6, raw, 29999, levels, 0, -1);
    EXPECT_EQ(raw[6], 30000);
    t.AddToValue(6, raw, -100000, levels, 0, -1);
    EXPECT_EQ(raw[6], 0);
    // Attributes 9 and -1 lie outside the table, and the calls must leave the arrays alone.
    t.AddToValue(9, raw, 5, levels, 0, -1);
    t.AddToValue(-1, raw, 5, levels, 0, -1);
    EXPECT_EQ(levels[0], 0);
}

TEST_F(AttributeTest, PublishesTheRangesOfMoraleFatigueAndExperience) {
    std::string text;
    // Each attribute gets a different top threshold, so the numbers 106, 107 and 108 tell which
    // attribute reached which variable.
    for (int n = 0; n <= 8; ++n)
        text += "NEW,A" + std::to_string(n) + "\n" + Level(10, "l0") + Level(100 + n, "l1");
    const auto& t = Load(text);
    for (const int a : {6, 7, 8})
        t.PublishRanges(a, store);
    EXPECT_EQ(store.GetNumberByIndex(15, -1), 108);
    EXPECT_EQ(store.GetNumberByIndex(14, -1), 0);
    EXPECT_EQ(store.GetNumberByIndex(18, -1), 107);
    EXPECT_EQ(store.GetNumberByIndex(17, -1), 0);
    EXPECT_EQ(store.GetNumberByIndex(57, -1), 106);
}

TEST_F(AttributeTest, OutsideTheTableAnswersNothingAndLevelNameLogs) {
    const auto& t = Load("NEW,Weather\n" + Level(1, "Clear"));
    EXPECT_EQ(t.LevelOf(1, 0), -1);
    EXPECT_EQ(t.LevelOf(-1, 0), -1);
    EXPECT_EQ(t.LevelValue(4, 0), 0);
    EXPECT_EQ(t.LevelCount(4), 0);
    EXPECT_EQ(t.LevelIndexByName(-3, "Clear"), -1);
    // Here attribute 1 is missing, while the next two calls ask attribute 0 for levels 1 and -1.
    // Each failure logs how many exist and which was requested.
    EXPECT_EQ(t.LevelName(0, 1, true), nullptr);
    EXPECT_EQ(t.LevelName(1, 0, false), nullptr);
    EXPECT_EQ(t.LevelName(-1, 0, false), nullptr);
    EXPECT_TRUE(Logged("ERROR: Invalid Attribute: 1 exist, 1 requested."));
    EXPECT_TRUE(Logged("ERROR: Invalid Attribute Level: 1 exist, 1 requested."));
    EXPECT_TRUE(Logged("ERROR: Invalid Attribute Level: 1 exist, -1 requested."));
}

TEST_F(AttributeTest, BattleDefinesSetTheCombatConstants) {
    // The file has to exist before Load, which scans the sources and reads the constants along
    // with the attributes. The CMPct entries are percentages and arrive divided by 100, so 250
    // becomes 2.5; the other two stay whole numbers.
    dir.Write("Game/Base/Logistics/battledef.ini",
              "[BattleDef]\nCMRandFact=3\nCMBaseLoss=12\nCMPctRearFire=250\n"
              "CMPctFrontFire=100\nCMPctFlankFire=150\nCMPctMenRemainingMod=-40\n");
    const auto& t = Load("NEW,Weather\n" + Level(1, "Clear"));
    EXPECT_EQ(t.CMRandFact, 3);
    EXPECT_EQ(t.CMBaseLoss, 12);
    EXPECT_EQ(t.CMPctRearFire, FixedPos::FromDouble(2.5));
    EXPECT_EQ(t.CMPctFrontFire, FixedPos::FromInt(1));
    EXPECT_EQ(t.CMPctFlankFire, FixedPos::FromDouble(1.5));
    EXPECT_EQ(t.CMPctMenRemainingMod, FixedPos::FromDouble(-0.4));
}

// Draws seeded with 1: the first raw value is 41.
class CombatLossTest : public AttributeTest {
protected:
    void SetUp() override {
        AttributeTest::SetUp();
        t.CMRandFact = 30;
        t.CMBaseLoss = 20;
        t.CMPctFrontFire = FixedPos::FromInt(1);
        t.CMPctFlankFire = FixedPos::FromDouble(1.5);
        t.CMPctRearFire = FixedPos::FromInt(2);
        t.CMPctMenRemainingMod = FixedPos::FromDouble(0.5);
    }
    // loss -20 + base 20 = 0, drawn in [-30, 30]: 11; with a fifth of the men
    // lost m = 11 + 20 x 0.2 x 0.5, just below 13 (0.2 is cut short).
    int32_t Loss(double angle, bool rearOnly, bool noDirection, bool* flank = nullptr,
                 int32_t menAtStart = 100) {
        // Reseeding on every call gives each case the same draw: -30 + 41 % 61 = 11.
        plat::srand(1);
        int32_t loss = -20;
        const bool used =
            t.CombatLoss(menAtStart, 80, loss, FixedPos::FromDouble(angle), rearOnly, noDirection);
        if (flank)
            *flank = used;
        return loss;
    }
    UnitAttributeTable t;
};

TEST_F(CombatLossTest, DirectionPicksTheFactor) {
    const struct {
        double angle;
        bool rearOnly, noDirection;
        int32_t loss;
        bool other;
    } cases[] = {
        {0, false, false, -12, false},     {74.9, false, false, -12, false},
        {75, false, false, -18, true},     {135, false, false, -18, true},
        {135.1, false, false, -25, true},  {180, false, false, -25, true},
        {225, false, false, -18, true},    {285, false, false, -18, true},
        {285.1, false, false, -12, false}, {0, true, false, -25, true},
        {300, true, false, -25, true},     {180, true, false, -12, false},
        {180, false, true, -12, false},    {0, true, true, -12, false},
    };
    // The result is the negated product plus 0.5, cut toward zero: just under 13 gives -12, times
    // 1.5 gives -18 and times 2 gives -25. Both 75 and 285 still count as flank. With rearOnly the
    // front angles take the rear factor and 180 takes the front one, and noDirection overrides
    // both.
    for (const auto& c : cases) {
        // Starting from the opposite of the expected flag makes the check fail if Loss does not
        // set it.
        bool other = !c.other;
        EXPECT_EQ(Loss(c.angle, c.rearOnly, c.noDirection, &other), c.loss) << c.angle;
        EXPECT_EQ(other, c.other) << c.angle;
    }
}

TEST_F(CombatLossTest, NoMenAtStartCountsNoLostShare) {
    // m = 11 exactly: -11 + 0.5 cuts to -10.
    EXPECT_EQ(Loss(0, false, false, nullptr, 0), -10);
}

TEST_F(CombatLossTest, SmallLossesAreBoundedAndTheDrawIsTagged) {
    StartTrail();
    // With no random spread the range shrinks to the single value -50 + 1 = -49. The trail then
    // shows a raw value of 0, not the 41 that seed 1 would give. Equal men counts leave no lost
    // share to add.
    t.CMRandFact = 0;
    t.CMBaseLoss = 1;
    int32_t loss = -50;
    t.CombatLoss(10, 10, loss, FixedPos{}, false, false);
    EXPECT_EQ(loss, 0);
    // A positive starting loss of 7 must end at 0 as well.
    t.CMBaseLoss = 0;
    loss = 7;
    t.CombatLoss(10, 10, loss, FixedPos{}, false, false);
    EXPECT_EQ(loss, 0);
    EXPECT_NE(Trail().find("0,RAND,345,0,-49,-49,-49,0\n"), std::string::npos) << Trail();
}

} // namespace
