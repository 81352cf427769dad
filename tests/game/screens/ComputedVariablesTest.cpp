// The six computed text variables, read in any case, and the plain read of
// every other name.
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/GameTime.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/game/screens/ScreensFixture.h"

#include <arpa/inet.h>

namespace {

class ComputedVariablesTest : public ScreensTest {
protected:
    // The player unit may point at a unit local to a test, which is gone by now, so the global
    // must be cleared before anything else reads it.
    void TearDown() override {
        TheUnitList.playerUnit = nullptr;
        CurrentGameTime = 0;
        ScreensTest::TearDown();
    }
};

TEST_F(ComputedVariablesTest, WithoutTheirSourceComputedNamesGiveThemselves) {
    // The name comes back exactly as asked for, with its capitals kept.
    for (const char* name : {"$playername", "$PlayerGrade", "$msgsender"})
        EXPECT_EQ(store.GetTextOrComputed(name), name);
    store.SetText("$plain", "kept");
    EXPECT_EQ(store.GetTextOrComputed("$plain"), "kept");
    store.SetNumber("#count", 4);
    EXPECT_EQ(store.GetTextOrComputed("#count"), "4");
}

TEST_F(ComputedVariablesTest, TheSelectedUnitGivesTheNameAndGrade) {
    CUnit unit;
    unit.m_name = "Col. Ward";
    unit.m_points = 12.75f;
    TheUnitList.playerUnit = &unit;
    EXPECT_EQ(store.GetTextOrComputed("$PLAYERNAME"), "Col. Ward");
    // 12.75 is rounded to 13 and padded on the left with three spaces to fill five places.
    EXPECT_EQ(store.GetTextOrComputed("$playergrade"), "   13") << "100 x 12.75 / 100, width 5";
}

TEST_F(ComputedVariablesTest, MessageNamesTimeAndTheLocalAddress) {
    store.QueueAssignment("Ward", "attack");
    store.QueueAssignment("Smith", "hold");
    // Each queued name is followed by two spaces, the last one included.
    EXPECT_EQ(store.GetTextOrComputed("$MsgMeat"), "Ward  Smith  ");
    CurrentGameTime = 360 * 75;
    EXPECT_EQ(store.GetTextOrComputed("$msgtime"), FormatGameTime(360 * 75, true));
    const std::string address = store.GetTextOrComputed("$mylocalip");
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    EXPECT_TRUE(address == "127.0.0.1" || address.rfind("127.", 0) != 0) << address;
}

} // namespace
