// The units on the map widgets: icon kinds, the widget position of a map
// point, and the overlay pass (levels, filters, couriers, markers, tooltips,
// the assigned area, way points and the objective box) drawn into a
// recording sink.
#include "game/battle/MapWidgetRect.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/units/CUnitBrig.h"
#include "tests/game/battle/ScreensFixture.h"

#include <limits>

namespace {

using namespace unittest;

class MapOverlaysTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        TheUnitList.currentUnitId = Named("B1")->m_id;
    }
    // Reset here too, so that a test which leaves early cannot carry the debug level into the next
    // one.
    void TearDown() override {
        DebugAlphaOmega = 0;
        ScreensFixture::TearDown();
    }
    // "name:frame" for an icon at a unit's place ("name/rider" for the
    // rider), "x,y:frame" elsewhere, "exact ..." and "outline l,t,r,b".
    std::string Describe(const OverlayCall& call) const {
        if (call.kind == OverlayCall::kOutline)
            return "outline " + std::to_string(call.rect.left) + "," +
                   std::to_string(call.rect.top) + "," + std::to_string(call.rect.right) + "," +
                   std::to_string(call.rect.bottom);
        // An icon is centred on its map point, so the middle of its rectangle gives back the pixel
        // that UnitPixel works out.
        const int x = (call.rect.left + call.rect.right) / 2;
        const int y = (call.rect.top + call.rect.bottom) / 2;
        std::string where = std::to_string(x) + "," + std::to_string(y);
        // The loop does not stop at a match: of several units on one pixel the last in the roster
        // gives the name, and the rider, checked afterwards, goes before them all.
        for (const CUnit* unit : TheUnitList.roster) {
            if (UnitPixel(*unit) == std::make_pair(x, y))
                where = unit->m_idName;
        }
        if (UnitPixel(*rider) == std::make_pair(x, y))
            where = "rider";
        return (call.kind == OverlayCall::kExact ? "exact " : "") + where + ":" +
               std::to_string(call.frame);
    }
    // Works out the expected pixel apart from the code under test: the axes are swapped, 10 map
    // units make a pixel, and adding 0.5 before the cut rounds halves up. Map 4000, 2000 becomes
    // pixel 200,400.
    static std::pair<int, int> UnitPixel(const CUnit& unit) {
        const FixedVec2 at = unit.Location();
        return {static_cast<int>(FixedPos::ToDouble(at.y) / 10 + 0.5),
                static_cast<int>(FixedPos::ToDouble(at.x) / 10 + 0.5)};
    }
    // Every call draws afresh, so a test can change one setting and compare the two lists.
    std::vector<std::string> Described() {
        std::vector<std::string> out;
        for (const OverlayCall& call : Draw())
            out.push_back(Describe(call));
        return out;
    }
    // Matches the whole string, so "exact 50,50:14" is not found as "50,50:14".
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(MapOverlaysTest, IconKindsFollowKeyBranchMoraleAndCommand) {
    struct Case {
        const char* unit;
        const char* player;
        bool check;
        int32_t kind;
    };
    // The same unit is asked about under different player keys. B1R1, GUNS and HORSE are
    // commandable for DIV but plain for a brigade commander who is not above them, and E1 turns
    // from unseen to infantry once the check is off.
    const Case cases[] = {
        {"DIV", "DIV", true, kIconOwnUnit},
        {"E1", "DIV", true, kIconUnseenEnemy},
        {"E1", "DIV", false, kIconInfantry},
        {"SIDE", "DIV", true, kIconTopCommander},
        {"ARMY", "DIV", true, kIconTopCommander},
        {"CORPS", "DIV", true, kIconDivision},
        {"DIV", "B1", true, kIconBrigade},
        {"B1", "DIV", true, kIconLowCommander},
        {"WAGON", "DIV", true, kIconWagon},
        {"RIDER", "DIV", true, kIconCourier},
        {"B1R1", "DIV", true, kIconInfantryCommandable},
        {"B1R1", "B2", true, kIconInfantry},
        {"GUNS", "DIV", true, kIconArtilleryCommandable},
        {"GUNS", "B1", true, kIconArtillery},
        {"HORSE", "DIV", true, kIconCavalryCommandable},
        {"HORSE", "B1", true, kIconCavalry},
    };
    for (const Case& c : cases) {
        App.playerKey = Named(c.player)->m_key;
        EXPECT_EQ(UnitMapIconKind(*Named(c.unit), c.check), c.kind)
            << c.unit << " for " << c.player;
    }
    App.playerKey = Named("DIV")->m_key;
    // B1R2 is infantry that DIV may command, yet level 2 of attribute 8 gives the low-morale icon,
    // so morale goes before the commandable kind.
    Named("B1R2")->m_attrLevel[8] = 2;
    EXPECT_EQ(UnitMapIconKind(*Named("B1R2"), true), kIconLowMorale);
    Named("E1")->m_seen = true;
    EXPECT_EQ(UnitMapIconKind(*Named("E1"), true), kIconInfantry);
}

