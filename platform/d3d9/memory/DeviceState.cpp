/*
 * Fills a device's state with the Direct3D 9 defaults. DeviceState::Reset goes through render
 * states, stages and samplers with one helper each, then sets the remaining state from the
 * presentation parameters or to fixed values. Each helper zeroes its whole array before naming the
 * non-zero entries, so a reused state keeps nothing from before. The software vertex processing
 * flag is left as it was, and MemoryDevice sets it after the reset.
 */
#include "platform/d3d9/memory/DeviceState.h"

#include <algorithm>
#include <bit>

namespace plat::memd3d {

namespace {

// Render states are DWORDs, so float-valued ones carry the bits, not a converted number: 1.0f is
// stored as 0x3F800000, where a cast would give 1.
DWORD FloatBits(float value) {
    return std::bit_cast<DWORD>(value);
}

void ResetRenderStates(std::array<DWORD, D3DRS_STATE_LIMIT>& rs, BOOL autoDepth) {
    // States not named below start at zero; for a float state such as D3DRS_FOGSTART these bits
    // also mean 0.0f.
    rs.fill(0);
    // Depth testing starts on only when the device makes its own depth surface.
    rs[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = rs[D3DRS_POINTSIZE_MIN] = rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    // 0xF enables the red, green, blue and alpha bits, for each of the four targets.
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2] =
        rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = 3; // cubic
    rs[D3DRS_NORMALDEGREE] = 1;   // linear
    rs[D3DRS_MINTESSELLATIONLEVEL] = rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_W] = FloatBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] =
        D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
}

void ResetStage(std::array<DWORD, D3DTSS_STATE_LIMIT>& ts, UINT stage) {
    ts.fill(0);
    // Only stage 0 is active at first; the first disabled colour operation ends the cascade, so
    // stages 1 to 7 have no effect.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Stage n reads texture coordinate set n, so stage 3 starts with set 3.
    ts[D3DTSS_TEXCOORDINDEX] = stage;
}

void ResetSampler(std::array<DWORD, D3DSAMP_STATE_LIMIT>& ss) {
    ss.fill(0);
    ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
}

} // namespace

D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

void DeviceState::Reset(const D3DPRESENT_PARAMETERS& params) {
    ResetRenderStates(render, params.EnableAutoDepthStencil);
    for (UINT i = 0; i < kStages; ++i) {
        ResetStage(stage[i], i);
    }
    for (auto& s : sampler) {
        ResetSampler(s);
    }
    // An absent transform counts as identity, so emptying the map resets them all.
    transforms.clear();
    viewport = {0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
    material = {};
    lights.clear();
    lightEnabled.clear();
    clipPlanes = {};
    scissor = {0, 0, static_cast<LONG>(params.BackBufferWidth),
               static_cast<LONG>(params.BackBufferHeight)};
    fvf = 0;
    nPatchSegments = 0.0f;
    // The member's own initializer leaves zeros; 1 is Direct3D's default for a stream without
    // instancing.
    streamFrequency.fill(1);
    std::fill(vertexConstants.begin(), vertexConstants.end(), 0.0f);
    std::fill(pixelConstants.begin(), pixelConstants.end(), 0.0f);
    std::fill(vertexIntConstants.begin(), vertexIntConstants.end(), 0);
    std::fill(pixelIntConstants.begin(), pixelIntConstants.end(), 0);
    std::fill(vertexBoolConstants.begin(), vertexBoolConstants.end(), FALSE);
    std::fill(pixelBoolConstants.begin(), pixelBoolConstants.end(), FALSE);
}

} // namespace plat::memd3d
