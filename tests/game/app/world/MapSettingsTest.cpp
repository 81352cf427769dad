/*
 * Checks how a map's INI becomes world state: values, defaults and refusals, then the coarse
 * cells, the wrapping at the map's edge, and the fog and sky. Most tests write small INI files,
 * call the game's functions and read the results from shared globals such as TheMap, MapSize and
 * UnitsPerYard. A fake level link replaces the engine's level loader, and since it runs no
 * callback, the tests that need OnLevelLoaded call it themselves. The fixture's teardown puts
 * shared state back, so a test that changes another global has to restore it.
 */
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/log/SyncLog.h"
#include "tests/support/MapFixture.h"

#include <cstdlib>

namespace {

// Records the level paths and hands the fixture's terrain to the engine.
class FakeLevelLink : public MapLevelLink {
public:
    // Stores the path before anything else, so an empty list proves that a level was refused
    // before the link was asked. It reports success whether or not the file exists.
    bool LoadLevel(const std::string& path) override {
        loaded.push_back(path);
        QV.gameEngine.terrain = terrain;
        return true;
    }
    // Answers with a size that no terrain here has, so a caller that returns 123456 must have got
    // it from this link. The path goes into the same list as the real loads.
    bool GetLevelInfo(const std::string& path, int32_t& size) override {
        loaded.push_back(path);
        size = 123456;
        return true;
    }
    void InitUnitRenderer() override {}

    std::vector<std::string> loaded;
    Quorvane::QVTerrain* terrain = nullptr;
};

class MapSettingsTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        link.terrain = &terrain;
        InstallMapLevelLink(&link);
    }
    // The sun light is removed first, while TheMap still holds its pointer, and the base teardown
    // comes last. The terrain and the link belong to the fixture, so the engine and the game must
    // drop both pointers before it is destroyed.
    void TearDown() override {
        if (TheMap.sunLight) {
            QV.gameEngine.lights.RemoveLight(TheMap.sunLight);
        }
        QV.gameEngine.terrain = nullptr;
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIALEFFECT);
        QV.spriteEffect = nullptr;
        QV.gameEngine.sunDirection = D3DXVECTOR3(0, 0, 0);
        InstallMapLevelLink(nullptr);
        IsCampaignMap = 0;
        CameraMargin = 320;
        CoarseGridSize = 0;
        MapFixture::TearDown();
    }
    // Puts a second copy of a game file under DLC/Extra. Backslashes become slashes so that the
    // path makes real subfolders on any platform, and the scan follows the write so that it can
    // find the new copy.
    void WriteExtra(const std::string& relative, const std::string& text) {
        std::string path = relative;
        std::replace(path.begin(), path.end(), '\\', '/');
        dir.Write("Game/DLC/Extra/" + path, text);
        ScanContentSources(false, true);
    }
    // A 100 x 100 terrain 1000 units apart: a map 100000 units wide.
    void WideTerrain() {
        MakeTerrain(100, 1000, [](int32_t, int32_t) { return uint16_t{0}; });
        // Cleared so that a later check of the map's size can only pass if the load itself set it.
        MapSize = 0;
        TheMap.terrain = nullptr;
    }

    FakeLevelLink link;
};

