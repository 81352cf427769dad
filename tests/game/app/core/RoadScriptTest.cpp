// The player's road through the game, driven by a script of clicks and keys
// through the main window's message pump, headless on the memory device with
// a held clock that moves 16 ms a pass: main menu, scenario choice and
// briefing, the demo battle with its battle bar, the next unit by key, the
// unit panel, pause and speed, the battle menu, resigning, the end layout
// with its grade and back to the main menu; once more into the battle and out
// by the battle menu's Main Menu; the main menu's sandbox (headless only),
// replays, campaign and options; and Quit ends the game with 0.
#include "game/app/core/Startup.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/BattleStateHash.h"
#include "game/battle/MapWidgetRect.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/CommandLine.h"
#include "game/gui/SLayout.h"
#include "game/scenario/Replay.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/widgets/CScrText.h"
#include "game/screens/widgets/ScrButtons.h"
#include "game/screens/widgets/ScrEdits.h"
#include "game/screens/widgets/ScrMap.h"
#include "game/screens/widgets/ScrPlainWidgets.h"
#include "game/screens/widgets/ScrScreen.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"
#include "platform/win32/Random.h"
#include "platform/win32/WindowRegistry.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/game/app/core/PlayerRoad.h"
#include "tests/support/InProcessGame.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestChild.h"

#include <MyGUI_ListBox.h>
#include <MyGUI_Widget.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace {

using namespace scripted;

// The in-process game as the script sees it, with a screenshot after every
// step when given a folder.
class GameRoad : public PlayerRoad {
public:
    explicit GameRoad(std::string shots = {}) : shots_(std::move(shots)) {}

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

    // How many pixels of the last screenshot inside the rectangle (right and
    // bottom excluded) lie within a few steps of the colour in each channel.
    int CountIn(const RECT& area, uint32_t colour) const {
        if (shot_.empty())
            return 0;
        int count = 0;
        for (LONG y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, 768); ++y)
            for (LONG x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, 1024); ++x)
                count += Near(shot_[static_cast<size_t>(y) * 1024 + x], colour) ? 1 : 0;
        return count;
    }

    bool Shooting() const { return !shots_.empty(); }

private:
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int step =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (step < -6 || step > 6)
                return false;
        }
        return true;
    }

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

// From the main menu back to it: a sandbox battle generated and started.
void PlaySandbox(GameRoad& road) {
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
}

// From the main menu back to it: a demo battle's recording kept, as the
// battle's "savereplay" keeps it, and played back under its own bar.
void PlayKeptReplay(GameRoad& road) {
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
    if (road.Shooting()) {
        EXPECT_TRUE(road.Shows("ReplayPause", kButtonNormal)) << "the replay bar is drawn";
    }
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
        ClickOn("OptionAutoSave"), ExpectVariable("#optautosave", "1"),
        ClickOn("OptionsApply"),   ExpectLayout("mainmenu"),
    };
    ASSERT_EQ(RunScript(road, options), "");
    EXPECT_EQ(OptionValue("autosave"), 1);
    EXPECT_NE(FileText(plat::ResolvePath(SettingsFilePath)).find("autosave=1"), std::string::npos)
        << "the tick is in the settings file";

    const std::vector<Step> cancelled = {
        ClickOn("Options"),       ClickOn("OptionKeepDead"), ExpectVariable("#optkeepdead", "1"),
        ClickOn("OptionsCancel"), ExpectLayout("mainmenu"),
    };
    ASSERT_EQ(RunScript(road, cancelled), "");
    EXPECT_EQ(road.Variable("#optkeepdead"), "0") << "Cancel takes the settings file's value back";
    EXPECT_EQ(FileText(plat::ResolvePath(SettingsFilePath)).find("keepdead=1"), std::string::npos);
}

// The log line of a battle being taken down.
constexpr const char* kUnloading = "Unloading the battle";

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The battle's own road: orders through the command map, the screens of the
// unit panel, and the battle menu's save, load and options.

// The current screen's first shown widget of that kind.
template <class Kind> Kind* ShownScreenWidget() {
    const ScrScreen* screen = TheScreens.Current();
    if (!screen)
        return nullptr;
    for (const auto& widget : screen->widgets)
        if (auto* found = dynamic_cast<Kind*>(widget.get()); found && found->visible)
            return found;
    return nullptr;
}

