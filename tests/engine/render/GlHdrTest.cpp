// A bright spot drawn into the floating-point frame and post-processed onto
// the OpenGL device's back buffer.
#include "GlPipelineFixture.h"

#include "engine/render/HDR/QV_HDR.h"

namespace {

class GlHdrTest : public GlHubPipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        QV.d3d = d3d;
        QV.currentMode.format = D3DFMT_X8R8G8B8;
        QV.devices[QV.selectedDevice].type = D3DDEVTYPE_HAL;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &QV.backBuffer.surface.surface);
        view.Open(0, 0, 63, 63);
    }
    void TearDown() override {
        hdr.Free();
        QV.backBuffer.surface.Release();
        QV.d3d = nullptr;
        QV.currentMode = Quorvane::QVCurrentMode{};
        GlHubPipelineTest::TearDown();
    }
    Quorvane::QVViewport view;
    Quorvane::QVHighDynamicRange hdr;
};

TEST_F(GlHdrTest, ABrightSpotIsToneMappedWithBloomAround) {
    hdr.Initialize(&view);
    ASSERT_TRUE(hdr.Ready());
    hdr.SetGlareType(2);
    hdr.BeginFrame();
    // Eight white quads added up: a spot eight times brighter than white.
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    for (int i = 0; i < 8; ++i) {
        Quad(28, 28, 36, 36, 0xFFFFFFFF);
    }
    QV.GetDeviceStates(device);
    hdr.EndFrame();
    const std::vector<uint32_t> pixels = Pixels();
    const auto red = [&](int x, int y) { return static_cast<int>(pixels[y * kSize + x] >> 16); };
    EXPECT_GT(red(32, 32), 200);
    // Bloom spreads light next to the spot; the far corner stays dark (and
    // no pass left a NaN that would blacken or whiten everything).
    EXPECT_GT(red(40, 32), red(60, 60));
    EXPECT_LT(red(60, 60), 40);
    EXPECT_LT(red(2, 2), 40);
}

} // namespace
