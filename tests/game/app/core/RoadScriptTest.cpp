// The player's road through the game, driven by a script of clicks and keys
// through the main window's message pump, headless on the memory device with
// a held clock that moves 16 ms a pass: main menu, scenario choice and
// briefing, the demo battle with its battle bar, the next unit by key, the
// unit panel, pause and speed, the battle menu, resigning, the end layout
// with its grade and back to the main menu; once more into the battle and out
// by the battle menu's Main Menu; the main menu's sandbox, replays (both
// headless only), campaign and options; and Quit ends the game with 0.
#include "game/app/core/Startup.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/system/CommandLine.h"
#include "game/gui/SLayout.h"
#include "game/scenario/Replay.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/widgets/ScrScreen.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"
#include "platform/win32/WindowRegistry.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/support/InProcessGame.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestChild.h"

#include <MyGUI_ListBox.h>
#include <MyGUI_Widget.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace {

using namespace scripted;

// The in-process game as the script sees it.
class GameRoad : public Road {
public:
    // With a folder, a screenshot goes there after every step.
    explicit GameRoad(std::string shots = {}) : shots_(std::move(shots)) {
        plat::HoldTickCount(now_);
        App.lastTickCount = now_;
    }

    void AfterStep() override {
        if (shots_.empty() || App.quitRequested)
            return;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "step%03d_", ++step_);
        shot_ = ScreenshotPixels(shots_, prefix, 1024, 768);
    }

    // Whether the plain part of the layout widget (inside its border, left of
    // its caption) shows the colour in the last screenshot.
    bool Shows(const std::string& name, uint32_t colour) const {
        const MyGUI::Widget* widget = LayoutWidget(name);
        if (!widget || shot_.empty())
            return false;
        constexpr int kInset = 8;
        const MyGUI::IntCoord at = widget->getAbsoluteCoord();
        for (int y = at.top + kInset; y < at.bottom() - kInset; ++y)
            for (int x = at.left + kInset; x < at.left + kInset + 12; ++x)
                if (shot_[static_cast<size_t>(y) * 1024 + x] != colour)
                    return false;
        return true;
    }

    bool Shooting() const { return !shots_.empty(); }

    Uint32 WindowId() override { return SDL_GetWindowID(plat::SdlWindowOf(App.mainWnd)); }

    bool Pass() override {
        // Sleeps move the held clock too.
        now_ = std::max(now_, GetTickCount()) + 16;
        plat::HoldTickCount(now_);
        return App.RunPass();
    }

    bool WidgetCentre(const std::string& name, int& x, int& y) override {
        if (ListRowCentre(name, x, y))
            return true;
        if (MyGUI::Widget* widget = LayoutWidget(name)) {
            const MyGUI::IntCoord at = widget->getAbsoluteCoord();
            x = at.left + at.width / 2;
            y = at.top + at.height / 2;
            return true;
        }
        const CScrObj* widget = ScreenWidget(name);
        if (!widget)
            return false;
        x = static_cast<int>((widget->rect.left + widget->rect.right) / 2);
        y = static_cast<int>((widget->rect.top + widget->rect.bottom) / 2);
        return true;
    }

    bool LayoutOpen(const std::string& name) override {
        if (!App.layoutRegistry || !App.layoutRegistry->manager)
            return false;
        const std::string file = name + ".layout";
        const CQKVBaseMgr& manager = *App.layoutRegistry->manager;
        for (const auto* list : {&manager.layouts, &manager.toolBars})
            for (const auto& layout : *list)
                if (strcasecmp(layout->fileName.c_str(), file.c_str()) == 0)
                    return true;
        return false;
    }

    bool ScreenOpen(const std::string& name) override {
        const ScrScreen* screen = TheScreens.Current();
        return screen && strcasecmp(screen->name.c_str(), name.c_str()) == 0;
    }

    std::string Variable(const std::string& name) override {
        return App.variables ? App.variables->GetTextOrComputed(name) : std::string();
    }

