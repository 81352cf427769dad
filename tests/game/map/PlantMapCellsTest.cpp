// The cell pass: heights, the low-detail substitute, road points, cover and
// sight of vegetation, and the planting gaps.
#include "game/map/PlantMapCells.h"
#include "game/map/MapCells.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;

// 8 x 8 samples 128 apart; the ground at sample row r stands at 10000 r, so
// that the last rows lie above 32767.
class PlantTest : public MapFixture {
protected:
    // The terrain is built before any map is loaded, and the two sprites are registered by name so
    // that the vegetation brushes can find them. The name "Missing", used further down, is left
    // out on purpose.
    void SetUp() override {
        MapFixture::SetUp();
        // Samples are 16 bits wide, so the lambda stores half the wanted height: row 7 holds
        // 35000, where 70000 would not fit. The height scale of 512 set below doubles it again, so
        // raw 10000 in row 2 reads as 20000.
        MakeTerrain(8, 128,
                    [](int32_t row, int32_t) { return static_cast<uint16_t>(row * 10000 / 2); });
        terrain.heightScale = 512.0f;
        for (const char* name : {"OAK", "ELM"}) {
            AddTableSprite(name);
        }
    }
    // Each string of `rows` is one x and each character in it one y, so the 'f' in the third
    // string of "..f." is cell (2, 2). The legend turns the letters into brush ids. The cell pass
    // runs here at the end, so options it depends on must be set before the call.
    void Load(const std::vector<std::string>& brushes, const Picture& rows,
              const std::vector<std::string>& forts = {}) {
        LoadMapFromText(MapCsv(brushes, {}, forts), rows,
                        {{'.', 0}, {'w', 1}, {'t', 2}, {'r', 25}, {'f', 40}, {'s', 3}, {'b', 4}});
        PlantMapCells();
    }
    static const MapCell& Cell(int x, int y) {
        // Cells lie x by x: on a grid 4 wide, cell (1, 0) is index 4.
        return TheMap.cells[static_cast<size_t>(x * GridWidth + y)];
    }
    // The kind of the road point at a cell, or 0.
    static int KindAt(int x, int y) {
        // Gives the tag of the first point at the cell. The list is dereferenced unchecked, so a
        // map must have been loaded first.
        for (const RoadPoint& p : TheMap.roadPoints->points) {
            if (p.x == x && p.y == y) {
                return p.tag;
            }
        }
        return 0;
    }
};

const std::string kPlantMapCellsGrass = Brush("Grass", 0, "1.0");
const std::string kTown = "Town,2,0.8,0,0,9,20,5,0,0,0,0,,,,,,";

TEST_F(PlantTest, HeightsAreWholeUnitsAt32Bits) {
    Load({kPlantMapCellsGrass}, {"....", "....", "....", "...."});
    EXPECT_EQ(Cell(0, 3).height, 0);
    EXPECT_EQ(Cell(1, 0).height, 20000) << "cell 1 starts at sample row 2";
    // Sample row 6 gives 60000, which would read as -5536 if it passed through a signed 16-bit
    // value.
    EXPECT_EQ(Cell(3, 2).height, 60000) << "above 32767 the height stays positive";
    EXPECT_EQ(CountInLog("Total Collision Objs:1"), 1);
}

TEST_F(PlantTest, BuiltUpGroundTurnsIntoTheLowDetailBrush) {
    // Set before Load, because the substitution happens in the pass that Load runs.
    FindOption("objlevel")->value = 1;
    Load({kPlantMapCellsGrass, kTown}, {"tt..", "....", "....", "...."});
    EXPECT_EQ(Cell(0, 0).brush, 255);
    EXPECT_EQ(Cell(0, 2).brush, 0);
    EXPECT_EQ(KindAt(0, 0), 0) << "no brush 255: no road point";

    ResetMap();
    // Flat ground at 0 makes the height scale irrelevant here, so it is not set again.
    MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
    FindOption("objlevel")->value = 1;
    // With a brush 255 in the table, the substituted cell also gets a road point, whose kind comes
    // from that brush and not from the town it replaced. In the run above only the number 255 was
    // stored.
    Load({kPlantMapCellsGrass, kTown, Brush("Rubble", 255, "0.5", 0, "0", 0, 35)},
         {"tt..", "....", "....", "...."});
    EXPECT_EQ(Cell(0, 1).brush, 255);
    EXPECT_EQ(KindAt(0, 1), kPointCover);

    ResetMap();
    MakeTerrain(8, 128, [](int32_t, int32_t) { return uint16_t{0}; });
    FindOption("objlevel")->value = 2;
    Load({kPlantMapCellsGrass, kTown}, {"tt..", "....", "....", "...."});
    EXPECT_EQ(Cell(0, 0).brush, 2) << "full detail keeps the town";
}

