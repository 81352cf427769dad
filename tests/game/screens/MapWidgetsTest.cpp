// The map widgets on a screen manager of their own: map points from clicks,
// the panel inset, orders and waypoints posted by the command map, the
// other widgets of the command map keeping their own commands, the
// courier map's message pairs and its hold on the click, and the icon sheet.
#include "tests/game/screens/ScreenManagerFixture.h"

#include "game/app/shared/MapSettings.h"
#include "game/app/shared/VariableStore.h"
#include "game/map/GfxSprite.h"
#include "game/screens/widgets/ScrMap.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// The posted commands with their map points in whole map units.
class PointGui : public RecordingGui {
public:
    void HandleUserCommand(const GameCommand& command) override {
        RecordingGui::HandleUserCommand(command);
        ran.back() += " @" + std::to_string(FixedPos::ToInt(command.point.x)) + "," +
                      std::to_string(FixedPos::ToInt(command.point.y)) + " unit " +
                      std::to_string(command.unitId);
    }
};

class MapWidgetsTest : public ScreenManagerTest {
protected:
    void SetUp() override {
        ScreenManagerTest::SetUp();
        previous_ = InstallGuiServices(&points);
        Write("Logistics/defines.ini", "[Defines]\nDefaultFont=default\nCommandMap=cmap\n");
        RuleDefines.clear();
        MapSize = 1000;
    }
    void TearDown() override {
        plat::TrackKey(VK_LCONTROL, false, true);
        MapSize = 0;
        InstallGuiServices(previous_);
        ScreenManagerTest::TearDown();
    }
    // A map widget of the kind at (100, 100), 200 wide and 100 high, and a
    // button beside it.
    CScrObj& Open(const std::string& keyword, const std::string& extra = "",
                  const std::string& show = "") {
        manager->PopScreen();
        Load({NewRow("CMAP"), keyword + ",m,,,,0,100,100,200,100,0,0," + show + ",," + extra,
              ButtonRow("BUTTON", 400, "setvar:$beside:1")});
        manager->OpenScreen("CMAP", -1);
        return *manager->Current()->widgets[1];
    }
    // Clicks at the fraction of the widget's width and height.
    bool ClickOn(const CScrObj& map, double across, double down) {
        return manager->ClickAt(map.rect.left + static_cast<int32_t>(across * map.Width()),
                                map.rect.top + static_cast<int32_t>(down * map.Height()));
    }

    PointGui points;

private:
    GuiServices* previous_ = nullptr;
};

TEST_F(MapWidgetsTest, ScreenDownIsMapXAndScreenRightIsMapY) {
    CScrObj& widget = Open("MAP");
    auto& map = static_cast<CScrMap&>(widget);
    FixedVec2 at;
    const struct {
        double across, down;
        int32_t x, y;
    } cases[] = {{0, 0, 0, 0}, {0.5, 0.25, 250, 500}, {0.25, 0.5, 500, 250}, {1, 1, 1000, 1000}};
    for (const auto& c : cases) {
        ASSERT_TRUE(map.MapPointAt(map.rect.left + static_cast<int32_t>(c.across * map.Width()),
                                   map.rect.top + static_cast<int32_t>(c.down * map.Height()), at));
        EXPECT_EQ(FixedPos::ToInt(at.x), c.x) << c.across << " " << c.down;
        EXPECT_EQ(FixedPos::ToInt(at.y), c.y) << c.across << " " << c.down;
    }
    MapSize = 1 << 30;
    ASSERT_TRUE(map.MapPointAt(map.rect.right, map.rect.bottom, at));
    EXPECT_EQ(FixedPos::ToInt(at.x), 1 << 30) << "large maps convert without wrapping";
    EXPECT_GT(at.y.raw, 0);
}

TEST_F(MapWidgetsTest, WithoutAMapOrAnAreaTheMapsTakeNoClick) {
    for (const char* keyword : {"MAP", "CMDMAP", "COURMAP"}) {
        CScrObj& map = Open(keyword);
        std::string changed;
        MapSize = 0;
        EXPECT_EQ(map.Click(map.rect.left + 5, map.rect.top + 5, false, changed), kClickNotTaken)
            << keyword;
        MapSize = 1000;
        map.rect.right = map.rect.left;
        EXPECT_EQ(map.Click(map.rect.left, map.rect.top + 5, false, changed), kClickNotTaken)
            << keyword;
    }
    EXPECT_TRUE(points.ran.empty());
}

