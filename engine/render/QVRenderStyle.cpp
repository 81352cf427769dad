/*
 * Builds fixed-function render styles and passes them to Direct3D through the engine hub QV. A
 * style keeps its values in plain arrays, and the constant tables here say which Direct3D state
 * each array position stands for. InitializeDefaultRenderStyle has to run before the engine's
 * styles are used: it fills the default first and then derives the additive and subtractive styles
 * from copies of it. SetActive walks the tables and hands each value to the hub's setters.
 */
#include "engine/render/QVRenderStyle.h"

#include "engine/core/QVEngine.h"

#include <cstring>

namespace Quorvane {
namespace {

// Entry i names the state whose value sits at renderStates[i], so the order must match
// QVStyleState. Style files cut the same order into runs of 7, 3 and 11 values, so reordering
// table and enum together would still change what a saved file means.
constexpr D3DRENDERSTATETYPE kRenderStates[kStyleRenderStates] = {
    D3DRS_ZENABLE,
    D3DRS_ZWRITEENABLE,
    D3DRS_LIGHTING,
    D3DRS_COLORVERTEX,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_ALPHAREF,
    D3DRS_TEXTUREFACTOR,
    D3DRS_BLENDFACTOR,
    D3DRS_SHADEMODE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_ZFUNC,
    D3DRS_ALPHAFUNC,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
};

constexpr D3DTEXTURESTAGESTATETYPE kStageStates[kStyleStageStates] = {
    D3DTSS_COLOROP,   D3DTSS_ALPHAOP,   D3DTSS_COLORARG1,     D3DTSS_COLORARG2,
    D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
};

// The constructor relies on the three address modes coming first: it sets positions 0 to 2 to wrap
// and leaves the border colour at 0.
constexpr D3DSAMPLERSTATETYPE kSamplerStates[kStyleSamplerStates] = {
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW, D3DSAMP_BORDERCOLOR};

// The additive and subtractive styles: the default without depth writes or
// lighting, blended, stage 0 modulating the texture by the diffuse colour.
void MakeBlendStyle(QVRenderStyle& style, const char* name, uint32_t source, uint32_t destination,
                    uint32_t diffuseSource) {
    // Copies the whole default, refCount included, so the default must be complete by now. What is
    // not set below, such as the depth test and the colour write mask, is inherited.
    style = QV.defaultRenderStyle;
    std::strcpy(style.name, name);
    uint32_t* rs = style.renderStates;
    rs[QV_STYLE_ZWRITEENABLE] = 0;
    rs[QV_STYLE_LIGHTING] = 0;
    rs[QV_STYLE_COLORVERTEX] = 1;
    rs[QV_STYLE_ALPHABLENDENABLE] = 1;
    rs[QV_STYLE_SRCBLEND] = source;
    rs[QV_STYLE_DESTBLEND] = destination;
    rs[QV_STYLE_DIFFUSEMATERIALSOURCE] = diffuseSource;
    uint32_t* stage = style.stages[0];
    stage[QV_STYLE_COLOROP] = D3DTOP_MODULATE;
    stage[QV_STYLE_ALPHAOP] = D3DTOP_DISABLE;
    stage[QV_STYLE_COLORARG1] = D3DTA_TEXTURE;
    stage[QV_STYLE_COLORARG2] = D3DTA_DIFFUSE;
}

} // namespace

QVRenderStyle::QVRenderStyle() : name{}, renderStates{}, stages{}, samplers{} {
    // The arrays start zeroed, so the non-zero values are what is set here. COLORWRITEENABLE stays
    // 0, which masks off all colour output until a style sets it.
    renderStates[QV_STYLE_ZENABLE] = 1;
    renderStates[QV_STYLE_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates[QV_STYLE_SRCBLEND] = D3DBLEND_ONE;
    renderStates[QV_STYLE_DESTBLEND] = D3DBLEND_ONE;
    renderStates[QV_STYLE_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[QV_STYLE_ALPHAFUNC] = D3DCMP_LESSEQUAL;
    renderStates[QV_STYLE_BLENDOP] = D3DBLENDOP_ADD;
    for (int32_t stage = 0; stage < kStyleStages; ++stage) {
        stages[stage][QV_STYLE_COLOROP] = D3DTOP_SELECTARG1;
        stages[stage][QV_STYLE_ALPHAOP] = D3DTOP_SELECTARG1;
        for (int32_t address = 0; address < 3; ++address) {
            samplers[stage][address] = D3DTADDRESS_WRAP;
        }
    }
}

void QVRenderStyle::SetActive() const {
    for (int32_t i = 0; i < kStyleRenderStates; ++i) {
        QV.SetRenderState(kRenderStates[i], renderStates[i]);
    }
    for (int32_t stage = 0; stage < kStyleStages; ++stage) {
        for (int32_t i = 0; i < kStyleStageStates; ++i) {
            QV.SetTextureStageState(stage, kStageStates[i], stages[stage][i]);
        }
    }
    for (int32_t sampler = 0; sampler < kStyleStages; ++sampler) {
        for (int32_t i = 0; i < kStyleSamplerStates; ++i) {
            QV.SetSamplerState(sampler, kSamplerStates[i], samplers[sampler][i]);
        }
    }
}

void QVEngine::InitializeDefaultRenderStyle() {
    QVRenderStyle& style = defaultRenderStyle;
    style = QVRenderStyle();
    std::strcpy(style.name, "Default");
    uint32_t* rs = style.renderStates;
    rs[QV_STYLE_ZWRITEENABLE] = 1;
    rs[QV_STYLE_LIGHTING] = 1;
    // With GREATEREQUAL below, a reference of 1 rejects just alpha 0 once the alpha test is
    // enabled; the test itself stays off in this style.
    rs[QV_STYLE_ALPHAREF] = 1;
    rs[QV_STYLE_SRCBLEND] = D3DBLEND_SRCALPHA;
    rs[QV_STYLE_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    rs[QV_STYLE_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
    rs[QV_STYLE_COLORWRITEENABLE] = 15;
    style.stages[0][QV_STYLE_COLORARG1] = D3DTA_TEXTURE;
    style.stages[0][QV_STYLE_ALPHAARG1] = D3DTA_TEXTURE;
    // Stages 1 to 7 are off but prepared to combine their texture with the previous stage's
    // result, each reading its own coordinate set (stage 2 reads set 2).
    for (int32_t stage = 1; stage < kStyleStages; ++stage) {
        uint32_t* block = style.stages[stage];
        block[QV_STYLE_COLOROP] = D3DTOP_DISABLE;
        block[QV_STYLE_ALPHAOP] = D3DTOP_DISABLE;
        block[QV_STYLE_COLORARG1] = D3DTA_TEXTURE;
        block[QV_STYLE_COLORARG2] = D3DTA_CURRENT;
        block[QV_STYLE_ALPHAARG1] = D3DTA_TEXTURE;
        block[QV_STYLE_ALPHAARG2] = D3DTA_CURRENT;
        block[QV_STYLE_TEXCOORDINDEX] = static_cast<uint32_t>(stage);
    }
    // Must follow the default's last change, because both calls copy it. Add yields source +
    // target; Subtract yields target × (1 - source), so a source of 0.25 over a target of 0.8
    // leaves 0.6.
    MakeBlendStyle(addRenderStyle, "Add", D3DBLEND_ONE, D3DBLEND_ONE, D3DMCS_MATERIAL);
    MakeBlendStyle(subtractRenderStyle, "Subtract", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR,
                   D3DMCS_COLOR1);
}

void QVEngine::ActivateDefaultRenderStyle() {
    defaultRenderStyle.SetActive();
}

} // namespace Quorvane