private:
    // "List#N": the centre of the Nth shown row of the layout list "List".
    static bool ListRowCentre(const std::string& name, int& x, int& y) {
        const size_t hash = name.find('#');
        if (hash == std::string::npos)
            return false;
        MyGUI::Widget* widget = LayoutWidget(name.substr(0, hash));
        auto* list = widget ? widget->castType<MyGUI::ListBox>(false) : nullptr;
        const size_t row = std::strtoul(name.c_str() + hash + 1, nullptr, 10);
        MyGUI::Widget* line =
            list && row < list->getItemCount() ? list->getWidgetByIndex(row) : nullptr;
        if (!line)
            return false;
        const MyGUI::IntCoord at = line->getAbsoluteCoord();
        x = at.left + at.width / 2;
        y = at.top + at.height / 2;
        return true;
    }

    // The shown widget of the current screen with that link name or text
    // (screen rows keep no names of their own).
    static const CScrObj* ScreenWidget(const std::string& name) {
        const ScrScreen* screen = TheScreens.Current();
        if (!screen)
            return nullptr;
        for (const auto& widget : screen->widgets)
            if (widget->visible && (widget->linkName == name || widget->displayText == name))
                return widget.get();
        return nullptr;
    }

    // The shown widget of that name in the open layouts or tool bars.
    static MyGUI::Widget* LayoutWidget(const std::string& name) {
        if (!App.layoutRegistry || !App.layoutRegistry->manager)
            return nullptr;
        const CQKVBaseMgr& manager = *App.layoutRegistry->manager;
        for (const auto* list : {&manager.layouts, &manager.toolBars})
            for (const auto& layout : *list)
                for (MyGUI::Widget* root : layout->rootWidgets) {
                    MyGUI::Widget* found = root->findWidget(name);
                    if (found && found->getInheritedVisible())
                        return found;
                }
        return nullptr;
    }

    DWORD now_ = 100000;
    std::string shots_;
    int step_ = 0;
    std::vector<uint32_t> shot_;
};

// The button skin's normal colour (VUXKT_Skin.tga).
constexpr uint32_t kButtonNormal = 0x28345A;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game's log as written so far.
std::string GameLogText() {
    GameLogFile.Flush();
    return FileText(plat::ResolvePath(GameLogPath));
}

// Types the letters into the named edit box as SDL reports typing: per
// letter a key down, its text and a key up; the GUI takes them in the next
// passes.
std::string TypeInto(GameRoad& road, const std::string& widget, const std::string& letters) {
    if (std::string failure = RunScript(road, {ClickOn(widget)}); !failure.empty())
        return failure;
    for (const char letter : letters) {
        const auto code = static_cast<SDL_Scancode>(
            SDL_SCANCODE_A + (std::tolower(static_cast<unsigned char>(letter)) - 'a'));
        PushKey(road.WindowId(), code, true);
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        typed.text.windowID = road.WindowId();
        typed.text.text[0] = letter;
        Push(typed);
        PushKey(road.WindowId(), code, false);
    }
    return RunScript(road, {WaitFrames(2)});
}

// The main menu's battles other than the scenarios', from the main menu
// back to it: a sandbox battle generated and started, and the demo's kept
// recording played back.
void PlayMenuBattles(GameRoad& road) {
    const std::vector<Step> sandbox = {
        ClickOn("Sandbox"),       ExpectLayout("SandboxSetup"), ClickOn("SandboxBack"),
        ExpectLayout("mainmenu"), ClickOn("Sandbox"),           ClickOn("SandboxDefend"),
        ClickOn("SandboxStart"),  ExpectLayout("toolbar"),
    };
    ASSERT_EQ(RunScript(road, sandbox), "");
    EXPECT_TRUE(App.levelReady);
    EXPECT_EQ(CurrentScenarioName, "SandBox");
    EXPECT_EQ(App.sandBox, 2) << "the Defend choice";
    EXPECT_TRUE(std::filesystem::exists(
        plat::ResolvePath(UserDataFolder + "Scenarios/SandBox/scenario.ini")))
        << "the battle is generated in the user's folder";
    ASSERT_EQ(
        RunScript(road, {ClickOn("BarMenu"), ClickOn("QuitMainMenu"), ExpectLayout("mainmenu")}),
        "");
    EXPECT_FALSE(App.levelReady);

    // A demo battle's recording kept, as the battle's "savereplay" keeps it.
    const std::vector<Step> demo = {
        ClickOn("Scenarios"),    ClickOn("ScenarioDemo"), ClickOn("BriefingStart"),
        ExpectLayout("toolbar"), WaitFrames(5),
    };
    ASSERT_EQ(RunScript(road, demo), "");
    ASSERT_TRUE(SaveReplay());
    const std::vector<Step> replay = {
        ClickOn("BarMenu"),           ClickOn("QuitMainMenu"),      ExpectLayout("mainmenu"),
        ClickOn("Replays"),           ExpectLayout("ReplaySelect"), ClickOn("ReplayList#0"),
        ExpectVariable("$repfileID"), ClickOn("ReplayPlay"),        ExpectLayout("replaybar"),
    };
    ASSERT_EQ(RunScript(road, replay), "");
    EXPECT_TRUE(App.replayMode);
    EXPECT_EQ(CurrentScenarioName, "Demo");
    EXPECT_FALSE(road.LayoutOpen("toolbar")) << "a replay has its own bar";
    ASSERT_EQ(RunScript(road, {ClickOn("ReplayMainMenu"), ExpectLayout("mainmenu")}), "");
    EXPECT_FALSE(App.levelReady);
}