TEST_F(MapWidgetsTest, OnAPanelTheMapFillsTheBackgroundInsetWhateverItsRow) {
    Load({NewRow("PANEL", kPanelScreen), "MAP,m,,,,0,7,9,11,13,0,0,,,",
          "CMDMAP,c,,,,0,1,2,3,4,0,0,,,"});
    ScrScreen& screen = *manager->Find("PANEL");
    const RECT back = screen.widgets[0]->rect;
    for (size_t i : {1u, 2u}) {
        const RECT map = screen.widgets[i]->rect;
        EXPECT_EQ(map.left, back.left + 5) << i;
        EXPECT_EQ(map.top, back.top + 30) << i;
        EXPECT_EQ(map.right, back.right - 5) << i;
        EXPECT_EQ(map.bottom, back.bottom - 5) << i;
    }
    Load({NewRow("PLAIN"), "MAP,m,,,,0,7,9,11,13,0,0,,,"});
    const ScrScreen& plain = *manager->Find("PLAIN");
    EXPECT_EQ(plain.widgets[1]->Width(), 11);
    EXPECT_EQ(plain.widgets[1]->rect.top - plain.widgets[0]->rect.top, 9);
}

TEST_F(MapWidgetsTest, CtrlClicksCollectWaypointsAndAPlainClickPostsTheOrderThenCloses) {
    GameCommand order = Parse("moveto");
    order.flags |= CommandFlagNeedsPoint;
    order.unitId = 7;
    CScrObj& map = Open("CMDMAP");
    ASSERT_TRUE(manager->OpenCommandMap(order));
    points.ran.clear();
    plat::TrackKey(VK_LCONTROL, true, true);
    EXPECT_TRUE(ClickOn(map, 0.5, 0.1));
    EXPECT_TRUE(ClickOn(map, 0.25, 0.2));
    EXPECT_TRUE(ClickOn(map, 0.1, 0.3));
    EXPECT_TRUE(points.ran.empty()) << "Ctrl-clicks only collect";
    plat::TrackKey(VK_LCONTROL, false, true);
    EXPECT_TRUE(ClickOn(map, 0.75, 0.4));
    EXPECT_EQ(points.ran, (std::vector<std::string>{
                              "moveto forced @100,500 unit 7", "addwaypoint forced @200,250 unit 7",
                              "addwaypoint forced @300,100 unit 7",
                              "addwaypoint forced @400,750 unit 7", "close forced @0,0 unit -1"}));

    points.ran.clear();
    manager->OpenScreen("CMAP", -1);
    EXPECT_TRUE(ClickOn(map, 0.5, 0.5));
    EXPECT_EQ(points.ran, std::vector<std::string>{"close forced @0,0 unit -1"})
        << "a map opened without a new order posts nothing";
}

TEST_F(MapWidgetsTest, OnlyTheMapTakesTheWaitingOrderAndTheOtherWidgetsKeepTheirCommands) {
    Load({NewRow("CMAP"), "CMDMAP,m,,,,0,100,100,200,100,0,0,,,", ButtonRow("BUTTON", 400, "close"),
          CommandRow("setvar:$opened:1")});
    GameCommand order = Parse("moveto");
    order.flags |= CommandFlagNeedsPoint;
    order.unitId = 7;
    ASSERT_TRUE(manager->OpenCommandMap(order));
    points.ran.clear();
    manager->OpenScreen("CMAP", -1);
    EXPECT_EQ(points.ran, std::vector<std::string>{"setvar:$opened:1 @0,0 unit -2"})
        << "the opening command runs as written";

    points.ran.clear();
    EXPECT_TRUE(manager->ClickAt(405, 5));
    EXPECT_EQ(points.ran, std::vector<std::string>{"close forced @0,0 unit -1"})
        << "the close button posts no order";

    points.ran.clear();
    EXPECT_TRUE(ClickOn(*manager->Current()->widgets[1], 0.5, 0.5));
    EXPECT_EQ(points.ran, (std::vector<std::string>{"moveto forced @500,500 unit 7",
                                                    "close forced @0,0 unit -1"}));
}