// The colours of our pictures (Base/Graphics/sprites.txt) that the OpenGL
// run looks for: the panel's bars, the minimap's grass, the map icons of
// sides 1 and 2, and the screens' title text.
constexpr uint32_t kPanelBar = 0xD0A030;
constexpr uint32_t kGrass = 0x6A8C46;
constexpr uint32_t kSideColours[2] = {0xC02020, 0x2040C0};
constexpr uint32_t kTitleWhite = 0xFFFFFF;

int32_t Area(const RECT& area) {
    return (area.right - area.left) * (area.bottom - area.top);
}

// The unit panel on the last screenshot: each bar that is not empty shows
// the bar picture over its share of the row.
void ExpectPanelBarsDrawn(const GameRoad& road) {
    int bars = 0;
    for (const auto& widget : TheScreens.Current()->widgets) {
        const auto* bar = dynamic_cast<const CScrProg*>(widget.get());
        if (!bar || !bar->visible || bar->bar.right <= bar->bar.left)
            continue;
        ++bars;
        EXPECT_GE(road.CountIn(bar->bar, kPanelBar), Area(bar->bar) * 9 / 10) << bar->displayText;
    }
    EXPECT_GT(bars, 0) << "the unit's panel shows bars";
}

// The command map on the last screenshot: the minimap under the markers,
// the ordered unit's icon in its side's colour, and the glyphs of the title.
void ExpectCommandMapDrawn(const GameRoad& road, const CScrCmdMap& map, const CUnit& unit) {
    EXPECT_GT(road.CountIn(map.rect, kGrass), Area(map.rect) / 4) << "the minimap";
    SpriteRect icon;
    ASSERT_TRUE(MapPosToWidgetRect(icon,
                                   {map.rect.left, map.rect.top, map.rect.right, map.rect.bottom},
                                   unit.Destination().position, map.owner->mapIcons));
    const uint32_t side = kSideColours[unit.m_key.levels[0] == 2 ? 1 : 0];
    EXPECT_GT(road.CountIn({icon.left, icon.top, icon.right, icon.bottom}, side), 0)
        << "the unit's icon";
    const auto* title = ShownScreenWidget<CScrText>();
    ASSERT_NE(title, nullptr);
    const RECT& back = map.owner->widgets.front()->rect;
    EXPECT_GT(
        road.CountIn({back.left, title->rect.top, back.right, title->rect.top + 24}, kTitleWhite),
        50)
        << "the title's glyphs";
}

// Two clicks on screen widgets within half a second make a double click, so
// the player waits that long before each.
void Settle(GameRoad& road) {
    road.Idle(500);
}

// A click on a screen widget after that wait.
std::string ClickScreen(GameRoad& road, const std::string& widget) {
    Settle(road);
    return RunScript(road, {ClickOn(widget)});
}

// A click at a screen point rather than a widget's centre.
void ClickPoint(GameRoad& road, int x, int y) {
    Settle(road);
    ClickAt(road, x, y);
}

void HoldControl(Road& road, bool down) {
    PushKey(road.WindowId(), SDL_SCANCODE_LCTRL, down);
    road.Pass();
}

// Types the text into the entry box that has the focus.
void TypeText(Road& road, const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = road.WindowId();
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text.c_str());
    Push(e);
    road.Pass();
}

double Distance(FixedVec2 a, FixedVec2 b) {
    return std::hypot(FixedPos::ToDouble(a.x) - FixedPos::ToDouble(b.x),
                      FixedPos::ToDouble(a.y) - FixedPos::ToDouble(b.y));
}

// The command map's screen point of the map point `reach` units from `from`
// (each way), toward the middle of the map; false when off the widget.
bool PointTowardMiddle(const CScrCmdMap& map, FixedVec2 from, double reach, POINT& out) {
    const double size = MapSize;
    const double x = FixedPos::ToDouble(from.x);
    const double y = FixedPos::ToDouble(from.y);
    const double towardX = x + (x < size / 2 ? reach : -reach);
    const double towardY = y + (y < size / 2 ? reach : -reach);
    out.x = map.rect.left + static_cast<LONG>(towardY / size * map.Width());
    out.y = map.rect.top + static_cast<LONG>(towardX / size * map.Height());
    return out.x > map.rect.left && out.x < map.rect.right && out.y > map.rect.top &&
           out.y < map.rect.bottom;
}

