/*
 * Turns the caps record of the chosen device entry into plain fields the engine can test, and
 * answers format questions by asking Direct3D. DetectCardCapabilities reads QV.devices at
 * QV.deviceIndex, so that table has to be filled first, and it also writes the stencil settings
 * kept in the hub. The format queries go to QV.d3d at each call instead of reading stored caps.
 * GetHDRSupport additionally depends on the pixel shader profile that detection stores.
 */
#include "engine/core/QVCapabilities.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {
namespace {

// Reduces a masked bit to exactly 0 or 1, which matters where the result is narrowed to uint8_t:
// the projected-texture flag is 0x400, and casting the bare masked value would give 0.
int32_t Has(DWORD bits, DWORD flag) {
    return (bits & flag) != 0 ? 1 : 0;
}

// Direct3D judges a format against a display format, so answers built on this one hold for the
// mode current at the time of the call.
D3DFORMAT CurrentDisplayFormat() {
    return static_cast<D3DFORMAT>(QV.currentMode.format);
}

} // namespace

// Only the low 16 bits carry major and minor version; the high half marks the shader type. The
// token 0xFFFE0300 masks to 0x0300 and gives 4. Version 1.1 gives 0, so a profile must be compared
// with -1 or a minimum, not tested as true or false.
int32_t QVCapabilities::VertexProfileOf(DWORD version) {
    switch (version & 0xFFFF) {
    case 0x0101:
        return 0;
    case 0x0200:
        return 1;
    case 0x0300:
        return 4;
    default:
        return -1;
    }
}

// Works like VertexProfileOf but on its own scale: 0xFFFF0200 gives 4 here, while vertex version
// 2.0 gives 1. Profile numbers of the two kinds must not be compared with each other.
int32_t QVCapabilities::PixelProfileOf(DWORD version) {
    switch (version & 0xFFFF) {
    case 0x0101:
        return 0;
    case 0x0102:
        return 1;
    case 0x0103:
        return 2;
    case 0x0104:
        return 3;
    case 0x0200:
        return 4;
    case 0x0300:
        return 7;
    default:
        return -1;
    }
}

