/*
 * Checks what the engine learns from Direct3D before and while a device is created: display modes,
 * texture and depth formats, multisampling and capabilities. A test edits the script that the
 * in-memory Direct3D answers from, runs Initialize or Start, and reads the tables the engine
 * filled. The script has to be edited first, and a later change is followed by Shutdown and a new
 * Initialize. Fatal errors are collected as "message|title" so that a test can compare them.
 */
#include "HubFixture.h"

namespace {

using Quorvane::QVCapabilities;
using Quorvane::QVEngine;

struct Mode {
    int32_t width;
    int32_t height;
    int32_t bits;
};

std::vector<Mode> ModeTable() {
    std::vector<Mode> modes;
    // The table has no separate count here: an entry with id -1 marks its end.
    for (int32_t i = 0; QV.modeTable[i].id != -1; ++i) {
        modes.push_back(
            {QV.modeTable[i].width, QV.modeTable[i].height, QV.modeTable[i].bitsPerPixel});
    }
    return modes;
}

// EXPECT_EQ needs this to compare whole modes.
bool operator==(const Mode& a, const Mode& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

// Replaces the first adapter's modes. It must run before Initialize, which does the enumeration.
void ScriptModes(std::vector<D3DDISPLAYMODE> modes) {
    plat::memd3d::NextDirect3DScript().adapters[0].modes = std::move(modes);
}

TEST_F(HubTest, ModesAreFilteredCollapsedAcrossRefreshRatesAndSortedByPixels) {
    ScriptModes({{1280, 1024, 60, D3DFMT_X8R8G8B8},
                 {1024, 768, 60, D3DFMT_X8R8G8B8},
                 {1024, 768, 75, D3DFMT_X8R8G8B8},
                 {640, 399, 60, D3DFMT_X8R8G8B8},
                 {640, 400, 60, D3DFMT_X8R8G8B8},
                 {1280, 720, 60, D3DFMT_X8R8G8B8},
                 {800, 600, 60, D3DFMT_R5G6B5}});
    QV.Initialize();
    const std::vector<Mode> modes = ModeTable();
    ASSERT_EQ(modes.size(), 5u);
    // Seven modes become five: 640x399 is too low, and the two refresh rates of 1024x768 share one
    // entry. The order is by pixel count, 256000, 480000, 786432, 921600 and 1310720, and the bit
    // depth comes from the format.
    EXPECT_EQ(modes[0], (Mode{640, 400, 32}));
    EXPECT_EQ(modes[1], (Mode{800, 600, 16}));
    EXPECT_EQ(modes[2], (Mode{1024, 768, 32}));
    EXPECT_EQ(modes[3], (Mode{1280, 720, 32}));
    EXPECT_EQ(modes[4], (Mode{1280, 1024, 32}));
    EXPECT_EQ(QV.deviceCount, 1);
    EXPECT_STREQ(QV.devices[0].name, "HAL");
    EXPECT_EQ(QV.devices[0].hardware, 1);
}

TEST_F(HubTest, NoVideoModeIsFatal) {
    // The only mode is too small to be kept, so the table ends up empty.
    ScriptModes({{320, 200, 60, D3DFMT_X8R8G8B8}});
    QV.Initialize();
    EXPECT_EQ(fatal.errors(),
              std::vector<std::string>{
                  "No video modes found!  Try a different bit depth or device.|EnumDisplaymodes"});
}

TEST_F(HubTest, TheModeTableHoldsAtMost255Entries) {
    QV.Initialize();
    // Moving the end mark to the first slot empties the table that Initialize filled.
    QV.modeTable[0].id = -1;
    for (int32_t i = 0; i < 300; ++i) {
        // Each width is different, so none of the 300 modes is merged with another and only the
        // limit can drop the last 45.
        QV.AddVideoMode(i, 640 + i, 480, 32, D3DFMT_X8R8G8B8);
    }
    EXPECT_EQ(ModeTable().size(), 255u);
    // The end mark needs a slot of its own after the 255 entries, or a walk through the table
    // would run past it.
    EXPECT_EQ(QV.modeTable[255].id, -1);
}

TEST_F(HubTest, ModeBitDepthsFollowTheFormat) {
    EXPECT_EQ(QVEngine::GetModeBitDepth(D3DFMT_R8G8B8), 24);
    EXPECT_EQ(QVEngine::GetModeBitDepth(D3DFMT_X8R8G8B8), 32);
    EXPECT_EQ(QVEngine::GetModeBitDepth(D3DFMT_R5G6B5), 16);
    EXPECT_EQ(QVEngine::GetModeBitDepth(D3DFMT_P8), 8);
    // A format outside the engine's mapping gives 0, even though this one takes 32 bits.
    EXPECT_EQ(QVEngine::GetModeBitDepth(D3DFMT_A2B10G10R10), 0);
}

TEST_F(HubTest, TextureFormatsFillTheDefaultSlots) {
    Start();
    // The default card offers A8R8G8B8, R5G6B5, A1R5G5B5, A4R4G4B4, L8, A8,
    // A8L8 and V8U8 textures, in the engine's candidate order.
    ASSERT_EQ(QV.textureFormatCount, 8);
    EXPECT_EQ(QV.textureFormats[0].format, D3DFMT_R5G6B5);
    EXPECT_EQ(QV.textureFormats[7].format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(QV.textureFormats[7].alphaBits, 8);
    // A default slot holds an index into textureFormats, not a format. It is -1 when the card
    // offers nothing for it, as with L6V5U5 below.
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_RGB565], 0);
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_RGB555], 1);
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_RGBA4444], 2);
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_V8U8], 6);
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_RGBA8888], 7);
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_L6V5U5], -1);
}

