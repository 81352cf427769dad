// The device set-ups of the first family of render methods.
#include "engine/render/QVLightFuncSetUps.h"
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"

namespace Quorvane {
namespace {

// Tells StageOp to leave an argument as the device has it. No texture argument has all bits set,
// so it cannot clash with a real one.
constexpr DWORD kNoArgument = 0xFFFFFFFF;

// One routine serves the colour and the alpha half of a stage; the flag picks which three states
// are written. An argument left out keeps the value of an earlier set-up, so it may be omitted
// only where the operation ignores it.
void StageOp(int32_t stage, bool alpha, D3DTEXTUREOP op, DWORD arg1, DWORD arg2) {
    QV.SetTextureStageState(stage, alpha ? D3DTSS_ALPHAOP : D3DTSS_COLOROP, op);
    if (arg1 != kNoArgument) {
        QV.SetTextureStageState(stage, alpha ? D3DTSS_ALPHAARG1 : D3DTSS_COLORARG1, arg1);
    }
    if (arg2 != kNoArgument) {
        QV.SetTextureStageState(stage, alpha ? D3DTSS_ALPHAARG2 : D3DTSS_COLORARG2, arg2);
    }
}

void Colour0(D3DTEXTUREOP op, DWORD arg1, DWORD arg2 = kNoArgument) {
    StageOp(0, false, op, arg1, arg2);
}
void Alpha0(D3DTEXTUREOP op, DWORD arg1 = kNoArgument, DWORD arg2 = kNoArgument) {
    StageOp(0, true, op, arg1, arg2);
}
// Stage 0 modulates the texture by the diffuse colour.
void Modulate0() {
    Colour0(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
}
// Stage 0's alpha is the diffuse alpha.
void DiffuseAlpha0() {
    Alpha0(D3DTOP_SELECTARG2, kNoArgument, D3DTA_DIFFUSE);
}
// Direct3D stops at the first stage whose colour operation is disabled, so this keeps textures
// left on later stages out of the result.
void Stage1Off() {
    QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}
void Unbind0() {
    QV.SetTexture(0, nullptr);
}
// The untextured set-ups call this after Unbind0, so entry 0 names the current material even
// though no texture is bound.
void RecordMaterial() {
    QV.renderMethodCache[0] = QV.currentMaterial->identity;
}
void Shade(D3DSHADEMODE mode) {
    QV.SetRenderState(D3DRS_SHADEMODE, mode);
}
void NoAlphaTest() {
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
}
// Vertex colour and lighting of the Direct3D pipeline.
void HardwareLighting(DWORD colourVertex, DWORD lighting) {
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_COLORVERTEX, colourVertex);
        QV.SetRenderState(D3DRS_LIGHTING, lighting);
    }
}
// With vertex colours off, the device lights from the material's own colours.
void Lit() {
    HardwareLighting(0, 1);
}
// Pre-lit vertex colours as the diffuse material of the Direct3D pipeline.
void VertexColoured(DWORD lighting) {
    // Lighting 0 shows the vertex colours as they are; lighting 1 uses them as the diffuse
    // material when the lights are applied.
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_COLORVERTEX, 1);
        QV.SetRenderState(D3DRS_LIGHTING, lighting);
        QV.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    }
}
void BlendOff() {
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
}
// Unlike BlendOff this makes no BlendManaged test, so callers have to make it first. The same
// holds for AlphaTest.
void Blend(D3DBLEND source, D3DBLEND destination) {
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    QV.SetRenderState(D3DRS_SRCBLEND, source);
    QV.SetRenderState(D3DRS_DESTBLEND, destination);
}
void AlphaTest(DWORD reference, D3DCMPFUNC function) {
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    QV.SetRenderState(D3DRS_ALPHAREF, reference);
    QV.SetRenderState(D3DRS_ALPHAFUNC, function);
}
// Blended by source alpha, texels of alpha 0 dropped, alpha from the texture.
void TextureAlphaBlend() {
    // Without managed blending nothing is touched, including the alpha operation, so the face is
    // drawn with whatever alpha states are current.
    if (BlendManaged()) {
        Alpha0(D3DTOP_SELECTARG1, D3DTA_TEXTURE);
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        AlphaTest(1, D3DCMP_GREATEREQUAL);
    }
}

} // namespace