bool SamePoint(FixedVec2 a, FixedVec2 b) {
    return a.x.raw == b.x.raw && a.y.raw == b.y.raw;
}

// The unit panel's March button opens the command map for the order.
std::string OpenCommandMap(GameRoad& road) {
    std::string failed = RunScript(road, {ClickOn("BarUnit"), ExpectScreen("UnitPanel")});
    if (failed.empty())
        failed = ClickScreen(road, "March");
    return failed.empty() ? RunScript(road, {ExpectScreen("CommandMap"), WaitFrames(1)}) : failed;
}

// A March order takes its point on the command map and the unit marches
// there; Ctrl-clicks first collect waypoints.
void GiveMarchOrders(GameRoad& road) {
    CUnit* unit = TheUnitList.GetUnit(TheUnitList.currentUnitId);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(OpenCommandMap(road), "");
    const CScrCmdMap* map = ShownScreenWidget<CScrCmdMap>();
    ASSERT_NE(map, nullptr);
    if (road.Shooting())
        ExpectCommandMapDrawn(road, *map, *unit);
    const FixedVec2 start = unit->Location();
    POINT at{};
    ASSERT_TRUE(PointTowardMiddle(*map, start, 1200.0, at));
    FixedVec2 target;
    ASSERT_TRUE(map->MapPointAt(at.x, at.y, target));
    ClickPoint(road, at.x, at.y);
    EXPECT_FALSE(road.ScreenOpen("CommandMap")) << "the click closes the command map";
    EXPECT_TRUE(SamePoint(unit->m_destination.position, target)) << "the order took the point";
    ASSERT_EQ(RunScript(road, {WaitFrames(60)}), "");
    EXPECT_LT(Distance(unit->Location(), target), Distance(start, target) - 1.0)
        << "the unit marches toward the clicked point";
    if (road.ScreenOpen("UnitPanel")) {
        ASSERT_EQ(ClickScreen(road, "Close"), "");
    }

    ASSERT_EQ(OpenCommandMap(road), "");
    map = ShownScreenWidget<CScrCmdMap>();
    ASSERT_NE(map, nullptr);
    std::vector<FixedVec2> points;
    for (const double reach : {300.0, 600.0, 900.0}) {
        ASSERT_TRUE(PointTowardMiddle(*map, unit->Location(), reach, at));
        points.emplace_back();
        ASSERT_TRUE(map->MapPointAt(at.x, at.y, points.back()));
        const bool last = points.size() == 3;
        HoldControl(road, !last);
        ClickPoint(road, at.x, at.y);
        EXPECT_EQ(road.ScreenOpen("CommandMap"), !last) << "open until the plain click";
    }
    ASSERT_EQ(unit->m_waypoints.size(), 2u) << "the Ctrl-clicked points are waypoints";
    EXPECT_TRUE(SamePoint(unit->m_waypoints[0], points[0]));
    EXPECT_TRUE(SamePoint(unit->m_waypoints[1], points[1]));
    EXPECT_TRUE(SamePoint(unit->m_destination.position, points[2]));
    if (road.ScreenOpen("UnitPanel")) {
        ASSERT_EQ(ClickScreen(road, "Close"), "");
    }
}

// The unit panel leads to the courier, message and objective screens.
void OpenPanelScreens(GameRoad& road) {
    for (const char* screen : {"Courier", "Messages", "Objectives"}) {
        EXPECT_EQ(RunScript(road, {ClickOn("BarUnit"), ExpectScreen("UnitPanel")}), "") << screen;
        EXPECT_EQ(ClickScreen(road, screen), "") << screen;
        EXPECT_EQ(RunScript(road, {ExpectScreen(screen)}), "") << screen;
        while (TheScreens.Current())
            ASSERT_EQ(ClickScreen(road, "Close"), "") << screen;
    }
}

