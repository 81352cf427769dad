// The second family of render methods: bump, dot-product-3, specular, detail
// and blend looks over up to four texture stages, each described by its
// stages, bump stage, set-up and colour step.
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMultiLayerLook.h"

namespace Quorvane {
namespace {

using C = QVLayerColour;
constexpr DWORD CUR = D3DTA_CURRENT;
// DISABLE is an operation of its own, unlike op 0, which leaves the stage as it was. Here alphaOp
// stays 0, so the alpha operation is not named; kOffNoAlpha switches that off as well.
constexpr QVStageOp kOff{D3DTOP_DISABLE};
constexpr QVStageOp kOffNoAlpha{D3DTOP_DISABLE, kNoStageArg, kNoStageArg, D3DTOP_DISABLE};
// BUMPENVMAP displaces the coordinates of the following stage's texture, so the environment
// texture has to sit directly after the stage that holds kBump.
constexpr QVStageOp kBump{D3DTOP_BUMPENVMAP, TEX, CUR};
constexpr QVStageOp kModulateDiffuse{D3DTOP_MODULATE, TEX, DIFF};
// SELECTARG1 passes the texture through and ignores the corner colour named as second argument.
constexpr QVStageOp kSelectTexture{D3DTOP_SELECTARG1, TEX, DIFF};
constexpr QVStageOp kModulateCurrent{D3DTOP_MODULATE, TEX, CUR};
constexpr QVStageOp kAddCurrent{D3DTOP_ADD, TEX, CUR};

// Combines the stage's texture with the colour so far by an operation the caller picks, so one
// stage layout serves the ADD and MODULATE variants.
constexpr QVStageOp Over(DWORD op) {
    return QVStageOp{op, TEX, CUR};
}

// Writes the blend states unconditionally; asking BlendManaged() is left to the calling tail.
void Blend(D3DBLEND source, D3DBLEND destination) {
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    QV.SetRenderState(D3DRS_SRCBLEND, source);
    QV.SetRenderState(D3DRS_DESTBLEND, destination);
}

// With COLORVERTEX off, Direct3D's lighting takes its colours from the set material instead of the
// vertices. Outside the hardware pipeline neither state is touched.
void HardwareLit() {
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_COLORVERTEX, 0);
        QV.SetRenderState(D3DRS_LIGHTING, 1);
    }
}

// Translucent bump looks: blended by source alpha onto `destination`.
void TranslucentBumpTail(D3DBLEND destination) {
    HardwareLit();
    // When BlendManaged() is false, the blend and alpha test states stay exactly as they were.
    if (BlendManaged()) {
        Blend(D3DBLEND_SRCALPHA, destination);
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
}
// Result is source * a + destination * (1 - a): at alpha 0.25 a quarter of the face covers three
// quarters of the background.
void TransTexBumpTail() {
    TranslucentBumpTail(D3DBLEND_INVSRCALPHA);
}
// Result is source * a + destination, so the face can only brighten what lies behind it.
void LightmapBumpTail() {
    TranslucentBumpTail(D3DBLEND_ONE);
}

// Stage 1 reads the camera-space position, projected; opaque water stays
// unblended, any other alpha adds by source alpha.
void RippleTail() {
    if (HardwarePipeline()) {
        // The coordinates are generated from the transformed vertex, which needs Direct3D to do
        // the transform. COUNT3 with PROJECTED then divides the first two by the third before the
        // texture is read.
        QV.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        QV.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS,
                                D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    }
    HardwareLit();
    if (!BlendManaged()) {
        return;
    }
    // Material alpha runs on a 0 to 255 scale and the comparison is exact: 254.9 already takes the
    // blended path below.
    if (QV.currentMaterial->diffuse[3] == 255.0f) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        return;
    }
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
}

// The second texture blended in by the material's alpha as texture factor.
void TexBlendTail() {
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // The alpha is cut to a whole number and copied into all four bytes: 128.7 gives 0x80, then
    // 0x80808080. The mask keeps the product within its bytes, so 256 wraps to 0.
    const auto alpha = static_cast<DWORD>(static_cast<int32_t>(QV.currentMaterial->diffuse[3]));
    QV.SetRenderState(D3DRS_TEXTUREFACTOR, (alpha & 0xFF) * 0x01010101u);
    LitTail();
}