namespace setup {

void SetUpWire() {
    Unbind0();
    Colour0(D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    Alpha0(D3DTOP_DISABLE);
    Stage1Off();
    NoAlphaTest();
    Shade(D3DSHADE_FLAT);
    // Set directly rather than through HardwareLighting, so lighting and vertex colours go off
    // whichever pipeline is in use.
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    BlendOff();
    RecordMaterial();
}
// Colour comes from the diffuse input alone, so the shade mode decides whether a face has one
// colour or a blend of its corners.
static void SetUpUntextured(D3DSHADEMODE mode) {
    Unbind0();
    Colour0(D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    Alpha0(D3DTOP_DISABLE);
    Stage1Off();
    Shade(mode);
    Lit();
    BlendOff();
    RecordMaterial();
}
void SetUpFlat() {
    SetUpUntextured(D3DSHADE_FLAT);
}
void SetUpGouraud() {
    SetUpUntextured(D3DSHADE_GOURAUD);
}
// The texel is taken without the diffuse colour, so the shade mode has no bearing on the stage's
// colour and is left unset.
void SetUpDecal() {
    Colour0(D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Alpha0(D3DTOP_DISABLE);
    Stage1Off();
    NoAlphaTest();
    Lit();
    BlendOff();
}
void SetUpXDecal() {
    Colour0(D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Stage1Off();
    Shade(D3DSHADE_FLAT);
    Lit();
    TextureAlphaBlend();
}
void SetUpTrees() {
    Colour0(D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    Stage1Off();
    Shade(D3DSHADE_FLAT);
    Lit();
    // A cut-out: blending stays off and pixels are either drawn whole or dropped. Texel alpha 200
    // with diffuse alpha 255 passes the test at 128; with diffuse alpha 128 the product is about
    // 100 and the pixel is dropped.
    if (BlendManaged()) {
        Alpha0(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        AlphaTest(128, D3DCMP_GREATEREQUAL);
    }
}
// The source factor decides how the texel counts. With SRCALPHA it is scaled by its alpha; with
// ONE it is added whole, as for colours already multiplied by alpha. In both cases an alpha of
// 0.25 keeps three quarters of the frame.
static void SetUpImpostorLike(D3DBLEND source, bool depthOff) {
    Modulate0();
    Stage1Off();
    Shade(D3DSHADE_FLAT);
    HardwareLighting(0, 0);
    if (BlendManaged()) {
        Alpha0(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Blend(source, D3DBLEND_INVSRCALPHA);
        AlphaTest(0, D3DCMP_GREATER);
        // Depth testing goes off only where blending is managed, and this set-up does not turn it
        // on again.
        if (depthOff) {
            QV.SetRenderState(D3DRS_ZENABLE, 0);
        }
    }
}
void SetUpImpostor() {
    SetUpImpostorLike(D3DBLEND_SRCALPHA, false);
}
void SetUpCloud() {
    SetUpImpostorLike(D3DBLEND_ONE, true);
}
// The alpha operation is disabled and blending is off, so a texture's alpha has no influence here.
static void SetUpTextured(D3DSHADEMODE mode) {
    Modulate0();
    Alpha0(D3DTOP_DISABLE);
    Stage1Off();
    Shade(mode);
    NoAlphaTest();
    Lit();
    BlendOff();
}
void SetUpFlatText() {
    SetUpTextured(D3DSHADE_FLAT);
}
void SetUpGouraudText() {
    SetUpTextured(D3DSHADE_GOURAUD);
}
// Alpha is read from the texture only, so corner alpha does not make these faces more transparent.
static void SetUpTexturedAlpha(D3DSHADEMODE mode) {
    Modulate0();
    Stage1Off();
    Shade(mode);
    Lit();
    TextureAlphaBlend();
}
void SetUpXFlatText() {
    SetUpTexturedAlpha(D3DSHADE_FLAT);
}
void SetUpXGouraudText() {
    SetUpTexturedAlpha(D3DSHADE_GOURAUD);
}
void SetUpTransText() {
    Colour0(D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // The texture's own alpha is ignored, which is why no alpha test is wanted below: the whole
    // face shares the corner alpha.
    DiffuseAlpha0();
    Stage1Off();
    QV.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    Shade(D3DSHADE_FLAT);
    Lit();
    if (BlendManaged()) {
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        NoAlphaTest();
    }
}
void SetUpXTransText() {
    Modulate0();
    Stage1Off();
    Shade(D3DSHADE_GOURAUD);
    Lit();
    // Both alphas count: texel 0.5 with corner 0.5 blends at 0.25, and fully clear texels are
    // dropped. Without managed blending the alpha operation is switched off instead.
    if (BlendManaged()) {
        Alpha0(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        AlphaTest(1, D3DCMP_GREATEREQUAL);
    } else {
        Alpha0(D3DTOP_DISABLE);
    }
}
void SetUpXLightmapA() {
    Modulate0();
    Alpha0(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Shade(D3DSHADE_GOURAUD);
    // VertexColoured points this source at the vertex colour, so it is put back to the material.
    QV.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    Lit();
    if (BlendManaged()) {
        // The destination factor ONE keeps the frame whole and adds light to it, so overlapping
        // faces only get brighter.
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        AlphaTest(1, D3DCMP_GREATEREQUAL);
    }
}
void SetUpLightmapA() {
    // Fog would mix its own colour into the light that is added to the frame.
    QV.SetRenderState(D3DRS_FOGENABLE, 0);
    // The Direct3D pipeline takes the plain texel with flat shading; the other one multiplies it
    // by the corner colours and so needs Gouraud shading.
    if (HardwarePipeline()) {
        Colour0(D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    } else {
        Modulate0();
    }
    DiffuseAlpha0();
    Stage1Off();
    Shade(HardwarePipeline() ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
    QV.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    Lit();
    if (BlendManaged()) {
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        NoAlphaTest();
    }
}
void SetUpLightmapM() {
    Modulate0();
    Alpha0(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Stage1Off();
    Shade(D3DSHADE_FLAT);
    Lit();
    if (BlendManaged()) {
        // The frame is multiplied by the source: a texel of 0.5 turns 0.8 into 0.4, white leaves
        // the frame as it is and black blackens it.
        Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
        NoAlphaTest();
    }
}
// Gouraud-lit with the diffuse alpha, blended by it.
static void SetUpTranslucent(bool textured) {
    if (textured) {
        Modulate0();
    } else {
        Unbind0();
        Colour0(D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    }
    DiffuseAlpha0();
    Stage1Off();
    NoAlphaTest();
    Shade(D3DSHADE_GOURAUD);
    Lit();
    if (BlendManaged()) {
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
    // Only the untextured form cleared stage 0 above, so only it records the material.
    if (!textured) {
        RecordMaterial();
    }
}
void SetUpTransGour() {
    SetUpTranslucent(false);
}
void SetUpTransGourTex() {
    SetUpTranslucent(true);
}
// The lighting argument is what separates the plain set-ups from the _Dyn_ pair: 0 leaves the
// packed colours alone, 1 lets the device light them.
static void SetUpPacked(bool textured, DWORD lighting) {
    if (textured) {
        Modulate0();
    } else {
        Unbind0();
        Colour0(D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    }
    Alpha0(D3DTOP_DISABLE);
    Stage1Off();
    Shade(D3DSHADE_GOURAUD);
    NoAlphaTest();
    VertexColoured(lighting);
    BlendOff();
    if (!textured) {
        RecordMaterial();
    }
}
void SetUpRgbGour() {
    SetUpPacked(false, 0);
}
void SetUpRgbTex() {
    SetUpPacked(true, 0);
}
void SetUpRgbGourDyn() {
    SetUpPacked(false, 1);
}
void SetUpRgbTexDyn() {
    SetUpPacked(true, 1);
}

} // namespace setup
} // namespace Quorvane
