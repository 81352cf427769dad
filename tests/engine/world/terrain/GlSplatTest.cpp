// A small splat terrain drawn on the OpenGL device through the game's
// terrain shader: each layer's colour shows where the weight map selects it,
// and the device's fog covers what lies far away.
#include "TerrainFixture.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVCamera.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <optional>

namespace {

using namespace terraintest;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kFog = 0x808080;

// QV is global state, so SetUp points it at this test's device, start path and camera, and
// TearDown undoes that in an order that keeps the device alive until the end.
class GlSplatTest : public GlDeviceTest {
protected:
    // 16 x 16 flat points 10 apart, seen from inside the world; the weight
    // map's left half picks the red layer (world z 20 to 60 unmixed), its
    // right half the green one (z 100 to 140).
    void SetUp() override {
        GlDeviceTest::SetUp();
        ASSERT_NE(device, nullptr);
        QV.device = device;
        QV.GetDeviceStates(device);
        QV.log.logSwitch = 0;
        savedStart = QV.fileSystem.GetStartPath();
        QV.fileSystem.InitPath(std::string(VUX_FIXTURES_DIR) + "/../../content/");
        // The textures are registered by name before LoadSplatTextures, which works from those
        // names. The 4 x 1 weight map spans 160 world units, so its texel centres lie at z 20, 60,
        // 100 and 140, and filtering mixes red and green between 60 and 100.
        Texture("weights", 4, 1, {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00});
        Texture("red", 1, 1, {0xFFFF0000});
        Texture("green", 1, 1, {0xFF00FF00});
        Texture("blue", 1, 1, {0xFF0000FF});
        terrain.emplace();
        LoadGrid(
            *terrain, folder, 16, 16, [](int32_t, int32_t) { return uint16_t{0}; }, 16);
        const char* names[4] = {"weights", "red", "green", "blue"};
        // Slot 0 holds the weight map; its red channel picks slot 1 and its green channel slot 2,
        // while the blue layer has no weight anywhere.
        for (int i = 0; i < 4; ++i) {
            std::snprintf(terrain->splatTextures[i].name, 32, "%s", names[i]);
        }
        terrain->splatCount = 4;
        terrain->timeOfDay = 1.0f;
        terrain->LoadSplatTextures();
        ASSERT_NE(terrain->effect, nullptr);
        camera.SetPosition(D3DXVECTOR3(80, 150, 5));
        camera.SetTarget(D3DXVECTOR3(80, 0, 100));
        camera.SetAspectRatio(1.0f);
        camera.SetNearClip(1.0f);
        camera.SetFarClip(1000.0f);
        camera.SetActive();
        terrain->Update();
    }
    void TearDown() override {
        // The terrain must go while the device and the textures it draws with still exist, so it
        // is destroyed before the resources are deleted and QV.device is cleared.
        terrain.reset();
        QV.DeleteAllResource(QV_RESOURCE_TEXTURE);
        QV.fileSystem.InitPath(savedStart + "/");
        QV.activeCamera = nullptr;
        QV.device = nullptr;
        QV.log.logSwitch = 1;
        GlDeviceTest::TearDown();
    }

    void Texture(const char* name, UINT width, UINT height,
                 std::initializer_list<D3DCOLOR> texels) {
        auto* texture = static_cast<QVTexture*>(QV.CreateResource(name, QV_RESOURCE_TEXTURE));
        texture->texture = Texels(device, width, height, texels);
        texture->width = static_cast<int32_t>(width);
        texture->height = static_cast<int32_t>(height);
    }

    // The centre column of the frame, top row first.
    std::vector<uint32_t> DrawCentreColumn() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        terrain->Transform();
        device->EndScene();
        const std::vector<uint32_t> pixels = Pixels();
        std::vector<uint32_t> column;
        for (UINT y = 0; y < kSize; ++y) {
            column.push_back(pixels[y * kSize + kSize / 2]);
        }
        return column;
    }
    static std::string Text(const std::vector<uint32_t>& column) {
        std::string text;
        char hex[10];
        for (const uint32_t c : column) {
            std::snprintf(hex, sizeof hex, "%06X ", c);
            text += hex;
        }
        return text;
    }
    static int FirstRow(const std::vector<uint32_t>& column, uint32_t colour) {
        for (size_t y = 0; y < column.size(); ++y) {
            if (Near(column[y], colour)) {
                return static_cast<int>(y);
            }
        }
        return -1;
    }
    static int LastRow(const std::vector<uint32_t>& column, uint32_t colour) {
        // Testing y before the decrement lets the unsigned counter stop at 0 without wrapping; an
        // empty column gives -1.
        for (size_t y = column.size(); y-- > 0;) {
            if (Near(column[y], colour)) {
                return static_cast<int>(y);
            }
        }
        return -1;
    }

    TempDir folder;
    std::string savedStart;
    std::optional<QVTerrain> terrain;
    QVCamera camera;
};

TEST_F(GlSplatTest, EachLayerShowsWhereItsWeightSelectsIt) {
    const std::vector<uint32_t> column = DrawCentreColumn();
    // Both colours must be found first, since a missing green gives LastRow -1 and would satisfy
    // the comparison. The camera looks towards greater z, so the far green ground lies above the
    // near red in the frame.
    ASSERT_GE(FirstRow(column, kGreen), 0) << Text(column);
    ASSERT_GE(FirstRow(column, kRed), 0);
    EXPECT_LT(LastRow(column, kGreen), FirstRow(column, kRed)) << Text(column);
    EXPECT_EQ(FirstRow(column, 0x0000FF), -1);
    EXPECT_GT(terrain->drawnPatchCount, 0);
}

TEST_F(GlSplatTest, FogCoversTheFarGround) {
    QV.SetRenderState(D3DRS_FOGENABLE, 1);
    QV.SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // The eye is at height 150 and z 5, so ground at z 60 is about 160 away and at z 100 about
    // 178. A ramp from 160 to 170 therefore leaves red ground clear and covers the unmixed green.
    // The state takes a DWORD, hence the float's bits.
    QV.SetRenderState(D3DRS_FOGSTART, FloatBits(160.0f));
    QV.SetRenderState(D3DRS_FOGEND, FloatBits(170.0f));
    QV.SetRenderState(D3DRS_FOGCOLOR, kFog);
    const std::vector<uint32_t> column = DrawCentreColumn();
    EXPECT_EQ(FirstRow(column, kGreen), -1);
    ASSERT_GE(FirstRow(column, kFog), 0);
    ASSERT_GE(FirstRow(column, kRed), 0);
    EXPECT_LT(LastRow(column, kFog), FirstRow(column, kRed));
    // QV outlives the test, so fog is switched off again for the next one.
    QV.SetRenderState(D3DRS_FOGENABLE, 0);
}

} // namespace