// A new campaign's map and back, and options ticked: applied and written, or
// cancelled.
void PlayCampaignAndOptions(GameRoad& road) {
    ASSERT_EQ(RunScript(road, {ClickOn("Campaign"), ExpectLayout("CampaignSelect")}), "");
    ASSERT_EQ(TypeInto(road, "CampaignName", "War"), "");
    ASSERT_EQ(RunScript(road, {ClickOn("CampaignNew"), ExpectLayout("campbar")}), "");
    if (road.Shooting()) {
        EXPECT_TRUE(road.Shows("CampSave", kButtonNormal)) << "the campaign bar is drawn";
    }
    EXPECT_TRUE(App.levelReady);
    EXPECT_EQ(CurrentMapName, "KTCampaign") << "the campaign map";
    ASSERT_EQ(RunScript(road, {ClickOn("CampMainMenu"), ExpectLayout("mainmenu")}), "");
    EXPECT_FALSE(App.levelReady);

    const std::vector<Step> options = {
        ClickOn("Options"),        ExpectLayout("Options"),
        ClickOn("OptionShowPath"), ExpectVariable("#optshowpath", "1"),
        ClickOn("OptionsApply"),   ExpectLayout("mainmenu"),
    };
    ASSERT_EQ(RunScript(road, options), "");
    EXPECT_EQ(OptionValue("showpath"), 1);
    EXPECT_NE(FileText(plat::ResolvePath(SettingsFilePath)).find("showpath=1"), std::string::npos)
        << "the tick is in the settings file";

    const std::vector<Step> cancelled = {
        ClickOn("Options"),       ClickOn("OptionKeepDead"), ExpectVariable("#optkeepdead", "1"),
        ClickOn("OptionsCancel"), ExpectLayout("mainmenu"),
    };
    ASSERT_EQ(RunScript(road, cancelled), "");
    EXPECT_EQ(road.Variable("#optkeepdead"), "0") << "Cancel takes the settings file's value back";
    EXPECT_EQ(FileText(plat::ResolvePath(SettingsFilePath)).find("keepdead=1"), std::string::npos);
}

// Plays the road in this process; with a folder, on screenshots kept there.
void PlayRoad(const std::string& userFolder, const std::string& shots) {
    ASSERT_TRUE(StartGame(VUX_CONTENT_DIR, userFolder));
    GameRoad road(shots);

    const std::vector<Step> toBattle = {
        ExpectLayout("mainmenu"),         ClickOn("Scenarios"),
        ExpectLayout("ScenarioSelect"),   ClickOn("ScenarioDemo"),
        ExpectLayout("ScenarioBriefing"), ClickOn("BriefingStart"),
        ExpectLayout("toolbar"),
    };
    ASSERT_EQ(RunScript(road, toBattle), "");
    if (road.Shooting()) {
        EXPECT_TRUE(road.Shows("BarPause", kButtonNormal)) << "the battle bar is drawn";
    }
    EXPECT_TRUE(App.levelReady);
    EXPECT_FALSE(road.LayoutOpen("ScenarioBriefing")) << "the briefing closes as the battle loads";

    const int32_t first = TheUnitList.currentUnitId;
    ASSERT_EQ(RunScript(road, {PressKey(SDL_SCANCODE_PAGEDOWN), WaitFrames(2)}), "");
    EXPECT_NE(TheUnitList.currentUnitId, first)
        << "Page Down selects the first unit under the commander";

    EXPECT_EQ(RunScript(road, {ClickOn("BarUnit"), ExpectScreen("UnitPanel")}), "");
    const std::string unit = road.Variable("$name");
    EXPECT_FALSE(unit.empty()) << "the panel names the selected unit";
    ASSERT_EQ(RunScript(road, {ClickOn("Close"), WaitFrames(1)}), "");
    EXPECT_EQ(TheScreens.Current(), nullptr) << "Close closes the panel";

    ASSERT_EQ(RunScript(road, {PressKey(SDL_SCANCODE_P), WaitFrames(1)}), "");
    EXPECT_TRUE(App.paused) << "P pauses";
    const int32_t pausedAt = CurrentGameTime;
    ASSERT_EQ(RunScript(road, {WaitFrames(5)}), "");
    EXPECT_EQ(CurrentGameTime, pausedAt) << "game time stands while paused";
    const int32_t warp = OptionValue("timewarp");
    ASSERT_EQ(RunScript(road, {ClickOn("BarPause"), ClickOn("BarFaster"), WaitFrames(5)}), "");
    EXPECT_FALSE(App.paused) << "the bar's Pause resumes";
    EXPECT_EQ(OptionValue("timewarp"), warp + 1) << "the bar's Faster";
    EXPECT_GT(CurrentGameTime, pausedAt);

    const std::vector<Step> toMenu = {
        ClickOn("BarMenu"),        ExpectLayout("QuitGame"),     ClickOn("QuitResign"),
        ExpectLayout("EndBattle"), ExpectVariable("$endresult"), ClickOn("EndMainMenu"),
        ExpectLayout("mainmenu"),
    };
    ASSERT_EQ(RunScript(road, toMenu), "");
    if (road.Shooting()) {
        EXPECT_TRUE(road.Shows("Sandbox", kButtonNormal)) << "the main menu is drawn again";
    }
    EXPECT_FALSE(App.levelReady) << "the battle is unloaded";
    EXPECT_NE(road.Variable("$endresult").find("#{"), 0u) << "the grade text is translated";

    // Again into the battle, and out of it by the battle menu's Main Menu.
    const std::vector<Step> again = {
        ClickOn("Scenarios"),     ClickOn("ScenarioDemo"), ClickOn("BriefingStart"),
        ExpectLayout("toolbar"),  ClickOn("BarMenu"),      ClickOn("QuitMainMenu"),
        ExpectLayout("mainmenu"),
    };
    ASSERT_EQ(RunScript(road, again), "");
    EXPECT_FALSE(App.levelReady);

    // The OpenGL run leaves out the sandbox and replay battles, drawn as the
    // demo's are, to stay short.
    if (!road.Shooting())
        PlayMenuBattles(road);
    if (!::testing::Test::HasFatalFailure())
        PlayCampaignAndOptions(road);
    if (::testing::Test::HasFatalFailure())
        return;

    ASSERT_EQ(RunScript(road, {ClickOn("Quit")}), "");
    EXPECT_TRUE(App.quitRequested);
    EXPECT_EQ(App.exitCode, 0);
    const std::string log = GameLogText();
    for (const char* missing :
         {"not available yet", "not built", "not expanded", "Language Tag not found"})
        EXPECT_EQ(log.find(missing), std::string::npos) << missing << " in the log:\n" << log;
    EndGame();
}

