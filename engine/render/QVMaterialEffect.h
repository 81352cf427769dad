// A material-effect resource: a compiled D3DX effect whose parameters are
// found by semantic when it loads and filled from the engine's state before
// each draw (transforms, camera, lights, fog, material, bound textures,
// viewport, clocks, random numbers, mouse). The effect is told of lost and
// reset devices with the other resources.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/Effect.h"

#include <vector>

namespace Quorvane {

class QVMaterialEffect : public QVEngineResource {
public:
    QVMaterialEffect() = default;
    ~QVMaterialEffect() override;
    QVMaterialEffect(const QVMaterialEffect&) = delete;
    QVMaterialEffect& operator=(const QVMaterialEffect&) = delete;

    void OnLostDevice() override;
    void OnResetDevice() override;

    // Looks every known semantic up and keeps the handles.
    void ParseParams();
    // Writes every parameter found, except the per-pass ones.
    void SetParams();
    // Writes "PassIndex" and the per-pass random fractions.
    void SetParamsPass(long pass);
    void SetValue(const char* parameter, const float* value);

    ID3DXEffect* effect = nullptr;
    // Per semantic of the engine's table, null when the effect has none.
    std::vector<D3DXHANDLE> handles;
    // Seconds after which the time parameters start again from 0.
    float timePeriod = 120.0f;

private:
    void SetParam(size_t index);
    void SetLight(size_t index);
};

} // namespace Quorvane
