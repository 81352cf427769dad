// A shadow-mapped level on the OpenGL device: the demo level (made by the
// level builder) with shadow mapping on, its house casting into the split
// map, seen from above. The ground beside the house away from the sun is
// darker than without the house; the ground on the sun's side stays as it
// was.
#include "engine/world/gameengine/QVGameEngine.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"
#include "platform/d3d9/gl/GlContext.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/engine/world/gameengine/WorldFixture.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace {

using namespace Quorvane;

constexpr int kGlWorldShadowWidth = 800;
constexpr int kGlWorldShadowHeight = 600;

int32_t Bits(float f) {
    return std::bit_cast<int32_t>(f);
}

int Brightness(uint32_t p) {
    return static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF));
}

class GlWorldShadowTest : public OnGlDevice<WorldTest> {
protected:
    void SetUp() override {
        OnGlDevice<WorldTest>::SetUp();
        if (!plat::gld3d::GlContext::Open(nullptr)) {
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
    }
    void TearDown() override {
        QV.gameEngine.casterCallback = nullptr;
        QV.gameEngine.receiverCallback = nullptr;
        OnGlDevice<WorldTest>::TearDown();
        std::destroy_at(&QV.shadowMapEngine);
        std::construct_at(&QV.shadowMapEngine);
    }
    // The demo with the camera 1,200 above its house, a little south of it,
    // and shadow mapping on: a map of 1024, ambient 0.3, the light 1,000 east
    // of the camera and 600 above the house, aimed at the house.
    QVGameEntity* LoadShadowedDemo(int splits) {
        if (!QV.gameEngine.terrain) {
            LoadDemo();
        }
        QVGameEntity* house = nullptr;
        for (QVGameEntity* entity : GameEntities()) {
            if (entity->objectName == "House") {
                house = entity;
            }
        }
        EXPECT_NE(house, nullptr);
        if (!house) {
            return nullptr;
        }
        house->flags |= QV_GE_HARDWARETNL;
        QVTerrain& terrain = *QV.gameEngine.terrain;
        terrain.timeOfDay = 1.0f;
        const D3DXVECTOR3 at = house->position;
        Flatten(terrain, at);
        QV.gameEngine.camera->SetPosition(at + D3DXVECTOR3(0.0f, 1200.0f, -300.0f));
        QV.gameEngine.camera->SetTarget(at);
        const int32_t words[12] = {0,
                                   1024,
                                   Bits(0.3f),
                                   Bits(10.0f),
                                   Bits(4000.0f),
                                   Bits(60.0f),
                                   Bits(-600.0f),
                                   Bits(-1200.0f),
                                   Bits(90.0f),
                                   Bits(static_cast<float>(splits)),
                                   0,
                                   Bits(0.5f)};
        std::copy(std::begin(words), std::end(words),
                  QV.gameEngine.projectSettings.shadowMapSettings);
        QV.gameEngine.SetShadowMapping(1);
        EXPECT_TRUE(QV.shadowMapEngine.Initialized());
        return house;
    }
    // The demo's hills are steep: the ground 1,500 around the house is
    // levelled at the house's height, grid x along rows, z along columns.
    static void Flatten(QVTerrain& terrain, const D3DXVECTOR3& at) {
        const long cell = terrain.cellSize;
        const auto value = static_cast<unsigned short>(at.y * 256.0f / terrain.heightScale);
        for (long row = static_cast<long>(at.x - 1500.0f) / cell;
             row <= static_cast<long>(at.x + 1500.0f) / cell; ++row) {
            for (long column = static_cast<long>(at.z - 1500.0f) / cell;
                 column <= static_cast<long>(at.z + 1500.0f) / cell; ++column) {
                terrain.PutHeightmap(row, column, value);
            }
        }
        terrain.Modify(0);
    }
    // One world frame drawn through the shadow-mapped scene.
    static std::vector<uint32_t> Frame(const std::string& name) {
        QVGameEngine& engine = QV.gameEngine;
        engine.camera->SetActive();
        engine.terrain->Update();
        QV.NewFrame();
        if (engine.terrain->quadTreeRoot) {
            engine.DetermineQuadTreeVisibility(engine.terrain->quadTreeRoot);
        }
        engine.ClearRenderQueues();
        engine.QueueEntities();
        engine.DrawSceneShadowMapped(1.0f);
        QV.RenderFrame();
        TempDir folder;
        return ScreenshotPixels(folder.path(), name, kGlWorldShadowWidth, kGlWorldShadowHeight);
    }
    // The frame's pixel where the ground point at (x, z) shows.
    static uint32_t Ground(const std::vector<uint32_t>& pixels, float x, float z) {
        const D3DXVECTOR3 world(x, QV.gameEngine.terrain->GetHeight(x, z), z);
        QV.gameEngine.camera->SetActive();
        const D3DXMATRIX viewProj = QV.viewTransform * QV.projectionTransform;
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &world, &viewProj);
        const int px = static_cast<int>((p.x + 1.0f) * 0.5f * kGlWorldShadowWidth);
        const int py = static_cast<int>((1.0f - p.y) * 0.5f * kGlWorldShadowHeight);
        EXPECT_TRUE(px >= 0 && px < kGlWorldShadowWidth && py >= 0 && py < kGlWorldShadowHeight)
            << px << ", " << py;
        return pixels[static_cast<size_t>(std::clamp(py, 0, kGlWorldShadowHeight - 1)) *
                          kGlWorldShadowWidth +
                      static_cast<size_t>(std::clamp(px, 0, kGlWorldShadowWidth - 1))];
    }
};

// The house drawn and hidden on one split and on four.
TEST_F(GlWorldShadowTest, TheHouseDarkensTheGroundAwayFromTheSunOnly) {
    for (const int splits : {1, 4}) {
        SCOPED_TRACE(testing::Message() << splits << " splits");
        QVGameEntity* house = LoadShadowedDemo(splits);
        ASSERT_NE(house, nullptr);
        const D3DXVECTOR3 at = house->position;
        house->flags &= static_cast<uint16_t>(~QV_GE_HIDDEN);
        const std::vector<uint32_t> cast = Frame("cast");
        house->flags |= QV_GE_HIDDEN;
        const std::vector<uint32_t> bare = Frame("bare");
        // The house is 120 wide and 80 high; the light stands 1,000 east.
        const float shadowX = at.x - 100.0f;
        const float sunnyX = at.x + 140.0f;
        const uint32_t shadowed = Ground(cast, shadowX, at.z);
        const uint32_t open = Ground(bare, shadowX, at.z);
        EXPECT_LT(Brightness(shadowed) * 10, Brightness(open) * 8)
            << std::hex << shadowed << " over " << open;
        EXPECT_EQ(Ground(cast, sunnyX, at.z), Ground(bare, sunnyX, at.z));
        QV.gameEngine.SetShadowMapping(0);
    }
}

} // namespace