// Two copies of field.ini exist and only the later one counts. A key it lacks takes the default,
// not the base copy's value: Minimap is empty, the night fog ends at 10000 instead of 500, and the
// sunset lasts 60 minutes instead of 30.
TEST_F(MapSettingsTest, TheLastCopyIsReadWholeWithItsDefaults) {
    Write("Maps\\field.ini", "[Files]\nVDLFile=field.vdl\nCSVFile=base.csv\nMinimap=mini.bmp\n"
                             "[Settings]\nUnitPerYard=8\nCampaign=1\n"
                             "[Sunset]\nFogFar=500\nLength=30\n"
                             "[SunLight]\nSunX=10\nSunY=20\nSunZ=30\nSunPower=3\n");
    WriteExtra("Maps\\field.ini", "[Files]\nVDLFile=field.vdl\nCSVFile=mod.csv\nGrayscale=g.bmp\n"
                                  "[Settings]\nUnitPerYard=2.5\nRoadMap1=r1.csv\nRoadMap2=r2.csv\n"
                                  "RoadMap4=r4.csv\n[Sunrise]\nLength=90\n");
    Write("Maps\\field.vdl", "level");
    WideTerrain();
    ASSERT_TRUE(LoadMapSettings("field", TheMap));
    EXPECT_EQ(TheMap.mapName, "field");
    EXPECT_EQ(TheMap.csvFile, "mod.csv");
    EXPECT_EQ(TheMap.grayscaleFile, "g.bmp");
    EXPECT_EQ(TheMap.minimapFile, "");
    EXPECT_EQ(UnitsPerYard, FixedPos::FromDouble(2.5));
    // The list ends at the first missing number: RoadMap3 is absent, so RoadMap4 is not read.
    EXPECT_EQ(TheMap.roadMaps, (std::vector<std::string>{"r1.csv", "r2.csv"}));
    EXPECT_EQ(IsCampaignMap, 0);
    EXPECT_EQ(CameraMargin, 320);
    EXPECT_EQ(TheMap.nightFogFar, 10000);
    EXPECT_EQ(TheMap.sunsetMinutes, 60);
    EXPECT_EQ(TheMap.sunriseMinutes, 90);
    ASSERT_NE(TheMap.sunLight, nullptr);
    EXPECT_EQ(TheMap.sunLight->position, D3DXVECTOR3(4000, 4000, 4000));
    EXPECT_FLOAT_EQ(TheMap.sunLight->strength, 1.0f);
    // This count must come before ReadMapInfo, which adds its own path to the list.
    ASSERT_EQ(link.loaded.size(), 1u);
    EXPECT_NE(link.loaded[0].find("field.vdl"), std::string::npos);
    EXPECT_NE(TheMap.mapSum, 0u);
    // The level's terrain sets the map-wide measures; no sky dome, no material.
    EXPECT_EQ(MapSize, 100000);
    EXPECT_EQ(TerrainWidth, 100);
    // 100000 / 16384 is 6 in whole numbers, which gives 6 x 6 = 36 cells.
    EXPECT_EQ(CoarseGridSize, 6);
    EXPECT_EQ(TheMap.coarseCells.size(), 36u);
    EXPECT_EQ(TheMap.skyMaterial, nullptr);

    int32_t unitsPerYard = 0;
    std::string csv;
    EXPECT_EQ(ReadMapInfo("field", unitsPerYard, csv), 123456);
    // ReadMapInfo gives whole units, so 2.5 arrives as 2, while the load above kept the fraction.
    EXPECT_EQ(unitsPerYard, 2);
    EXPECT_EQ(csv, "mod.csv");
}

// A refused value does not fail the load. The bad scale and the level path outside Maps are logged
// and passed over, and the rest of the INI still applies. A map name that itself leaves the folder
// or names a drive does fail it.
TEST_F(MapSettingsTest, SunCampaignAndRefusedValues) {
    Write("Maps\\camp.ini", "[Settings]\nUnitPerYard=-3\nCampaign=1\nRoadMap1=\nRoadMap2=x\n"
                            "[SunLight]\nSunX=10\nSunY=20\nSunZ=30\nSunPower=3\nSunColorG=0\n"
                            "[Files]\nVDLFile=..\\..\\secret.vdl\n");
    ASSERT_TRUE(LoadMapSettings("camp", TheMap));
    EXPECT_EQ(UnitsPerYard, FixedPos::FromInt(16));
    EXPECT_EQ(CountInLog("UnitPerYard -3 refused"), 1);
    // The empty RoadMap1 ends the list, so RoadMap2 is not reached.
    EXPECT_TRUE(TheMap.roadMaps.empty());
    EXPECT_EQ(IsCampaignMap, 1);
    EXPECT_EQ(CameraMargin, 10);
    EXPECT_EQ(TheMap.sunLight->position, D3DXVECTOR3(10, 20, 30));
    EXPECT_EQ(QV.gameEngine.sunDirection, D3DXVECTOR3(10, 20, 30));
    EXPECT_FLOAT_EQ(TheMap.sunLight->strength, 3.0f);
    // A written zero counts as a value and is not replaced by a default.
    EXPECT_FLOAT_EQ(TheMap.sunLight->color[1], 0.0f);
    EXPECT_TRUE(link.loaded.empty());
    EXPECT_EQ(CountInLog("refused: it leaves the Maps folder"), 1);
    EXPECT_FALSE(LoadMapSettings("..\\camp", TheMap));
    EXPECT_FALSE(LoadMapSettings("C:camp", TheMap));
}