using RoadScriptTest = AppTest;
using RoadScriptGlTest = OnGlDevice<AppTest>;

TEST_F(RoadScriptTest, APlayerGoesFromTheMainMenuThroughTheDemoBattleAndBack) {
    if (InOwnProcess("RoadScriptTest.*", dir.path()))
        PlayRoad(dir.path(), {});
}

// The same road on the OpenGL device; its screenshots stay in
// "road_screenshots" of the working folder.
TEST_F(RoadScriptGlTest, TheRoadIsDrawn) {
    const std::string shots = (std::filesystem::current_path() / "road_screenshots").string();
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    if (InOwnProcess("RoadScriptGlTest.*", dir.path()))
        PlayRoad(dir.path(), shots);
}

// A copy of our game folder in the folder, without the one file.
std::string GameFolderWithout(const std::string& folder, const std::string& left) {
    const std::filesystem::path copy = std::filesystem::path(folder) / "GameCopy";
    std::filesystem::copy(VUX_CONTENT_DIR, copy, std::filesystem::copy_options::recursive);
    EXPECT_TRUE(std::filesystem::remove(copy / left)) << left;
    return copy.string();
}

using RoadMissingPictureTest = AppTest;

// The loading splash's picture is missing from the game folder: the game logs
// it, the road still reaches the battle and goes back to the main menu.
TEST_F(RoadMissingPictureTest, TheMissingPictureIsLoggedAndTheBattleLoads) {
    if (!InOwnProcess("RoadMissingPictureTest.*", dir.path()))
        return;
    const std::string picture = "SPLASH_QKV_LOGO.DDS";
    ASSERT_TRUE(
        ::StartGame(GameFolderWithout(dir.path(), "Base/Graphics/Screens/" + picture), dir.path()));
    GameRoad road;
    EXPECT_EQ(RunScript(road, {ClickOn("Scenarios"), ClickOn("ScenarioDemo"),
                               ClickOn("BriefingStart"), ExpectLayout("toolbar")}),
              "");
    EXPECT_TRUE(App.levelReady);
    EXPECT_NE(GameLogText().find("ERROR LOADING " + picture), std::string::npos)
        << "the missing picture is logged";
    EXPECT_EQ(
        RunScript(road, {ClickOn("BarMenu"), ClickOn("QuitMainMenu"), ExpectLayout("mainmenu")}),
        "");
    EndGame();
}

} // namespace
