/*
 * Checks how viewports, depth, stencil, fog, filter, scissor and render target settings reach the
 * Direct3D device, and how the engine writes screenshots. Most tests start the engine on an
 * in-memory device, clear its call log, use a setter and compare the recorded calls or the
 * resulting device state. The engine caches device states and leaves out repeated values, so a
 * test may first set a different value to make the expected call appear. QV is shared by the
 * tests, which change its configuration and capabilities directly.
 */
#include "HubFixture.h"
#include "tests/support/TempDir.h"

#include "engine/core/QVDeviceStates.h"
#include "engine/core/QVRenderTarget.h"
#include "engine/core/QVViewport.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using Quorvane::QVDepthBuffer;
using Quorvane::QVFog;
using Quorvane::QVRenderTarget;
using Quorvane::QVStencilBuffer;
using Quorvane::QVViewport;
using Texts = std::vector<std::string>;

// Gives the text under which the device log records such a call, so expected lists can be written
// with the D3DRS names.
std::string State(D3DRENDERSTATETYPE state, DWORD value) {
    return "SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")";
}

// Direct3D takes float render states as a DWORD with the same bits, not as a converted number:
// 100.0f is sent as 0x42C80000, not as 100.
DWORD Bits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(QVViewport, OpenDerivesSizesAndCentreAndClips) {
    QVViewport viewport;
    // Right and bottom are inclusive, so 0 to 799 is 800 wide. Open also sets the clip edges of
    // QV.graphics, which stay inclusive at 799 and 599.
    viewport.Open(0, 0, 799, 599);
    EXPECT_EQ(viewport.width, 800.0f);
    EXPECT_EQ(viewport.height, 600.0f);
    EXPECT_EQ(viewport.halfWidth, 400.0f);
    EXPECT_EQ(viewport.halfHeight, 300.0f);
    EXPECT_EQ(viewport.centreX, 400.0f);
    EXPECT_EQ(viewport.centreY, 300.0f);
    EXPECT_EQ(QV.graphics.clipRight, 799.0f);
    EXPECT_EQ(QV.graphics.clipBottom, 599.0f);
    // Away from the origin the centre includes the left and top edge: 10 + 10 / 2 = 15 and 20 + 10
    // / 2 = 25.
    viewport.Open(10, 20, 19, 29);
    EXPECT_EQ(viewport.centreX, 15.0f);
    EXPECT_EQ(viewport.centreY, 25.0f);
}

TEST_F(HubTest, ViewportsBecomeCurrentAndClearTheirRectangle) {
    // The wish is read when the depth buffer is made, so it must be set before Start. It is then
    // turned off to see Clear without stencil.
    QV.config.stencilWanted = 1; // a depth buffer with stencil bits
    auto& memory = Start();
    QV.config.stencilWanted = 0;
    QVViewport viewport;
    viewport.Open(10, 20, 109, 69);
    viewport.SetZRange(0.25f, 0.75f);
    viewport.SetActive();
    EXPECT_EQ(QV.activeViewport, &viewport);
    EXPECT_EQ(memory.State().viewport.Width, 100u);
    EXPECT_EQ(memory.State().viewport.MinZ, 0.25f);
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0, 0, 0));
    memory.Log().Clear();
    viewport.Clear();
    QV.config.stencilWanted = 1;
    viewport.Clear();
    viewport.ClearWithFlags(2);
    viewport.ClearWithFlags(5);
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0x11, 0x22, 0x33));
    viewport.ClearWithFlags(0);
    // The third value is Direct3D's mask: 1 for target, 2 for depth, 4 for stencil. Clear sends 3,
    // or 7 once stencil is wanted, while ClearWithFlags translates its own codes: 2 becomes 1 and
    // 5 becomes 6. The rectangle's right and bottom are exclusive here, hence 110 and 70. The
    // colour 1122867 is 0x112233.
    EXPECT_EQ(memory.Log().Texts("Clear"),
              (Texts{"Clear(1,{{10,20,110,70}},3,0,1,0)", "Clear(1,{{10,20,110,70}},7,0,1,0)",
                     "Clear(1,{{10,20,110,70}},1,0,1,0)", "Clear(1,{{10,20,110,70}},6,0,1,0)",
                     "Clear(1,{{10,20,110,70}},0,1122867,1,0)"}));
    EXPECT_TRUE(fatal.errors().empty());
}

