// High-dynamic-range post-processing on the memory device: target sizes, the
// passes each glare look draws, the star samples and the re-made targets.
#include "PipelineFixture.h"

#include "engine/render/HDR/QV_HDR.h"

namespace {

using Quorvane::QVHighDynamicRange;

// Runs the post-processing on a device of 1366 by 768 and checks sizes, pass counts and star
// samples rather than pixels. SetUp fills in the hub's device, mode and back buffer before
// Initialize, which needs them to make its targets. FrameDraws runs one frame with a given look
// and returns its number of passes. TearDown frees the targets first, then the back buffer, the
// device and the Direct3D object.
class Hdr : public ::testing::Test {
protected:
    void SetUp() override {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 1366;
        params.BackBufferHeight = 768;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &params, &QV.device),
                  D3D_OK);
        QV.log.logSwitch = 0;
        // Render targets are made in the formats the Direct3D object accepts.
        QV.d3d = d3d;
        QV.currentMode.format = D3DFMT_X8R8G8B8;
        QV.devices[QV.selectedDevice].type = D3DDEVTYPE_HAL;
        QV.GetDeviceStates(QV.device);
        QV.InitializeDefaultRenderStyle();
        // GetBackBuffer adds a reference, which TearDown gives back before it releases the device.
        QV.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &QV.backBuffer.surface.surface);
        view.Open(0, 0, 1365, 767);
        hdr.Initialize(&view);
        // Without this check a failed set-up would show up only as frames with no passes.
        ASSERT_TRUE(hdr.Ready());
    }
    void TearDown() override {
        hdr.Free();
        QV.backBuffer.surface.Release();
        QV.activeViewport = nullptr;
        QV.device->Release();
        QV.device = nullptr;
        QV.d3d = nullptr;
        QV.currentMode = Quorvane::QVCurrentMode{};
        d3d->Release();
        QV.log.logSwitch = 1;
    }
    static std::pair<int32_t, int32_t> Size(const QVHighDynamicRange::Target& target) {
        return {target->texture->width, target->texture->height};
    }
    // The count is that of this frame alone, not a running total, so callers can subtract one
    // look's result from another's.
    int32_t FrameDraws(int32_t glareType) {
        hdr.SetGlareType(glareType);
        hdr.BeginFrame();
        hdr.EndFrame();
        return hdr.passDraws;
    }

    IDirect3D9* d3d = nullptr;
    Quorvane::QVViewport view;
    QVHighDynamicRange hdr;
};

TEST_F(Hdr, TargetsAreSizedFromTheBackBufferCroppedToEights) {
    using P = std::pair<int32_t, int32_t>;
    // 1366 is cut to 1360, the next lower multiple of eight; 768 already is one.
    EXPECT_EQ(hdr.cropWidth, 1360);
    EXPECT_EQ(hdr.cropHeight, 768);
    EXPECT_EQ(Size(hdr.main), P(1366, 768));
    // A quarter of the cropped size: 1360 / 4 = 340 and 768 / 4 = 192.
    EXPECT_EQ(Size(hdr.scaled), P(340, 192));
    // The scaled size plus two in each direction, a border of one texel on each side.
    EXPECT_EQ(Size(hdr.brightPass), P(342, 194));
    EXPECT_EQ(Size(hdr.starSource), P(342, 194));
    // Half the scaled size plus the same border: 340 / 2 + 2 = 172 and 192 / 2 + 2 = 98.
    EXPECT_EQ(Size(hdr.bloomSource), P(172, 98));
    EXPECT_EQ(Size(hdr.bloom[0]), P(170, 96));
    EXPECT_EQ(Size(hdr.bloom[2]), P(172, 98));
    EXPECT_EQ(Size(hdr.toneMap[3]), P(64, 64));
    EXPECT_EQ(Size(hdr.star[11]), P(340, 192));
}

TEST_F(Hdr, EachGlareLookDrawsItsBloomAndStarPasses) {
    const int32_t plain = FrameDraws(0);
    EXPECT_EQ(plain, 10);
    EXPECT_EQ(FrameDraws(2) - plain, 3);      // bloom, no star
    // The star counts fit three passes a line and one merge: 2 * 3 + 1 = 7 here, 8 * 3 + 1 = 25
    // below.
    EXPECT_EQ(FrameDraws(10) - plain, 3 + 7); // "Vertical": two lines, MergeTextures_2
    EXPECT_EQ(FrameDraws(8) - plain, 3 + 25); // "SunnyCross": eight lines, MergeTextures_8
    EXPECT_STREQ(hdr.glare.name, "Sunny Cross Filter");
    // Types outside the library are ignored.
    hdr.SetGlareType(12);
    hdr.SetGlareType(-1);
    EXPECT_EQ(hdr.glareType, 8);
    EXPECT_EQ(hdr.glare.star.lineCount, 8);
}

TEST_F(Hdr, StarSamplesReachingNineTenthsOfTheTextureAreDropped) {
    D3DXVECTOR4 colours[8];
    for (auto& c : colours) {
        c = D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    D3DXVECTOR2 offsets[16] = {};
    D3DXVECTOR4 weights[16] = {};
    QVHighDynamicRange::StarPassSamples(colours, 0.9f, 1.0f, 0, 0.2f, 0.0f, offsets, weights);
    // At 0.2 a step, sample 4 lands at 0.8 and is kept, while sample 5 would land at 1.0, past
    // 0.9, and stays zero.
    EXPECT_FLOAT_EQ(offsets[4].x, 0.8f);
    EXPECT_GT(weights[4].x, 0.0f);
    EXPECT_EQ(offsets[5].x, 0.0f);
    EXPECT_EQ(weights[5].x, 0.0f);
    EXPECT_FLOAT_EQ(weights[0].x, 0.5f);
}

TEST_F(Hdr, ANewBackBufferRemakesTheTargetsBeforeTheFrame) {
    IDirect3DSurface9* smaller = nullptr;
    ASSERT_EQ(QV.device->CreateRenderTarget(800, 600, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                            FALSE, &smaller, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = QV.backBuffer.surface.surface;
    QV.backBuffer.surface.surface = smaller;
    // Nothing tells hdr of the swapped surface; the frame itself has to notice the new size.
    FrameDraws(0);
    EXPECT_EQ(hdr.cropWidth, 800);
    EXPECT_EQ(Size(hdr.scaled), (std::pair<int32_t, int32_t>(200, 150)));
    // TearDown releases whatever surface the hub holds, so the original must be back in place
    // before the smaller one is released.
    QV.backBuffer.surface.surface = back;
    smaller->Release();
}

TEST_F(Hdr, WithoutTheEffectFramesAreDrawnWithoutPostProcessing) {
    // TearDown calls Free again, so a second call has to do no harm.
    hdr.Free();
    EXPECT_FALSE(hdr.Ready());
    EXPECT_EQ(FrameDraws(2), 0);
    // An object that was never initialized must pass through a frame as well, just like a freed
    // one.
    QVHighDynamicRange fresh;
    fresh.BeginFrame();
    fresh.EndFrame();
    EXPECT_EQ(fresh.passDraws, 0);
}

} // namespace
