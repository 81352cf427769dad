// Device set-up shared by the render methods of the single and the split
// shadow maps: texture stages, clamped samplers and the pass states that the
// caster and receiver methods of both repeat.
#pragma once

#include "engine/core/QVEngine.h"

#include <cstdint>

namespace Quorvane {

// The current material differs from the one the method last set up.
bool ShadowMaterialChanged();
// The sampler clamps its coordinates on both axes.
void ClampSampler(int32_t sampler);
// A colour or alpha operation on a stage with its two arguments.
void SetStageOp(int32_t stage, D3DTEXTURESTAGESTATETYPE op, DWORD value, DWORD arg1, DWORD arg2);
// The greyscale caster pass: texture colour only, alpha tested at 128, no
// blending; the method sets its own cache tag.
void GreyscaleCasterStates(D3DSHADEMODE shade);
// The receiver pass lit by the device: the map darkens what lies below it,
// blended over it when `blended`; the method sets its own cache tag.
void ShadowReceiverStates(D3DSHADEMODE shade, bool blended);

} // namespace Quorvane