TEST_F(HubTest, DepthAndStencilSettersMapTheirCodes) {
    auto& memory = Start();
    QVDepthBuffer depth;
    QVStencilBuffer stencil;
    // These values differ from the ALWAYS and KEEP expected below. If the cache already held
    // those, the setters would have nothing to send.
    QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    QV.SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESS);
    QV.SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO);
    memory.Log().Clear();
    // The depth function is already LESS and stays so after code 8, with no call sent. The four
    // modes that follow produce just two ZENABLE calls, 0 and then 1.
    depth.SetCompareFunction(8);
    depth.SetMode(0);
    depth.SetMode(2);
    depth.SetMode(1);
    depth.SetMode(3);
    // Stencil codes are not always Direct3D's own numbers: 9 gives ALWAYS, which is 8, and 0 gives
    // KEEP, which is 1.
    stencil.SetFunc(9);
    stencil.SetCCWFunc(4);
    stencil.SetFail(0);
    stencil.SetPass(8);
    stencil.SetZFail(3);
    EXPECT_EQ(memory.Log().Texts(), (Texts{State(D3DRS_ZENABLE, 0), State(D3DRS_ZENABLE, 1),
                                           State(D3DRS_STENCILFUNC, D3DCMP_ALWAYS),
                                           State(D3DRS_CCW_STENCILFUNC, D3DCMP_GREATER),
                                           State(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP),
                                           State(D3DRS_STENCILPASS, D3DSTENCILOP_DECR),
                                           State(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE)}));
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZFUNC], DWORD{D3DCMP_LESS});
}

TEST_F(HubTest, FogPrefersTableFogThenVertexFog) {
    QVFog fresh;
    EXPECT_EQ(fresh.rangeScale, 1.0f);
    auto& memory = Start();
    QVFog fog;
    fog.SetRange(100.0f, 1100.0f);
    // The scale is one over the length of the range: 1 / (1100 - 100) = 0.001.
    EXPECT_FLOAT_EQ(fog.rangeScale, 0.001f);
    EXPECT_EQ(memory.Log().Texts(),
              (Texts{State(D3DRS_FOGSTART, Bits(100.0f)), State(D3DRS_FOGEND, Bits(1100.0f)),
                     State(D3DRS_FOGDENSITY, 1), State(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR)}));
    memory.Log().Clear();
    // The colour comes in as red, green, blue and a low byte. The low byte 0x44 is dropped and the
    // device gets 0xFF on top: 0xFF112233.
    fog.SetColor(0x11223344u);
    EXPECT_EQ(QV.fogColor[0], 0x11u);
    EXPECT_EQ(QV.fogColor[2], 0x33u);
    EXPECT_EQ(memory.Log().Texts(), Texts{State(D3DRS_FOGCOLOR, 0xFF112233u)});

    // Without table fog the table mode is switched off explicitly before vertex fog takes over.
    QV.capabilities.fogTable = 0;
    memory.Log().Clear();
    fog.SetRange(5.0f, 50.0f);
    EXPECT_EQ(
        memory.Log().Texts(),
        (Texts{State(D3DRS_FOGTABLEMODE, D3DFOG_NONE), State(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR),
               State(D3DRS_FOGSTART, Bits(5.0f)), State(D3DRS_FOGEND, Bits(50.0f))}));

    // With neither kind of fog available the object still keeps its state and range, but nothing
    // goes to the device.
    QV.capabilities.fogVertex = 0;
    memory.Log().Clear();
    fog.SetState(1);
    fog.SetRange(1.0f, 2.0f);
    EXPECT_EQ(fog.enabled, 1);
    EXPECT_EQ(fog.fogEnd, 2.0f);
    EXPECT_TRUE(memory.Log().Calls().empty());
}

