// The material resource as far as the engine core reads and sets it: colours,
// specular power, render method and passes, texture, effect, shaders, and
// the following material of a chain with its resolved pointer.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/core/QVMaterialEffect.h"
#include "engine/core/QVPixelShader.h"
#include "engine/core/QVTexture.h"
#include "engine/core/QVVertexShader.h"

#include <cstdint>
#include <string>

namespace Quorvane {

class QVMaterial : public QVEngineResource {
public:
    // 0 to 255 each, in the order blue, green, red, alpha.
    float diffuse[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float power = 0.0f;
    // Index into the engine's render methods.
    int32_t renderMethod = 0;
    int32_t passes = 1;
    QVTexture* texture = nullptr;
    uint8_t environmentMap = 0;
    QVMaterialEffect* effect = nullptr;
    QVVertexShader* vertexShader = nullptr;
    QVPixelShader* pixelShader = nullptr;
    // The material drawn after this one, by name; resolved once.
    std::string nextName;
    QVMaterial* next = nullptr;
    bool nextResolved = false;
};

} // namespace Quorvane
