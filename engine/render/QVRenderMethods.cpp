// The render-method table: which function draws each of the 256 slots and
// whether its triangles wait for the alpha pass; and the two methods that
// hand the device to a material's own render style or pixel shader.
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"

#include <algorithm>

namespace Quorvane {
namespace {

// Equals the slot of LightFunc_RENDERSTYLE in the table below and marks that method in
// renderMethodCache[1].
constexpr int32_t kRenderStyleMethod = 2;
constexpr int32_t kPixelShaderStages = 4;
constexpr int32_t kEngineSamplers = 8;

struct Registration {
    QVRenderMethod method;
    int32_t alpha;
    // Refers to an array without owning it. The arrays last as long as kMethods because the table
    // itself is brace-initialised.
    std::initializer_list<int32_t> slots;
};

// Each row gives a function, its alpha flag and the slots that share them. A function may appear
// twice with different flags, as LightFunc_FLAT does for slots 3 and 68. No slot is listed twice;
// if one were, the later row would win. Slots without a row, such as 0 and 79, stay null.
const Registration kMethods[] = {
    {QVEngine::LightFunc_WIRE, 0, {1}},
    {QVEngine::LightFunc_RENDERSTYLE, 0, {2}},
    {QVEngine::LightFunc_FLAT, 0, {3}},
    {QVEngine::LightFunc_CGOURAUD, 0, {4, 42}},
    {QVEngine::LightFunc_GOURAUD, 0, {5, 43}},
    {QVEngine::LightFunc_DECAL, 0, {6, 8, 9, 44, 45}},
    {QVEngine::LightFunc_XDECAL, 1, {7, 10, 11, 46, 47}},
    {QVEngine::LightFunc_CFLATTEXT, 0, {12, 14, 15, 48, 49}},
    {QVEngine::LightFunc_XCFLATTEXT, 1, {13, 16, 17, 50, 51}},
    {QVEngine::LightFunc_FLATTEXT, 0, {18, 19, 22, 52, 53}},
    {QVEngine::LightFunc_XFLATTEXT, 1, {20, 21, 23, 54, 55}},
    {QVEngine::LightFunc_CGOURAUDTEXT, 0, {24, 26, 27, 56, 57}},
    {QVEngine::LightFunc_XCGOURAUDTEXT, 1, {25, 28, 29, 58, 59}},
    {QVEngine::LightFunc_GOURAUDTEXT, 0, {30, 32, 33, 60, 61}},
    {QVEngine::LightFunc_XGOURAUDTEXT, 1, {31, 34, 35, 62, 63}},
    {QVEngine::LightFunc_TRANSTEXT, 1, {36, 38, 39, 64, 65}},
    {QVEngine::LightFunc_XTRANSTEXT, 1, {37, 40, 41, 66, 67}},
    {QVEngine::LightFunc_FLAT, 1, {68}},
    {QVEngine::LightFunc_LIGHTMAPA, 1, {69}},
    {QVEngine::LightFunc_LIGHTMAPM, 1, {70}},
    {QVEngine::LightFunc_TRANSGOUR, 1, {71}},
    {QVEngine::LightFunc_TRANSGOURTEX, 1, {72}},
    {QVEngine::LightFunc_RGBGOUR, 0, {73}},
    {QVEngine::LightFunc_RGBTEX, 0, {74}},
    {QVEngine::LightFunc_RGBGOUR_DYN, 0, {75}},
    {QVEngine::LightFunc_RGBTEX_DYN, 0, {76}},
    {QVEngine::LightFunc_IMPOSTOR, 0, {77}},
    {QVEngine::LightFunc_CLOUDRENDER, 0, {78}},
    {QVEngine::LightFunc_WATER_SPECIAL, 1, {93}},
    {QVEngine::LightFunc_TREES, 0, {132}},
    {QVEngine::LightFunc_XLIGHTMAPA, 1, {134}},
    {QVEngine::LightFunc_SPRITEFX, 1, {136}},
    {QVEngine::LightFunc_GOURTEX_BUMP_ADD, 0, {96}},
    {QVEngine::LightFunc_GOURTEX_BUMP_MOD, 0, {97}},
    {QVEngine::LightFunc_GOURTEX_BUMP_MOD2X, 0, {98}},
    {QVEngine::LightFunc_GOURTEX_BUMP_MOD4X, 0, {99}},
    {QVEngine::LightFunc_RGBTEX_BUMP_ADD, 0, {100}},
    {QVEngine::LightFunc_RGBTEX_BUMP_MOD, 0, {101}},
    {QVEngine::LightFunc_RGBTEX_BUMP_MOD2X, 0, {102}},
    {QVEngine::LightFunc_RGBTEX_BUMP_MOD4X, 0, {103}},
    {QVEngine::LightFunc_TRANSTEX_BUMP_ADD, 0, {104}},
    {QVEngine::LightFunc_LIGHTMAP_ADD_BUMP_ADD, 0, {105}},
    {QVEngine::LightFunc_RIPPLE_BUMP, 0, {106}},
    {QVEngine::LightFunc_GOURTEX_SpecularADD, 0, {107}},
    {QVEngine::LightFunc_RGBTEX_SpecularADD, 0, {108}},
    {QVEngine::LightFunc_GOURAUD_SpecularADD, 0, {109}},
    {QVEngine::LightFunc_GOURTEX_MODULATE, 0, {110}},
    {QVEngine::LightFunc_RGBTEX_MODULATE, 0, {111}},
    {QVEngine::LightFunc_TEX_MODULATE, 0, {112}},
    {QVEngine::LightFunc_TEX_BUMP_MOD, 0, {130}},
    {QVEngine::LightFunc_TEX_BUMP_DOT3_MOD, 0, {131}},
    {QVEngine::LightFunc_TEX_BLEND, 0, {133}},
    {QVEngine::LightFunc_XTRANSGOURTEX, 1, {135}},
};

// The number of texture stages the device reports, within the engine's eight.
int32_t DeviceStages() {
    // A device reporting 0 stages still counts as having 1, and one reporting more than 8 is held
    // to 8.
    return std::clamp<int32_t>(QV.capabilities.maxBlendStages, 1, kEngineSamplers);
}

// Activates the material's render style and maps each layer's environment.
void ApplyMaterialStyle() {
    QV.currentMaterial->renderStyle.SetActive();
    for (int32_t stage = 0; stage < DeviceStages(); ++stage) {
        EnvironmentStage(stage, -1);
    }
    // Records that the style's states are in place, so LightFunc_RENDERSTYLE can skip this work
    // while neither the material nor the method changes.
    QV.renderMethodCache[1] = kRenderStyleMethod;
}

} // namespace

// Fills the tables once; later calls return at once and keep any slot that was registered anew in
// between. A slot registered before the first call is lost, because the tables are cleared here.
void QVEngine::InitializeRenderMethods() {
    if (renderMethodsReady) {
        return;
    }
    renderMethodsReady = 1;
    std::fill(std::begin(renderMethods), std::end(renderMethods), nullptr);
    std::fill(std::begin(renderMethodAlpha), std::end(renderMethodAlpha), 0);
    // The rows carry no pass count, so each slot starts with one pass.
    std::fill(std::begin(renderMethodPasses), std::end(renderMethodPasses), 1);
    for (const Registration& entry : kMethods) {
        for (const int32_t slot : entry.slots) {
            RegisterRenderMethod(slot, entry.method, entry.alpha);
        }
    }
    // The pixel shader method takes a flag and has no numbered slot, so it is reached through its
    // own pointer.
    pixelShaderRenderMethod = RenderMethodPixelShader;
}

void QVEngine::RegisterRenderMethod(int32_t slot, QVRenderMethod method, long alpha) {
    // An out-of-range slot is ignored without a message; a valid one replaces what was there.
    if (slot >= 0 && slot < kRenderMethods) {
        renderMethods[slot] = method;
        renderMethodAlpha[slot] = static_cast<int32_t>(alpha);
    }
}

void QVEngine::SetFillMode(long mode) {
    // The mode goes to the device unchanged, so callers pass Direct3D's own values: 1 for points,
    // 2 for wireframe, 3 for solid.
    SetRenderState(D3DRS_FILLMODE, static_cast<DWORD>(mode));
}

void QVEngine::LightFunc_RENDERSTYLE() {
    QVMaterial& material = *QV.currentMaterial;
    // While drawing, a change of material needs the full setup: texture stages, culling and style.
    // Otherwise the style is applied again just when another method has run since, which the cache
    // shows by a value other than 2.
    if (QV.drawNow && QV.renderMethodCache[0] != material.identity) {
        QV.SelectTextureStages(&material);
        CullMode();
        ApplyMaterialStyle();
    } else if (QV.renderMethodCache[1] != kRenderStyleMethod) {
        ApplyMaterialStyle();
    }
    // Separate from the state setup above, so the triangle is still processed when the states were
    // already in place.
    if (QV.lightNow) {
        ClipTriUnlitColorsAndUV();
    }
}

void QVEngine::RenderMethodPixelShader(long flag) {
    QVMaterial& material = *QV.currentMaterial;
    QV.SelectTextureStages(&material);
    // With the flag set, the first four stages also get their environment setup and culling is
    // chosen; the rest of the method runs either way.
    if (flag) {
        for (int32_t stage = 0; stage < kPixelShaderStages; ++stage) {
            EnvironmentStage(stage, stage);
        }
        CullMode();
    }
    // No slot has the number -1, so the next method that checks the cache finds a mismatch and
    // sets its states again.
    QV.renderMethodCache[1] = -1;
    if (HardwarePipeline()) {
        // With vertex colours off, the device's lighting takes its colours from the material and
        // not from the vertices.
        QV.SetRenderState(D3DRS_COLORVERTEX, 0);
        QV.SetRenderState(D3DRS_LIGHTING, 1);
    }
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // Puts the eight samplers back to wrapping in both directions, so clamping left by an earlier
    // draw does not carry over.
    for (int32_t sampler = 0; sampler < kEngineSamplers; ++sampler) {
        QV.SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        QV.SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    for (const int32_t stage : {1, 0, 2}) {
        SetBumpEnvStage(stage);
        // Follows the stage's bump setup, so the luminance offset ends at zero whatever that call
        // left. The integer 0 has the same bits as 0.0f, so this float state needs no conversion.
        QV.SetTextureStageState(stage, D3DTSS_BUMPENVLOFFSET, 0);
    }
}

} // namespace Quorvane
