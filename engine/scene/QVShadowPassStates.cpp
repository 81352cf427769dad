/*
 * Sets the device states for drawing shadow casters into a greyscale map and for drawing the
 * receivers that the map then darkens. Both pass functions go through the engine's state setters,
 * and states they do not name stay as earlier drawing left them. Lighting and vertex colour are
 * touched only when HardwarePipeline() holds, and the receiver's blend states only when
 * BlendManaged() does.
 */
#include "engine/scene/QVShadowPassStates.h"

#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMaterial.h"

namespace Quorvane {

bool ShadowMaterialChanged() {
    // Without a current material the answer is false, whatever identity is cached.
    return QV.currentMaterial && QV.renderMethodCache[0] != QV.currentMaterial->identity;
}

void ClampSampler(int32_t sampler) {
    QV.SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    QV.SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void SetStageOp(int32_t stage, D3DTEXTURESTAGESTATETYPE op, DWORD value, DWORD arg1, DWORD arg2) {
    const bool colour = op == D3DTSS_COLOROP;
    QV.SetTextureStageState(stage, op, value);
    QV.SetTextureStageState(stage, colour ? D3DTSS_COLORARG1 : D3DTSS_ALPHAARG1, arg1);
    QV.SetTextureStageState(stage, colour ? D3DTSS_COLORARG2 : D3DTSS_ALPHAARG2, arg2);
}

void GreyscaleCasterStates(D3DSHADEMODE shade) {
    SetStageOp(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    QV.SetRenderState(D3DRS_SHADEMODE, shade);
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_LIGHTING, 0);
        QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    }
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // Alpha 127 is dropped and 128 is kept.
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    QV.SetRenderState(D3DRS_ALPHAREF, 128);
    QV.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

void ShadowReceiverStates(D3DSHADEMODE shade, bool blended) {
    QV.SetRenderState(D3DRS_SHADEMODE, shade);
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_COLORVERTEX, 0);
        QV.SetRenderState(D3DRS_LIGHTING, 1);
    }
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, blended ? 1 : 0);
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        // The result is target colour times source colour: white leaves a pixel unchanged, mid
        // grey halves it.
        QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    }
}

} // namespace Quorvane