TEST_F(MapWidgetsTest, ACourierMapQueuesThePendingPairOncePerPoint) {
    CScrObj& map = Open("COURMAP", "setvar:$sent:1,$picked,$couriershown,");
    VariableStore& variables = ScreenVariables();
    variables.ClearAssignments();
    variables.QueueAssignment("first", "kept");
    variables.QueueAssignment("go to %s", "point %s;%d");
    plat::TrackKey(VK_LCONTROL, true, true);
    EXPECT_TRUE(ClickOn(map, 0.5, 0.5));
    plat::TrackKey(VK_LCONTROL, false, true);
    EXPECT_TRUE(ClickOn(map, 0.25, 0.1));
    EXPECT_EQ(variables.PendingNames(),
              (std::vector<std::string>{"first", "go to 500-500", "go to 100-250"}));
    EXPECT_EQ(variables.PendingValues(),
              (std::vector<std::string>{"kept", "point %s;%d", "point %s;%d"}))
        << "a pattern that takes more than one text stands as written";
    EXPECT_EQ(points.ran, std::vector<std::string>{"setvar:$sent:1 forced @0,0 unit -1"});
    variables.ClearAssignments();
}

TEST_F(MapWidgetsTest, AReleaseOutsideAShownCourierMapEndsTheClick) {
    ScreenVariables().SetNumber("#couriershown", 1);
    CScrObj& courier = Open("COURMAP", "setvar:$sent:1,,,", "#couriershown == 1");
    ASSERT_TRUE(courier.visible);
    EXPECT_TRUE(manager->ClickAt(405, 5));
    EXPECT_TRUE(points.ran.empty()) << "the button beside it is not reached";

    ScreenVariables().SetNumber("#couriershown", 0);
    manager->OpenScreen("CMAP", -1);
    ASSERT_FALSE(courier.visible);
    EXPECT_TRUE(manager->ClickAt(405, 5));
    EXPECT_EQ(points.ran, std::vector<std::string>{"setvar:$beside:1 forced @0,0 unit -1"});

    CScrObj& command = Open("CMDMAP");
    EXPECT_EQ(command.EndHover(405, 5), 0) << "a command map lets other widgets take clicks";
}

TEST_F(MapWidgetsTest, ACourierMapHiddenByItsConditionDropsItsPointsAndNamesItsLink) {
    ScreenVariables().SetNumber("#couriershown", 1);
    auto& courier = static_cast<CScrCmdMap&>(
        Open("COURMAP", "setvar:$sent:1,$picked,$linked2,", "#couriershown == 1"));
    plat::TrackKey(VK_LCONTROL, true, true);
    EXPECT_TRUE(ClickOn(courier, 0.5, 0.5));
    EXPECT_EQ(courier.TextForName("$other"), "");
    EXPECT_EQ(courier.TextForName("#couriershown"), "$linked2");
    EXPECT_EQ(courier.points.size(), 1u) << "still shown";
    ScreenVariables().SetNumber("#couriershown", 0);
    EXPECT_EQ(courier.TextForName("#couriershown"), "$linked2");
    EXPECT_FALSE(courier.visible);
    EXPECT_TRUE(courier.points.empty());
}

TEST_F(MapWidgetsTest, TheIconSheetKeepsItsRowNumbersAndIsHandedToTheScreen) {
    Load({"NEW,ICONS,,,,0,50,60,400,300,0,0,,,", "MAPICONS,i,,,,0,4,2,16,12,0,0,,,"});
    ScrScreen& screen = *manager->Find("ICONS");
    CScrObj& icons = *screen.widgets[1];
    EXPECT_EQ(icons.rect.left, 4) << "the background does not move it";
    EXPECT_EQ(icons.rect.top, 2);
    EXPECT_EQ(icons.Width(), 16);
    GfxSprite sheet;
    icons.sprite = &sheet;
    EXPECT_FALSE(icons.IsOn(0)) << "never drawn itself";
    EXPECT_EQ(screen.mapIcons, &sheet);
    screen.Close();
    EXPECT_EQ(screen.mapIcons, nullptr);
}

} // namespace
