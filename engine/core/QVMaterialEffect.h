// A material-effect resource: a compiled D3DX effect and the period at which
// its time parameters wrap. The effect is told of lost and reset devices with
// the other resources.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/Effect.h"

namespace Quorvane {

class QVMaterialEffect : public QVEngineResource {
public:
    ~QVMaterialEffect() override;

    void OnLostDevice() override;
    void OnResetDevice() override;

    ID3DXEffect* effect = nullptr;
    float timePeriod = 120.0f;
};

} // namespace Quorvane
