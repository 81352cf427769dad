// The demo map of the content folder loads cleanly and has what its
// definition promises.
#include "engine/world/terrain/QVTerrainDecal.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/MapDecals.h"
#include "game/map/MapEffects.h"
#include "game/map/PlantMapCells.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;

// Loads the demo map over a sloping terrain and checks the tables that loading fills, from brushes
// and fort lines to effects and decals. SetUp points GameFolder at the content and scans it before
// a test asks for a file. A test then puts the file names into TheMap and calls LoadMap, which
// takes no arguments and so depends on that shared state. PlantMapCells comes last, since it works
// on the loaded map.
class DemoMapTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        GameFolder = std::string(VUX_CONTENT_DIR) + "/";
        ScanContentSources(false, true);
        MakeTerrain(64, 64, [](int32_t row, int32_t) { return static_cast<uint16_t>(row * 4); });
    }
};

TEST_F(DemoMapTest, LoadsWithoutErrorLines) {
    TheMap.csvFile = GetMapIniString("CSVFile", "demo.ini", "Files");
    TheMap.grayscaleFile = GetMapIniString("Grayscale", "demo.ini", "Files");
    // An ASSERT, because LoadMap uses this name and the checks further down mean nothing for
    // another file.
    ASSERT_EQ(TheMap.csvFile, "demo.csv");
    LoadMap();
    EXPECT_EQ(CountInLog("ERROR"), 0) << LogText();
    EXPECT_EQ(CountInLog("Bad Color"), 0);
    EXPECT_EQ(CountInLog("skipped"), 0);
    EXPECT_EQ(GridWidth, 64);
    // Cells lie row by row, 64 to a row, so index 670 is column 30 of row 10.
    EXPECT_EQ(TheMap.cells[static_cast<size_t>(10 * 64 + 30)].brush, 1);
    EXPECT_EQ(TheMap.Brush(1)->flags, kBrushRoad) << "the road has the top modifier";
    EXPECT_EQ(TheMap.Brush(25)->flags, kBrushWater);
    EXPECT_EQ(TheMap.Brush(2)->spriteNames[2], "PINE1");
    EXPECT_EQ(TheMap.Brush(40)->capacity, 240);
    EXPECT_EQ(FortLines.size(), 2u);
    EXPECT_EQ(MapObjectives.size(), 3u);
    EXPECT_EQ(ReplacementRoster.at(2).at(1).size(), 3u);
    PlantMapCells();
    // Counted again, because planting can add lines after the first count.
    EXPECT_EQ(CountInLog("ERROR"), 0);
    EXPECT_FALSE(TheMap.roadPoints->points.empty());
}

TEST_F(DemoMapTest, EffectsComeInThreeGroupsOfFourAndEveryMarkerKindIsMade) {
    TheMap.csvFile = "demo.csv";
    LoadMap();
    ASSERT_EQ(EffectTable.size(), 12u);
    for (size_t group = 0; group < 3; ++group) {
        EXPECT_EQ(EffectTable[group * 4 + 3].chance, 100.0f) << "group " << group;
    }
    // Stops the test on a wrong size, so that indexing by kDecalSelected below stays in range.
    ASSERT_EQ(MapDecals.size(), static_cast<size_t>(kDecalKinds));
    for (const MapDecal& kind : MapDecals) {
        EXPECT_NE(kind.decal, nullptr);
    }
    EXPECT_EQ(MapDecals[kDecalSelected].decal->width, 400.0f);
}

TEST_F(DemoMapTest, PathCheckFindsTheRoadsConnected) {
    TheMap.csvFile = "demo.csv";
    TheMap.grayscaleFile = GetMapIniString("Grayscale", "demo.ini", "Files");
    LoadMap();
    // Has to be set before PlantMapCells, the call that is expected to log the verdict and ask the
    // app to quit.
    App.pathCheck = true;
    PlantMapCells();
    EXPECT_TRUE(App.quitRequested);
    EXPECT_EQ(App.exitCode, 0);
    EXPECT_EQ(CountInLog("PathCheck Good - Map Clean!!!"), 1) << LogText();
}

} // namespace
