/*
 * Sets the Direct3D states, and outside the hardware pipeline the corner colours and texture
 * coordinates, for the cloud plane, the water plane and the water with a projected reflection.
 * Each light function first selects the material if it differs from slot 0 of the render method
 * cache, then sets its fixed states if slot 1 holds another method. Both steps need QV.drawNow and
 * record themselves in the cache, so faces that share material and method skip them. Code that
 * changes these states elsewhere must reset the cache, or the next face draws with the wrong ones.
 * Scroll offsets come from the level settings and reach the texture through a matrix or through
 * the corners.
 */
#include "engine/world/gameengine/QVWorldMethods.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncSteps.h"

#include <algorithm>

namespace Quorvane {
namespace {

const QV_GameEngineSettings& Level() {
    return QV.gameEngine.projectSettings.settings;
}

void Tss(int32_t stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    QV.SetTextureStageState(stage, type, value);
}

// The test of drawNow comes first, so the current material is not touched when nothing is drawn.
bool MaterialChanged() {
    return QV.drawNow && QV.renderMethodCache[0] != QV.currentMaterial->identity;
}

bool Activating(int32_t method) {
    return QV.drawNow && QV.renderMethodCache[1] != method;
}

// Textures, camera-space normals for an environment-mapped material and,
// in the Direct3D pipeline, no texture transforms and the material's cull.
void SelectForMaterial(bool transformsOff) {
    QVMaterial& material = *QV.currentMaterial;
    QV.SelectTextureStages(&material);
    EnvironmentStage0();
    if (HardwarePipeline() && material.environmentMap[0]) {
        QV.SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    }
    if (HardwarePipeline() && transformsOff) {
        Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        Tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    CullMode();
    QV.renderMethodCache[0] = material.identity;
}

void CloudPlaneStates() {
    const QV_GameEngineSettings& s = Level();
    QV.SetRenderState(D3DRS_FOGENABLE, 0);
    // The plane neither tests nor writes depth, so whatever is drawn later covers it regardless of
    // distance.
    QV.SetRenderState(D3DRS_ZENABLE, 0);
    QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    Tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Tss(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Tss(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    Tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    if (HardwarePipeline()) {
        QV.SetRenderState(D3DRS_LIGHTING, 1);
        QV.SetRenderState(D3DRS_COLORVERTEX, 0);
        SetStage0TextureTransform(s.skyValue, s.skyScrollU, s.skyScrollV);
    }
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // With skyFlag the frame is multiplied by the source colour, which can only darken it; without
    // it the source is added. A source of 0.5 over 0.6 gives 0.3 or, clamped, 1.0.
    QV.SetRenderState(D3DRS_SRCBLEND, s.skyFlag ? D3DBLEND_ZERO : D3DBLEND_ONE);
    QV.SetRenderState(D3DRS_DESTBLEND, s.skyFlag ? D3DBLEND_SRCCOLOR : D3DBLEND_ONE);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
}

void CloudPlaneCorners() {
    const QV_GameEngineSettings& s = Level();
    for (int32_t i = 0; i < 3; ++i) {
        QV_VERTEX_DATA& data = *QV.currentData[i];
        data.red = s.skyLayerColour[0];
        data.green = s.skyLayerColour[1];
        data.blue = s.skyLayerColour[2];
        data.alpha = std::clamp(s.skyPlaneAlpha, 0.0f, 255.0f);
        // The same scale and scroll that SetStage0TextureTransform puts in a matrix for the
        // hardware pipeline; keep the two in step.
        data.u = QV.currentFace->u[i] * s.skyValue + s.skyScrollU;
        data.v = QV.currentFace->v[i] * s.skyValue + s.skyScrollV;
    }
}

void WaterStates() {
    const QVMaterial& material = *QV.currentMaterial;
    const QV_GameEngineSettings& s = Level();
    QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // A bump-environment stage shifts the texture coordinates of the stage after it, so the bump
    // map has to sit at stage 0 and the texture it distorts at stage 1.
    Tss(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    Tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Tss(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetBumpEnvStage(0);
    Tss(0, D3DTSS_BUMPENVLOFFSET, 0);
    Tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    Tss(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Tss(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
    Tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    Tss(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    QV.SetRenderState(D3DRS_LIGHTING, 1);
    if (HardwarePipeline()) {
        SetStage0TextureTransform(1.0f, s.waterScrollU, s.waterScrollV);
    }
    // Exactly 255 counts as opaque. Below that the water is scaled by its alpha and added to the
    // frame; if BlendManaged() is false, the blend states stay as they were.
    if (material.diffuse[3] == 255.0f) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    } else if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
}

void WaterCorners() {
    const QV_GameEngineSettings& s = Level();
    const float alpha = QV.currentMaterial->diffuse[3];
    for (int32_t i = 0; i < 3; ++i) {
        QV_VERTEX_DATA& data = *QV.currentData[i];
        data.red = data.green = data.blue = 255.0f;
        data.alpha = alpha;
        data.u = QV.currentFace->u[i] + s.waterScrollU;
        data.v = QV.currentFace->v[i] + s.waterScrollV;
    }
}

void ProjectedWaterStates() {
    Tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    // Three components are produced and the first two divided by the third, which gives the
    // perspective. No matrix is set here; QVGameEngine::SetScreenSpaceMatrix loads one that
    // combines projection and bias.
    Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    if (BlendManaged()) {
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
}

} // namespace

void SetStage0TextureTransform(float scale, float u, float v) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._11 = scale;
    m._22 = scale;
    // Two-component coordinates enter the matrix as (u, v, 1), so the offset belongs in the third
    // row, not the fourth. With scale 2 and offset 0.25, u = 0.5 becomes 1.25.
    m._31 = u;
    m._32 = v;
    if (QV.device) {
        QV.device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0), &m);
    }
    Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

void ClearStage0TextureTransform() {
    if (QV.textureStageCache[0][D3DTSS_TEXTURETRANSFORMFLAGS] != D3DTTFF_DISABLE) {
        Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
}

void LightFunc_CLOUDPLANE() {
    if (MaterialChanged()) {
        SelectForMaterial(true);
    }
    if (Activating(kCloudPlaneMethod)) {
        CloudPlaneStates();
        QV.renderMethodCache[1] = kCloudPlaneMethod;
    }
    if (QV.lightNow && !HardwarePipeline()) {
        CloudPlaneCorners();
    }
}

void LightFunc_WORLDWATER() {
    if (MaterialChanged()) {
        // Leaves the texture transforms on, since WaterStates sets the scroll matrix and does not
        // run again when just the material changes.
        SelectForMaterial(false);
        QV.currentMaterial->cull = QV_CULL_NONE;
    }
    if (Activating(kWaterMethod)) {
        WaterStates();
        QV.renderMethodCache[1] = kWaterMethod;
    }
    if (QV.lightNow && !HardwarePipeline()) {
        WaterCorners();
    }
}

void LightFunc_PROJECTEDWATER() {
    if (MaterialChanged()) {
        SelectForMaterial(false);
    }
    if (Activating(kProjectedWaterMethod)) {
        ProjectedWaterStates();
        QV.renderMethodCache[1] = kProjectedWaterMethod;
    }
    if (QV.lightNow && !HardwarePipeline()) {
        ClipTriUnlitColorsAndUV();
    }
}

} // namespace Quorvane
