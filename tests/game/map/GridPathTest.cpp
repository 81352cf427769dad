// Road routes over text pictures of the cell grid: way points, failures,
// the road cell nearest to a position and the "-pathcheck" run.
#include "game/map/GridPath.h"
#include "game/map/PlantMapCells.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;

// 32 x 32 cells of 64 units; '.' grass, 'r' road, 'w' the water brush 25,
// 'f' a fort.
class GridPathTest : public MapFixture {
protected:
    // Each test draws a road network as text, Load turns it into brushes, cells and the road data
    // of PlantMapCells, and Route or FindRoad then asks for a way through it. The flat terrain
    // must exist before Load, and its 32 samples of 64 units make a 2048-unit map, so a
    // 32-character picture gives 64-unit cells.
    void SetUp() override {
        MapFixture::SetUp();
        MakeTerrain(32, 64, [](int32_t, int32_t) { return uint16_t{0}; });
    }
    // Rows of the picture are cell x; unlisted cells are grass.
    void Load(const std::vector<std::pair<int, std::string>>& rows,
              const std::vector<std::string>& forts = {}) {
        // Each text overwrites its row from y = 0 on and leaves the rest grass. A text over 32
        // characters would make its row longer than the others.
        Picture picture(32, std::string(32, '.'));
        for (const auto& [x, text] : rows) {
            picture[static_cast<size_t>(x)].replace(0, text.size(), text);
        }
        LoadMapFromText(MapCsv({Brush("Grass", 0, "1.0"), Brush("Road", 1, "1.5")}, {}, forts),
                        picture, {{'.', 0}, {'r', 1}, {'w', 25}, {'f', 40}});
        // This comes after the load because it works on the cells and brushes that the load has
        // just filled.
        PlantMapCells();
    }
    static FixedVec2 Corner(int x, int y) {
        FixedVec2 p;
        CellToPos(p, {x, y});
        return p;
    }
    static FixedVec2 Centre(int x, int y) {
        FixedVec2 p;
        CellCentre(p, {x, y});
        return p;
    }
    // A point inside the cell, away from its corner.
    static FixedVec2 In(int x, int y) { return Centre(x, y); }
    // A new finder for every call keeps one search from seeing the state of the last. The finder
    // is given the address of the caller's list, so way points are added to what the list already
    // holds.
    static bool Route(int mover, FixedVec2 from, FixedVec2 to, std::vector<FixedVec2>& out) {
        GridPathFinder finder(mover);
        finder.Start(from, &out, to);
        return FindPath(finder);
    }
};

