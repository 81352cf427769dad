/*
 * Checks how the battle camera moves, how its height and pitch are limited and how tall objects
 * stop it, then the mouse cursor and the campaign's right-click order. The fixture points TheMap
 * at its own camera, sets known speeds and puts the mouse away from the screen edges. Tests then
 * change keys, mouse or map globals, call one function and read the camera back. Those globals
 * outlive a test, so TearDown restores the ones tests commonly change, and some tests restore
 * others themselves.
 */
#include "game/app/shared/Camera.h"

#include "engine/scene/QVCamera.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/MapSettings.h"
#include "platform/d3d9/memory/MemorySurface.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/VirtualKeys.h"
#include "tests/game/app/core/AppFixture.h"

#include <cmath>
#include <fstream>

class CameraTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        camera.position = D3DXVECTOR3(0, 1000, 0);
        camera.SetMode(0);
        camera.SetActive();
        TheMap.camera = &camera;
        // Equal speeds of 30 keep the expected distances easy to derive: a full second of movement
        // covers 30 * 30 = 900 units.
        OptionLimits.camForwardSpeed = FixedPos::FromInt(30);
        OptionLimits.camPanSpeed = FixedPos::FromInt(30);
        OptionLimits.camRiseSpeed = FixedPos::FromInt(30);
        QV.gameEngine.viewWidth = 1024;
        QV.gameEngine.viewHeight = 768;
        // A point well inside the 1024 by 768 view, so that edge scrolling adds nothing to the key
        // tests.
        gameMouse.x = 500;
        gameMouse.y = 400;
    }
    void TearDown() override {
        // Key state is global, so a key left down by a failed test would move the camera in the
        // next one.
        for (int key = 0; key < 256; ++key) {
            plat::TrackKey(static_cast<BYTE>(key), false, true);
        }
        TheMap.cellObjects.clear();
        TheMap.collisionObjs.clear();
        GridCellSize = FixedPos{};
        UnitsPerYard = FixedPos{};
        gameMouse = GameMouseState{};
        AppTest::TearDown();
    }
    Quorvane::QVCamera camera;
};

TEST_F(CameraTest, OneSecondForwardMovesNineHundredUnits) {
    // The step is given in ticks, 360 to the second. The sign of the forward vector is taken from
    // the map, so the test does not fix which way the camera faces.
    plat::TrackKey('W', true, true);
    EXPECT_TRUE(MoveCameraByKeys(TheMap, 360, false));
    const float ahead = TheMap.cameraForward.z;
    EXPECT_NEAR(std::abs(ahead), 1.0f, 0.001f);
    EXPECT_NEAR(camera.position.z, 900.0f * ahead, 0.01f);
    EXPECT_NEAR(camera.position.x, 0.0f, 0.01f);
    // The ground position is two-dimensional, and its y holds the camera's z.
    EXPECT_EQ(TheMap.cameraGround.y, FixedPos::FromFloat(camera.position.z));
    plat::TrackKey('W', false, true);
    EXPECT_FALSE(MoveCameraByKeys(TheMap, 360, true));
}

TEST_F(CameraTest, TheScreenEdgesScrollAndTheWheelRises) {
    gameMouse.y = 0;
    // A tenth of a second gives 90 units. The bottom row, 767, then moves the camera back by the
    // same amount, so z returns to 0.
    MoveCameraByKeys(TheMap, 36, false);
    EXPECT_NEAR(camera.position.z, 90.0f * TheMap.cameraForward.z, 0.01f);
    gameMouse.y = 767;
    MoveCameraByKeys(TheMap, 36, false);
    EXPECT_NEAR(camera.position.z, 0.0f, 0.01f);
    gameMouse.y = 400;
    // One notch moves the camera by 30 * 30 / 5 = 180 units, downwards because the wheel is
    // reversed, from 1000 to 820. The step is 0 ticks, so wheel movement does not depend on
    // elapsed time.
    WheelNotches = 1.0f;
    OptionLimits.mouseWheelReversed = true;
    MoveCameraByKeys(TheMap, 0, false);
    EXPECT_NEAR(camera.position.y, 1000.0f - 30.0f * 30.0f / 5.0f, 0.01f);
    // TearDown does not reset the notches, so they are cleared here.
    WheelNotches = 0.0f;
}