// The battle's hash without what a saved game does not carry: the generator,
// from which the level load draws, the recording's countdown, which starts
// again with the loaded battle, and the sight range, which the next tick
// works out again.
uint64_t SavedBattleHash() {
    UnitList& list = TheUnitList;
    const uint32_t state = plat::randState();
    const uint32_t draws = RandDrawCount;
    const int32_t countdown = list.recordCountdown;
    const FixedPos visibility = list.visibility;
    const FixedPos visibilitySq = list.visibilitySq;
    plat::srand(1);
    RandDrawCount = 0;
    list.recordCountdown = 0;
    list.visibility = list.visibilitySq = FixedPos{};
    const uint64_t hash = BattleStateHash(list);
    plat::srand(state);
    RandDrawCount = draws;
    list.recordCountdown = countdown;
    list.visibility = visibility;
    list.visibilitySq = visibilitySq;
    return hash;
}

// The battle at the start of each frame's drawing, after the frame's input
// and before its tick, by game time: a saved game loads as the player
// clicks, and the same frame then moves the battle on.
class FrameStartHashes : public FrameServices {
public:
    int32_t ScreenFrameMode() override {
        if (recording && App.levelReady)
            byTime[CurrentGameTime] = SavedBattleHash();
        return FrameServices::ScreenFrameMode();
    }
    bool recording = false;
    std::map<int32_t, uint64_t> byTime;
};

// Types the name over the text of the current screen's entry box.
std::string EnterName(GameRoad& road, const std::string& name) {
    const CScrEdit* edit = ShownScreenWidget<CScrEdit>();
    if (!edit)
        return "no entry box";
    ClickPoint(road, static_cast<int>(edit->rect.left + 4),
               static_cast<int>((edit->rect.top + edit->rect.bottom) / 2));
    RunStep(road, PressKey(SDL_SCANCODE_END));
    for (int32_t left = edit->CharacterCount(); left > 0; --left)
        RunStep(road, PressKey(SDL_SCANCODE_BACKSPACE));
    TypeText(road, name);
    Settle(road);
    return {};
}

// The battle menu saves the battle as "t1" and loads it again; the
// loaded battle is the one saved. Its options entry opens the options,
// whose ticked box is applied and written to the settings.
void SaveLoadAndOptions(GameRoad& road) {
    ASSERT_EQ(RunScript(road, {ClickOn("BarMenu"), ClickOn("QuitSave"), ExpectScreen("SaveGame")}),
              "");
    ASSERT_EQ(EnterName(road, "t1"), "");
    // The open screen holds the battle, and the click saves before it moves on.
    const uint64_t saved = SavedBattleHash();
    const int32_t savedAt = CurrentGameTime;
    ASSERT_EQ(RunScript(road, {ClickOn("Save")}), "");
    EXPECT_TRUE(std::filesystem::exists(plat::ResolvePath(GetSaveFolder(App) + "t1.SAV")));
    EXPECT_FALSE(road.ScreenOpen("SaveGame"));

    ASSERT_EQ(RunScript(road, {WaitFrames(1)}), "");
    if (!road.LayoutOpen("QuitGame")) {
        ASSERT_EQ(RunScript(road, {ClickOn("BarMenu")}), "");
    }
    ASSERT_EQ(RunScript(road, {ClickOn("QuitLoad"), ExpectScreen("LoadGame")}), "");
    ASSERT_EQ(EnterName(road, "t1"), "");
    FrameStartHashes frames;
    FrameServices* previous = InstallFrameServices(&frames);
    frames.recording = true;
    const std::string loaded = RunScript(road, {ClickOn("Load")});
    InstallFrameServices(previous);
    ASSERT_EQ(loaded, "");
    EXPECT_TRUE(App.levelReady);
    ASSERT_EQ(frames.byTime.count(savedAt), 1u) << "the battle is back at the time it was saved";
    EXPECT_EQ(frames.byTime[savedAt], saved) << "the loaded battle is the saved one";

    const int32_t showPath = OptionValue("showpath");
    ASSERT_EQ(
        RunScript(road, {ClickOn("BarMenu"), ClickOn("QuitOptions"), ExpectScreen("Options")}), "");
    const CScrCheck* tick = nullptr;
    for (const auto& widget : TheScreens.Current()->widgets)
        if (widget->boundVariable == "#optshowpath")
            tick = dynamic_cast<const CScrCheck*>(widget.get());
    ASSERT_NE(tick, nullptr);
    ClickPoint(road, static_cast<int>((tick->rect.left + tick->rect.right) / 2),
               static_cast<int>((tick->rect.top + tick->rect.bottom) / 2));
    ASSERT_EQ(ClickScreen(road, "Apply"), "");
    EXPECT_FALSE(road.ScreenOpen("Options"));
    EXPECT_EQ(OptionValue("showpath"), showPath == 0 ? 1 : 0) << "the tick is applied";
    const std::string wanted = "showpath=" + std::to_string(OptionValue("showpath"));
    EXPECT_NE(FileText(plat::ResolvePath(SettingsFilePath)).find(wanted), std::string::npos)
        << "the settings file holds " << wanted;
    if (road.LayoutOpen("QuitGame")) {
        ASSERT_EQ(RunScript(road, {ClickOn("QuitResume")}), "");
    }
}