TEST_F(HubTest, WithoutR5G6B5TheRgb565SlotNamesTheA1R5G5B5Entry) {
    auto& formats = Script().formats;
    // Only the texture entry is removed, so R5G6B5 keeps its other uses, such as a display format.
    std::erase_if(formats, [](const plat::memd3d::FormatSupport& f) {
        return f.format == D3DFMT_R5G6B5 && f.type == D3DRTYPE_TEXTURE;
    });
    Start();
    EXPECT_EQ(QV.textureFormats[0].format, D3DFMT_A1R5G5B5);
    // The remaining formats move up one place, and both 16-bit slots now share entry 0.
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_RGB565], 0);
    EXPECT_EQ(QV.defaultFormats[Quorvane::QV_FORMAT_RGB555], 0);
}

TEST_F(HubTest, DepthFormatsAreTriedInOrderWithAndWithoutStencil) {
    QV.Initialize();
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    EXPECT_EQ(QV.FindDepthStencilFormat(0, D3DDEVTYPE_HAL, 32, 0, D3DFMT_X8R8G8B8, &depth), 1);
    EXPECT_EQ(depth, D3DFMT_D24X8); // D32 is not offered
    EXPECT_EQ(QV.FindDepthStencilFormat(0, D3DDEVTYPE_HAL, 32, 1, D3DFMT_X8R8G8B8, &depth), 1);
    EXPECT_EQ(depth, D3DFMT_D24S8);
    // D24X8 now fails the match with the display format. The search goes on to D16 and does not
    // settle for D24S8, because no stencil was asked for.
    Script().depthMismatches = {{D3DFMT_X8R8G8B8, D3DFMT_D24X8}};
    QV.Shutdown();
    QV.Initialize();
    EXPECT_EQ(QV.FindDepthStencilFormat(0, D3DDEVTYPE_HAL, 32, 0, D3DFMT_X8R8G8B8, &depth), 1);
    EXPECT_EQ(depth, D3DFMT_D16);
}

TEST_F(HubTest, NoDepthFormatIsFatal) {
    std::erase_if(Script().formats, [](const plat::memd3d::FormatSupport& f) {
        return (f.usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    });
    QV.Initialize();
    QV.SetMode(800, 600);
    ASSERT_FALSE(fatal.errors().empty());
    // Only the first error is compared, so errors that follow from it do not matter.
    EXPECT_EQ(fatal.errors()[0], "Could find suitable depth buffer format! Please try running in "
                                 "32 bit color mode.|QV_SetMode");
}

TEST_F(HubTest, MultisampleChoiceIsTheLargestSupportedTypeNotAboveTheRequest) {
    // Each pair is a sample type and its number of quality levels. The engine picks the highest
    // level, one less than that number: a request for 3 falls back to 2 samples, whose 2 levels
    // give quality 1.
    Script().multiSample = {{D3DMULTISAMPLE_NONE, 1},
                            {D3DMULTISAMPLE_NONMASKABLE, 3},
                            {D3DMULTISAMPLE_2_SAMPLES, 2},
                            {D3DMULTISAMPLE_4_SAMPLES, 5}};
    QV.Initialize();
    const struct {
        int32_t requested;
        int32_t type;
        int32_t quality;
    } cases[] = {{8, 4, 4}, {4, 4, 4}, {3, 2, 1}, {1, 1, 2}, {0, 0, 0}};
    for (const auto& c : cases) {
        // The type is passed in as the request and comes back as the choice. Starting quality at
        // 99 shows that it is written for each request, even 0.
        int32_t type = c.requested;
        int32_t quality = 99;
        QV.FindMultisampleFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1, &type, &quality);
        EXPECT_EQ(type, c.type) << c.requested;
        EXPECT_EQ(quality, c.quality) << c.requested;
    }
    Script().multiSample.clear();
    QV.Shutdown();
    QV.Initialize();
    int32_t type = 2;
    int32_t quality = 0;
    QV.FindMultisampleFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1, &type, &quality);
    EXPECT_EQ(type, 0);
    // With no supported type there are no levels, so the quality is -1 and the type falls back to
    // 0.
    EXPECT_EQ(quality, -1);
}

