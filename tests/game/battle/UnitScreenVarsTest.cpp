// The screens' variables of the current unit and the battle, and the fort
// screen's list of the units sharing a fort.
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/text/GameTime.h"
#include "tests/game/battle/ScreensFixture.h"

namespace {

using namespace unittest;

// Runs UpdateUnitVars for a chosen unit and reads the results back from the variable store, by
// index or by name. SetUp gives second names only to four officers, so each line of the name block
// can be traced to the unit it came from. The store keeps its values between updates, which is why
// tests first write a marker text and then see whether it was replaced, cleared or left alone.
class UnitScreenVarsTest : public ScreensFixture {
protected:
    void TearDown() override {
        RunningSbcCampaign = nullptr;
        ScreensFixture::TearDown();
    }
    void SetUp() override {
        ScreensFixture::SetUp();
        for (CUnit* unit : TheUnitList.roster)
            unit->m_name = unit->m_idName;
        Named("B1")->m_name2 = "Second";
        Named("DIV")->m_name2 = "Third";
        Named("SIDE")->m_name2 = "S2";
        Named("B2")->m_name2 = "B2nd";
    }
    std::string Text(int index) const { return store.GetTextByIndex(index); }
    // The fallback of -99 is a value no test expects, so a variable that was never set cannot pass
    // for 0.
    int32_t Number(int index) const { return store.GetNumberByIndex(index, -99); }
    void Update(const char* current) {
        TheUnitList.currentUnitId = current ? Named(current)->m_id : -1;
        // With -1 the current unit is used; an id given here takes its place, as the allegiance
        // test shows.
        TheUnitList.UpdateUnitVars(-1, true);
    }
};

TEST_F(UnitScreenVarsTest, BattleVariablesAreSetWithOrWithoutACurrentUnit) {
    SbcCampaign campaign;
    RunningSbcCampaign = &campaign;
    App.followUnit = 1;
    store.SetTextByIndex(kVarNamefull, "old");
    Update(nullptr);
    EXPECT_EQ(Text(kVarNamefull), "");
    EXPECT_EQ(Number(kVarPlyrside), 1);
    EXPECT_EQ(Text(kVarGameversion), "1.0106");
    EXPECT_EQ(Number(kVarCampgame), 1);
    EXPECT_EQ(store.GetNumber("#followmode"), 1);
    RunningSbcCampaign = nullptr;
    App.followUnit = 0;
    Update("B1R1");
    EXPECT_EQ(Number(kVarCampgame), 0);
    EXPECT_EQ(store.GetNumber("#followmode"), 0);
}

TEST_F(UnitScreenVarsTest, AllegianceAndNameBlockFollowTheUnit) {
    struct Case {
        const char* player;
        const char* current;
        int32_t barval;
        const char* names;
    };
    // The bar value is 1 for a unit below the player's, 2 for another on the same side, even a
    // superior such as SIDE, and 3 for the enemy. For B1R1 the lines are its own name, the second
    // name of its brigade B1 and that of DIV above it. SIDE shows its own second name instead.
    const Case cases[] = {
        {"DIV", "B1R1", 1, "B1R1\nSecond\nThird"},
        {"B1", "B2R1", 2, "B2R1\nB2nd\nThird"},
        {"DIV", "E1", 3, "E1\n"},
        {"DIV", "SIDE", 2, "SIDE\nS2"},
    };
    for (const Case& c : cases) {
        App.playerKey = Named(c.player)->m_key;
        Update(c.current);
        EXPECT_EQ(Number(kVarBarval), c.barval) << c.current;
        EXPECT_EQ(Text(kVarNamefull), c.names) << c.current;
    }
    TheUnitList.UpdateUnitVars(Named("B2R2")->m_id, false);
    EXPECT_EQ(Text(kVarName), "B2R2") << "an id other than the current unit";
    TheUnitList.UpdateUnitVars(9999, false);
    EXPECT_EQ(Text(kVarNamefull), "") << "an id off the roster";
}

TEST_F(UnitScreenVarsTest, AHumanPlayersNameOpensTheThirdLine) {
    MpSession = &session;
    session.players = {{"Alice", 100, Named("B1R1")->m_key}, {"Bob", 100, Named("E1")->m_key}};
    Update("B1R1");
    // The player's name goes in front of the third line with no space after the bracket, and the
    // other two lines stay as they were.
    EXPECT_EQ(Text(kVarNamefull), "B1R1\nSecond\n(Alice)Third");
    Update("SIDE");
    EXPECT_EQ(Text(kVarNamefull), "SIDE\nS2") << "held by nobody";
}

TEST_F(UnitScreenVarsTest, ReplayRangeOnlyInPlayback) {
    store.SetTextByIndex(kVarReplaybeg, "before");
    Update("B1R1");
    EXPECT_EQ(Text(kVarReplaybeg), "before");
    // Two snapshots at different hours tell the ends of the range apart: the first gives 01:00 and
    // the last 03:00. They have no effect until replayMode is set as well.
    for (int32_t hours : {1, 3}) {
        TheUnitList.snapshots.push_back(std::make_unique<ReplaySnapshot>());
        TheUnitList.snapshots.back()->gameTime = hours * kTicksPerHour;
    }
    Update("B1R1");
    EXPECT_EQ(Text(kVarReplaybeg), "before") << "snapshots outside playback";
    App.replayMode = true;
    Update("B1R1");
    EXPECT_EQ(Text(kVarReplaybeg), "01:00");
    EXPECT_EQ(Text(kVarReplayend), "03:00");
}

TEST_F(UnitScreenVarsTest, FortListHoldsTheUnitsInTheSameFort) {
    MapBrush fort;
    MapBrush other;
    // All five hold a fort at first; the lines below then rule out three, each for one reason:
    // hidden, in another fort, out of play. B2R2 has the right cell but not the fort flag.
    for (const char* name : {"B1R1", "B1R2", "B1R3", "B2R1", "GUNS"}) {
        Named(name)->m_cell = &fort;
        Named(name)->m_flags |= kWorkHoldingFort;
    }
    Named("B1R3")->m_hidden = true;
    Named("B2R1")->m_cell = &other;
    Named("GUNS")->m_outOfPlay = true;
    Named("B2R2")->m_cell = &fort;
    // The entry already there must survive, since the fill appends to both lists. The unit asked
    // about, B1R2, is listed along with its neighbour.
    std::vector<std::string> names{"kept"};
    std::vector<std::string> ids;
    TheUnitList.currentUnitId = Named("B1R2")->m_id;
    TheUnitList.FillFortUnitList(names, -1, ids);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "B1R1", "B1R2"}));
    EXPECT_EQ(ids, (std::vector<std::string>{std::to_string(Named("B1R1")->m_id),
                                             std::to_string(Named("B1R2")->m_id)}));
    names.clear();
    TheUnitList.FillFortUnitList(names, Named("B2R2")->m_id, ids);
    EXPECT_TRUE(names.empty()) << "a unit outside a fort lists nothing";
    // The ids from the first call are still there: a call that finds nothing does not clear them.
    EXPECT_EQ(ids.size(), 2u);
}

} // namespace
