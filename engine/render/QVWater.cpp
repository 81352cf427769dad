/*
 * Builds an animated water surface from an effect, seven textures and a grid, and draws it by
 * taking over the engine's drawing for the length of one call. Initialize has to come first; it
 * loads the parts and puts the textures on the stages of a material found by name. The setters
 * only store values, which Render hands to the effect on its next call. Render also swaps in its
 * own render method, effect and technique and puts the engine back afterwards. Free takes the
 * parts down again.
 */
#include "engine/render/QVWater.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <cmath>

namespace Quorvane {
namespace {

// BuildGrid is given this name and WaterMaterial searches by it, so both must use the same
// constant.
constexpr const char* kMaterialName = "WaterMat";
constexpr float kTimePeriod = 160000.0f;

QVMaterial* WaterMaterial() {
    return static_cast<QVMaterial*>(QV.FindResource(kMaterialName, QV_RESOURCE_MATERIAL));
}

// Takes the pointer by reference to clear the member itself; Complete then sees the part as
// missing and Render stops drawing.
void Delete(auto*& resource) {
    QV.DeleteResource(resource);
    resource = nullptr;
}

} // namespace

void QVWater::SetParamColor(float r, float g, float b) {
    waterColor[0] = r;
    waterColor[1] = g;
    waterColor[2] = b;
    waterColor[3] = 0.0f;
}

// Keeps the angle and its unit vector in step, since the effect is sent only the vector: 90
// degrees gives about (0, 1) and 180 about (-1, 0).
void QVWater::SetParamWaveDirection(float degrees) {
    waveDirection = degrees;
    const float r = degrees * 3.1415927f / 180.0f;
    waveDirectionX = std::cos(r);
    waveDirectionY = std::sin(r);
}

// The effect takes both values as separate parameters, so they must be set together: 0.1 gives
// 0.05.
void QVWater::SetParamParallax(float p) {
    parallax = p;
    halfParallax = p * 0.5f;
}

void QVWater::Initialize(long gridSize, float waterExtent) {
    extent = waterExtent;
    QVFileSystem& files = QV.fileSystem;
    files.ChangeDir("Shaders");
    effect = QV.LoadMaterialEffect("WaterShader.fx");
    // The D3DX effect is borrowed from the engine's effect object. A failed load does not stop the
    // set-up; Render checks for it later.
    d3dEffect = effect ? effect->effect : nullptr;
    if (effect) {
        effect->timePeriod = kTimePeriod;
    }
    // Folder changes are relative to the current one, so the path has to leave the shader folder
    // before it can enter the texture folder.
    files.ChangeDir("..");
    files.ChangeDir("Textures");
    reflection = QV.LoadTexture("Reflection.dds");
    foamLookUp = QV.LoadTexture("FoamLookUp.dds");
    fresnelLookUp = QV.LoadTexture("FresnelLookup.dds");
    phongLookUp = QV.LoadTexture("PhongLookUp.dds");
    detailNormalMap = QV.LoadTexture("DetailNormalMap.dds");
    foamMask = QV.LoadTexture("FoamMask.dds");
    volumeNormalMap = QV.LoadVolumeTexture("VolumeNormalMap.dds");
    QV.SetD3DPipeline(1);
    const auto points = static_cast<int32_t>(gridSize);
    grid = QV.shapeBuilder.BuildGrid(kMaterialName, detailNormalMap, points, points, extent, extent,
                                     1.0f, 1.0f);
    if (grid) {
        grid->ConvertToTnL();
        entity = QV.CreateEntity(grid, "watercube");
    }
    // Has to follow BuildGrid and the texture loads, because it looks the material up by name and
    // hands over the texture pointers as they are now.
    AssignStages();
}

void QVWater::AssignStages() {
    QVMaterial* material = WaterMaterial();
    if (!material) {
        return;
    }
    // The position in the array is the stage number. The reflection must stay first, because
    // ProjectsReflection compares stage 0 with it.
    QVTexture* const stages[7] = {reflection,  volumeNormalMap, foamMask,  detailNormalMap,
                                  phongLookUp, fresnelLookUp,   foamLookUp};
    for (long stage = 0; stage < 7; ++stage) {
        material->SetTexture(stage, stages[stage]);
    }
}

// The grid needs no test of its own, as the entity is only created when there is a grid.
bool QVWater::Complete() const {
    return entity && d3dEffect && reflection && foamLookUp && fresnelLookUp && phongLookUp &&
           detailNormalMap && foamMask && volumeNormalMap;
}

// An empty stage 0 counts as no projection, as does a missing material.
bool QVWater::ProjectsReflection() const {
    const QVMaterial* material = WaterMaterial();
    return material && material->textures[0] && material->textures[0] != reflection;
}

// Uses d3dEffect unchecked, so it may only run after Complete has returned true.
void QVWater::SetEffectParams() {
    d3dEffect->SetTechnique("OceanWater");
    const D3DXVECTOR4 colour(waterColor[0], waterColor[1], waterColor[2], waterColor[3]);
    d3dEffect->SetVector("WaterColor", &colour);
    // CameraScaleFactor works out as 2 × tileFactor / extent: an extent of 1000 with a tile factor
    // of 50 gives 1 / (500 / 50) = 0.1. The extent must therefore be above 0.
    const std::pair<const char*, float> floats[] = {
        {"WaveAmplitude", waveAmplitude},
        {"WaveAnimationSpeed", waveAnimationSpeed},
        {"WaveMovementDirectionX", waveDirectionX},
        {"WaveMovementDirectionY", waveDirectionY},
        {"ParallaxAmount", parallax},
        {"HalfParallaxAmount", halfParallax},
        {"TileFactor", tileFactor},
        {"WaveSpeed", waveSpeed},
        {"CameraScaleFactor", 1.0f / ((extent * 0.5f) / tileFactor)},
        // Stage 0 holds the mirrored world in place of the sky picture.
        {"ProjectedReflection", ProjectsReflection() ? 1.0f : 0.0f},
    };
    for (const auto& [name, value] : floats) {
        d3dEffect->SetFloat(name, value);
    }
}

void QVWater::Render() {
    // Leaves before any engine state is touched, so there is nothing to restore on this path.
    if (!Complete()) {
        return;
    }
    // Must come before ChangeRenderMethods, or the restore at the end would bring back the water's
    // own methods.
    QV.SaveRenderMethods();
    QV.ChangeRenderMethods(LightFunc_WATER);
    QV.SetEffectOverride(effect);
    QV.SetTechniqueOverride(1);
    SetEffectParams();
    entity->Transform();
    entity->Render();
    // The overrides live in the engine, so leaving them set would draw later objects with the
    // water effect.
    QV.SetEffectOverride(nullptr);
    QV.SetTechniqueOverride(0);
    QV.RestoreRenderMethods();
}

// Being static, it has no water object to work with and takes everything from the engine's current
// state.
void QVWater::LightFunc_WATER() {
    QV.SetRenderState(D3DRS_AMBIENT, 0);
    QV.SelectTextureStages(QV.currentMaterial);
    if (!QV.drawNow) {
        return;
    }
    // The states in this block are set again only when another method's tag is in the cache. A
    // method that changes them must leave its own tag there, or the water would skip its set-up.
    if (QV.renderMethodCache[1] != kWaterMethodTag) {
        QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        QV.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        if (QV.settings.pipelineMode != 0) {
            QV.SetRenderState(D3DRS_LIGHTING, 0);
            QV.SetRenderState(D3DRS_COLORVERTEX, 0);
        }
        // Blends by the source alpha: at 0.25 a pixel is one quarter water and three quarters what
        // was drawn before.
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        QV.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        QV.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        QV.renderMethodCache[0] = QV.currentMaterial ? QV.currentMaterial->identity : 0;
        QV.renderMethodCache[1] = kWaterMethodTag;
    }
    // Stands outside the tag check, so both sides are drawn even if the cull mode changed between
    // two draws under the same tag.
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void QVWater::Free() {
    Delete(effect);
    // Only cleared, not released, because it belonged to the effect deleted just above.
    d3dEffect = nullptr;
    for (QVTexture** texture : {&reflection, &foamLookUp, &fresnelLookUp, &phongLookUp,
                                &detailNormalMap, &foamMask, &volumeNormalMap}) {
        Delete(*texture);
    }
    // The entity goes before the grid it was created from.
    Delete(entity);
    Delete(grid);
    if (QVMaterial* material = WaterMaterial()) {
        QV.DeleteResource(material);
    }
}

} // namespace Quorvane