TEST_F(PlantTest, RoadPointKinds) {
    Load({kPlantMapCellsGrass, "River,25,2.0,0,0,0,0,0,0,0,0,0,,,,,,"},
         {"r...", "....", "..f.", "...."},
         {"Redoubt,40,0,40,300,300", "FIRING LINE,40,100,0,0,10,0,0,10,10"});
    // Kinds are bits in one tag, and comparing for equality also rules out any extra bit.
    EXPECT_EQ(KindAt(0, 0), kPointRoad | kPointWater);
    EXPECT_EQ(KindAt(2, 2), kPointFort | kPointCover);
    EXPECT_EQ(KindAt(1, 1), 0);
    // The search writes its result into the cell it was given as the starting point, so the cell
    // is set back to (3, 3) before each query.
    CellXY cell{3, 3};
    EXPECT_TRUE(FindNearestRoadPoint(TheMap, cell, 8, 0, FixedPos::FromInt(100)))
        << "the fort query reads the fort's cell (empty fort of side 0)";
    EXPECT_EQ(cell.x, 2);
    cell = {3, 3};
    EXPECT_FALSE(FindNearestRoadPoint(TheMap, cell, 8, 1, FixedPos::FromInt(100)));
    cell = {3, 3};
    // From (3, 3) to (0, 0) is 9 + 9 = 18, so a limit of exactly 18 already excludes the point.
    // The fort at (2, 2) is nearer but is not of the kind asked for.
    EXPECT_FALSE(FindNearestRoadPoint(TheMap, cell, 1, -1, FixedPos::FromInt(18)))
        << "the road point lies 18 cells² away";
}

TEST_F(PlantTest, NoRoadPointsBuildNoTree) {
    // Grass has a negative third column and no cell uses brush 3, so no cell yields a road point.
    Load({Brush("Grass", 0, "-1.0"), Brush("Mud", 3, "0.5")}, {"....", "....", "....", "...."});
    ASSERT_TRUE(TheMap.roadPoints);
    EXPECT_TRUE(TheMap.roadPoints->points.empty());
    CellXY cell;
    // Even the largest possible limit finds nothing in an empty list.
    EXPECT_FALSE(FindNearestRoadPoint(TheMap, cell, 1, -1, FixedMax));
}

TEST_F(PlantTest, VegetationCoverAndSight) {
    Load({kPlantMapCellsGrass, "Wood,1,0.5,4,4,9,0,0,0,0,1,0,Missing,Oak,Elm,,,",
          "Scrub,3,0.5,4,4,0,0,0,0,0,1,0,Oak,,,,,", "Thicket,4,0.5,4,1,0,0,0,0,0,1,0,Oak,,,,,",
          "Hedge,5,0.5,0,4,9,0,0,0,0,1,0,Oak,,,,,"},
         {"wsb.", "....", "....", "...."}, {"Redoubt,40,0,40,300,300"});
    const MapBrush& wood = *TheMap.Brush(1);
    EXPECT_EQ(wood.spriteCount, 2);
    EXPECT_EQ(wood.sprites[0]->key, "OAK") << "a missing name leaves no gap";
    EXPECT_EQ(wood.sprites[1]->key, "ELM");
    EXPECT_EQ(Cell(0, 0).sightCost, 5000);
    EXPECT_EQ(Cell(0, 0).coverHeight, 6) << "terrain value 3 x 2 units per yard";
    EXPECT_EQ(Cell(0, 1).coverHeight, 5000) << "no terrain value: sight cost 2500 x 2";
    // Thicket has 1 in the fifth column where Wood has 4, which lifts the cost from 5000 to the
    // ceiling of 10000.
    EXPECT_EQ(Cell(0, 2).sightCost, 10000) << "capped";
    EXPECT_EQ(TheMap.Brush(5)->spriteCount, 0) << "spacing 0 looks up nothing";
    EXPECT_EQ(CountInLog("Graphic not found Missing"), 1);
}

TEST_F(PlantTest, NoCoverWithoutSpacingOrOnAFort) {
    Load({kPlantMapCellsGrass, "Hedge,1,0.5,0,4,9,0,0,0,0,1,0,Oak,,,,,"},
         {"w.f.", "....", "....", "...."}, {"Redoubt,40,0,40,300,300"});
    TheMap.Brush(40)->spriteNames[0] = "Oak";
    // Apart from its name, spacing and sprite list this row matches Wood of the test above, which
    // got 6 and 5000. The spacing of 0 alone takes both cover and sight cost away.
    EXPECT_EQ(Cell(0, 0).coverHeight, 0);
    EXPECT_EQ(Cell(0, 0).sightCost, 0);
    EXPECT_EQ(Cell(0, 2).coverHeight, 0);
}

TEST_F(PlantTest, PlantingGapsFollowTheSpacing) {
    const std::string wood = "Wood,1,0.5,4,4,9,0,0,0,0,1,0,Oak,,,,,";
    Load({kPlantMapCellsGrass, wood}, {"wwww", "....", "....", "...."});
    const MapBrush& brush = *TheMap.Brush(1);
    EXPECT_EQ(brush.plantCount, 4);
    // The four cells are numbered 0 to 3, so the next planting number must lie past 3. Only its
    // range is checked, not an exact value.
    EXPECT_GE(brush.nextPlant, 4);
    EXPECT_LE(brush.nextPlant, 24);

    ResetMap();
    MakeTerrain(128, 8, [](int32_t, int32_t) { return uint16_t{0}; });
    AddTableSprite("OAK");
    Load({kPlantMapCellsGrass, wood}, Picture(64, std::string(64, 'w')));
    const MapBrush& many = *TheMap.Brush(1);
    EXPECT_EQ(many.plantCount, 64 * 64);
    // 64 x 64 cells are numbered up to 4095, so the next planting must fall between 4096 and 4101.
    EXPECT_GT(many.nextPlant, many.plantCount - 1);
    EXPECT_LE(many.nextPlant, many.plantCount - 1 + 6) << "later gaps are 2 to 6 cells";
}

} // namespace