// Cells are stored column by column: the index is cx * 6 + cy, so 1 * 6 + 2 is the cell from
// (16384, 32768) to (32768, 49152).
TEST_F(MapSettingsTest, CoarseCellsWrapWithoutLooping) {
    MapSize = 100000;
    CoarseGridSize = MapSize / kCoarseCellSize;
    BuildCoarseGrid(TheMap);
    ASSERT_EQ(TheMap.coarseCells.size(), 36u);
    const CoarseCell& cell = TheMap.coarseCells[1 * 6 + 2];
    EXPECT_EQ(cell.corners[0], FixedVec2::FromInts(16384, 32768));
    EXPECT_EQ(cell.corners[2], FixedVec2::FromInts(32768, 49152));
    EXPECT_EQ(cell.corners[3], FixedVec2::FromInts(32768, 32768));
    const struct {
        FixedVec2 at;
        int32_t cx, cy;
    } cases[] = {
        {FixedVec2::FromInts(100000, 16384), 0, 1},
        {FixedVec2::FromInts(-100, 98303), 0, 5},
        {FixedVec2::FromInts(-16385, 0), 5, 0},
    };
    // Six cells cover 98304 units of the 100000, so x 100000 lies past the last column and returns
    // to column 0, while y 98303 is the last unit of row 5. Left of the map, -100 still counts as
    // column 0 and -16385 as column 5.
    for (const auto& c : cases) {
        int32_t cx = -1;
        int32_t cy = -1;
        CoarseCellOf(c.at, cx, cy);
        EXPECT_EQ(cx, c.cx) << FixedPos::ToDouble(c.at.x);
        EXPECT_EQ(cy, c.cy) << FixedPos::ToDouble(c.at.y);
    }
    // The extreme values still land in the grid.
    int32_t cx = -1;
    int32_t cy = -1;
    // INT64_MIN has no positive counterpart in 64 bits, so code that simply flips the sign would
    // overflow here.
    CoarseCellOf(FixedVec2{FixedMax, FixedPos::FromRaw(INT64_MIN)}, cx, cy);
    EXPECT_TRUE(cx >= 0 && cx < 6 && cy >= 0 && cy < 6) << cx << "," << cy;
    int item = 0;
    AddToCoarseCell(TheMap, FixedVec2::FromInts(20000, 40000), &item);
    EXPECT_EQ(TheMap.coarseCells[1 * 6 + 2].items.size(), 1u);

    // A map narrower than a coarse cell has one; no map has none.
    MapSize = 9000;
    // 9000 / 16384 is 0, and the lower bound of 1 gives the small map its single cell.
    CoarseGridSize = std::max(1, MapSize / kCoarseCellSize);
    BuildCoarseGrid(TheMap);
    EXPECT_EQ(TheMap.coarseCells.size(), 1u);
    CoarseGridSize = 0;
    BuildCoarseGrid(TheMap);
    // With a grid size of 0 there is nothing to divide by or to index, so the answer is cell 0, 0
    // and the item added below is dropped.
    CoarseCellOf(FixedVec2::FromInts(50000, 70000), cx, cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    AddToCoarseCell(TheMap, FixedVec2::FromInts(5, 5), &item);
    EXPECT_TRUE(TheMap.coarseCells.empty());
}

// Both edges belong to the map: wrapping leaves 1000 at 1000 and brings 2000 down to 1000, not 0,
// while 2001 becomes 1. Negative values rise until they reach 0 or more, so -1000 gives 0 and
// -5500 gives 500.
TEST_F(MapSettingsTest, WrapAndBoxKeepTheMapsOwnEdge) {
    MapSize = 1000;
    const struct {
        FixedVec2 in, out;
    } cases[] = {
        {FixedVec2::FromInts(1000, 0), FixedVec2::FromInts(1000, 0)},
        {FixedVec2::FromInts(2000, -1000), FixedVec2::FromInts(1000, 0)},
        {FixedVec2::FromInts(2001, -1), FixedVec2::FromInts(1, 999)},
        {FixedVec2::FromInts(-5500, 7250), FixedVec2::FromInts(500, 250)},
    };
    for (const auto& c : cases) {
        FixedVec2 p = c.in;
        WrapToMap(p);
        EXPECT_EQ(p, c.out) << FixedPos::ToDouble(c.in.x) << "," << FixedPos::ToDouble(c.in.y);
    }
    FixedVec2 huge{FixedMax, FixedPos::FromRaw(INT64_MIN)};
    WrapToMap(huge);
    EXPECT_TRUE(BoxInsideMap(huge.x, huge.y, huge.x, huge.y));
    EXPECT_TRUE(
        BoxInsideMap(FixedPos{}, FixedPos{}, FixedPos::FromInt(1000), FixedPos::FromInt(1000)));
    EXPECT_FALSE(BoxInsideMap(FixedPos{}, FixedPos::FromRaw(-1), FixedPos{}, FixedPos{}));
    // One raw step past 1000, the smallest a fixed-point value can take, is already outside.
    EXPECT_FALSE(BoxInsideMap(FixedPos{}, FixedPos{},
                              FixedPos::FromRaw(FixedPos::FromInt(1000).raw + 1), FixedPos{}));
    MapSize = 0;
    FixedVec2 none = FixedVec2::FromInts(30, -40);
    WrapToMap(none);
    EXPECT_EQ(none, FixedVec2{});
}

// 1024 / 64 gives cells of 16 units. A width of zero or less is logged and leaves the existing
// grid as it was.
TEST_F(MapSettingsTest, TerrainGridRefusesAnEmptyWidth) {
    MapSize = 1024;
    InitTerrainGrid(64);
    EXPECT_EQ(GridCellSize, FixedPos::FromInt(16));
    EXPECT_EQ(GridHalfCell, FixedPos::FromInt(8));
    EXPECT_EQ(TheMap.cells.size(), 64u * 64u);
    InitTerrainGrid(0);
    InitTerrainGrid(-3);
    EXPECT_EQ(GridWidth, 64);
    EXPECT_EQ(TheMap.cells.size(), 64u * 64u);
    EXPECT_EQ(CountInLog("Terrain grid of width"), 2);
}

TEST_F(MapSettingsTest, LevelLoadedTakesFogSkyAndLodFromTheMapIni) {
    Write("Maps\\lvl.ini", "[MapPerf]\nLOD1=100\nLOD4=3\n[Defaults]\nFogR=300\nFogNear=700\n"
                           "FogFar=9000\nSkyAlpha=99\nSkyCubeB=5\n");
    Quorvane::QVCamera camera;
    TheMap.camera = &camera;
    TheMap.mapName = "lvl";
    TheMap.worldWrap = 0;
    UnitsPerYard = FixedPos::FromDouble(2.5);
    OnLevelLoaded();
    const Quorvane::QV_GameEngineSettings& level = QV.gameEngine.projectSettings.settings;
    EXPECT_EQ(TheMap.skyMode, 4);
    // Colours keep their low byte only: 300 becomes 44.
    EXPECT_EQ(level.fogColour[0], 300 & 0xFF);
    EXPECT_EQ(level.fogColour[1], 192);
    EXPECT_EQ(level.fogNear, 700.0f);
    EXPECT_EQ(level.fogFar, 9000.0f);
    EXPECT_EQ(level.fogEnable, 1);
    EXPECT_EQ(level.skyCubeColour[2], 5);
    EXPECT_EQ(level.skyPlaneHeight, 100.0f);
    EXPECT_EQ(level.noWrap, 1);
    EXPECT_EQ(level.skipShadowPages, 1);
    EXPECT_EQ(level.terrainViewSize, 256);
    // LOD distances in the INI are in yards: 100 * 2.5 = 250, and 3 * 2.5 = 7.5 below.
    EXPECT_EQ(QV.gameEngine.lodDistance[0], 250.0f);
    EXPECT_EQ(QV.gameEngine.lodDistance[1], 10000.0f);
    EXPECT_EQ(QV.gameEngine.lodDistance[3], 7.5f);
    EXPECT_EQ(TheMap.dayFogNear, 700);
    EXPECT_EQ(TheMap.dayFogColor[0], 44);
    EXPECT_EQ(TheMap.daySkyAlpha, 99);
    EXPECT_EQ(TheMap.savedFogFar, 9000.0f);
    EXPECT_EQ(camera.farClip, 75000.0f);

    IsCampaignMap = 1;
    TheMap.worldWrap = 1;
    // The second run covers a campaign map. The reference taken above still sees the new settings,
    // and noWrap stays 1 even though worldWrap is now on.
    OnLevelLoaded();
    EXPECT_EQ(TheMap.viewDistance, 100000);
    EXPECT_EQ(camera.farClip, 100000.0f);
    EXPECT_EQ(level.noWrap, 1);
    QV.gameEngine.projectSettings = Quorvane::QV_ProjectSettings{};
    // The camera is a local of this test, so the map must let go of it before the test returns.
    TheMap.camera = nullptr;
}

TEST_F(MapSettingsTest, TheDemoMapFadesBetweenFarApartDayAndNightFog) {
    GameFolder = std::string(VUX_CONTENT_DIR) + "/";
    ScanContentSources(false, true);
    ASSERT_TRUE(LoadMapSettings("demo", TheMap));
    OnLevelLoaded();
    EXPECT_EQ(UnitsPerYard, FixedPos::FromInt(2));
    EXPECT_EQ(TheMap.dayFogFar, 14000);
    EXPECT_EQ(TheMap.nightFogFar, 6000);
    CurrentGameTime = 0;
    BeginSunset(TheMap);
    // The sunset began at time 0, so half of skyEnd is its midpoint, and the fog's end is (14000 +
    // 6000) / 2 = 10000.
    CurrentGameTime = TheMap.skyEnd / 2;
    StepSkyTransition(TheMap);
    EXPECT_EQ(QV.gameEngine.projectSettings.settings.fogFar, 10000.0f);
    CurrentGameTime = 0;
    QV.gameEngine.projectSettings = Quorvane::QV_ProjectSettings{};
}

} // namespace