void PlayBattle(GameRoad& road) {
    GiveMarchOrders(road);
    OpenPanelScreens(road);
    SaveLoadAndOptions(road);
}

// Once more into the battle, which runs to its end by the clock: the end
// layout lists the score among the best, the replay is kept, and Main Menu
// takes the battle down once.
void EndByTheClock(GameRoad& road) {
    const std::vector<Step> toBattle = {
        ClickOn("Scenarios"),
        ClickOn("ScenarioDemo"),
        ClickOn("BriefingStart"),
        ExpectLayout("toolbar"),
    };
    ASSERT_EQ(RunScript(road, toBattle), "");
    int32_t last = CurrentGameTime;
    for (const auto& event : TheBattleScript.timed)
        last = std::max(last, event->time);
    CurrentGameTime = last;
    ASSERT_EQ(RunScript(road, {ExpectLayout("EndBattle")}), "");
    const auto* scores = GameRoad::LayoutWidget("EndHighScores")->castType<MyGUI::ListBox>(false);
    ASSERT_NE(scores, nullptr);
    bool listed = false;
    for (size_t row = 0; row < scores->getItemCount(); ++row)
        listed = listed || scores->getItemNameAt(row).asUTF8().find("Demo") != std::string::npos;
    EXPECT_TRUE(listed) << "the demo's score is among the best";

    ASSERT_EQ(RunScript(road, {ClickOn("EndKeepReplay")}), "");
    EXPECT_TRUE(CloseMessageBox(road)) << "the message that says so closes with its button";
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(plat::ResolvePath(ReplayFolder)))
        kept = kept || entry.path().extension() == ".rep";
    EXPECT_TRUE(kept) << "the replay is kept";

    const size_t unloads = Occurrences(GameLogText(), kUnloading);
    ASSERT_EQ(RunScript(road, {ClickOn("EndMainMenu"), ExpectLayout("mainmenu")}), "");
    EXPECT_FALSE(App.levelReady);
    EXPECT_EQ(Occurrences(GameLogText(), kUnloading), unloads + 1);
}

