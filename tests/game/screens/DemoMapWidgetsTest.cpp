// The map widgets in the headless demo battle: a click on the map moves the
// camera, and an order that needs a map point goes from a screen button
// through the command map to the unit, which marches there.
#include "engine/scene/QVCamera.h"
#include "game/app/shared/CommandMap.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/GroundHeight.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/widgets/ScrMap.h"
#include "platform/win32/VirtualKeys.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <cmath>
#include <iterator>
#include <string>

namespace {

// An order screen with a button giving "moveto" with the 'M' flag, the
// command map, and a screen with the plain map.
constexpr const char* kScreens = "Keyword,Name\n"
                                 "NEW,ORDERS,,,,0,0,0,1024,768,0,0,,,\n"
                                 "BUTTON,go,,,,0,10,10,50,20,0,0,,,Mmoveto\n"
                                 "NEW,CMAP,,,,0,0,0,1024,768,0,0,,,\n"
                                 "CMDMAP,m,,,,0,100,100,512,512,0,0,,,\n"
                                 "NEW,VIEW,,,,0,0,0,1024,768,0,0,,,\n"
                                 "MAP,m,,,,0,100,100,400,400,0,0,,,\n";

// Puts the small screen table above over a running demo battle and connects orders that need a
// point to the command map.
class DemoMapWidgetsTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        ASSERT_TRUE(Start("Demo", 0, 1));
        Run(60);
        // The define is written in lower case while the screen is called CMAP, so the tests also
        // rely on a lookup that ignores case.
        IniSetString(RuleDefines, "Defines", "CommandMap", "cmap");
        if (!TheScreens.fonts)
            TheScreens.fonts = std::make_unique<GameFonts>();
        TheScreens.ReadScreenTable(kScreens, "gscreens.csv");
        // Without this opener an order flagged as needing a point would have no command map to go
        // to.
        InstallCommandMapOpener(
            [](const GameCommand& command) { return TheScreens.OpenCommandMap(command); });
    }
    void TearDown() override {
        // Removed before the screens are unloaded, so that no order can reach a screen that is
        // gone.
        InstallCommandMapOpener(nullptr);
        TheScreens.UnloadScreens();
        HeadlessGame::TearDown();
    }
    // Index 1 is the first widget row below the screen's NEW row. The cast is unchecked, so the
    // screen must be one whose row is MAP or CMDMAP.
    static CScrMap& MapOf(const std::string& screen) {
        return static_cast<CScrMap&>(*TheScreens.Find(screen)->widgets[1]);
    }
    // Takes the first roster unit the player may command that still has men, and returns null if
    // there is none, which callers must check.
    static CUnit* CommandableUnit() {
        for (CUnit* unit : TheUnitList.roster) {
            if (unit && unit->PlayerCanCommand() && unit->m_menNow > 0)
                return unit;
        }
        return nullptr;
    }
    static double Distance(FixedVec2 a, FixedVec2 b) {
        return std::hypot(FixedPos::ToDouble(a.x) - FixedPos::ToDouble(b.x),
                          FixedPos::ToDouble(a.y) - FixedPos::ToDouble(b.y));
    }
};

TEST_F(DemoMapWidgetsTest, AClickAtTheCentreMovesTheCameraOverTheMiddleOfTheMap) {
    ASSERT_GT(MapSize, 0);
    ASSERT_NE(TheMap.camera, nullptr);
    TheScreens.OpenScreen("VIEW", -1);
    const CScrMap& map = MapOf("VIEW");
    // The middle of the widget must map to the middle of the world, so the camera's ground point
    // is compared exactly, in raw fixed-point values.
    ASSERT_TRUE(TheScreens.ClickAt((map.rect.left + map.rect.right) / 2,
                                   (map.rect.top + map.rect.bottom) / 2));
    const FixedVec2 middle = FixedVec2::FromInts(MapSize / 2, MapSize / 2);
    EXPECT_EQ(TheMap.cameraGround.x.raw, middle.x.raw);
    EXPECT_EQ(TheMap.cameraGround.y.raw, middle.y.raw);
    FixedPos ground;
    GroundHeightAt(TheMap, ground, middle);
    // The camera's y is its height: the ground height under the point plus 200.
    EXPECT_FLOAT_EQ(TheMap.camera->GetPosition()->y,
                    static_cast<float>(FixedPos::ToDouble(ground) + 200.0));
    TheScreens.PopScreen();
}

