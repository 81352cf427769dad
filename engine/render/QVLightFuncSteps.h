// Steps shared by the render-method functions: colouring the three corners
// of the current face, their texture coordinates, and the device set-up that
// several methods repeat (environment mapping, cull mode, bump matrix).
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"

#include <cstdint>

namespace Quorvane {

// The corners white and opaque, then their texture coordinates.
void ClipTriUnlitColorsAndUV();
// Lights the corners from the scene lights, once per vertex and material.
void LightFaceCorners();
// Lights one corner of the current face from the scene lights unless it is
// lit for the material already. A brightened corner adds the material colour
// times its brightness and is left unstamped, so that it is lit again.
void LightCorner(int32_t corner, bool brightened, float alpha);
// Corner colours from the face's packed per-corner words, with that alpha.
void SetPackedCornerColours(float alpha);
// The material's bump-environment matrix and luminance scale on a stage.
void SetBumpEnvStage(long stage);

// A corner's coordinates from its camera-space normal by axis; false (and
// nothing written) for an axis that has none.
bool EnvironmentCoordinates(uint8_t axis, const QV_VERTEX& vertex, float* u, float* v);
// The texture coordinates of the corners: from the camera-space normals for
// an environment-mapped material, else the face's own unless the projection
// override is 1.
void TextureCoordinateStep();
// Stage 0's coordinates from the camera-space normal when the material maps
// its environment, else the usual set (Direct3D pipeline only).
void EnvironmentStage0();
// A stage's coordinates from the camera-space normal with the matrix of the
// layer's axis when the layer maps its environment; `index` is the
// coordinate set used otherwise, or -1 to leave it.
void EnvironmentStage(int32_t stage, int32_t index);
// The device cull mode from the material's cull byte (Direct3D pipeline only).
void CullMode();

// The lighting stamp that marks a vertex record lit for the material.
inline int16_t LitStamp(const QVMaterial& material) {
    return static_cast<int16_t>(material.identity & 0xFFFF);
}
inline bool HardwarePipeline() {
    return QV.settings.pipelineMode != 0;
}
// The methods set blending and alpha testing only on a device that blends
// with per-vertex alpha under Gouraud shading.
inline bool BlendManaged() {
    return QV.capabilities.alphaBlend != 0;
}
// Material colour by channel: 0 red, 1 green, 2 blue (stored blue first).
inline float MaterialColour(const QVMaterial& material, int32_t channel) {
    return material.diffuse[2 - channel];
}
// The lighting result limited to 1..255.
void ClampLitColour();

} // namespace Quorvane