TEST_F(MapOverlaysTest, FramesOutsideTheSheetDrawNothing) {
    // Army 1 uses the kind itself as the frame, and army 2 adds kMapIconsPerSide. Any army the
    // sheet has no half for gives -1, which callers must not draw.
    EXPECT_EQ(MapIconFrame(sheet, 1, kIconWagon), kIconWagon);
    EXPECT_EQ(MapIconFrame(sheet, 2, kIconWagon), kMapIconsPerSide + kIconWagon);
    EXPECT_EQ(MapIconFrame(sheet, 0, kIconWagon), -1) << "army byte 0";
    EXPECT_EQ(MapIconFrame(sheet, 3, kIconWagon), -1) << "a third army on a two-sided sheet";
    RecordingIconSink sink;
    // The first level of the key is the army. With 0 and then 3 in it the frame is -1, and the
    // sink must stay empty after both calls.
    Named("B1R1")->m_key.levels[0] = 0;
    DrawUnitMapIcon(kIconAutomatic, *Named("B1R1"), 0, {}, &sheet, true, sink);
    Named("B1R1")->m_key.levels[0] = 3;
    DrawUnitMapIcon(kIconAutomatic, *Named("B1R1"), 0, {}, &sheet, true, sink);
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(MapOverlaysTest, WidgetRectsRunMapXDownAndRoundHalvesUp) {
    const FixedPos extent = FixedPos::FromInt(8000);
    SpriteRect out;
    // The widget is 800 wide and starts at 10, so map y 8000, the full extent, lands at 10 + 800 =
    // 810. Map x 0 stays at the top, 20.
    ASSERT_TRUE(MapPosToWidgetRect(out, {10, 20, 810, 420}, {FixedPos{}, extent}, nullptr));
    EXPECT_EQ(std::make_pair(out.left, out.top), std::make_pair(810, 20)) << "top right corner";
    struct Case {
        int mapY;
        int32_t x;
    };
    // A widget 5 pixels wide: 1600 map units a pixel.
    for (const Case c : {Case{800, 1}, Case{2400, 2}, Case{799, 0}, Case{4000, 3}}) {
        // 800 / 1600 is 0.5 and goes up to 1, while 799 falls just short and stays 0. 2400 gives
        // 1.5 and so 2, and 4000 gives 2.5 and so 3.
        MapPosToWidgetRect(out, {0, 0, 5, 5}, {FixedPos{}, FixedPos::FromInt(c.mapY)}, nullptr);
        EXPECT_EQ(out.left, c.x) << c.mapY;
    }
    // 4020 * 200 / 8000 is exactly 100.5. Taking 4020 / 8000 = 0.5025 first, in binary floating
    // point, can land just under the half and give 100.
    MapPosToWidgetRect(out, {0, 0, 200, 200}, {FixedPos{}, FixedPos::FromInt(4020)}, nullptr);
    EXPECT_EQ(out.left, 101) << "an exact half that binary fractions miss";
    // With a sprite the rectangle is centred on the point: pixel 200,400 less and plus half of a
    // 16-pixel icon.
    MapPosToWidgetRect(out, {0, 0, 800, 800}, At(4000, 2000), &sheet);
    EXPECT_EQ(std::vector<int32_t>({out.left, out.top, out.right, out.bottom}),
              std::vector<int32_t>({192, 392, 208, 408}));
}

TEST_F(MapOverlaysTest, WidgetRectsSaturateAndNeedAMapExtent) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    SpriteRect out;
    // The widget's width alone, kMax - kMin, does not fit in 32 bits, and the point lies at twice
    // the map extent. The centre is held at kMax, so the left edge is kMax - 8, and the right
    // edge, which would pass the limit, is held at kMax too.
    ASSERT_TRUE(MapPosToWidgetRect(out, {kMin, kMin, kMax, kMax}, At(16000, 16000), &sheet));
    EXPECT_EQ(std::vector<int32_t>({out.left, out.top, out.right, out.bottom}),
              std::vector<int32_t>({kMax - 8, kMax - 8, kMax, kMax}));
    // Without an extent there is nothing to divide by: the call returns false, but it still
    // overwrites the old rectangle with the widget's corner.
    MapSize = 0;
    out = {1, 2, 3, 4};
    EXPECT_FALSE(MapPosToWidgetRect(out, {0, 0, 800, 800}, At(10, 10), &sheet));
    EXPECT_EQ(std::vector<int32_t>({out.left, out.top, out.right, out.bottom}),
              std::vector<int32_t>({0, 0, 0, 0}))
        << "the widget's corner";
    EXPECT_TRUE(Draw().empty()) << "nothing drawn without a map extent";
}