TEST_F(CameraTest, KeyMovesStayThreeHundredAboveTheGroundAndTheFrameClampTwoHundred) {
    camera.position.y = 10.0f;
    plat::TrackKey('W', true, true);
    // One tick is enough: the move itself is tiny, but it lifts the camera from 10 to the minimum
    // of 300.
    MoveCameraByKeys(TheMap, 1, false);
    EXPECT_EQ(camera.position.y, 300.0f);
    UnitsPerYard = FixedPos::FromInt(10);
    camera.position.y = 100.0f;
    ClampCameraHeight();
    EXPECT_EQ(camera.position.y, 200.0f);
    // A height limit is raised by the minimum of 200, so 500 allows 700. Zero means no limit of
    // the map's own, and the ceiling becomes 250 yards, here 250 * 10 = 2500.
    TheMap.cameraHeightLimit = 500.0f;
    camera.position.y = 9000.0f;
    ClampCameraHeight();
    EXPECT_EQ(camera.position.y, 700.0f);
    TheMap.cameraHeightLimit = 0.0f;
    camera.position.y = 9000.0f;
    ClampCameraHeight();
    EXPECT_EQ(camera.position.y, 2500.0f) << "250 yards";
    // In a campaign the upper clamp does not apply and 9000 stays as it is.
    frame.campaign = true;
    camera.position.y = 9000.0f;
    ClampCameraHeight();
    EXPECT_EQ(camera.position.y, 9000.0f);
    TheMap.cameraHeightLimit = 0.0f;
}

TEST(CameraPitch, StaysWithinSixtyDegreesOfLevel) {
    // Pitch is an angle from 0 to 360, so the allowed range is two bands, 0 to 60 and 300 to 360.
    // 64 goes to 60 and 296 to 300. Values past the ends snap to the end without carrying the
    // remainder: -2 becomes 360, not 358, and 361 becomes 0.
    const std::pair<float, float> cases[] = {{64.0f, 60.0f},  {296.0f, 300.0f}, {30.0f, 30.0f},
                                             {-2.0f, 360.0f}, {361.0f, 0.0f},   {310.0f, 310.0f}};
    for (const auto& [pitch, limited] : cases) {
        EXPECT_EQ(LimitPitch(pitch), limited) << pitch;
    }
}

TEST_F(CameraTest, TallObjectsBlockTheCameraAndLowOnesDoNot) {
    GridCellSize = FixedPos::FromInt(1000);
    // An empty object takes index 0, so the tower gets index 1, the number entered for the cell
    // below.
    TheMap.collisionObjs.push_back(std::make_unique<CollisionObj>());
    auto tower = std::make_unique<CollisionObj>();
    tower->flags = 1;
    tower->height = FixedPos::FromInt(1500);
    tower->poly = {FixedVec2::FromInts(0, 0), FixedVec2::FromInts(0, 900),
                   FixedVec2::FromInts(900, 900), FixedVec2::FromInts(900, 0)};
    TheMap.collisionObjs.push_back(std::move(tower));
    TheMap.cellObjects[0] = {1};
    // The step leads from the tower's corner to (100, 100), inside its outline. At height 1000 the
    // camera is below the 1500 roof, so the whole step is cancelled.
    float dx = 100, dy = 0, dz = 100;
    CameraBlockedByObjects(D3DXVECTOR3(0, 1000, 0), TheMap, dx, dy, dz);
    EXPECT_EQ(dx + dy + dz, 0.0f);
    // The blocked call zeroed the step through its reference arguments, so it has to be set again.
    dx = 100, dz = 100;
    CameraBlockedByObjects(D3DXVECTOR3(0, 2000, 0), TheMap, dx, dy, dz);
    EXPECT_EQ(dx, 100.0f) << "above the roof";
    // A position that is not a number cannot be placed in a cell, and the step must come back
    // unchanged.
    CameraBlockedByObjects(D3DXVECTOR3(NAN, 1000, 0), TheMap, dx, dy, dz);
    EXPECT_EQ(dx, 100.0f);
    GridCellSize = FixedPos{};
    CameraBlockedByObjects(D3DXVECTOR3(0, 1000, 0), TheMap, dx, dy, dz);
    EXPECT_EQ(dx, 100.0f) << "no grid";
}

