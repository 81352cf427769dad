// The main menu's campaign and options layouts as a player uses them, by
// clicks and keys through the main window's message pump on the memory
// device: a campaign left on its map continues from the campaign choice as
// it was.
#include "game/app/shared/MapSettings.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/game/app/core/LayoutRoad.h"
#include "tests/support/InProcessGame.h"
#include "tests/support/TestChild.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace scripted;

// The open campaign's time and where its armies' commanders stand.
struct CampaignState {
    std::string name;
    int32_t time = 0;
    std::vector<FixedVec2> armies;
};

CampaignState OpenCampaignState() {
    CampaignState state;
    if (!RunningSbcCampaign)
        return state;
    state.name = RunningSbcCampaign->name;
    state.time = CurrentGameTime;
    for (const CampaignArmy& army : RunningSbcCampaign->armies)
        if (const CUnit* unit = TheUnitList.GetUnit(army.unitIndex))
            state.armies.push_back(unit->Location());
    return state;
}

// The campaign file keeps places to a hundredth.
bool SamePlaces(const std::vector<FixedVec2>& a, const std::vector<FixedVec2>& b) {
    const auto near = [](FixedPos p, FixedPos q) {
        return std::abs(FixedPos::ToDouble(p) - FixedPos::ToDouble(q)) <= 0.01;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](FixedVec2 p, FixedVec2 q) { return near(p.x, q.x) && near(p.y, q.y); });
}

// A new campaign runs on its map for a while, is saved and left; the
// campaign choice lists it and Continue opens it on its map as it was left.
void ContinueACampaign(const std::string& userFolder) {
    ASSERT_TRUE(StartGame(VUX_CONTENT_DIR, userFolder));
    LayoutRoad road;
    ASSERT_EQ(RunScript(road, {ClickOn("Campaign"), ExpectLayout("CampaignSelect")}), "");
    ASSERT_EQ(TypeInto(road, "CampaignName", "War"), "");
    ASSERT_EQ(RunScript(road, {ClickOn("CampaignNew"), ExpectLayout("campbar")}), "");
    const CampaignState begun = OpenCampaignState();
    ASSERT_EQ(begun.name, "War");
    ASSERT_FALSE(begun.armies.empty());

    // P lets the campaign run and stops it again.
    ASSERT_EQ(RunScript(road, {PressKey(SDL_SCANCODE_P), WaitFrames(60), PressKey(SDL_SCANCODE_P),
                               ClickOn("CampSave")}),
              "");
    EXPECT_TRUE(CloseMessageBox(road)) << "the message that says so closes";
    const CampaignState left = OpenCampaignState();
    EXPECT_GT(left.time, begun.time) << "the campaign ran";
    EXPECT_FALSE(SamePlaces(left.armies, begun.armies)) << "an army marched";
    ASSERT_EQ(RunScript(road, {ClickOn("CampMainMenu"), ExpectLayout("mainmenu")}), "");
    EXPECT_EQ(RunningSbcCampaign, nullptr);

    const std::vector<Step> again = {
        ClickOn("Campaign"),         ExpectLayout("CampaignSelect"),
        ClickOn("CampaignList#0"),   ExpectVariable("$campfileID", "War.camp"),
        ClickOn("CampaignContinue"), ExpectLayout("campbar"),
    };
    ASSERT_EQ(RunScript(road, again), "");
    EXPECT_EQ(CurrentMapName, "KTCampaign") << "the campaign map";
    const CampaignState continued = OpenCampaignState();
    EXPECT_EQ(continued.name, "War");
    EXPECT_EQ(continued.time, left.time);
    EXPECT_TRUE(SamePlaces(continued.armies, left.armies)) << "the armies where they were left";
    EndGame();
}

using MenuLayoutsTest = AppTest;

TEST_F(MenuLayoutsTest, ASavedCampaignContinuesFromTheCampaignChoice) {
    if (InOwnProcess("MenuLayoutsTest.ASavedCampaignContinuesFromTheCampaignChoice", dir.path()))
        ContinueACampaign(dir.path());
}

} // namespace
