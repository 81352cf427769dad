// The render methods of the world's environment, installed in the engine's
// render-method table when a level's water or cloud plane loads: the water
// plane (bump-environment mapped), the cloud plane (scrolled, additive or
// darkening) and the water showing its projected reflection.
#pragma once

#include <cstdint>

namespace Quorvane {

inline constexpr int32_t kWaterMethod = 106;
inline constexpr int32_t kCloudPlaneMethod = 150;
inline constexpr int32_t kProjectedWaterMethod = 254;

void LightFunc_WORLDWATER();
void LightFunc_CLOUDPLANE();
void LightFunc_PROJECTEDWATER();

// A two-component texture transform of stage 0 scaling by `scale` and
// moving by (u, v).
void SetStage0TextureTransform(float scale, float u, float v);
// Stage 0's texture transform off, when it is on.
void ClearStage0TextureTransform();

} // namespace Quorvane