void XTransGourTexTail() {
    HardwareLit();
    if (BlendManaged()) {
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        // With reference 1 and GREATEREQUAL, pixels of alpha 0 are dropped and those of alpha 1
        // and up are blended. The other translucent tails switch this test off.
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        QV.SetRenderState(D3DRS_ALPHAREF, 1);
        QV.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
}

constexpr D3DSHADEMODE G = D3DSHADE_GOURAUD;
constexpr D3DSHADEMODE F = D3DSHADE_FLAT;

// Stage 0 holds the base texture times the corner light, stage 1 the bump map, stage 2 the
// environment joined by `op`. The numbers 3, 1 and 2 follow that layout: three textures selected,
// bump matrix on stage 1, environment coordinates for stage 2. Moving a stage means changing them
// together.
constexpr QVMultiLayerLook GourTexBump(int32_t id, DWORD op) {
    return {id, 3, 1, G, {kModulateDiffuse, kBump, Over(op), kOff}, LitTail, C::Lit, 2};
}
// Same stages as GourTexBump; only the tail and the corner colours differ, taken from the face
// instead of computed by lighting.
constexpr QVMultiLayerLook RgbTexBump(int32_t id, DWORD op) {
    return {id, 3, 1, G, {kModulateDiffuse, kBump, Over(op), kOff}, PrelitTail, C::Prelit, 2};
}

constexpr QVMultiLayerLook kGourTexBumpAdd = GourTexBump(96, D3DTOP_ADD);
constexpr QVMultiLayerLook kGourTexBumpMod = GourTexBump(97, D3DTOP_MODULATE);
constexpr QVMultiLayerLook kGourTexBumpMod2x = GourTexBump(98, D3DTOP_MODULATE2X);
constexpr QVMultiLayerLook kGourTexBumpMod4x = GourTexBump(99, D3DTOP_MODULATE4X);
constexpr QVMultiLayerLook kRgbTexBumpAdd = RgbTexBump(100, D3DTOP_ADD);
constexpr QVMultiLayerLook kRgbTexBumpMod = RgbTexBump(101, D3DTOP_MODULATE);
constexpr QVMultiLayerLook kRgbTexBumpMod2x = RgbTexBump(102, D3DTOP_MODULATE2X);
constexpr QVMultiLayerLook kRgbTexBumpMod4x = RgbTexBump(103, D3DTOP_MODULATE4X);
// Alpha comes from the corner, not from the texture. The looks using this colour their corners
// with WhiteAlpha, so it is the material's alpha that reaches the blending in the tail.
constexpr QVStageOp kModulateDiffuseAlpha{D3DTOP_MODULATE,   TEX,         DIFF,
                                          D3DTOP_SELECTARG2, kNoStageArg, DIFF};
constexpr QVStageOp kSelectDiffuseAlpha{D3DTOP_SELECTARG1, TEX,         DIFF,
                                        D3DTOP_SELECTARG2, kNoStageArg, DIFF};
constexpr QVMultiLayerLook kTransTexBumpAdd{
    104,           3, 1, F, {kModulateDiffuseAlpha, kBump, kAddCurrent, kOff}, TransTexBumpTail,
    C::WhiteAlpha, 2};
constexpr QVMultiLayerLook kLightmapAddBumpAdd{
    105,           3, 1, F, {kSelectDiffuseAlpha, kBump, kAddCurrent, kOff}, LightmapBumpTail,
    C::WhiteAlpha, 2};
// The bump map is in stage 0 here and displaces stage 1. RippleTail chooses its blending from the
// current material's alpha, so the last field is true: a new selection must run the set-up again.
// The empty fourth stage is left alone, as DISABLE in the third already ends the chain.
constexpr QVMultiLayerLook kRippleBump{
    106,           2, 0,   F, {kBump, {D3DTOP_SELECTARG1, TEX, CUR}, kOff, {}}, RippleTail,
    C::WhiteAlpha, 2, true};
constexpr QVMultiLayerLook kGourTexSpecular{
    107, 2, -1, G, {kModulateDiffuse, kAddCurrent, kOffNoAlpha, {}}, LitTail, C::Lit, 1};
constexpr QVMultiLayerLook kRgbTexSpecular{
    108, 2, -1, G, {kModulateDiffuse, kAddCurrent, kOff, {}}, PrelitTail, C::Prelit, 1};
// Stage 0 outputs the corner light alone, and the texture of stage 1 is added on top.
constexpr QVMultiLayerLook kGouraudSpecular{
    109, 2, -1, G, {{D3DTOP_SELECTARG1, DIFF}, kAddCurrent, kOff, {}}, LitTail, C::Lit, 1};
constexpr QVMultiLayerLook kGourTexModulate{
    110, 2, -1, G, {kModulateDiffuse, kModulateCurrent, kOff, {}}, LitTail, C::LitFace, 1};
constexpr QVMultiLayerLook kRgbTexModulate{
    111, 2, -1, G, {kModulateDiffuse, kModulateCurrent, kOff, {}}, PrelitTail, C::Prelit, 1};
// Both textures are multiplied without any light, since stage 0 ignores the corner colour.
constexpr QVMultiLayerLook kTexModulate{
    112, 2, -1, G, {kSelectTexture, kModulateCurrent, kOff, {}}, LitTail, C::White, 1};
constexpr QVMultiLayerLook kTexBumpMod{
    130, 3, 1, F, {kSelectTexture, kBump, kModulateCurrent, kOff}, LitTail, C::White, 2};
// DOTPRODUCT3 treats the texture and the corner colour as signed vectors and spreads their dot
// product over the colour channels; stage 1 multiplies it into its texture. No bump matrix is
// involved, hence bumpStage -1.
constexpr QVMultiLayerLook kTexBumpDot3Mod{
    131,     3,      -1, G, {{D3DTOP_DOTPRODUCT3, TEX, DIFF}, kModulateCurrent, kOff, {}},
    LitTail, C::Lit, 2};
constexpr QVMultiLayerLook kTexBlend{
    133,
    2,
    -1,
    G,
    {kSelectTexture, {D3DTOP_BLENDFACTORALPHA, TEX, CUR, D3DTOP_SELECTARG1, TEX}, kOff, {}},
    TexBlendTail,
    C::White,
    1};
// Alpha is texture alpha times corner alpha, and LitFaceAlpha puts the material's alpha in the
// corners. A texel of alpha 0 therefore stays 0 and fails the alpha test of the tail.
constexpr QVMultiLayerLook kXTransGourTex{
    135,
    1,
    -1,
    G,
    {{D3DTOP_MODULATE, TEX, DIFF, D3DTOP_MODULATE, TEX, DIFF}, kOff, {}, {}},
    XTransGourTexTail,
    C::LitFaceAlpha,
    -1};

// The fx members share the state id of their one-pass twin.
constexpr QVMultiLayerLook kGouraudSpecularFx{
    109,     2,      -1, G, {{D3DTOP_SELECTARG1, TEX}, {D3DTOP_ADD, DIFF, CUR}, kOff, {}},
    LitTail, C::Lit, 1};
// The two textures are multiplied first and the corner colour last, in a stage of its own. That
// third stage reads no texture, which is why the looks using this table still select only two.
constexpr QVStageOp kModulateFxStages[4] = {
    kSelectTexture, kModulateCurrent, {D3DTOP_MODULATE, DIFF, CUR}, kOff};
constexpr QVMultiLayerLook kGourTexModulateFx{
    110,
    2,
    -1,
    G,
    {kModulateFxStages[0], kModulateFxStages[1], kModulateFxStages[2], kModulateFxStages[3]},
    LitTail,
    C::LitFace,
    1};
constexpr QVMultiLayerLook kRgbTexModulateFx{
    111,
    2,
    -1,
    G,
    {kModulateFxStages[0], kModulateFxStages[1], kModulateFxStages[2], kModulateFxStages[3]},
    PrelitTail,
    C::Prelit,
    1};

} // namespace