TEST_F(MapOverlaysTest, LevelZeroDrawsEveryUnitWhereItIsThenTheOwnUnitOnTop) {
    SetDifficulty(0);
    // The last-seen place differs from the true one, so E1 being listed by name shows that level 0
    // ignores it.
    Named("E1")->m_lastSeenPos = At(1000, 1000);
    // The roster is drawn from its end to its start, so SIDE comes last of the 17. The own unit is
    // left out of that run and drawn after it, to lie on top. The markers follow: B1's
    // destination, frame 13 at DIV's place and frame 13 at 700,700.
    const std::vector<std::string> expected = {
        "E1:26",   "HORSE:21", "CAVHQ:3", "rider:11", "GUNS:19", "ARTY:3", "B2R2:5",
        "B2R1:5",  "B2:3",     "WAGON:6", "B1R3:5",   "B1R2:5",  "B1R1:5", "B1:3",
        "CORPS:1", "ARMY:0",   "SIDE:0",  "DIV:13",   "B1:14",   "DIV:13", "700,700:13"};
    EXPECT_EQ(Described(), expected);
}

TEST_F(MapOverlaysTest, HigherLevelsHideTheEnemyAndLevelFourShowsOnlyTheOwnUnit) {
    Named("E1")->m_lastSeenPos = At(1000, 1000);
    SetDifficulty(1);
    std::vector<std::string> calls = Described();
    // Frame 34 is 22 + 12, the unseen icon in the second army's half, and 100,100 is the last-seen
    // place at 10 units a pixel. Once E1 is seen, both the place and the kind become the true
    // ones.
    EXPECT_EQ(calls.at(0), "100,100:34") << "an unseen enemy at its last-seen place";
    Named("E1")->m_seen = true;
    EXPECT_EQ(Described().at(0), "E1:26");
    SetDifficulty(5);
    EXPECT_EQ(Described(), (std::vector<std::string>{"DIV:13", "B1:14", "DIV:13", "700,700:13"}));
    // The difficulty is still 5: replay mode overrides it and brings back all 21 calls, 17 units
    // and the closing four.
    App.replayMode = true;
    EXPECT_EQ(Described().size(), 21u) << "replay playback shows everything";
    App.replayMode = false;
    // The debug switch gives level 0 even though the difficulty is still 5.
    DebugAlphaOmega = 1;
    EXPECT_EQ(MapOverlayLevel(), 0);
    DebugAlphaOmega = 0;
    SetDifficulty(7);
    FindOption("minimap")->value = 4;
    EXPECT_EQ(MapOverlayLevel(), 4) << "custom difficulty takes the minimap option";
}

