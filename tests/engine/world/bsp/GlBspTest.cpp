// The two-room level drawn on the OpenGL device: each floor shows its
// texture (red east, green west) halved by the lightmap's 0x80 texels; the
// west floor, without a lightmap of its own, takes lightmap 0. A shader face
// shows its pass texture straight after conversion as after loading.
#include "platform/d3d9/gl/GlContext.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/engine/world/bsp/BspDrawFixture.h"
#include "tests/support/ScreenshotPixels.h"

namespace {

using namespace Quorvane;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class GlBspTest : public OnGlDevice<bsptest::BspDrawTest> {
protected:
    // The base is set up first because TearDown runs even for a skipped test and needs the saved
    // paths.
    void SetUp() override {
        OnGlDevice<bsptest::BspDrawTest>::SetUp();
        if (!plat::gld3d::GlContext::Open(nullptr)) {
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
    }
    // The viewport takes its last column and row, not its size, hence the - 1. Call it after Load
    // or Convert, which start the hub.
    void FullView() {
        QV.gameEngine.viewport.Open(0, 0, kWidth - 1, kHeight - 1);
        QV.gameEngine.viewport.SetActive();
    }
    // The centre pixel of a frame seen from `eye` towards `at`.
    uint32_t Centre(D3DXVECTOR3 eye, D3DXVECTOR3 at, const std::string& name) {
        // The frame is cleared to black first, so if the floor isn't drawn the pixel stays dark
        // and fails the brightness checks instead of showing an older frame. The result holds red
        // in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
        Look(eye, at);
        QV.NewFrame();
        QV.graphics.SetColor(0);
        QV.activeViewport->Clear();
        entity->Render();
        QV.RenderFrame();
        const std::vector<uint32_t> pixels = ScreenshotPixels(folder.path(), name, kWidth, kHeight);
        return pixels[static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2];
    }
};

// The main channel of 200 times 0x80 / 255 comes to about 100, and the weak ones of 40 to about
// 20. A missing lightmap would show 200, outside the tolerance of 12.
TEST_F(GlBspTest, TheFloorsShowTheirTexturesThroughTheLightmap) {
    Load(bsptest::TwoRooms(), D3DXVECTOR3(100, 100, 0), D3DXVECTOR3(60, 0, 0));
    FullView();
    const uint32_t east = Centre(D3DXVECTOR3(100, 100, 0), D3DXVECTOR3(60, 0, 0), "east");
    EXPECT_NEAR(static_cast<int>(east >> 16 & 0xFF), 100, 12) << std::hex << east;
    EXPECT_LT(static_cast<int>(east >> 8 & 0xFF), 40) << std::hex << east;
    const uint32_t west = Centre(D3DXVECTOR3(-100, 100, 0), D3DXVECTOR3(-60, 0, 0), "west");
    EXPECT_NEAR(static_cast<int>(west >> 8 & 0xFF), 100, 12) << std::hex << west;
    EXPECT_LT(static_cast<int>(west >> 16 & 0xFF), 40) << std::hex << west;
}

TEST_F(GlBspTest, AConvertedShaderFaceShowsItsPassTextureAsWhenLoadedBack) {
    folder.Write("scripts/test.shader",
                 "textures/base/glow\n{\n{\nmap textures/base/a.tga\n}\n}\n");
    // No image is written for the name "textures/base/glow" itself, so blue can only come from the
    // map in the shader's pass.
    folder.Write("textures/base/a.tga", bsptest::Tga(8, 40, 40, 220));
    const bsptest::Lumps rooms = bsptest::TwoRooms({"textures/base/glow", "textures/base/stone"});
    const D3DXVECTOR3 eye(100, 100, 0);
    const D3DXVECTOR3 at(60, 0, 0);
    // This level comes straight from Convert, without the library being read back. Load isn't
    // used, so the camera and entity are made by hand.
    std::unique_ptr<QVBsp> converted = Convert(rooms);
    ASSERT_NE(converted, nullptr);
    camera = static_cast<QVCamera*>(QV.CreateResource("eye", QV_RESOURCE_CAMERA));
    camera->SetNearClip(1.0f);
    camera->SetFarClip(5000.0f);
    entity = BspEngine().CreateEntity("fresh", converted.get());
    FullView();
    const uint32_t fresh = Centre(eye, at, "fresh");
    // Blue 220 halved by the lightmap is about 110, and red 40 about 20.
    EXPECT_GT(static_cast<int>(fresh & 0xFF), 100) << std::hex << fresh;
    EXPECT_LT(static_cast<int>(fresh >> 16 & 0xFF), 60) << std::hex << fresh;
    // The entity draws a level held by a local pointer that is gone before TearDown runs, so it is
    // deleted here, before the loaded level takes its place.
    QV.DeleteResource(entity);

    BspEngine().Initialize(1024, 65535);
    QV.fileSystem.GoStartPath();
    level = static_cast<QVBsp*>(QV.CreateResource("room", QV_RESOURCE_BSP));
    ASSERT_TRUE(level->Load("room.lib"));
    entity = BspEngine().CreateEntity("placed", level);
    const uint32_t loaded = Centre(eye, at, "loaded");
    // Compares blue, green and red one by one; the top byte is left out. The small tolerance means
    // both paths must give the same picture, not just a bluish one.
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>(fresh >> shift & 0xFF),
                    static_cast<int>(loaded >> shift & 0xFF), 4)
            << std::hex << fresh << " " << loaded;
    }
}

} // namespace