TEST_F(HubTest, TextureFilteringSwitchesEveryStage) {
    auto& memory = Start();
    QV.TexFilterMode(3, 3);
    for (DWORD stage = 0; stage < 8; ++stage) {
        for (const auto type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) {
            EXPECT_EQ(memory.State().sampler[stage][type], DWORD{D3DTEXF_ANISOTROPIC});
        }
    }
    QV.TexFilterMode(2, 1);
    EXPECT_EQ(memory.State().sampler[7][D3DSAMP_MINFILTER], DWORD{D3DTEXF_LINEAR});
    EXPECT_EQ(memory.State().sampler[7][D3DSAMP_MIPFILTER], DWORD{D3DTEXF_POINT});
    // Trilinear filtering raises the mip filter alone: code 0 still gives point sampling for
    // magnification.
    QV.config.trilinearWanted = 1;
    QV.TexFilterMode(0, 0);
    EXPECT_EQ(memory.State().sampler[0][D3DSAMP_MAGFILTER], DWORD{D3DTEXF_POINT});
    EXPECT_EQ(memory.State().sampler[0][D3DSAMP_MIPFILTER], DWORD{D3DTEXF_LINEAR});
    memory.Log().Clear();
    // The same modes again match the cached ones, so no sampler call is made.
    QV.TexFilterMode(0, 0);
    EXPECT_TRUE(memory.Log().Calls().empty());
}

TEST_F(HubTest, AnisotropyIsClampedToTheDeviceAndSentOnlyWhenChanged) {
    Script().caps.MaxAnisotropy = 8;
    auto& memory = Start();
    EXPECT_EQ(QV.GetMaxAnisotropy(), 8.0f);
    QV.SetMaxAnisotropy(16.0f);
    EXPECT_EQ(
        memory.Log().Texts("SetSamplerState"),
        (Texts{"SetSamplerState(0,10,8)", "SetSamplerState(1,10,8)", "SetSamplerState(2,10,8)",
               "SetSamplerState(3,10,8)", "SetSamplerState(4,10,8)", "SetSamplerState(5,10,8)",
               "SetSamplerState(6,10,8)", "SetSamplerState(7,10,8)"}));
    memory.Log().Clear();
    // The request is limited to 8 before it is compared with the cached value, so asking for 16
    // again sends nothing.
    QV.SetMaxAnisotropy(16.0f);
    EXPECT_TRUE(memory.Log().Calls().empty());
    QV.SetMaxAnisotropy(2.5f); // a fraction never equals its cached whole number
    QV.SetMaxAnisotropy(2.5f);
    // Two requests times eight stages make 16 calls.
    EXPECT_EQ(memory.Log().Count("SetSamplerState"), 16u);
}

TEST_F(HubTest, ScissorNeedsTheCapability) {
    auto& memory = Start();
    QV.SetScissorRect(1, 2, 3, 4);
    QV.SetScissorState(1);
    QV.capabilities.scissorTest = 0;
    // Without the capability both setters are dropped, even the one that would turn the test off,
    // so the device keeps the earlier rectangle and enabled state.
    QV.SetScissorRect(5, 6, 7, 8);
    QV.SetScissorState(0);
    EXPECT_EQ(memory.Log().Texts(),
              (Texts{"SetScissorRect({1,2,3,4})", State(D3DRS_SCISSORTESTENABLE, 1)}));
}

TEST_F(HubTest, RenderTargetsDrawIntoTheirTextureAndRestoreTheBackBuffer) {
    auto& memory = Start();
    QVViewport screen;
    screen.Open(0, 0, 799, 599);
    screen.SetActive();
    {
        // The inner block ends the target's life before the resource list is checked, which shows
        // that its texture is taken off the list.
        QVRenderTarget target(0, 256, 128, "shadow", D3DFMT_A8R8G8B8, 7);
        ASSERT_NE(target.texture, nullptr);
        EXPECT_EQ(target.viewport.width, 256.0f);
        EXPECT_EQ(target.viewport.centreY, 64.0f);
        EXPECT_EQ(QV.FindResource("SHADOW", Quorvane::QV_RESOURCE_TEXTURE), target.texture);
        memory.Log().Clear();
        // Saving must come before SetActive replaces the depth surface, since RestoreBackBuffer
        // puts back what was saved here and then lets go of it.
        QVRenderTarget::SaveBackBuffer();
        target.SetActive();
        EXPECT_EQ(QV.activeViewport, &target.viewport);
        EXPECT_EQ(target.surface.surface, nullptr);
        EXPECT_EQ(memory.State().viewport.Width, 256u);
        target.RestoreBackBuffer();
        EXPECT_EQ(QV.backBuffer.depthSurface, nullptr);
        EXPECT_EQ(memory.Log().Count("SetRenderTarget"), 5u); // target, back buffer, 3 unbound
        // One call comes from switching to the target and one from the restore.
        EXPECT_EQ(memory.Log().Count("SetDepthStencilSurface"), 2u);
        EXPECT_TRUE(fatal.errors().empty());
    }
    EXPECT_EQ(QV.resourceLists[0].GetNumResources(), 0);
}