// Closing the window while a battle runs takes the battle down once, before
// the engine goes; its recording and the settings file stay written.
void QuitDuringTheBattle(const std::string& userFolder) {
    ASSERT_TRUE(::StartGame(VUX_CONTENT_DIR, userFolder));
    GameRoad road;
    const std::vector<Step> toBattle = {
        ClickOn("Scenarios"),    ClickOn("ScenarioDemo"), ClickOn("BriefingStart"),
        ExpectLayout("toolbar"), WaitFrames(10),
    };
    ASSERT_EQ(RunScript(road, toBattle), "");
    const size_t unloads = Occurrences(GameLogText(), kUnloading);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(road.Pass()) << "the window's close ends the game";
    EXPECT_FALSE(App.levelReady);
    EXPECT_TRUE(TheUnitList.roster.empty());
    const std::string log = plat::ResolvePath(GameLogPath);
    const std::string settings = plat::ResolvePath(SettingsFilePath);
    const std::string recording = plat::ResolvePath(ActiveReplayPath);
    EndGame();
    EXPECT_EQ(Occurrences(FileText(log), kUnloading), unloads + 1) << "taken down once";
    EXPECT_FALSE(FileText(settings).empty()) << "the settings are written";
    EXPECT_FALSE(FileText(recording).empty()) << "the battle's recording stays";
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

    EXPECT_EQ(RunScript(road, {ClickOn("BarUnit"), ExpectScreen("UnitPanel"), WaitFrames(1)}), "");
    if (road.Shooting() && TheScreens.Current())
        ExpectPanelBarsDrawn(road);
    const std::string unit = road.Variable("$name");
    EXPECT_FALSE(unit.empty()) << "the panel names the selected unit";
    const std::string men = road.Variable("$men");
    int x = 0;
    int y = 0;
    EXPECT_TRUE(!men.empty() && road.WidgetCentre("Strength: " + men, x, y))
        << "the panel shows the unit's men: " << men;
    ASSERT_EQ(RunScript(road, {ClickOn("Close"), WaitFrames(1)}), "");
    EXPECT_EQ(TheScreens.Current(), nullptr) << "Close closes the panel";

    ASSERT_EQ(RunScript(road, {PressKey(SDL_SCANCODE_P), WaitFrames(1)}), "");
    EXPECT_TRUE(App.paused) << "P pauses";
    const int32_t pausedAt = CurrentGameTime;
    ASSERT_EQ(RunScript(road, {WaitFrames(5)}), "");
    EXPECT_EQ(CurrentGameTime, pausedAt) << "game time stands while paused";
    ASSERT_EQ(RunScript(road, {ClickOn("BarMenu"), ExpectLayout("QuitGame"), ClickOn("QuitResume"),
                               WaitFrames(1)}),
              "");
    EXPECT_TRUE(App.paused) << "the battle menu keeps the pause key's pause";
    const int32_t warp = OptionValue("timewarp");
    ASSERT_EQ(RunScript(road, {ClickOn("BarPause"), ClickOn("BarFaster"), WaitFrames(5)}), "");
    EXPECT_FALSE(App.paused) << "the bar's Pause resumes";
    EXPECT_EQ(OptionValue("timewarp"), warp + 1) << "the bar's Faster";
    EXPECT_GT(CurrentGameTime, pausedAt);
    PlayBattle(road);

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
    EndByTheClock(road);

    // The OpenGL run leaves out the sandbox battle, drawn as the demo's is,
    // to stay short.
    if (!road.Shooting())
        PlaySandbox(road);
    if (!::testing::Test::HasFatalFailure())
        PlayKeptReplay(road);
    if (!::testing::Test::HasFatalFailure())
        PlayCampaignAndOptions(road);
    if (::testing::Test::HasFatalFailure())
        return;

    ASSERT_EQ(RunScript(road, {ClickOn("Quit")}), "");
    EXPECT_TRUE(App.quitRequested);
    EXPECT_EQ(App.exitCode, 0);
    const std::string log = GameLogText();
    for (const char* missing : {"not available yet", "not built", "not part of this build",
                                "not expanded", "Language Tag not found", "nothing runs"})
        EXPECT_EQ(log.find(missing), std::string::npos) << missing << " in the log:\n" << log;
    EndGame();
}

using RoadScriptTest = AppTest;
using RoadScriptGlTest = OnGlDevice<AppTest>;

TEST_F(RoadScriptTest, APlayerGoesFromTheMainMenuThroughTheDemoBattleAndBack) {
    if (InOwnProcess("RoadScriptTest.APlayerGoesFromTheMainMenuThroughTheDemoBattleAndBack",
                     dir.path()))
        PlayRoad(dir.path(), {});
}

TEST_F(RoadScriptTest, QuittingDuringABattleTakesItDownOnce) {
    if (InOwnProcess("RoadScriptTest.QuittingDuringABattleTakesItDownOnce", dir.path()))
        QuitDuringTheBattle(dir.path());
}

// The same road on the OpenGL device; its screenshots stay in
// "road_screenshots" of the working folder. Pixel regions show the bars'
// skin, the unit panel's bars, the command map with its minimap, the unit's
// icon and the title's glyphs, and the replay bar.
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