TEST_F(MapOverlaysTest, LevelsOneAndThreeShowOnlyUnitsNearTheOwnUnitButTheCurrentOne) {
    // 2 map units a yard: level 3 reaches 800 units, level 1 1000.
    for (CUnit* unit : TheUnitList.roster)
        Place(*unit, 7000, 7000);
    // From here B1R1, B1R2 and B1R3 are 800, 900 and 1000 units away, so the first and last stand
    // exactly on the two limits and show that a unit at the limit is still drawn.
    Place(*Named("DIV"), 4000, 2000);
    Place(*Named("B1R1"), 4000, 2800);
    Place(*Named("B1R2"), 4000, 2900);
    Place(*Named("B1R3"), 4000, 3000);
    // Far outside both limits, but B1 is the current unit and must still show. Its destination
    // does not move with it, so the marker stays at 300,300.
    Place(*Named("B1"), 100, 100);
    Named("E1")->m_seen = true;
    // Takes the rider out of the lists, which leaves 20 calls at level 2 instead of 21.
    rider->m_outOfPlay = true;
    struct Case {
        int32_t difficulty;
        std::vector<std::string> units;
    };
    const Case cases[] = {
        {3, {"B1R1:5", "B1:3", "DIV:13", "300,300:14", "DIV:13"}},
        {2, {}},
    };
    for (const Case& c : cases) {
        SetDifficulty(c.difficulty);
        std::vector<std::string> calls = Described();
        // Drops the marker at 700,700. The parked units share that pixel, so Describe would give
        // it a unit's name. That leaves 19 calls at level 2.
        calls.pop_back();
        if (c.units.empty())
            EXPECT_EQ(calls.size(), 19u) << "level 2 shows all";
        else
            EXPECT_EQ(calls, c.units);
    }
    FindOption("minimap")->value = 1;
    SetDifficulty(7);
    std::vector<std::string> calls = Described();
    EXPECT_TRUE(Has(calls, "B1R3:5") && Has(calls, "B1R2:5")) << "level 1 reaches farther";
}

TEST_F(MapOverlaysTest, ACourierDrawsTheRidersWhoseRouteIsShown) {
    SetDifficulty(0);
    // RIDER is the courier unit in the roster, and the fixture's rider is the man who carries the
    // order. Only the man gets an icon, and only while he has a recipient and is on the map.
    CUnit& couriers = *Named("RIDER");
    EXPECT_FALSE(Has(Described(), "RIDER:11")) << "the courier unit itself is never drawn";
    EXPECT_TRUE(Has(Described(), "rider:11"));
    rider->m_recipientId = -1;
    EXPECT_FALSE(Has(Described(), "rider:11"));
    rider->m_recipientId = Named("B1")->m_id;
    // Map x 9000 is past the extent of 8000. The recipient is valid again, so the place alone
    // hides him.
    Place(*rider, 9000, 100);
    EXPECT_FALSE(Has(Described(), "rider:11")) << "off the map";
    (void)couriers;
}

TEST_F(MapOverlaysTest, TooltipsNameTheLastIconUnderTheMouse) {
    SetDifficulty(0);
    CUnit& div = *Named("DIV");
    CUnit& b1 = *Named("B1");
    auto labelOf = [](CUnit& unit) {
        std::string label;
        unit.FormatLabel(label);
        return label;
    };
    struct Case {
        FixedVec2 mouse;
        std::string tip;
    };
    // Moved away from the other icons, so that its label alone is under the mouse.
    Place(*Named("B1R1"), 100, 100);
    // DIV and B1 each have a marker on top of their own icon, and the marker's text wins because
    // it is drawn later. B1R1 has no marker and shows its plain label.
    const Case cases[] = {
        {div.Location(), labelOf(div) + " (#{IDS_Orders_Dest})"},
        {b1.Location(), labelOf(b1) + " (#{IDS_Destination})"},
        {Named("B1R1")->Location(), labelOf(*Named("B1R1"))},
        {At(7000, 7000), "#{IDS_Current_Location}"},
    };
    for (const Case& c : cases) {
        request.mouse = Pixel(static_cast<int>(FixedPos::ToInt(c.mouse.x)),
                              static_cast<int>(FixedPos::ToInt(c.mouse.y)));
        Draw();
        EXPECT_EQ(tooltip, c.tip);
        EXPECT_EQ(tooltipRect.right - tooltipRect.left, 16);
    }
    request.mouse = {-50, -50};
    // The text is filled in beforehand and passed straight to the overlay pass, so it would show
    // any write made without an icon under the mouse.
    tooltip = "kept";
    RecordingIconSink sink;
    DrawOrderOverlaysTo(TheUnitList, request, tooltip, tooltipRect, sink);
    EXPECT_EQ(tooltip, "kept") << "nothing under the mouse leaves the tip";
}

