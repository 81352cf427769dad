// The pixel-shader resource as far as segment drawing uses it: the compiled
// shader, its kind and the constants it sets before drawing.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <vector>

namespace Quorvane {

class QVPixelShader : public QVEngineResource {
public:
    enum Kind : int32_t { kAssembly = 0, kHLSL = 1 };

    struct Constant {
        int32_t reg = 0;
        float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    int32_t GetNumConstants() const { return static_cast<int32_t>(constants.size()); }
    // Both kinds give the constant's register its value.
    void InitializeConstant(int32_t index) const;
    void InitializeHLSLConstant(int32_t index) const { InitializeConstant(index); }

    IDirect3DPixelShader9* handle = nullptr;
    Kind kind = kAssembly;
    std::vector<Constant> constants;
};

} // namespace Quorvane