TEST(QVCapabilities, ShaderVersionsGiveTheirProfiles) {
    EXPECT_EQ(QVCapabilities::VertexProfileOf(D3DVS_VERSION(1, 1)), 0);
    EXPECT_EQ(QVCapabilities::VertexProfileOf(D3DVS_VERSION(2, 0)), 1);
    EXPECT_EQ(QVCapabilities::VertexProfileOf(D3DVS_VERSION(3, 0)), 4);
    // Versions must match exactly: 1.0 is not rounded to 1.1 but gives -1. Vertex and pixel
    // profiles are numbered separately, so 2.0 is 1 in one and 4 in the other.
    EXPECT_EQ(QVCapabilities::VertexProfileOf(D3DVS_VERSION(1, 0)), -1);
    EXPECT_EQ(QVCapabilities::PixelProfileOf(D3DPS_VERSION(1, 4)), 3);
    EXPECT_EQ(QVCapabilities::PixelProfileOf(D3DPS_VERSION(2, 0)), 4);
    EXPECT_EQ(QVCapabilities::PixelProfileOf(D3DPS_VERSION(3, 0)), 7);
    EXPECT_EQ(QVCapabilities::PixelProfileOf(D3DPS_VERSION(2, 1)), -1);
}

TEST_F(HubTest, CapabilitiesComeFromTheSelectedDevicesCaps) {
    D3DCAPS9& caps = Script().caps;
    caps.MaxActiveLights = 0;
    caps.StencilCaps = D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
    caps.RasterCaps &= ~D3DPRASTERCAPS_FOGTABLE;
    Start();
    const QVCapabilities& c = QV.capabilities;
    // A card that reports 0 lights is treated as having 16.
    EXPECT_EQ(c.maxActiveLights, 16);
    EXPECT_EQ(c.fogTable, 0);
    EXPECT_EQ(c.fogVertex, 1);
    EXPECT_EQ(c.bilinearFilter, 1);
    EXPECT_EQ(c.hardwareTransform, 1);
    EXPECT_EQ(c.vertexShaderProfile, 1);
    EXPECT_EQ(c.pixelShaderProfile, 4);
    EXPECT_EQ(c.simultaneousRenderTargets, 4);
    EXPECT_EQ(QV.stencilDepth, 8);
    EXPECT_EQ(QV.stencilIncrement, D3DSTENCILOP_INCR);
    EXPECT_EQ(QV.stencilDecrement, D3DSTENCILOP_DECR);
    EXPECT_EQ(c.dxt[0], 1);
    EXPECT_TRUE(c.GetHDRSupport());
    EXPECT_TRUE(c.GetShadowMapSupport());
    EXPECT_EQ(c.IsOcclusionQuerySupported(), 1);
}

TEST_F(HubTest, ADesktopDepthOtherThan16Or32IsFatalInWindowedMode) {
    StandInWindow::Get().desktopBits = 24;
    QV.Initialize();
    EXPECT_EQ(fatal.errors(),
              std::vector<std::string>{"Please set your desktop bit depth to 16 or 32 bit.| "});
    // The desktop depth also decides the colour mode: 16 bits turn color32 off.
    StandInWindow::Get().desktopBits = 16;
    QV.Shutdown();
    QV.Initialize();
    EXPECT_EQ(QV.config.color32, 0);
}

} // namespace
