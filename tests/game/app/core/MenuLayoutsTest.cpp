// The main menu's campaign and options layouts as a player uses them, by
// clicks and keys through the main window's message pump on the memory
// device: a campaign left on its map continues from the campaign choice as
// it was; options ticked and cancelled or closed come back as the settings
// file has them, applied ones are written to it.
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/files/CWFile.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/game/app/core/PlayerRoad.h"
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

// Continue with no saved campaign says so; a new campaign runs on its map
// for a while, is saved and left; the campaign choice lists it and Continue
// opens it on its map as it was left.
void ContinueACampaign(const std::string& userFolder) {
    ASSERT_TRUE(StartGame(VUX_CONTENT_DIR, userFolder));
    PlayerRoad road;
    ASSERT_EQ(RunScript(road, {ClickOn("Campaign"), ExpectLayout("CampaignSelect"),
                               ClickOn("CampaignContinue")}),
              "");
    EXPECT_TRUE(CloseMessageBox(road)) << "no campaign to continue yet, and a message says so";
    EXPECT_EQ(RunningSbcCampaign, nullptr);
    ASSERT_TRUE(road.LayoutOpen("CampaignSelect"));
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

// The settings file as written.
IniMap SettingsOnDisk() {
    IniMap map;
    CWFile file;
    if (file.OpenFlags(SettingsFilePath, kFileRead | kFileBinary))
        ParseIni(file, map);
    return map;
}

// The option's value in the settings file.
int32_t OnDisk(const char* key) {
    const OptionRow& row = *FindOption(key);
    return IniGetInt(SettingsOnDisk(), row.section, row.key, row.defaultValue);
}

// The main menu's options: a tick cancelled by the button or by Escape
// comes back as the settings have it; a tick applied is in the game and in
// the file.
void CancelAndApplyOptions(const std::string& userFolder) {
    ASSERT_TRUE(StartGame(VUX_CONTENT_DIR, userFolder));
    PlayerRoad road;
    for (const Step& cancel : {ClickOn("OptionsCancel"), PressKey(SDL_SCANCODE_ESCAPE)}) {
        const std::vector<Step> steps = {
            ClickOn("Options"),
            ExpectLayout("Options"),
            ClickOn("OptionKeepDead"),
            ExpectVariable("#optkeepdead", "1"),
            cancel,
            ExpectLayout("mainmenu"),
        };
        ASSERT_EQ(RunScript(road, steps), "") << cancel.kind;
        EXPECT_EQ(road.Variable("#optkeepdead"), "0") << cancel.kind;
        EXPECT_EQ(OptionValue("keepdead"), 0) << cancel.kind;
        EXPECT_EQ(OnDisk("keepdead"), 0) << cancel.kind;
    }

    const std::vector<Step> applied = {
        ClickOn("Options"),        ExpectLayout("Options"),
        ClickOn("OptionAutoSave"), ExpectVariable("#optautosave", "1"),
        ClickOn("OptionsApply"),   ExpectLayout("mainmenu"),
    };
    ASSERT_EQ(RunScript(road, applied), "");
    EXPECT_EQ(OptionValue("autosave"), 1);
    EXPECT_EQ(OnDisk("autosave"), 1);
    EndGame();
}

// The battle's options screen: a tick closed without Apply leaves the
// battle, the variable and the file as they were; Apply takes the tick into
// the battle and the file.
void CloseAndApplyBattleOptions(const std::string& userFolder) {
    ASSERT_TRUE(StartGame(VUX_CONTENT_DIR, userFolder));
    PlayerRoad road;
    const std::vector<Step> toBattle = {
        ClickOn("Scenarios"),    ClickOn("ScenarioDemo"), ClickOn("BriefingStart"),
        ExpectLayout("toolbar"), ClickOn("BarFaster"),
    };
    ASSERT_EQ(RunScript(road, toBattle), "");
    const int32_t speed = OptionValue("timewarp");
    const std::vector<Step> toOptions = {
        ClickOn("BarMenu"),
        ClickOn("QuitOptions"),
        ExpectScreen("Options"),
    };
    const auto tick = [&road] {
        road.Idle(500);
        return RunScript(road, {ClickOn("#optshowpath"), ExpectVariable("#optshowpath", "1")});
    };
    ASSERT_EQ(RunScript(road, toOptions), "");
    ASSERT_EQ(tick(), "");
    road.Idle(500);
    ASSERT_EQ(RunScript(road, {ClickOn("Close")}), "");
    EXPECT_FALSE(road.ScreenOpen("Options"));
    EXPECT_EQ(road.Variable("#optshowpath"), "0");
    EXPECT_EQ(OptionValue("showpath"), 0);
    EXPECT_EQ(OnDisk("showpath"), 0);
    EXPECT_EQ(OptionValue("timewarp"), speed) << "the battle's speed stays";

    if (road.LayoutOpen("QuitGame")) {
        ASSERT_EQ(RunScript(road, {ClickOn("QuitResume")}), "");
    }
    ASSERT_EQ(RunScript(road, toOptions), "");
    ASSERT_EQ(tick(), "");
    road.Idle(500);
    ASSERT_EQ(RunScript(road, {ClickOn("Apply")}), "");
    EXPECT_EQ(OptionValue("showpath"), 1);
    EXPECT_EQ(OnDisk("showpath"), 1);
    EXPECT_EQ(OptionValue("timewarp"), speed) << "the battle's speed stays";
    EndGame();
}

using MenuLayoutsTest = AppTest;

TEST_F(MenuLayoutsTest, ASavedCampaignContinuesFromTheCampaignChoice) {
    if (InOwnProcess("MenuLayoutsTest.ASavedCampaignContinuesFromTheCampaignChoice", dir.path()))
        ContinueACampaign(dir.path());
}

TEST_F(MenuLayoutsTest, CancelledOptionsComeBackAndAppliedOnesAreWritten) {
    if (InOwnProcess("MenuLayoutsTest.CancelledOptionsComeBackAndAppliedOnesAreWritten",
                     dir.path()))
        CancelAndApplyOptions(dir.path());
}

TEST_F(MenuLayoutsTest, TheBattlesOptionsClosedStayAsTheyWereAndAppliedAreWritten) {
    if (InOwnProcess("MenuLayoutsTest.TheBattlesOptionsClosedStayAsTheyWereAndAppliedAreWritten",
                     dir.path()))
        CloseAndApplyBattleOptions(dir.path());
}

} // namespace