TEST_F(GridPathTest, SameCellIsFoundWithoutWayPoints) {
    Load({{3, "rrrr"}});
    std::vector<FixedVec2> out;
    // The start is the cell's centre and the goal its corner, so the two positions differ and only
    // their cells are equal.
    EXPECT_TRUE(Route(0, In(3, 1), Corner(3, 1), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(GridPathTest, StraightRoadsGetAWayPointAtLeastEveryTenthCell) {
    // Along y: the run's line is horizontal; along x its slope is the
    // largest value and the products wrap back to the offset.
    Picture alongX(32, std::string(32, '.'));
    for (int x = 2; x <= 26; ++x) {
        alongX[static_cast<size_t>(x)][5] = 'r';
    }
    std::vector<std::pair<int, std::string>> rows;
    for (int x = 0; x < 32; ++x) {
        rows.emplace_back(x, alongX[static_cast<size_t>(x)]);
    }
    // The rows were added in order of x, so entry 29 is row 29. The new text is 2 + 25 + 5 = 32
    // characters and puts road on y = 2 to 26.
    rows[29] = {29, std::string(2, '.') + std::string(25, 'r') + "....."};
    Load(rows);
    std::vector<FixedVec2> out;
    ASSERT_TRUE(Route(0, In(2, 5), In(26, 5), out));
    // The list opens with the centre of the start cell and ends with the corner of (25, 5), one
    // cell short of the goal (26, 5). The points between lie at x = 5 and 15, so the gaps are 3,
    // 10 and 10 cells.
    EXPECT_EQ(out,
              (std::vector<FixedVec2>{Centre(2, 5), Centre(5, 5), Centre(15, 5), Corner(25, 5)}));
    out = {Corner(0, 0)};
    ASSERT_TRUE(Route(0, In(29, 2), In(29, 26), out));
    EXPECT_EQ(out, (std::vector<FixedVec2>{Corner(0, 0), Centre(29, 2), Centre(29, 5),
                                           Centre(29, 15), Corner(29, 25)}))
        << "way points follow what the caller had";
}

TEST_F(GridPathTest, BendsAndRoutesFromTheCornerCell) {
    // The two arms meet only in cell (0, 0), so a route from (5, 0) to (0, 5) has to turn there.
    Load({{0, "rrrrrr"}, {1, "r"}, {2, "r"}, {3, "r"}, {4, "r"}, {5, "r"}});
    std::vector<FixedVec2> out;
    ASSERT_TRUE(Route(0, In(0, 0), In(0, 5), out));
    EXPECT_EQ(out, (std::vector<FixedVec2>{Centre(0, 0), Corner(0, 4)}));
    out.clear();
    ASSERT_TRUE(Route(0, In(5, 0), In(0, 5), out));
    // Only the two ends of the bent route are fixed; the number of points around the bend is left
    // open.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.front(), Centre(5, 0));
    EXPECT_EQ(out.back(), Corner(0, 4));
    EXPECT_EQ(CountInLog("Path Failed"), 0);
}

TEST_F(GridPathTest, AGoalOffTheRoadsFailsAndLogs) {
    // Both ends are road, but the grass at y = 4 cuts them apart. The second query below fails for
    // another reason: its goal is grass.
    Load({{3, "rrrr.rr"}});
    std::vector<FixedVec2> out{Corner(1, 1)};
    EXPECT_FALSE(Route(0, In(3, 0), In(3, 6), out));
    EXPECT_EQ(out, std::vector<FixedVec2>{Corner(1, 1)}) << "the result is left as it was";
    EXPECT_EQ(CountInLog("Path Failed (3,0) to (3,6)"), 1);
    EXPECT_FALSE(Route(0, In(3, 0), In(8, 8), out)) << "grass goal";
}

TEST_F(GridPathTest, WaterIsCrossedByMoverOneOnly) {
    Load({{3, "rrwwrr"}});
    std::vector<FixedVec2> out;
    EXPECT_FALSE(Route(0, In(3, 0), In(3, 5), out));
    EXPECT_TRUE(Route(1, In(3, 0), In(3, 5), out));
    EXPECT_TRUE(Route(2, In(10, 10), In(20, 20), out)) << "other movers cross everything";
}

TEST_F(GridPathTest, PosToCellTruncatesThenWraps) {
    Load({});
    CellXY cell;
    // -32 / 64 is -0.5, which rounding down would turn into -1 and so into cell 31. 2112 / 64 is
    // 33, and 33 wraps on 32 cells to 1.
    PosToCell(cell, {FixedPos::FromInt(-32), FixedPos::FromInt(64 * 32 + 64)});
    EXPECT_EQ(cell.x, 0) << "-0.5 cells truncates toward zero";
    EXPECT_EQ(cell.y, 1) << "map size + 1 cell wraps";
}

TEST_F(GridPathTest, FindRoadKeepsAUsableCellElseTakesTheNearestRoadPoint) {
    Load({{3, "rrww"}, {20, "....r"}});
    FixedVec2 out;
    GridPathFinder dry(0);
    EXPECT_TRUE(FindRoad(dry, In(3, 1), out));
    EXPECT_EQ(out, Corner(3, 1));
    // Besides the position, the call leaves the chosen cell in the finder as its start.
    EXPECT_EQ(dry.start.x, 3);
    GridPathFinder wet(1);
    EXPECT_TRUE(FindRoad(wet, In(3, 2), out));
    EXPECT_EQ(out, Corner(3, 2)) << "brush 25 is usable for mover 1";
    EXPECT_TRUE(FindRoad(dry, In(18, 4), out));
    EXPECT_EQ(out, Corner(20, 4));
    // Water at (3, 3) is three cells away and the road at (3, 1) five, so taking the nearest point
    // without regard to the mover would give the wrong one.
    EXPECT_TRUE(FindRoad(dry, In(3, 6), out));
    EXPECT_EQ(out, Corner(3, 1)) << "water points are not roads for mover 0";

    ResetMap();
    MakeTerrain(32, 64, [](int32_t, int32_t) { return uint16_t{0}; });
    Load({});
    EXPECT_FALSE(FindRoad(dry, In(7, 8), out));
    EXPECT_EQ(CountInLog("Find Road Failed: 7,8"), 1);
}

TEST_F(GridPathTest, NearestRoadPointFilters) {
    // Seen from (6, 4), the water lies 128 units away, the road about 362 and the nearest fort
    // cell about 264. All are within the 400 searched, so the filter decides which is found.
    Load({{2, "r"}, {4, "....w"}, {10, "ffff"}},
         {"Redoubt,40,0,40,640,64", "FIRING LINE,40,100,0,0,10,0,0,10,10"});
    // The last two cases differ only in the side asked for: the fort is found for its holder, side
    // 1, and not for side 0.
    TheMap.Brush(40)->holdingSide = 1;
    struct Case {
        uint8_t filter;
        int32_t side;
        bool found;
        int x;
    };
    for (const Case& c : {Case{1, -1, true, 2}, Case{3, -1, true, 4}, Case{4, -1, true, 10},
                          Case{8, 1, true, 10}, Case{8, 0, false, 0}}) {
        // The cell is both the question and the answer, so each case needs a new one; a found
        // point would otherwise become the next start.
        CellXY cell{6, 4};
        EXPECT_EQ(FindNearestRoadPoint(TheMap, cell, c.filter, c.side, FixedPos::FromInt(400)),
                  c.found)
            << int{c.filter} << " side " << c.side;
        if (c.found) {
            EXPECT_EQ(cell.x, c.x) << int{c.filter};
        }
    }
    // The same question succeeded for side 1 in the loop, so the full garrison alone makes it fail
    // now.
    TheMap.Brush(40)->garrisonMen = TheMap.Brush(40)->capacity;
    CellXY cell{6, 4};
    EXPECT_FALSE(FindNearestRoadPoint(TheMap, cell, 8, 1, FixedPos::FromInt(400))) << "full";
}

TEST_F(GridPathTest, PathCheckOfAConnectedAndACutNetwork) {
    // The flag has to be set before Load, because the check runs within Load and not through a
    // call of its own.
    App.pathCheck = true;
    // The count of 14 takes in the two water cells: 6 + 1 + 3 + 4 over the four rows.
    Load({{3, "rrrrrr"}, {4, ".....r"}, {5, "..ww.r"}, {6, "..rrrr"}});
    EXPECT_TRUE(App.quitRequested);
    EXPECT_EQ(App.exitCode, 0);
    EXPECT_EQ(CountInLog("Path Check Option Selected - 14 Road Pts to Path!"), 1);
    EXPECT_EQ(CountInLog("PathCheck Good - Map Clean!!!"), 1) << LogText();
    EXPECT_EQ(CountInLog("Total Collision Objs"), 0) << "the check ends the pass";

    ResetMap();
    // A new App drops the quit request and exit code of the first run, which would otherwise pass
    // for results of the second.
    App = GameApp{};
    App.pathCheck = true;
    MakeTerrain(32, 64, [](int32_t, int32_t) { return uint16_t{0}; });
    // Grass at y = 3 splits the row, and (3, 4) is the first road cell beyond the gap, so it is
    // the one named in the log.
    Load({{3, "rrr.rr"}});
    EXPECT_TRUE(App.quitRequested);
    EXPECT_EQ(App.exitCode, 1);
    EXPECT_EQ(CountInLog("Path Failed (3,0) to (3,4)"), 1);
    EXPECT_EQ(CountInLog("PathCheck Failed - no road from (3,0) to (3,4)"), 1);
}

} // namespace
