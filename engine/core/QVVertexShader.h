// The rendering library's vertex-shader resource as far as the engine core
// reads it: the compiled shader, its kind, flags and vertex-declaration text.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3d9/D3D9.h"

#include <string>

namespace Quorvane {

class QVVertexShader : public QVEngineResource {
public:
    IDirect3DVertexShader9* handle = nullptr;
    int32_t kind = 0;
    int32_t flags = 0;
    std::string declaration;
};

} // namespace Quorvane
