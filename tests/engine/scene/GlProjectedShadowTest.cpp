// A projected shadow on the OpenGL device: a square caster drawn into the
// shadow texture from above, then a white ground plane drawn again with the
// texture projected onto it, which halves the frame under the caster only.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVProjectedShadow.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <optional>

namespace {

using namespace Quorvane;

// Colour without alpha, the form the pixels are compared in; Clear adds the alpha itself.
constexpr uint32_t kWhite = 0xFFFFFF;

// A square of half side h in the plane y, corners clockwise from above.
void DrawSquare(float h, float y) {
    // Bare positions, which is what D3DFVF_XYZ describes, so the size of one vector is also the
    // vertex stride.
    const D3DXVECTOR3 corners[6] = {{-h, y, -h}, {-h, y, h}, {h, y, -h},
                                    {h, y, -h},  {-h, y, h}, {h, y, h}};
    QV.device->SetVertexShader(nullptr);
    QV.device->SetFVF(D3DFVF_XYZ);
    QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, corners, sizeof(D3DXVECTOR3));
}

// Fills the global QV by hand around the fixture's device, as no engine start-up runs here.
// Whatever SetUp stores there that points to the device or to members of the test must be cleared
// in TearDown.
class GlProjectedShadowTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        ASSERT_NE(device, nullptr);
        QV.device = device;
        QV.GetDeviceStates(device);
        QV.log.logSwitch = 0;
        QV.d3d = d3d;
        QV.devices[QV.selectedDevice].type = D3DDEVTYPE_HAL;
        QV.currentMode.format = D3DFMT_X8R8G8B8;
        QV.settings.pipelineMode = 1;
        QV.capabilities.alphaBlend = 1;
        // GetRenderTarget adds a reference to the surface, which TearDown gives back through
        // Release.
        device->GetRenderTarget(0, &QV.backBuffer.surface.surface);
        view.Open(0, 0, kSize - 1, kSize - 1);
        view.SetActive();
        // The small z keeps the view from being exactly vertical, where an up vector along y would
        // give no usable view matrix. The shadow's camera does the same.
        eye.SetPosition(D3DXVECTOR3(0, 60, 0.01f));
        eye.SetTarget(D3DXVECTOR3(0, 0, 0));
        eye.SetAspectRatio(1.0f);
        eye.SetNearClip(1.0f);
        eye.SetFarClip(1000.0f);
        eye.SetActive();
        material = static_cast<QVMaterial*>(QV.CreateResource("ground", QV_RESOURCE_MATERIAL));
        material->cull = QV_CULL_NONE;
        QV.projectedShadowEngine.Initialize();
        // Held in an optional so that TearDown can destroy it while the device still exists.
        shadow.emplace();
        shadow->Initialize(64, 64);
        shadow->SetCamera(D3DXVECTOR3(0, 100, 0.01f), D3DXVECTOR3(0, 0, 0));
    }
    void TearDown() override {
        shadow.reset();
        // The engine outlives the test, so its callbacks are removed before the material they draw
        // with is deleted.
        QV.projectedShadowEngine.SetCasterCallback(nullptr);
        QV.projectedShadowEngine.SetReceiverCallback(nullptr);
        QV.DeleteAllResource(QV_RESOURCE_MATERIAL);
        QV.backBuffer.surface.Release();
        QV.currentMaterial = nullptr;
        QV.drawNow = 0;
        // The active camera and viewport are members of this test and would dangle after it.
        QV.activeCamera = nullptr;
        QV.activeViewport = nullptr;
        QV.d3d = nullptr;
        QV.device = nullptr;
        GlDeviceTest::TearDown();
    }

    // Draws with the method that the render-method table holds now.
    static void DrawWithTable(float h, float y) {
        // A static member, because the callbacks capture nothing and have no test object to ask.
        QV.currentMaterial = current;
        QV.drawNow = 1;
        QV.lightNow = 0;
        QV.RunRenderMethodSetup(0);
        D3DXMATRIX identity;
        // The corners are given in world space already.
        D3DXMatrixIdentity(&identity);
        QV.device->SetTransform(D3DTS_WORLD, &identity);
        DrawSquare(h, y);
    }

    static inline QVMaterial* current = nullptr;
    QVViewport view;
    QVCamera eye;
    QVMaterial* material = nullptr;
    std::optional<QVProjectedShadow> shadow;
};

TEST_F(GlProjectedShadowTest, TheReceiverIsDarkenedUnderTheCasterOnly) {
    current = material;
    QVProjectedShadowEngine& engine = QV.projectedShadowEngine;
    // The caster has half side 10 at height 10, the ground half side 100 at height 0, so the
    // shadow covers only the middle of the ground.
    engine.SetCasterCallback([](QVProjectedShadow*) { DrawWithTable(10.0f, 10.0f); });
    engine.SetReceiverCallback([](QVProjectedShadow*) { DrawWithTable(100.0f, 0.0f); });
    // The frame starts as white as the ground, so only the shadow can change a pixel.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kWhite, 1.0f, 0);
    device->BeginScene();
    engine.GetViewMatrix();
    engine.BeginCasters();
    // Has to come before the receivers, which project the texture filled here.
    shadow->GenerateShadow();
    engine.EndCasters();
    // The ground is drawn whatever the depth buffer holds.
    QV.SetRenderState(D3DRS_ZENABLE, 0);
    engine.BeginReceivers();
    shadow->DrawReceivers();
    engine.EndReceivers();
    // The default shadow colour halves the white ground.
    EXPECT_TRUE(Near(Pixel(32, 32), 0x808080)) << std::hex << Pixel(32, 32);
    EXPECT_TRUE(Near(Pixel(4, 4), kWhite)) << std::hex << Pixel(4, 4);
    EXPECT_TRUE(Near(Pixel(60, 32), kWhite)) << std::hex << Pixel(60, 32);
    // A fainter shadow darkens less.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kWhite, 1.0f, 0);
    // The shadow texture is not drawn again, only the frame was cleared. At full strength white
    // drops by 0x7F to 0x80; about half of that, 0x3F, gives the 0xC0 expected below.
    shadow->SetAlpha(0x80);
    engine.BeginReceivers();
    shadow->DrawReceivers();
    engine.EndReceivers();
    EXPECT_TRUE(Near(Pixel(32, 32), 0xC0C0C0)) << std::hex << Pixel(32, 32);
    device->EndScene();
}

} // namespace