TEST_F(HubTest, RestoringWithoutASavedDepthSurfaceLeavesTheDepthSurface) {
    auto& memory = Start();
    QVRenderTarget target;
    // Nothing was saved, so the restore binds the back buffer as target 0 but must leave the depth
    // surface alone.
    target.RestoreBackBuffer();
    EXPECT_EQ(memory.Log().Count("SetDepthStencilSurface"), 0u);
    EXPECT_EQ(memory.Log().Texts("SetRenderTarget")[0],
              "SetRenderTarget(0,#" +
                  std::to_string(plat::memd3d::ObjectId(QV.backBuffer.surface.surface)) + ")");
}

TEST_F(HubTest, ARenderTargetOfARefusedFormatHasNoTexture) {
    Start();
    // A refused format leaves a usable object without a texture: its viewport is never opened and
    // nothing is registered. Code that creates targets has to test texture.
    QVRenderTarget target(0, 64, 64, "refused", D3DFMT_L8, 0);
    EXPECT_EQ(target.texture, nullptr);
    EXPECT_EQ(target.viewport.width, 0.0f);
    EXPECT_EQ(QV.resourceLists[0].GetNumResources(), 0);
}

TEST(QVEngine, ClosestColorPrefersTheEarlierOfEqualEntries) {
    uint8_t palette[256][3] = {};
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = palette[i][1] = palette[i][2] = 255;
    }
    // Entries 10 and 20 are equal, so 10 must win. For 98 they are also equally near, each 2 away
    // in red. White matches many entries and gives the first, 0.
    palette[10][0] = 100;
    palette[20][0] = 100;
    palette[30][1] = 50;
    EXPECT_EQ(QV.ClosestColor(100, 255, 255, palette), 10);
    EXPECT_EQ(QV.ClosestColor(98, 255, 255, palette), 10);
    EXPECT_EQ(QV.ClosestColor(255, 50, 255, palette), 30);
    EXPECT_EQ(QV.ClosestColor(255, 255, 255, palette), 0);
}

// Screenshots are written to the current directory, so each test runs inside its own temporary
// folder.
class ScreenshotTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override {
        // The old directory is restored while the folder still exists, as members are destroyed
        // only after TearDown.
        std::filesystem::current_path(previous);
        HubTest::TearDown();
    }
    static bool Exists(const char* name) { return std::filesystem::exists(name); }
    TempDir folder;
    std::filesystem::path previous;
};

TEST_F(ScreenshotTest, NumbersFollowTheFirstMissingFile) {
    Start();
    folder.Write("screen0001.bmp", "x");
    folder.Write("screen0002.bmp", "x");
    QV.DumpScreenshot("screen");
    ASSERT_TRUE(Exists("screen0003.bmp"));
    // A 54-byte header and 600 rows of 800 three-byte pixels. A row is 2400 bytes, a multiple of
    // four, so BMP needs no padding.
    EXPECT_EQ(std::filesystem::file_size("screen0003.bmp"), 54u + 800u * 3u * 600u);
    std::filesystem::remove("screen0001.bmp");
    QV.DumpScreenshot("screen");
    // The search starts from 1 each time, so the gap is filled before number 4 is used.
    EXPECT_TRUE(Exists("screen0001.bmp"));
    EXPECT_FALSE(Exists("screen0004.bmp"));
}

TEST_F(ScreenshotTest, TheBitmapHoldsTheClearedPixelsBottomUp) {
    Start();
    QVViewport top;
    // Top and bottom are both 0, which makes a viewport one row high.
    top.Open(0, 0, 799, 0);
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0x10, 0x20, 0x30));
    top.Clear();
    QV.DumpScreenshot("shot");
    std::FILE* file = std::fopen("shot0001.bmp", "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes(54 + 800 * 3 * 600);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[28], 24); // bits per pixel
    // BMP stores the bottom row first, so the screen's top row starts at 54 + 2400 * 599 =
    // 1437654. Its pixels are in blue, green, red order, which is why 0x30 comes first.
    const size_t lastRow = 54 + 800 * 3 * 599;
    EXPECT_EQ(bytes[lastRow], 0x30);
    EXPECT_EQ(bytes[lastRow + 1], 0x20);
    EXPECT_EQ(bytes[lastRow + 2], 0x10);
    EXPECT_NE(bytes[54], 0x30);
}

} // namespace
