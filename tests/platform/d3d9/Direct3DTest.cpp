/*
 * Checks the Direct3D object of the memory device: what it reports about adapters, formats and
 * capabilities, and which devices it agrees to create. The tests edit a script that describes the
 * pretend hardware, make the Direct3D object, and compare its answers with the script. Script
 * changes come before the object is made or a device is requested. Device creation goes through
 * the fixture's Create, which leaves the completed parameters in presented and the new device in
 * device. Failed creation must leave device null.
 */
#include "platform/win32/Log.h"
#include "tests/platform/d3d9/MemoryDeviceFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using plat::memd3d::AdapterScript;

TEST_F(MemoryDeviceTest, EnumeratesScriptedAdaptersAndModesInOrder) {
    // The first adapter serves as a template, so only the modes and desktop need to be replaced.
    AdapterScript second = Script().adapters[0];
    second.modes = {{1280, 1024, 75, D3DFMT_X8R8G8B8},
                    {800, 600, 60, D3DFMT_R5G6B5},
                    {1024, 768, 60, D3DFMT_X8R8G8B8},
                    {1024, 768, 75, D3DFMT_X8R8G8B8}};
    second.desktop = {1280, 1024, 75, D3DFMT_X8R8G8B8};
    Script().adapters.push_back(second);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);

    ASSERT_EQ(d3d->GetAdapterCount(), 2u);
    // Modes are counted per format: three of the four entries are X8R8G8B8. A format without
    // modes, or an adapter that does not exist, gives 0 and not an error code.
    ASSERT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 3u);
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_R5G6B5), 1u);
    EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_A2B10G10R10), 0u);
    EXPECT_EQ(d3d->GetAdapterModeCount(7, D3DFMT_X8R8G8B8), 0u);
    // The index counts only modes of the requested format, in script order. The R5G6B5 entry in
    // second place is skipped, so index 1 is 1024 by 768 at 60.
    const UINT expected[][3] = {{1280, 1024, 75}, {1024, 768, 60}, {1024, 768, 75}};
    for (UINT i = 0; i < 3; ++i) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d->EnumAdapterModes(1, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
        EXPECT_EQ(mode.Width, expected[i][0]);
        EXPECT_EQ(mode.Height, expected[i][1]);
        EXPECT_EQ(mode.RefreshRate, expected[i][2]);
        EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    }
    D3DDISPLAYMODE mode{};
    // Three modes have the indices 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(d3d->EnumAdapterModes(1, D3DFMT_X8R8G8B8, 3, &mode), D3DERR_INVALIDCALL);
    // The current mode comes from the desktop entry of the same adapter.
    ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Memory device");
}

TEST_F(MemoryDeviceTest, AnswersFormatQueriesFromTheScript) {
    // Each entry names a format, the resource type it can be used for, and the usage it supports.
    Script().formats = {{D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET},
                        {D3DFMT_D24S8, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL},
                        {D3DFMT_D16, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL}};
    // This pair rules out D16 with X8R8G8B8 even though D16 is a listed depth format.
    Script().depthMismatches = {{D3DFMT_X8R8G8B8, D3DFMT_D16}};
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    struct Case {
        D3DFORMAT adapterFormat;
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    } const cases[] = {
        {D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DFMT_X8R8G8B8, D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DFMT_A2B10G10R10, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, c.adapterFormat, c.usage, c.type, c.format),
            c.expected)
            << "format " << c.format << " usage " << c.usage;
    }
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                          D3DFMT_D24S8),
              D3D_OK);
    // The same display and target formats as above; only the depth format differs, so the scripted
    // mismatch decides the answer.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                          D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
    // This repeats the first row of the table, which passed for the HAL device, so only the device
    // type can cause the refusal.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                     D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
}

TEST_F(MemoryDeviceTest, ReportsScriptedMultisampleLevelsDeviceTypesAndCaps) {
    // Each pair is a sample type and its number of quality levels. Four samples therefore report
    // 3, and two samples, not listed here, are unavailable.
    Script().multiSample = {{D3DMULTISAMPLE_NONE, 1}, {D3DMULTISAMPLE_4_SAMPLES, 3}};
    Script().deviceTypes = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
    Script().caps.MaxAnisotropy = 8;
    Script().caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);

    DWORD quality = 0;
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                              D3DMULTISAMPLE_4_SAMPLES, &quality),
              D3D_OK);
    EXPECT_EQ(quality, 3u);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                              D3DMULTISAMPLE_2_SAMPLES, &quality),
              D3DERR_NOTAVAILABLE);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
    // The type in the caps must be the one asked for, although one scripted set of caps serves
    // both device types.
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(caps.MaxAnisotropy, 8u);
    EXPECT_EQ(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion), 4u);
    // There is one adapter here, so number 1 is already out of range.
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    // A back buffer with alpha may be used over a display format without it.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE),
              D3D_OK);
    EXPECT_EQ(
        d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A2B10G10R10, D3DFMT_A2B10G10R10, FALSE),
        D3DERR_NOTAVAILABLE);
}