// These members take no arguments: face, corners and material come from the engine's shared state.
// While drawNow is 0, as AddFace sets it for methods marked in renderMethodAlpha, only the vertex
// part runs.
void QVEngine::LightFunc_GOURTEX_BUMP_ADD() {
    RunMultiLayerLook(kGourTexBumpAdd);
}
void QVEngine::LightFunc_GOURTEX_BUMP_MOD() {
    RunMultiLayerLook(kGourTexBumpMod);
}
void QVEngine::LightFunc_GOURTEX_BUMP_MOD2X() {
    RunMultiLayerLook(kGourTexBumpMod2x);
}
void QVEngine::LightFunc_GOURTEX_BUMP_MOD4X() {
    RunMultiLayerLook(kGourTexBumpMod4x);
}
void QVEngine::LightFunc_RGBTEX_BUMP_ADD() {
    RunMultiLayerLook(kRgbTexBumpAdd);
}
void QVEngine::LightFunc_RGBTEX_BUMP_MOD() {
    RunMultiLayerLook(kRgbTexBumpMod);
}
void QVEngine::LightFunc_RGBTEX_BUMP_MOD2X() {
    RunMultiLayerLook(kRgbTexBumpMod2x);
}
void QVEngine::LightFunc_RGBTEX_BUMP_MOD4X() {
    RunMultiLayerLook(kRgbTexBumpMod4x);
}
void QVEngine::LightFunc_TRANSTEX_BUMP_ADD() {
    RunMultiLayerLook(kTransTexBumpAdd);
}
void QVEngine::LightFunc_LIGHTMAP_ADD_BUMP_ADD() {
    RunMultiLayerLook(kLightmapAddBumpAdd);
}
void QVEngine::LightFunc_RIPPLE_BUMP() {
    RunMultiLayerLook(kRippleBump);
}
void QVEngine::LightFunc_GOURTEX_SpecularADD() {
    RunMultiLayerLook(kGourTexSpecular);
}
void QVEngine::LightFunc_RGBTEX_SpecularADD() {
    RunMultiLayerLook(kRgbTexSpecular);
}
void QVEngine::LightFunc_GOURAUD_SpecularADD() {
    RunMultiLayerLook(kGouraudSpecular);
}
void QVEngine::LightFunc_GOURTEX_MODULATE() {
    RunMultiLayerLook(kGourTexModulate);
}
void QVEngine::LightFunc_RGBTEX_MODULATE() {
    RunMultiLayerLook(kRgbTexModulate);
}
void QVEngine::LightFunc_TEX_MODULATE() {
    RunMultiLayerLook(kTexModulate);
}
void QVEngine::LightFunc_TEX_BUMP_MOD() {
    RunMultiLayerLook(kTexBumpMod);
}
// The Direct3D pipeline reads the normal map against the vertex tangent
// frame; pre-transformed faces draw as plain Gouraud-lit textures.
void QVEngine::LightFunc_TEX_BUMP_DOT3_MOD() {
    if (!HardwarePipeline()) {
        LightFunc_GOURAUDTEXT();
        return;
    }
    RunMultiLayerLook(kTexBumpDot3Mod);
}
void QVEngine::LightFunc_TEX_BLEND() {
    RunMultiLayerLook(kTexBlend);
}
void QVEngine::LightFunc_XTRANSGOURTEX() {
    RunMultiLayerLook(kXTransGourTex);
}
void QVEngine::LightFunc_GOURAUD_SpecularADDfx() {
    RunMultiLayerLook(kGouraudSpecularFx);
}
void QVEngine::LightFunc_GOURTEX_MODULATEfx() {
    RunMultiLayerLook(kGourTexModulateFx);
}
void QVEngine::LightFunc_RGBTEX_MODULATEfx() {
    RunMultiLayerLook(kRgbTexModulateFx);
}

} // namespace Quorvane