void QVCapabilities::DetectCardCapabilities() {
    const D3DCAPS9& caps = QV.devices[QV.deviceIndex].caps;
    // Entry 1 of the device table is treated as the reference device; for it the bilinear and
    // trilinear flags stay 0 whatever its caps say.
    const bool reference = QV.deviceIndex == 1;
    alphaBlend = Has(caps.ShadeCaps, D3DPSHADECAPS_ALPHAGOURAUDBLEND);
    bilinearFilter = reference ? 0 : Has(caps.TextureFilterCaps, D3DPTFILTERCAPS_MAGFLINEAR);
    fogTable = Has(caps.RasterCaps, D3DPRASTERCAPS_FOGTABLE);
    fogVertex = Has(caps.RasterCaps, D3DPRASTERCAPS_FOGVERTEX);
    hardwareTransform = Has(caps.DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    maxBlendStages = static_cast<uint8_t>(caps.MaxTextureBlendStages);
    const int32_t lights = static_cast<int32_t>(caps.MaxActiveLights);
    // The result lies within 1 to 16. A card reporting 8 keeps 8, while 0, 32 or 0xFFFFFFFF (which
    // turns into -1 in the signed cast) all become 16.
    maxActiveLights = lights <= 0 || lights > 16 ? 16 : lights;
    maxSimultaneousTextures = static_cast<uint8_t>(caps.MaxSimultaneousTextures);
    maxTextureHeight = static_cast<int32_t>(caps.MaxTextureHeight);
    maxTextureWidth = static_cast<int32_t>(caps.MaxTextureWidth);
    pointMipFilter = Has(caps.TextureFilterCaps, D3DPTFILTERCAPS_MIPFPOINT);
    nPatches = Has(caps.DevCaps, D3DDEVCAPS_NPATCHES);
    simultaneousRenderTargets = static_cast<int32_t>(caps.NumSimultaneousRTs);
    pixelShaderVersion = static_cast<int32_t>(caps.PixelShaderVersion);
    pow2Textures = static_cast<uint8_t>(Has(caps.TextureCaps, D3DPTEXTURECAPS_POW2));
    projectedTextures = static_cast<uint8_t>(Has(caps.TextureCaps, D3DPTEXTURECAPS_PROJECTED));
    scissorTest = Has(caps.RasterCaps, D3DPRASTERCAPS_SCISSORTEST);
    separateTextureMemory =
        static_cast<uint8_t>(Has(caps.DevCaps, D3DDEVCAPS_SEPARATETEXTUREMEMORIES));
    squareTexturesOnly = static_cast<uint8_t>(Has(caps.TextureCaps, D3DPTEXTURECAPS_SQUAREONLY));
    trilinearFilter = reference ? 0 : Has(caps.TextureFilterCaps, D3DPTFILTERCAPS_MIPFLINEAR);
    twoSidedStencil = Has(caps.StencilCaps, D3DSTENCILCAPS_TWOSIDED);
    vertexShaderVersion = static_cast<int32_t>(caps.VertexShaderVersion);
    vertexShaderProfile = VertexProfileOf(caps.VertexShaderVersion);
    pixelShaderProfile = PixelProfileOf(caps.PixelShaderVersion);
    wBuffer = Has(caps.RasterCaps, D3DPRASTERCAPS_WBUFFER);

    // The depth is inferred from the operations, not read from a surface format: one of these four
    // counting operations is enough for 8, and without them the stencil is taken as a single bit.
    const DWORD counting =
        D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECR | D3DSTENCILCAPS_DECRSAT;
    QV.stencilDepth = (caps.StencilCaps & counting) != 0 ? 8 : 1;
    // The saturating form is preferred because it stops at the limit: decrementing 0 stays 0,
    // whereas plain DECR wraps round to the largest value. The increment below is chosen the same
    // way.
    QV.stencilDecrement =
        Has(caps.StencilCaps, D3DSTENCILCAPS_DECRSAT) ? D3DSTENCILOP_DECRSAT : D3DSTENCILOP_DECR;
    QV.stencilIncrement =
        Has(caps.StencilCaps, D3DSTENCILCAPS_INCRSAT) ? D3DSTENCILOP_INCRSAT : D3DSTENCILOP_INCR;
    GetDXTSupport();
    if (QV.settings.verboseLog) {
        // Each label is also the format string handed to LogMessage, so it must hold exactly one
        // %i. The narrower uint8_t fields widen to int32_t here, which matches that specifier.
        const struct {
            const char* label;
            int32_t value;
        } lines[] = {{"FogTable: %i", fogTable},
                     {"FogVertex: %i", fogVertex},
                     {"AlphaBlend: %i", alphaBlend},
                     {"BilinearFilter: %i", bilinearFilter},
                     {"DDRAWHasAGP: %i", nonLocalTextureMemory},
                     {"WBuffer: %i", wBuffer},
                     {"MaxTextureWidth: %i", maxTextureWidth},
                     {"MaxTextureHeight: %i", maxTextureHeight},
                     {"SquareTexture: %i", squareTexturesOnly},
                     {"Pow2Textures: %i", pow2Textures},
                     {"MaxBlendStages: %i", maxBlendStages},
                     {"MaxSimultaneous: %i", maxSimultaneousTextures},
                     {"SeparateTextureMemory: %i", separateTextureMemory},
                     {"Projected Textures: %i", projectedTextures},
                     {"Hardware TnL: %i", hardwareTransform},
                     {"ScissorTest: %i", scissorTest},
                     {"StencilDepth: %i", QV.stencilDepth},
                     {"Two Sided Stencil: %i", twoSidedStencil},
                     {"NPatches: %i", nPatches},
                     {"Pixel Shader Profile: %i", pixelShaderProfile},
                     {"Vertex Shader Profile: %i", vertexShaderProfile}};
        QV.LogMessage(QV_LOG_INFO, "Device Caps:");
        for (const auto& line : lines) {
            QV.LogMessage(QV_LOG_INFO, line.label, line.value);
        }
    }
}

// Asks whether each compressed format works as an ordinary texture (usage 0) under the current
// display format. QV.d3d and the current mode must therefore be in place before
// DetectCardCapabilities calls this.
void QVCapabilities::GetDXTSupport() {
    static constexpr D3DFORMAT kFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4,
                                             D3DFMT_DXT5};
    // The index ties the two arrays together: dxt[0] answers for DXT1 and dxt[4] for DXT5, so the
    // format list, the loop bound and the field's size have to change together.
    for (int32_t i = 0; i < 5; ++i) {
        if (SUCCEEDED(QV.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, CurrentDisplayFormat(), 0,
                                                D3DRTYPE_TEXTURE, kFormats[i]))) {
            dxt[i] = 1;
        }
    }
}

// Asks whether a D24S8 depth-stencil surface can also be a texture, for the monitor and device
// type actually selected. The adapter and device tables must be filled before this is called.
bool QVCapabilities::GetShadowMapSupport() const {
    const int32_t adapter = QV.monitorIndex;
    // A windowed device shares the desktop's mode, so the format comes from the adapter's desktop
    // record; full screen uses the mode the engine set.
    const D3DFORMAT display =
        QV.config.windowed ? QV.adapters[adapter].desktopMode.Format : CurrentDisplayFormat();
    return SUCCEEDED(
        QV.d3d->CheckDeviceFormat(static_cast<UINT>(adapter), QV.devices[QV.selectedDevice].type,
                                  display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8));
}

// The caller names the display format to test against, so a mode other than the current one can be
// examined.
int32_t QVCapabilities::IsTextureFormatSupported(D3DFORMAT format, D3DFORMAT adapterFormat) const {
    return SUCCEEDED(QV.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, 0,
                                               D3DRTYPE_TEXTURE, format))
               ? 1
               : 0;
}

// Needs three things together: a 16-bit float four-channel render target, a 32-bit float
// single-channel one, and pixel shader profile 4 or more, which PixelProfileOf gives for version
// 2.0 and up. Before detection the profile is -1, so the answer is false.
bool QVCapabilities::GetHDRSupport() const {
    auto renderTexture = [](D3DFORMAT format) {
        return SUCCEEDED(QV.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, CurrentDisplayFormat(),
                                                   D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                                   format));
    };
    return renderTexture(D3DFMT_A16B16G16R16F) && renderTexture(D3DFMT_R32F) &&
           pixelShaderProfile >= 4;
}

int32_t QVCapabilities::IsOcclusionQuerySupported() const {
    // With a null result pointer CreateQuery only reports on the query type and creates nothing,
    // so there is no object to release. The device must already exist.
    return QV.device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr) == D3DERR_NOTAVAILABLE ? 0 : 1;
}

} // namespace Quorvane
