// The map's debug lines drawn on the OpenGL device and read back by pixels:
// the tile grid's outlines by colour and the collision objects' outlines.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/BattleMap.h"
#include "game/map/CollisionPolys.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <algorithm>
#include <memory>

namespace {

// Draws the debug outlines of the tile grid and of the collision polygons and counts the pixels of
// each colour. SetUp lends the test device to the global QV, creates the grid and aims a camera
// down at it; TearDown clears these globals again. A test marks tiles through Stamp or adds
// polygons to TheMap, then hands the result of Drawn to Count. Count wants exact matches, so the
// colours here carry no alpha bits.
constexpr uint32_t kLinesRed = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLinesBlue = 0x0000FF;
constexpr uint32_t kYellow = 0xFFFF00;

// An 8 x 8 grid of 512-unit tiles seen from above its centre.
class GlMapLinesTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        ASSERT_NE(device, nullptr);
        QV.device = device;
        QV.GetDeviceStates(device);
        RuleDefines.clear();
        // Set before the grid is made: 4096 units a side, which puts the centre the camera looks
        // at on 2048.
        MapSize = 8 * 512;
        TheMap.aiGrid = std::make_unique<CHex>();
        // The eye is one unit off the target in z, because a view straight down would run parallel
        // to a y-up vector and leave the camera's orientation undefined.
        camera.SetPosition(D3DXVECTOR3(2048, 3000, 2047));
        camera.SetTarget(D3DXVECTOR3(2048, 0, 2048));
        camera.SetAspectRatio(1.0f);
        camera.SetNearClip(10.0f);
        camera.SetFarClip(10000.0f);
        camera.SetActive();
    }
    void TearDown() override {
        TheMap = BattleMap{};
        MapSize = 0;
        // The camera is a member of this fixture and the device belongs to the base class, so QV
        // must let go of both before they are gone.
        QV.activeCamera = nullptr;
        QV.device = nullptr;
        GlDeviceTest::TearDown();
    }
    template <class Draw> std::vector<uint32_t> Drawn(Draw draw) {
        // Clearing to 0 lets a test recognise untouched pixels by counting zeros.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        draw();
        device->EndScene();
        return Pixels();
    }
    static long Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
        return std::count(pixels.begin(), pixels.end(), colour);
    }
    void Stamp(int32_t id, int32_t code, int x, int y) {
        HexTileList list{};
        // The half tile puts the unit in the middle of its tile: tile 3 gives 3 * 512 + 256 =
        // 1792.
        const FixedPose pose{FixedVec2::FromInts(x * 512 + 256, y * 512 + 256),
                             FixedVec2::FromInts(1, 0)};
        TheMap.aiGrid->StampUnit(id, 1, code, pose, list, false, false, false);
    }
    Quorvane::QVCamera camera;
};

TEST_F(GlMapLinesTest, TileOutlinesShowInTheirColours) {
    EXPECT_EQ(Count(Drawn([] { TheMap.aiGrid->DebugDraw(); }), 0), 64L * 64) << "nothing marked";
    Stamp(1, 1, 3, 3);
    std::vector<uint32_t> pixels = Drawn([] { TheMap.aiGrid->DebugDraw(); });
    EXPECT_GT(Count(pixels, kWhite), 0);
    EXPECT_EQ(Count(pixels, kLinesRed), 0);
    // The first unit is still stamped, so the next frame shows all three, each on a tile of its
    // own.
    Stamp(2, 6, 1, 5);
    Stamp(3, 14, 5, 1);
    pixels = Drawn([] { TheMap.aiGrid->DebugDraw(); });
    EXPECT_GT(Count(pixels, kLinesRed), 0) << "a charging unit and its front";
    EXPECT_GT(Count(pixels, kLinesBlue), 0) << "a reserved destination";
}

TEST_F(GlMapLinesTest, BlockingObjectsAreOutlinedInYellow) {
    // An empty object takes place 0, so the house's place in the list agrees with its index of 1.
    TheMap.collisionObjs.push_back(std::make_unique<CollisionObj>());
    auto house = std::make_unique<CollisionObj>();
    house->index = 1;
    house->flags = kObjBlocking;
    house->poly = {FixedVec2::FromInts(1500, 1500), FixedVec2::FromInts(2500, 1500),
                   FixedVec2::FromInts(2500, 2500), FixedVec2::FromInts(1500, 2500)};
    TheMap.collisionObjs.push_back(std::move(house));
    const std::vector<uint32_t> pixels = Drawn([] { DrawCollisionPolys(); });
    EXPECT_GT(Count(pixels, kYellow), 20) << "four edges";
    // The assignment replaces the blocking flag instead of adding to it, so the same polygon is
    // now only walkable.
    TheMap.collisionObjs[1]->flags = kObjWalkablePolygon;
    EXPECT_EQ(Count(Drawn([] { DrawCollisionPolys(); }), kYellow), 0) << "a bridge is not drawn";
}

} // namespace
