// Taking an enemy battery: infantry enough to man every gun takes it whole
// into its artillery commander's command; otherwise the battery surrenders.
#include "game/app/shared/LanguageTags.h"
#include "game/units/UnitClone.h"
#include "tests/game/units/ArmsFixture.h"

namespace unittest {
namespace {

// SetUp replaces the services a capture uses, so that the name, the sub index and the artillery
// commander found are known. Each test then supplies a taker and calls CaptureBattery directly.
class ArmsCaptureTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        CombatServices.cloneUnit = [](CUnit& source) { return CloneUnit(source, true, nullptr); };
        CombatServices.takeRosterName = [](CUnit&) { return std::string("Hale"); };
        CombatServices.nextSubIndex = [](CUnit&) { return 4; };
        // The lambda reads artyHqFound when it is called, so a test can set it to null after SetUp
        // and play a side without an artillery commander.
        CombatServices.findArtyOffUpChain = [this](CUnit&) -> CUnit* { return artyHqFound; };
        artyHqFound = artyHq;
        crew = App.artilleryMenPerFigure;
        // The tests count on four figures: the taker needs four crews' worth of men, while only
        // the three guns draw crews from it.
        ASSERT_EQ(enemyGuns->LiveFigureCount(), 4) << "three guns and the officer";
    }
    CUnit* Taker(int men) {
        CUnit* taker = Regiment(1, 5, men, 2400, 2300);
        taker->m_superior = brigade;
        return taker;
    }

    CUnit* artyHqFound = nullptr;
    int crew = 0;
};

// The taker has 4 * crew + 10 men and hands over 3 * crew, one crew to each gun, which leaves it
// crew + 10.
TEST_F(ArmsCaptureTest, InfantryEnoughForEveryGunTakesTheBattery) {
    CUnit* taker = Taker(4 * crew + 10);
    const size_t units = TheUnitList.roster.size();
    EXPECT_TRUE(CUnit::CaptureBattery(enemyGuns, taker));
    ASSERT_EQ(TheUnitList.roster.size(), units + 1);
    // The clone must still be a CArty, not a plain CUnit; the ASSERT stops the test before a null
    // pointer is used.
    auto* copy = dynamic_cast<CArty*>(TheUnitList.roster.back());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(enemyGuns->m_outOfPlay);
    EXPECT_EQ(copy->m_menNow, 3 * crew);
    EXPECT_EQ(taker->m_menNow, crew + 10);
    EXPECT_EQ(taker->m_menTransferred, 3 * crew);
    for (int gun = 1; gun <= 3; ++gun)
        EXPECT_EQ(copy->m_men[static_cast<size_t>(gun)].men, crew) << gun;
    // The expected name runs the same tag through translation, so it holds whatever text the
    // language table gives.
    std::string artillery = "#{IDS_s_Artillery}";
    TranslateTags(artillery, false);
    EXPECT_EQ(copy->m_name, "Hale" + artillery);
    EXPECT_EQ(copy->m_superior, artyHq);
    // The first five levels are those of the artillery commander's key, 1,1,1,1,2, and the last is
    // the stubbed sub index 4.
    const uint8_t key[6] = {1, 1, 1, 1, 2, 4};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(copy->m_key.levels[i], key[i]) << i;
    EXPECT_EQ(copy->m_limberState, kUnlimbered);
    EXPECT_EQ(copy->AttributeLevel(kAttrExperience), 0);
    EXPECT_TRUE(copy->m_unitFlags & kUnitCaptured);
    EXPECT_TRUE(copy->m_unitFlags & kUnitDetached) << "its detach order leaves it detached";
    copy->ToggleLimber();
    EXPECT_EQ(copy->m_limberState, kUnlimbered) << "a captured copy stays unlimbered";
}

// CaptureBattery returns true for a surrender as well, so the result shows in the eliminated flag,
// the unchanged roster and the zero men transferred.
TEST_F(ArmsCaptureTest, WhoCannotManTheGunsTakesASurrender) {
    const struct {
        const char* name;
        bool cavalryTaker;
        int men;
        bool artilleryCommander;
    } cases[] = {
        {"cavalry", true, 1000, true},
        {"one man short", false, -1, true},
        {"no artillery commander", false, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same enemy battery serves all rows, so the marks of the previous surrender are wiped
        // first.
        enemyGuns->m_unitFlags = 0;
        enemyGuns->m_outOfPlay = false;
        artyHqFound = c.artilleryCommander ? artyHq : nullptr;
        // A count of -1 stands for 4 * crew - 1, one man below the need, because crew is not known
        // until SetUp has run.
        const int men = c.men < 0 ? 4 * crew - 1 : c.men;
        CUnit* taker = c.cavalryTaker ? cavalry : Taker(men);
        taker->m_menNow = men;
        // Counted after the taker is made, so a new regiment is not mistaken for a captured copy.
        const size_t units = TheUnitList.roster.size();
        EXPECT_TRUE(CUnit::CaptureBattery(enemyGuns, taker));
        EXPECT_TRUE(enemyGuns->m_unitFlags & kUnitEliminated);
        EXPECT_EQ(TheUnitList.roster.size(), units) << "no copy";
        EXPECT_EQ(taker->m_menTransferred, 0);
    }
}

// Battery and taker are both on side 1. The return value is left unchecked; what matters is that
// the battery stays in play and no copy appears.
TEST_F(ArmsCaptureTest, AFriendlyBatteryIsNotTaken) {
    CUnit* taker = Taker(1000);
    battery->m_enemiesSeen.Clear();
    const size_t units = TheUnitList.roster.size();
    CUnit::CaptureBattery(battery, taker);
    EXPECT_FALSE(battery->m_outOfPlay);
    EXPECT_FALSE(battery->m_unitFlags & kUnitEliminated);
    EXPECT_EQ(TheUnitList.roster.size(), units);
}

} // namespace
} // namespace unittest