TEST_F(MapOverlaysTest, AreaWaypointsAndObjectiveBoxOfTheCurrentUnit) {
    SetDifficulty(5);
    CUnitBrig& b1 = *Hq("B1");
    // The corners come as largest x, smallest y, smallest x, largest y. With the axes swapped and
    // 10 units a pixel, they give the outline 100,100,500,300.
    b1.m_taskArea = {FixedPos::FromInt(3000), FixedPos::FromInt(1000), FixedPos::FromInt(1000),
                     FixedPos::FromInt(5000)};
    b1.m_taskPoint = At(2000, 6000);
    const std::vector<FixedVec2> waypoints = {At(500, 500), At(600, 700)};
    request.waypoints = &waypoints;
    struct Case {
        int32_t taskKind;
        std::vector<std::string> calls;
    };
    // Task kind 2 draws only the area, 5 only the objective box and 3 both. The area comes first,
    // so it lies under the icons, and the objective comes last. Its icon covers 592..608 by
    // 192..208, and 3 pixels more on each side give 589,189,611,211.
    const Case cases[] = {
        {2,
         {"outline 100,100,500,300", "DIV:13", "B1:14", "DIV:13", "700,700:13", "exact 50,50:14",
          "exact 70,60:14"}},
        {3,
         {"outline 100,100,500,300", "DIV:13", "B1:14", "DIV:13", "700,700:13", "exact 50,50:14",
          "exact 70,60:14", "600,200:16", "outline 589,189,611,211"}},
        {5,
         {"DIV:13", "B1:14", "DIV:13", "700,700:13", "exact 50,50:14", "exact 70,60:14",
          "600,200:16", "outline 589,189,611,211"}},
    };
    for (const Case& c : cases) {
        b1.m_taskKind = c.taskKind;
        EXPECT_EQ(Described(), c.calls) << c.taskKind;
    }
    request.mouse = Pixel(600, 700);
    Draw();
    EXPECT_EQ(tooltip, "#{IDS_WAYPOINT}");
    // The loop ended on task kind 5, so the objective box is still drawn here and can be hit.
    request.mouse = Pixel(2000, 6000);
    Draw();
    std::string label;
    b1.FormatLabel(label);
    EXPECT_EQ(tooltip, label + " (#{IDS_Orders_Dest})");
}

TEST_F(MapOverlaysTest, TheMapEdgeHoldsUnitsButNotTheObjectiveBox) {
    SetDifficulty(0);
    CUnitBrig& b1 = *Hq("B1");
    b1.m_taskKind = 5;
    // Map x 0 is the very edge. A unit there is drawn, as B1R1 shows at 0, 8000, but the objective
    // is not, though its task kind asks for it.
    b1.m_taskPoint = At(0, 4000);
    Place(*Named("B1R1"), 0, 8000);
    const std::vector<std::string> calls = Described();
    EXPECT_TRUE(Has(calls, "B1R1:5"));
    EXPECT_FALSE(Has(calls, "400,0:16"));
    // One unit past the extent is enough to drop the icon, while 8000 itself still counts as on
    // the map.
    Place(*Named("B1R1"), 0, 8001);
    EXPECT_FALSE(Has(Described(), "B1R1:5")) << "beyond the extent";
    Named("B1R2")->m_hidden = true;
    EXPECT_FALSE(Has(Described(), "B1R2:5")) << "not active";
}

TEST_F(MapOverlaysTest, PassesNeedingMissingUnitsAreSkipped) {
    Hq("B1")->m_taskKind = 3;
    Hq("B1")->m_taskPoint = At(2000, 6000);
    // Takes away both the current unit and the own unit. The key is changed as well, so that the
    // own unit cannot be found again through it.
    TheUnitList.currentUnitId = -1;
    TheUnitList.playerUnit = nullptr;
    App.playerKey.levels[1] = 9;
    SetDifficulty(0);
    const std::vector<FixedVec2> waypoints = {At(500, 500)};
    request.waypoints = &waypoints;
    const std::vector<std::string> calls = Described();
    // The list opens with a roster unit: B1 still has task kind 3, but without a current unit its
    // outline is not drawn first.
    EXPECT_EQ(calls.front(), "E1:26") << "no current unit: no area";
    EXPECT_FALSE(Has(calls, "B1:14")) << "no marker";
    EXPECT_FALSE(Has(calls, "600,200:16")) << "no objective box";
    EXPECT_EQ(calls.back(), "exact 50,50:14") << "no own unit: the first roster unit stands in";
    // After this, unit pointers taken earlier must not be used, so nothing is looked up by name
    // any more.
    TheUnitList.DeleteAllUnits();
    EXPECT_TRUE(Draw().empty()) << "an empty roster draws nothing";
}

} // namespace