// Direct3D 9 expects SDK version 32. A mismatch gives a null object, so callers have to check the
// pointer.
TEST_F(MemoryDeviceTest, RefusesAWrongSdkVersion) {
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(MemoryDeviceTest, CreatesADeviceThatFillsInTheWindowedBackBuffer) {
    // Zero sizes, an unknown format and a count of 0 leave the choice to the device. The completed
    // values, 1024 by 768 in X8R8G8B8 with one back buffer, must come back to the caller.
    D3DPRESENT_PARAMETERS params = Windowed(0, 0);
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    params.BackBufferCount = 0;
    ASSERT_EQ(Create(params), D3D_OK);
    EXPECT_EQ(presented.BackBufferWidth, 1024u);
    EXPECT_EQ(presented.BackBufferHeight, 768u);
    EXPECT_EQ(presented.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(presented.BackBufferCount, 1u);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    // GetBackBuffer hands out a reference that the caller has to release.
    back->Release();
    D3DVIEWPORT9 viewport{};
    // A new device starts with a viewport over the whole back buffer and a depth range that ends
    // at 1.
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 1024u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
}

TEST_F(MemoryDeviceTest, RefusesPresentParametersTheAdapterCannotHonour) {
    // Each set of parameters has one thing wrong, so each refusal tests one rule. Here it is a
    // full-screen size for which the adapter has no mode.
    D3DPRESENT_PARAMETERS missingMode = Windowed(1600, 1200);
    missingMode.Windowed = FALSE;
    D3DPRESENT_PARAMETERS lockableMultisample = Windowed(800, 600);
    lockableMultisample.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
    D3DPRESENT_PARAMETERS badQuality = Windowed(800, 600);
    // The flags are cleared because multisampling with the default ones is already refused above;
    // this leaves the quality as the only fault.
    badQuality.Flags = 0;
    badQuality.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
    badQuality.MultiSampleQuality = 2;
    D3DPRESENT_PARAMETERS badDepth = Windowed(800, 600);
    // A colour format cannot serve as the depth buffer.
    badDepth.AutoDepthStencilFormat = D3DFMT_A8R8G8B8;
    for (const auto& params : {missingMode, lockableMultisample, badQuality, badDepth}) {
        EXPECT_EQ(Create(params), D3DERR_INVALIDCALL);
        EXPECT_EQ(device, nullptr);
    }
    D3DPRESENT_PARAMETERS fullScreen = Windowed(800, 600);
    fullScreen.Windowed = FALSE;
    // Full screen with an alpha back buffer is accepted at 800 by 600, which shows that full
    // screen as such is not what failed above.
    fullScreen.BackBufferFormat = D3DFMT_A8R8G8B8;
    EXPECT_EQ(Create(fullScreen), D3D_OK);
}

TEST_F(MemoryDeviceTest, VertexProcessingMustSuitTheDevice) {
    // Without hardware transform and lighting, software vertex processing is the only mode left.
    // Mixed and hardware processing are refused, and so are no mode at all and two modes at once,
    // since exactly one has to be chosen.
    Script().caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params = Windowed(800, 600);
    for (const DWORD behavior :
         {DWORD{D3DCREATE_FPU_PRESERVE | D3DCREATE_MIXED_VERTEXPROCESSING},
          DWORD{D3DCREATE_HARDWARE_VERTEXPROCESSING}, DWORD{D3DCREATE_FPU_PRESERVE},
          DWORD{D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING}}) {
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &params, &device),
                  D3DERR_INVALIDCALL)
            << behavior;
    }
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                D3DCREATE_FPU_PRESERVE | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &params, &device),
              D3D_OK);
    EXPECT_TRUE(device->GetSoftwareVertexProcessing());
    // The device was created for software processing, so it cannot be switched to hardware later.
    EXPECT_EQ(device->SetSoftwareVertexProcessing(FALSE), D3DERR_INVALIDCALL);
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
}

TEST_F(MemoryDeviceTest, CreationFailsAsScripted) {
    // The scripted code must reach the caller unchanged, even though the parameters are good.
    Script().createDeviceResult = D3DERR_NOTAVAILABLE;
    EXPECT_EQ(Create(Windowed(800, 600)), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
}

// The choice is made when the Direct3D object is made: a memory object asked
// for a device while gl is selected refuses it.
TEST_F(MemoryDeviceTest, AMemoryObjectRefusesDevicesWhileGlIsSelected) {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    std::vector<std::string> lines;
    plat::SetLogSink([&](const std::string& line) { lines.push_back(line); });
    ::setenv("VUX_DEVICE", "gl", 1);
    // The result is kept until the environment and the log sink are back to normal. A failing
    // ASSERT leaves the test at once and would otherwise leave a sink behind that writes to a dead
    // vector.
    const HRESULT result = Create(Windowed(800, 600));
    ::unsetenv("VUX_DEVICE");
    plat::SetLogSink({});
    EXPECT_EQ(result, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("VUX_DEVICE=gl"), std::string::npos);
    ::setenv("VUX_DEVICE", "memory", 1);
    // The same request succeeds with memory selected, so the setting alone caused the refusal.
    EXPECT_EQ(Create(Windowed(800, 600)), D3D_OK);
    ::unsetenv("VUX_DEVICE");
}

TEST(D3D9Errors, NamesResultCodes) {
    EXPECT_STREQ(DXGetErrorString9A(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
    EXPECT_STREQ(DXGetErrorString9A(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
    // HRESULT is signed and these values have the top bit set, so the literals need a cast before
    // they can be compared.
    EXPECT_EQ(D3DERR_DEVICELOST, static_cast<HRESULT>(0x88760868u));
    EXPECT_EQ(D3DERR_NOTAVAILABLE, static_cast<HRESULT>(0x8876086Au));
    // An unknown code yields a string rather than null, so the result can be printed directly.
    EXPECT_STREQ(DXGetErrorString9A(0x1234), "Unknown");
}

} // namespace
