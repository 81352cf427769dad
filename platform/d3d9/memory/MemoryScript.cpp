/*
 * Builds the default description of a one-adapter hardware setup and keeps one shared, editable
 * script for the process. Default() joins the results of the helper functions with the sample
 * types and queries; whatever it does not set keeps its initial value, so there are no depth
 * mismatches, occlusion queries count 0 pixels and device creation succeeds. NextDirect3DScript()
 * hands out a reference, so an edit stays in force for later callers until the script is assigned
 * again.
 */
#include "platform/d3d9/memory/MemoryScript.h"

#include <cstring>

namespace plat::memd3d {

namespace {

AdapterScript DefaultAdapter() {
    AdapterScript adapter;
    // The identifier starts zero-filled, and strcpy does not check lengths, so a replacement text
    // must fit the fixed array it goes into.
    std::strcpy(adapter.identifier.Driver, "vuxmemory");
    std::strcpy(adapter.identifier.Description, "Memory device");
    std::strcpy(adapter.identifier.DeviceName, "\\\\.\\DISPLAY1");
    adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    // Two formats times four sizes give eight modes, with the four X8R8G8B8 ones first. The
    // desktop mode set above is among them.
    for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        // The first pair fixes the element type for the others. The unsigned suffixes let the
        // sizes go into the mode's unsigned fields without a narrowing error.
        for (const auto& [w, h] :
             {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}}) {
            adapter.modes.push_back({w, h, 60, format});
        }
    }
    return adapter;
}

D3DCAPS9 DefaultCaps() {
    // Zero-filling means that a capability not set below reads as unsupported or 0.
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    // The transform-and-light bit is what CreateDevice looks for: without it, only software vertex
    // processing is accepted.
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                   D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE |
                      D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_SCISSORTEST |
                      D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA |
                       D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_CUBEMAP |
                       D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                             D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFPOINT |
                             D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                             D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.StencilCaps = 0x1FF; // every stencil operation and two-sided stencil
    caps.MaxTextureWidth = caps.MaxTextureHeight = 4096;
    caps.MaxVolumeExtent = 512;
    caps.MaxAnisotropy = 16;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    // A limit above 0xFFFF tells callers that 32-bit indices are supported.
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = 4;
    return caps;
}

std::vector<FormatSupport> DefaultFormats() {
    std::vector<FormatSupport> formats;
    for (const D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                              D3DFMT_A1R5G5B5, D3DFMT_A16B16G16R16F, D3DFMT_R32F}) {
        // The usage is a mask of what is allowed, not required, so a plain texture with usage 0
        // matches this entry too. Surfaces and cube textures below do not allow dynamic usage.
        formats.push_back({f, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC});
        formats.push_back({f, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET});
        formats.push_back({f, D3DRTYPE_CUBETEXTURE, D3DUSAGE_RENDERTARGET});
    }
    // Of the renderable colour formats above, this is the only one also offered as a volume
    // texture. With a mask of 0, a request naming any usage fails.
    formats.push_back({D3DFMT_A8R8G8B8, D3DRTYPE_VOLUMETEXTURE, 0});
    for (const D3DFORMAT f : {D3DFMT_A4R4G4B4, D3DFMT_L8, D3DFMT_A8, D3DFMT_A8L8, D3DFMT_V8U8,
                              D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        // These formats get no render target usage and no surface or cube texture entry, so such
        // requests are answered as not available.
        formats.push_back({f, D3DRTYPE_TEXTURE, D3DUSAGE_DYNAMIC});
        formats.push_back({f, D3DRTYPE_VOLUMETEXTURE, 0});
    }
    for (const D3DFORMAT f : {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16}) {
        // Colour usages are absent here, so asking for a depth format as a render target fails.
        formats.push_back({f, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL});
        formats.push_back({f, D3DRTYPE_TEXTURE, D3DUSAGE_DEPTHSTENCIL});
    }
    return formats;
}

} // namespace

Direct3DScript Direct3DScript::Default() {
    Direct3DScript script;
    script.adapters.push_back(DefaultAdapter());
    script.deviceTypes = {D3DDEVTYPE_HAL};
    script.caps = DefaultCaps();
    script.formats = DefaultFormats();
    // A type missing from this map is refused, three samples for example. The number is a count of
    // quality levels, so 2 means levels 0 and 1.
    script.multiSample = {{D3DMULTISAMPLE_NONE, 1},
                          {D3DMULTISAMPLE_NONMASKABLE, 4},
                          {D3DMULTISAMPLE_2_SAMPLES, 2},
                          {D3DMULTISAMPLE_4_SAMPLES, 2}};
    script.queries = {D3DQUERYTYPE_EVENT, D3DQUERYTYPE_OCCLUSION};
    return script;
}

Direct3DScript& NextDirect3DScript() {
    // Built on the first call and then kept. To undo edits, assign Direct3DScript::Default() to
    // the returned reference.
    static Direct3DScript script = Direct3DScript::Default();
    return script;
}

} // namespace plat::memd3d
