/*
 * Tests the work done each frame: the camera's limits, the fade between day and night, the view
 * quad with its visible cells, and the choice of objects to draw, along with the choice of a
 * display mode. It needs no device, since the fixture lends TheMap a camera and a sky material of
 * its own and sets the map's globals by hand. UpdateWorld drives most of it: it moves the camera,
 * counts ticks towards the next sky step and refreshes the quad that the draw filter reads. Map
 * positions use the camera's x and z.
 */
#include "game/app/shared/WorldFrame.h"
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

class WorldFrameTest : public ::testing::Test {
protected:
    // The map size and grid size are set before BuildCoarseGrid, which reads them. 40000 / 16384
    // gives 2, so there are four cells. The mode table belongs to the global engine and is saved
    // for the teardown.
    void SetUp() override {
        TheMap = BattleMap{};
        TheMap.camera = &camera;
        camera.position = D3DXVECTOR3(1000, 0, 1000);
        camera.direction = D3DXVECTOR3(0, 0, 1);
        UnitsPerYard = FixedPos::FromInt(2);
        MapSize = 40000;
        CoarseGridSize = 2;
        BuildCoarseGrid(TheMap);
        std::copy(std::begin(QV.modeTable), std::end(QV.modeTable), std::begin(savedModes));
    }
    void TearDown() override {
        std::copy(std::begin(savedModes), std::end(savedModes), std::begin(QV.modeTable));
        // Drops the pointers to the fixture's camera and sky before those members are destroyed.
        TheMap = BattleMap{};
        MapSize = 0;
        CoarseGridSize = 0;
        IsCampaignMap = 0;
        CameraMargin = 320;
        CurrentGameTime = 0;
        UnitsPerYard = FixedPos{};
        OptionLimits = OptionConstants{};
        QV.gameEngine.projectSettings = Quorvane::QV_ProjectSettings{};
    }
    // Fills the table from the front and closes it with an index of -1, which ends the list.
    // Entries behind that mark keep their old contents, and one slot must stay free for it.
    void Modes(std::initializer_list<Quorvane::QVVideoMode> modes) {
        size_t i = 0;
        for (const Quorvane::QVVideoMode& mode : modes) {
            QV.modeTable[i++] = mode;
        }
        QV.modeTable[i] = {-1, 0, 0, 0, 0};
    }
    void NightAndDay() {
        TheMap.dayFogNear = 1000;
        TheMap.dayFogFar = 5000;
        TheMap.dayFogColor[0] = 200;
        TheMap.dayFogColor[1] = 100;
        TheMap.dayFogColor[2] = 50;
        TheMap.daySkyAlpha = 255;
        TheMap.nightFogNear = 0;
        TheMap.nightFogFar = 1000;
        TheMap.nightFogColor = 20;
        TheMap.nightSkyAlpha = 0;
        TheMap.sunsetMinutes = 60;
        TheMap.sunriseMinutes = 30;
        TheMap.skyMaterial = &sky;
    }
    static Quorvane::QV_GameEngineSettings& Fog() { return QV.gameEngine.projectSettings.settings; }

    Quorvane::QVCamera camera;
    Quorvane::QVMaterial sky;
    Quorvane::QVVideoMode savedModes[Quorvane::kMaxModes + 1] = {};
};