// A 2 x 2 colour cursor: red, transparent, green, blue; hot spot (1, 0).
TEST_F(CameraTest, AColourCursorBecomesTheDeviceCursor) {
    Start();
    plat::CursorImage image;
    image.width = image.height = 2;
    image.hotX = 1;
    // Four bytes per pixel in the order red, green, blue, alpha. The second pixel has colour but
    // zero alpha, and is expected as plain 0 on the surface.
    image.pixels = {255, 0, 0, 255, 9, 9, 9, 0, 0, 255, 0, 255, 0, 0, 255, 255};
    HCURSOR cursor = plat::CreateCursorFromImage(image);
    ASSERT_EQ(SetDeviceCursor(QV.device, cursor), 0);
    auto& memory = *plat::memd3d::AsMemoryDevice(QV.device);
    IDirect3DSurface9* surface = memory.CursorImage();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(memory.CursorHotSpot().x, 1);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), 0);
    auto pixel = [&](int x, int y) {
        // Pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // 32-bit pixels.
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                 y * locked.Pitch)[x];
    };
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 0), 0u);
    EXPECT_EQ(pixel(0, 1), 0xFF00FF00u);
    EXPECT_EQ(pixel(1, 1), 0xFF0000FFu);
    surface->UnlockRect();
    // The system arrow is refused with a nonzero result, unlike the colour cursor above.
    EXPECT_NE(SetDeviceCursor(QV.device, LoadCursorA(nullptr, IDC_ARROW)), 0);
    DestroyCursor(cursor);
}

TEST_F(CameraTest, CursorKindsComeFromTheMiscFolderOrTheBuiltInPointer) {
    plat::memd3d::MemoryDevice& memory = Start();
    ContentSources = {GameFolder + "Base\\"};
    // A real cursor file from the content folder is copied under the name target.cur, so that kind
    // 4 has a picture to load.
    std::ifstream arrow(std::string(VUX_CONTENT_DIR) + "/Base/Layout/arrow.cur", std::ios::binary);
    dir.Write("Game/Base/Graphics/Misc/target.cur",
              std::string(std::istreambuf_iterator<char>(arrow), {}));
    HCURSOR target = App.SetCursorKind(4);
    HCURSOR builtIn = App.SetCursorKind(0);
    EXPECT_NE(target, builtIn) << "main.cur is missing";
    // Numbers beyond the table at either end give the built-in pointer.
    EXPECT_EQ(App.SetCursorKind(99), builtIn);
    EXPECT_EQ(App.SetCursorKind(-7), builtIn);
    // The calls above changed the current kind, so 4 is selected again. The log is cleared
    // afterwards, so that it records the next call alone.
    App.SetCursorKind(4);
    memory.Log().Clear();
    EXPECT_EQ(App.SetCursorKind(kCurrentCursor), target);
    EXPECT_EQ(memory.Log().Count("SetCursorProperties"), 0u) << "no change of kind";
    // Forgetting returns null and empties the stored handles, so slot 4 no longer holds target.
    EXPECT_EQ(App.SetCursorKind(kForgetCursors), nullptr);
    EXPECT_EQ(App.cursors[4], nullptr);
}

// A campaign whose one town lies at (3000, 1000) under the screen point
// (200, 100).
struct CampaignFrame : RecordingFrame {
    bool CampaignOpen() override { return true; }
    // The position is filled in even when the answer is false, so a caller that ignored the result
    // would order a move to the town.
    bool TownAtScreen(int32_t x, int32_t y, FixedVec2& position) override {
        position = FixedVec2::FromInts(3000, 1000);
        return x == 200 && y == 100;
    }
    void OrderMoveToPoint(FixedVec2 to, FixedVec2 facing, uint32_t, bool) override {
        target = to;
        heading = facing;
        ++orders;
    }
    FixedVec2 target;
    FixedVec2 heading;
    int orders = 0;
};

TEST_F(CameraTest, ACampaignRightClickTargetsTheTownUnderThePointer) {
    CampaignFrame campaign;
    InstallFrameServices(&campaign);
    gui.terrain = true;
    // The ground's y is the world's z, so the town is at x 3000, z 1000, and the camera at z 4000.
    // The heading from camera to town is 1000 - 4000, which is negative, with no x part.
    camera.position = D3DXVECTOR3(3000, 1000, 4000);
    gameMouse.x = 500;
    OrderMoveAtPointer();
    EXPECT_EQ(campaign.orders, 0) << "no town under the pointer";
    gameMouse.x = 200;
    gameMouse.y = 100;
    OrderMoveAtPointer();
    ASSERT_EQ(campaign.orders, 1);
    EXPECT_EQ(campaign.target, FixedVec2::FromInts(3000, 1000));
    EXPECT_EQ(campaign.heading.x.raw, 0);
    EXPECT_LT(campaign.heading.y.raw, 0) << "away from the camera";
    // The camera is now directly above the town, so the difference is zero and gives no direction.
    // The heading then falls back to positive y.
    camera.position = D3DXVECTOR3(3000, 1000, 1000);
    OrderMoveAtPointer();
    EXPECT_EQ(campaign.heading.x.raw, 0);
    EXPECT_GT(campaign.heading.y.raw, 0) << "north from straight above";
    // The campaign object is local to this test, so the fixture's services are put back before it
    // is destroyed.
    InstallFrameServices(&frame);
}