TEST_F(DemoMapWidgetsTest, AButtonOrderNeedingAPointGoesThroughTheCommandMapAndTheUnitMarches) {
    CUnit* unit = CommandableUnit();
    ASSERT_NE(unit, nullptr);
    TheUnitList.SelectUnit(*unit);
    const FixedVec2 start = unit->Location();

    TheScreens.OpenScreen("ORDERS", -1);
    const RECT button = TheScreens.Find("ORDERS")->widgets[1]->rect;
    // Clicks five pixels inside the corner of the button, well within its area.
    ASSERT_TRUE(TheScreens.ClickAt(button.left + 5, button.top + 5));
    ASSERT_NE(TheScreens.Current(), nullptr);
    ASSERT_EQ(TheScreens.Current()->name, "CMAP") << "the button's order opened the command map";

    // A point 1200 units from the unit, toward the middle of the map.
    CScrMap& map = MapOf("CMAP");
    const double size = MapSize;
    // Each axis moves 1200 toward the middle, so the point does not run off the near edge. The
    // straight distance is about 1697.
    const double towardX = FixedPos::ToDouble(start.x) < size / 2 ? 1200.0 : -1200.0;
    const double towardY = FixedPos::ToDouble(start.y) < size / 2 ? 1200.0 : -1200.0;
    // The axes are swapped between map and screen: the map's y runs across the widget and its x
    // runs down. A y at a quarter of the map size lands a quarter of the way across.
    const int32_t x = map.rect.left + static_cast<int32_t>((FixedPos::ToDouble(start.y) + towardY) /
                                                           size * map.Width());
    const int32_t y = map.rect.top + static_cast<int32_t>((FixedPos::ToDouble(start.x) + towardX) /
                                                          size * map.Height());
    FixedVec2 target;
    // Asks the widget which map point this pixel stands for. Whole pixels lose precision, so the
    // order is compared with this point and not with the exact sum above.
    ASSERT_TRUE(map.MapPointAt(x, y, target));
    ASSERT_TRUE(TheScreens.ClickAt(x, y));
    EXPECT_TRUE(TheScreens.Current() == nullptr || TheScreens.Current()->name != "CMAP")
        << "the command map closed";

    EXPECT_EQ(unit->m_destination.position.x.raw, target.x.raw);
    EXPECT_EQ(unit->m_destination.position.y.raw, target.y.raw);
    const double before = Distance(start, target);
    Run(1800);
    // The margin of 20 units rules out small shifts in place without fixing a marching speed.
    EXPECT_LT(Distance(unit->Location(), target), before - 20.0)
        << "the unit marches toward the clicked point";
}

TEST_F(DemoMapWidgetsTest, CtrlClicksThenAClickSendTheUnitThroughThePointsInClickOrder) {
    CUnit* unit = CommandableUnit();
    ASSERT_NE(unit, nullptr);
    TheUnitList.SelectUnit(*unit);
    TheScreens.OpenScreen("ORDERS", -1);
    const RECT button = TheScreens.Find("ORDERS")->widgets[1]->rect;
    ASSERT_TRUE(TheScreens.ClickAt(button.left + 5, button.top + 5));
    ASSERT_NE(TheScreens.Current(), nullptr);
    ASSERT_EQ(TheScreens.Current()->name, "CMAP");

    CScrMap& map = MapOf("CMAP");
    const POINT clicks[] = {{200, 200}, {260, 220}, {300, 300}, {240, 330}};
    std::vector<FixedVec2> points;
    for (size_t i = 0; i < std::size(clicks); ++i) {
        const bool last = i + 1 == std::size(clicks);
        // Left Ctrl counts as held for the first three clicks and is released for the fourth. The
        // plain click therefore ends the order, and no held key is left for later tests.
        plat::TrackKey(VK_LCONTROL, !last, true);
        const int32_t x = map.rect.left + clicks[i].x;
        const int32_t y = map.rect.top + clicks[i].y;
        // The slot is added first because MapPointAt writes its result into it by reference.
        points.emplace_back();
        ASSERT_TRUE(map.MapPointAt(x, y, points.back()));
        ASSERT_TRUE(TheScreens.ClickAt(x, y));
        // The map has to stay open after each Ctrl click and close after the plain one.
        EXPECT_EQ(TheScreens.Current() != nullptr && TheScreens.Current()->name == "CMAP", !last)
            << "open until the plain click, " << i;
    }
    // The unit passes the points in click order and ends at the last.
    ASSERT_EQ(unit->m_waypoints.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(unit->m_waypoints[i].x.raw, points[i].x.raw) << i;
        EXPECT_EQ(unit->m_waypoints[i].y.raw, points[i].y.raw) << i;
    }
    EXPECT_EQ(unit->m_destination.position.x.raw, points[3].x.raw);
    EXPECT_EQ(unit->m_destination.position.y.raw, points[3].y.raw);
}

} // namespace