// The index counts only modes that are large enough and 32-bit, not table entries: 0 means 1280 x
// 1024 and 1 means 1600 x 1200. An index past the end takes the last one, and -1 keeps the given
// size if it is large enough.
TEST_F(WorldFrameTest, DisplayModeByIndexAmongLargeTrueColourModes) {
    Modes({{0, 800, 600, 32, 0},
           {1, 1280, 1024, 16, 0},
           {2, 1280, 1024, 32, 0},
           {3, 1600, 1200, 32, 0}});
    const struct {
        int32_t index, width, height, wantWidth, wantHeight;
    } cases[] = {
        {0, 640, 480, 1280, 1024}, {1, 640, 480, 1600, 1200},    {3, 640, 480, 1600, 1200},
        {-1, 900, 700, 1024, 768}, {-1, 1920, 1080, 1920, 1080},
    };
    for (const auto& c : cases) {
        int32_t width = c.width;
        int32_t height = c.height;
        ChooseDisplayMode(c.index, width, height);
        EXPECT_EQ(width, c.wantWidth) << c.index;
        EXPECT_EQ(height, c.wantHeight) << c.index;
    }
    Modes({{0, 800, 600, 32, 0}, {1, 2000, 700, 32, 0}});
    int32_t width = 1100;
    int32_t height = 500;
    // 2000 x 700 is too low to count, so no mode is left. The given size fails on its height
    // alone, yet both numbers are replaced: the width of 1100 is not kept.
    ChooseDisplayMode(0, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

TEST_F(WorldFrameTest, CameraStaysInsideTheMapAndOnItsLeash) {
    camera.position = D3DXVECTOR3(-50, 100, 42000);
    UpdateWorld(TheMap, 0);
    // The margin of 320 holds on both sides: -50 rises to 320, and 42000 falls to 40000 - 320 =
    // 39680.
    EXPECT_EQ(camera.position, D3DXVECTOR3(320, 100, 39680));
    IsCampaignMap = 1;
    CameraMargin = 10;
    camera.position = D3DXVECTOR3(-50, 100, 5);
    UpdateWorld(TheMap, 0);
    EXPECT_EQ(camera.position, D3DXVECTOR3(10, 100, 10));

    IsCampaignMap = 0;
    CameraMargin = 320;
    const FixedVec2 target = FixedVec2::FromInts(1000, 1000);
    TheMap.leashTarget = &target;
    TheMap.leashRadius = FixedPos::FromInt(100);
    // The squared radius is stored separately and must match the radius: 100 * 100 = 10000.
    TheMap.leashRadiusSq = FixedPos::FromInt(10000);
    camera.position = D3DXVECTOR3(1030, 200, 1040);
    UpdateWorld(TheMap, 0);
    EXPECT_EQ(camera.position, D3DXVECTOR3(1030, 200, 1040));
    // The offset of (300, 400) is 500 long, so it is scaled by 100 / 500 to (60, 80). The earlier
    // position was only 50 away and stayed put. The leash does not change the height.
    camera.position = D3DXVECTOR3(1300, 200, 1400);
    UpdateWorld(TheMap, 0);
    EXPECT_NEAR(camera.position.x, 1060.0f, 0.01f);
    EXPECT_NEAR(camera.position.z, 1080.0f, 0.01f);
    EXPECT_EQ(camera.position.y, 200.0f);
}

// A sunset minute lasts 21600 ticks of game time, and the values change only when the countdown of
// 180 runs out. Time and countdown are separate: the test sets CurrentGameTime itself, and the
// ticks given to UpdateWorld only decide when a step is due.
TEST_F(WorldFrameTest, SunsetStepsEvery180TicksToTheNightValues) {
    NightAndDay();
    SetDaySky(TheMap);
    BeginSunset(TheMap);
    EXPECT_EQ(TheMap.skyEnd, 21600 * 60);
    CurrentGameTime = 21600 * 30;
    UpdateWorld(TheMap, 100);
    // 80 ticks are still left of the 180, so the fog keeps its day value although the time is
    // already at the midpoint.
    EXPECT_EQ(Fog().fogNear, 1000.0f);
    UpdateWorld(TheMap, 80);
    EXPECT_EQ(TheMap.skyStepCountdown, 180);
    // At the midpoint each value is the mean of day and night: the far end is (5000 + 1000) / 2 =
    // 3000 and red is (200 + 20) / 2 = 110. The sky alpha of 127.5 is rounded up to 128.
    EXPECT_EQ(Fog().fogNear, 500.0f);
    EXPECT_EQ(Fog().fogFar, 3000.0f);
    EXPECT_EQ(Fog().fogColour[0], 110);
    EXPECT_EQ(Fog().fogColour[1], 60);
    EXPECT_EQ(Fog().fogColour[2], 35);
    EXPECT_EQ(sky.diffuse[3], 128.0f);
    EXPECT_EQ(sky.renderMethod, 72);
    EXPECT_EQ(TheMap.savedFogFar, 3000.0f);

    CurrentGameTime = 21600 * 60;
    StepSkyTransition(TheMap);
    EXPECT_EQ(TheMap.skyMode, 8);
    EXPECT_EQ(Fog().fogFar, 1000.0f);
    EXPECT_EQ(Fog().fogColour[1], 20);
    EXPECT_EQ(sky.diffuse[3], 0.0f);

    // Sunrise from night rises from the night values; the end is day.
    BeginSunrise(TheMap);
    // Sunrise lasts 30 minutes, so 15 reach its middle, where the values equal those halfway
    // through the sunset.
    CurrentGameTime += 21600 * 15;
    StepSkyTransition(TheMap);
    EXPECT_EQ(Fog().fogNear, 500.0f);
    EXPECT_EQ(Fog().fogColour[0], 110);
    CurrentGameTime += 21600 * 15;
    StepSkyTransition(TheMap);
    EXPECT_EQ(TheMap.skyMode, 4);
    EXPECT_EQ(Fog().fogFar, 5000.0f);

    // A changed sky alpha is put back on the next frame; without a sky dome
    // only the fog changes.
    sky.SetAlpha(7);
    UpdateWorld(TheMap, 1);
    EXPECT_EQ(sky.diffuse[3], 255.0f);
    TheMap.skyMaterial = nullptr;
    SetNightSky(TheMap);
    EXPECT_EQ(Fog().fogNear, 0.0f);
    // No value is checked here: the frame only has to run through with no sky material to touch.
    UpdateWorld(TheMap, 1);
}

// The near edge lies 20 units behind the camera and is as wide as the view distance, from 500 to
// 1500. Both sides are 1000 + 20 long and lean outwards by 5 degrees, whose sine and cosine are
// the factors below. The left side thus ends near (411, 1996).
TEST_F(WorldFrameTest, ViewQuadFollowsTheCameraAndMarksCells) {
    TheMap.viewDistance = 1000;
    UpdateWorld(TheMap, 0);
    const FixedVec2* quad = TheMap.viewQuad;
    EXPECT_EQ(quad[0], FixedVec2::FromInts(500, 980));
    EXPECT_EQ(quad[3], FixedVec2::FromInts(1500, 980));
    EXPECT_NEAR(FixedPos::ToDouble(quad[1].x), 500 - 1020 * 0.0871557, 0.01);
    EXPECT_NEAR(FixedPos::ToDouble(quad[1].y), 980 + 1020 * 0.9961947, 0.01);
    EXPECT_NEAR(FixedPos::ToDouble(quad[2].x), 1500 + 1020 * 0.0871557, 0.01);
    EXPECT_NEAR(FixedPos::ToDouble(quad[2].y), 980 + 1020 * 0.9961947, 0.01);
    EXPECT_EQ(TheMap.coarseCells[0].visible, 1);
    EXPECT_EQ(TheMap.coarseCells[1].visible, 0);
    EXPECT_EQ(TheMap.coarseCells[3].visible, 0);

    // A quad larger than a cell still marks the cell it covers.
    camera.position = D3DXVECTOR3(24000, 0, 16000);
    TheMap.viewDistance = 100000;
    UpdateWorld(TheMap, 0);
    EXPECT_EQ(TheMap.coarseCells[3].visible, 1);
    // The update before this one had marked cell 0, so old marks must be cleared as well as new
    // ones set.
    EXPECT_EQ(TheMap.coarseCells[0].visible, 0);
}

TEST_F(WorldFrameTest, DrawObjectFilterTable) {
    TheMap.viewDistance = 1000;
    // The filter tests positions against the quad, so the quad has to be built first.
    UpdateWorld(TheMap, 0);
    // The limit is in yards: at 2 units a yard, 300 reaches 600 units. The object 400 ahead
    // passes, and the one 700 ahead fails although it is inside the quad.
    OptionLimits.objectClipSq = FixedPos::FromInt(300 * 300);
    const D3DXVECTOR3 nearby(1000, 5, 1400);
    const D3DXVECTOR3 beyondClip(1000, 5, 1700);
    const D3DXVECTOR3 behind(1000, 5, 500);
    const struct {
        const char* name;
        bool drawable;
        D3DXVECTOR3 at;
        int32_t showObjects;
        uint8_t plainView;
        int32_t campaign;
        bool drawn;
    } cases[] = {
        {"near, in view", true, nearby, 1, 0, 0, true},
        {"no scene entity", false, nearby, 1, 0, 0, false},
        {"beyond the draw distance", true, beyondClip, 1, 0, 0, false},
        {"behind the camera", true, behind, 1, 0, 0, false},
        {"objects hidden", true, nearby, 0, 0, 0, false},
        {"plain view", true, nearby, 1, 1, 0, false},
        {"campaign map", true, behind, 0, 1, 1, true},
        {"campaign, no entity", false, behind, 1, 0, 1, false},
    };
    // Each row sets all three switches, so no row depends on the one before. On a campaign map the
    // view, distance and display switches are skipped, but an object with no scene entity is still
    // refused.
    for (const auto& c : cases) {
        TheMap.showObjects = c.showObjects;
        TheMap.plainView = c.plainView;
        IsCampaignMap = c.campaign;
        EXPECT_EQ(DrawObjectAllowed(TheMap, c.drawable, c.at), c.drawn) << c.name;
    }
    IsCampaignMap = 1;
    // The point lies outside the quad and even outside the map, yet a campaign map counts it as in
    // view.
    EXPECT_TRUE(IsInViewQuad(TheMap, FixedVec2::FromInts(-5, -5)));
    IsCampaignMap = 0;
    EXPECT_FALSE(IsInViewQuad(TheMap, FixedVec2::FromInts(-5, -5)));
}

} // namespace
