/*
 * Builds the capability report of the device from three sources: fixed flags for what the backend
 * emulates, limits asked of OpenGL, and the smaller of the two where both apply. FillGlCaps clears
 * the structure and runs four helpers over it, each writing its own group of fields. Texturing
 * also adds to a field that Rasterising assigns, so their order matters.
 */
#include "platform/d3d9/gl/GlCaps.h"

#include "platform/d3d9/gl/FixedFunctionGlsl.h"
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/ProgramKey.h"

#include <algorithm>

namespace plat::gld3d {

namespace {

// The caps this backend can report for the features it emulates: no more
// than the emulation handles, no more than OpenGL gives.
constexpr DWORD kMaxRenderTargets = 4;
// Typed DWORD like the result of Integer, so that std::min can deduce one type for both arguments.
constexpr DWORD kMaxClipPlanes = 6;
constexpr DWORD kMaxStreams = 16;

// Reads one integer limit from the current context. The value starts at 0 and negatives are
// clamped to 0, so a query that fails and writes nothing reports no capability instead of a huge
// unsigned number.
DWORD Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<DWORD>(std::max(value, 0));
}

// Direct3D gives operation n the capability bit n - 1: D3DTOP_SELECTARG1 is 2 and sets bit 1
// (value 2), D3DTOP_LERP is 26 and sets bit 25. Asking SupportedStageOp for each keeps the report
// in step with what the fragment program can generate.
DWORD TextureOps() {
    DWORD ops = 1; // D3DTOP_DISABLE
    for (uint8_t op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op) {
        ops |= SupportedStageOp(op) ? 1u << (op - 1) : 0;
    }
    return ops;
}

void Rasterising(D3DCAPS9& caps) {
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                   D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                   D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                   D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    // Assigned whole here, so this must run before Texturing, which adds the anisotropy flag with
    // an OR.
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                      D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ZFOG |
                      D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST |
                      D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS;
    caps.ZCmpCaps = caps.AlphaCmpCaps = D3DPCMPCAPS_ALL;
    caps.SrcBlendCaps = caps.DestBlendCaps = D3DPBLENDCAPS_ALL;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                     D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND |
                    D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
    caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE |
                       D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT |
                       D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR | D3DSTENCILCAPS_TWOSIDED;
    GLint viewport[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    caps.MaxVertexW = 1e10f;
    // Fixed-function vertex blending: up to three weights, matrix indices 0..31.
    caps.MaxVertexBlendMatrices = 4;
    // An index above 0 tells programs that indexed vertex blending is available, here with 32
    // matrices. The 4 above counts the three stored weights plus the last one, which is 1 minus
    // their sum.
    caps.MaxVertexBlendMatrixIndex = 31;
    caps.GuardBandLeft = caps.GuardBandTop = -static_cast<float>(viewport[0]);
    caps.GuardBandRight = caps.GuardBandBottom = static_cast<float>(viewport[0]);
    // The smallest of the three wins: a driver with 8 draw buffers and 8 colour attachments still
    // reports 4.
    caps.NumSimultaneousRTs = std::min(
        {kMaxRenderTargets, Integer(GL_MAX_DRAW_BUFFERS), Integer(GL_MAX_COLOR_ATTACHMENTS)});
}

void Texturing(D3DCAPS9& caps) {
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA |
                       D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_CUBEMAP |
                       D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                             D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                             D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // Copied before the anisotropic flags are added further down, so cube and volume textures
    // report point and linear filtering only.
    caps.CubeTextureFilterCaps = caps.VolumeTextureFilterCaps = caps.TextureFilterCaps;
    caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR |
                              D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER |
                              D3DPTADDRESSCAPS_INDEPENDENTUV;
    caps.VolumeTextureAddressCaps = caps.TextureAddressCaps;
    caps.MaxTextureWidth = caps.MaxTextureHeight = Integer(GL_MAX_TEXTURE_SIZE);
    // Equal to the greatest width, so the ratio sets no limit of its own: a texture of the
    // greatest width may be one texel high.
    caps.MaxTextureAspectRatio = caps.MaxTextureWidth;
    caps.MaxVolumeExtent = Integer(GL_MAX_3D_TEXTURE_SIZE);
    caps.MaxTextureRepeat = caps.MaxTextureWidth;
    GLfloat anisotropy = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &anisotropy);
    // Anisotropic filtering is an extension in OpenGL 3.3. A driver without it answers the query
    // with an error, and the report falls back to 1, which means none.
    caps.MaxAnisotropy = glGetError() == GL_NO_ERROR ? static_cast<DWORD>(anisotropy) : 1;
    if (caps.MaxAnisotropy > 1) {
        caps.RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
        caps.TextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    }
    caps.TextureOpCaps = TextureOps();
    // A stage needs both a place in the program key and a texture unit to sample from, so the
    // smaller count limits both fields.
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures =
        std::min<DWORD>(kStages, Integer(GL_MAX_TEXTURE_IMAGE_UNITS));
}

void VertexProcessing(D3DCAPS9& caps) {
    // The low 16 bits of FVFCaps hold a number, not flags: 8 sets of texture coordinates.
    caps.FVFCaps = 8 | D3DFVFCAPS_DONOTSTRIPELEMENTS | D3DFVFCAPS_PSIZE;
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                                D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                                D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TEXGEN_SPHEREMAP;
    caps.MaxActiveLights = kMaxLights;
    // With 8 clip distances in OpenGL this reports 6, with 4 it would report 4.
    caps.MaxUserClipPlanes = std::min(kMaxClipPlanes, Integer(GL_MAX_CLIP_DISTANCES));
    GLfloat points[2] = {};
    glGetFloatv(GL_POINT_SIZE_RANGE, points);
    // OpenGL returns the range as smallest then largest, so the second value is the limit.
    caps.MaxPointSize = points[1];
    caps.MaxPrimitiveCount = 0xFFFFF;
    // A value above 0xFFFF is how Direct3D 9 announces 32-bit indices.
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = std::min(kMaxStreams, Integer(GL_MAX_VERTEX_ATTRIBS));
    caps.MaxStreamStride = 255;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET;
    caps.DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N |
                     D3DDTCAPS_USHORT2N | D3DDTCAPS_USHORT4N | D3DDTCAPS_FLOAT16_2 |
                     D3DDTCAPS_FLOAT16_4;
}

// OpenGL 3.3 runs programs of the third shader model.
void Shaders(D3DCAPS9& caps) {
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShader1xMaxValue = 8.0f;
    // Fields in order: flags, dynamic flow control depth, temporary registers, static flow control
    // depth. The pixel version below adds the instruction slots, 512, the same number as for
    // shader model 3.
    caps.VS20Caps = D3DVSHADERCAPS2_0{0, 24, 32, 4};
    caps.PS20Caps = D3DPSHADERCAPS2_0{0, 24, 32, 4, 512};
    caps.VertexTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
    caps.MaxVShaderInstructionsExecuted = caps.MaxPShaderInstructionsExecuted = 65535;
    caps.MaxVertexShader30InstructionSlots = caps.MaxPixelShader30InstructionSlots = 512;
}

} // namespace

void FillGlCaps(D3DCAPS9& caps) {
    const D3DDEVTYPE type = caps.DeviceType;
    const UINT adapter = caps.AdapterOrdinal;
    // Clears everything, so a field that no helper writes reads as 0. The caller's device type and
    // adapter number are saved before this and put back after it.
    caps = D3DCAPS9{};
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    caps.NumberOfAdaptersInGroup = 1;
    Rasterising(caps);
    Texturing(caps);
    VertexProcessing(caps);
    Shaders(caps);
}

} // namespace plat::gld3d
