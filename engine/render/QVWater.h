// Shader water: an animated ocean surface drawn through the effect
// "WaterShader.fx" (technique "OceanWater") on a flat grid whose material
// "WaterMat" carries the effect's seven textures. The engine world owns one,
// moves its entity under the camera and draws it every frame.
#pragma once

#include "platform/d3dx9/Effect.h"

#include <cstdint>

namespace Quorvane {

class QVEntity;
class QVMaterialEffect;
class QVObject;
class QVTexture;

class QVWater {
public:
    // The render-method tag the water's state set-up runs under.
    static constexpr int32_t kWaterMethodTag = 227;

    // Loads the effect from "Shaders" and the textures from "Textures" below
    // the engine's current folder, which is left in "Textures"; builds the
    // grid of gridSize x gridSize points over extent x extent and its entity.
    void Initialize(long gridSize, float extent);
    // Draws the entity through the effect; nothing when Initialize could not
    // make every part.
    void Render();
    // Deletes what Initialize made; null parts are skipped.
    void Free();
    // The state set-up of every slot while the water is drawn.
    static void LightFunc_WATER();

    void SetParamColor(float r, float g, float b);
    void SetParamWaveAmplitude(float a) { waveAmplitude = a; }
    void SetParamWaveSpeed(float s) { waveSpeed = s; }
    void SetParamWaveDirection(float degrees);
    void SetParamParallax(float p);
    void SetParamTileFactor(float t) { tileFactor = t < 1.0f ? 1.0f : t; }

    QVObject* grid = nullptr;
    QVEntity* entity = nullptr;
    QVMaterialEffect* effect = nullptr;
    ID3DXEffect* d3dEffect = nullptr;
    QVTexture* reflection = nullptr;
    QVTexture* foamLookUp = nullptr;
    QVTexture* fresnelLookUp = nullptr;
    QVTexture* phongLookUp = nullptr;
    QVTexture* detailNormalMap = nullptr;
    QVTexture* foamMask = nullptr;
    QVTexture* volumeNormalMap = nullptr;
    float waterColor[4] = {0.01f, 0.16f, 0.19f, 0.0f};
    float waveAmplitude = 0.7f;
    float waveAnimationSpeed = 6.0f;
    float waveDirectionX = 0.0f;
    float waveDirectionY = 1.0f;
    float waveDirection = 0.0f;
    float waveSpeed = 5.0f;
    float tileFactor = 50.0f;
    float parallax = 0.1f;
    float halfParallax = 0.05f;
    float extent = 0.0f;

private:
    bool Complete() const;
    // Stage 0 of the material is no longer the sky picture: the world frame
    // draws its mirrored reflection there, looked up at the screen position.
    bool ProjectsReflection() const;
    void SetEffectParams();
    void AssignStages();
};

} // namespace Quorvane
