// The two-pass members of the second family: the first pass draws the base
// look, the second blends the material's next texture over it. They select
// their textures and set their states on every call.
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMultiLayerLook.h"

namespace Quorvane {
namespace {

// A pass function sets device states for one pass. `colour` applies only where lightNow is set,
// and AddFace clears that after the first pass, so a second pass needing other corner colours has
// to write them itself.
struct TwoPassLook {
    void (*firstPass)();
    void (*secondPass)();
    QVLayerColour colour;
};

// Ends the chain after stage 0, so a pass draws with one texture stage.
void Stage1Off() {
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}
// Going through SetUpStages also sets ALPHAOP DISABLE, as no alpha operation is named. Alpha0 must
// therefore come after this call, or its setting is lost.
void Stage0(DWORD op, DWORD arg1, DWORD arg2) {
    const QVStageOp stage{op, arg1, arg2};
    SetUpStages(&stage, 1);
}
void Alpha0(DWORD op, DWORD arg1, DWORD arg2 = kNoStageArg) {
    QV.SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    QV.SetTextureStageState(0, D3DTSS_ALPHAARG1, arg1);
    // kNoStageArg is a marker and must not reach the device as an argument value.
    if (arg2 != kNoStageArg) {
        QV.SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
    }
}
void Blend(D3DBLEND source, D3DBLEND destination, bool alphaTestOff) {
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        if (alphaTestOff) {
            QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        }
        QV.SetRenderState(D3DRS_SRCBLEND, source);
        QV.SetRenderState(D3DRS_DESTBLEND, destination);
    }
}
// The second pass's corners: white and opaque, for the triangle drawn next.
void WhiteCorners() {
    // The write goes through currentData into the face's own corner data and replaces the light of
    // the first pass, so it may run only after that pass is drawn. Crossing faces get the white
    // too, since ConvertToStaged copies the corners after the render method has run.
    for (QV_VERTEX_DATA* data : QV.currentData) {
        data->red = data->green = data->blue = data->alpha = 255.0f;
    }
}

// The tail comes last and so has the final word on the states set before it.
void TexturedFirstPass(D3DSHADEMODE shade, DWORD op, void (*tail)()) {
    QV.SetRenderState(D3DRS_SHADEMODE, shade);
    Stage0(op, TEX, DIFF);
    Stage1Off();
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    tail();
}
void ModulateLitFirst() {
    TexturedFirstPass(D3DSHADE_GOURAUD, D3DTOP_MODULATE, LitTail);
}
void ModulatePrelitFirst() {
    TexturedFirstPass(D3DSHADE_GOURAUD, D3DTOP_MODULATE, PrelitTail);
}
void SelectFlatFirst() {
    TexturedFirstPass(D3DSHADE_FLAT, D3DTOP_SELECTARG1, LitTail);
}
void GouraudFirst() {
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // This pass shows the corner light alone, so the texture selected by SelectLayerStages is
    // taken off the stage.
    QV.SetTexture(0, nullptr);
    Stage0(D3DTOP_SELECTARG1, DIFF, kNoStageArg);
    Stage1Off();
    LitTail();
}

// The colour operation of stage 0 is not set here and stays that of the first pass, MODULATE with
// the corner colour. White corners make it neutral: a texel of 0.6 times 1 stays 0.6. ONE and ONE
// then add it to the picture.
void SpecularSecond() {
    Alpha0(D3DTOP_SELECTARG1, DIFF);
    Stage1Off();
    Blend(D3DBLEND_ONE, D3DBLEND_ONE, true);
    WhiteCorners();
}
void GouraudSpecularSecond() {
    // Here the texture is selected outright, as the first pass had stage 0 show the corner colour.
    // The corners need no whitening, because their colour no longer enters the result.
    Stage0(D3DTOP_SELECTARG1, TEX, kNoStageArg);
    Alpha0(D3DTOP_SELECTARG1, DIFF);
    Stage1Off();
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    Blend(D3DBLEND_ONE, D3DBLEND_ONE, true);
}
void ModulateSecond(DWORD alphaOp, bool flat) {
    if (flat) {
        QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    }
    Alpha0(alphaOp, TEX, DIFF);
    Stage1Off();
    Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, false);
    WhiteCorners();
}
void GourTexModulateSecond() {
    ModulateSecond(D3DTOP_SELECTARG1, true);
}
void RgbTexModulateSecond() {
    ModulateSecond(D3DTOP_MODULATE, true);
}
void TexModulateSecond() {
    ModulateSecond(D3DTOP_MODULATE, false);
}

constexpr TwoPassLook kGourTexSpecularTwoPass{ModulateLitFirst, SpecularSecond,
                                              QVLayerColour::LitOpaque};
constexpr TwoPassLook kRgbTexSpecularTwoPass{ModulatePrelitFirst, SpecularSecond,
                                             QVLayerColour::Prelit};
constexpr TwoPassLook kGouraudSpecularTwoPass{GouraudFirst, GouraudSpecularSecond,
                                              QVLayerColour::LitOpaque};
constexpr TwoPassLook kGourTexModulateTwoPass{ModulateLitFirst, GourTexModulateSecond,
                                              QVLayerColour::LitFace};
constexpr TwoPassLook kRgbTexModulateTwoPass{ModulatePrelitFirst, RgbTexModulateSecond,
                                             QVLayerColour::Prelit};
constexpr TwoPassLook kTexModulateTwoPass{SelectFlatFirst, TexModulateSecond, QVLayerColour::White};

// The device part runs on every pass, the vertex part only while lightNow is set. A renderPass
// other than 1 or 2 sets no pass states.
void RunTwoPass(const TwoPassLook& look) {
    if (QV.drawNow) {
        SelectLayerStages(2);
        // Both cache entries are left at 0, so the states written by a pass are not recorded there
        // as a finished set-up.
        QV.renderMethodCache[0] = 0;
        LeaveRenderStyle();
        if (QV.renderPass == 1) {
            look.firstPass();
        } else if (QV.renderPass == 2) {
            look.secondPass();
        }
        QV.renderMethodCache[1] = 0;
    }
    if (QV.lightNow) {
        ColourLayerCorners(look.colour);
        TextureCoordinateStep();
        EnvironmentLayer(1);
    }
}

} // namespace

void QVEngine::LightFunc_GOURTEX_SpecularADD2pass() {
    RunTwoPass(kGourTexSpecularTwoPass);
}
void QVEngine::LightFunc_RGBTEX_SpecularADD2pass() {
    RunTwoPass(kRgbTexSpecularTwoPass);
}
void QVEngine::LightFunc_GOURAUD_SpecularADD2pass() {
    RunTwoPass(kGouraudSpecularTwoPass);
}
void QVEngine::LightFunc_GOURTEX_MODULATE2pass() {
    RunTwoPass(kGourTexModulateTwoPass);
}
void QVEngine::LightFunc_RGBTEX_MODULATE2pass() {
    RunTwoPass(kRgbTexModulateTwoPass);
}
void QVEngine::LightFunc_TEX_MODULATE2pass() {
    RunTwoPass(kTexModulateTwoPass);
}

} // namespace Quorvane
