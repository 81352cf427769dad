// Shaders made from high-level text rather than compiled code: effects hand
// their shader bodies to the device backend, which compiles them its own way
// (the memory backend keeps the text). A backend device offers this beside its
// Direct3D interface.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <string>

namespace plat::d3d9 {

struct ShaderText {
    std::string profile;    // "vs_2_0", "ps_2_0"...
    std::string entryPoint; // the function the shader starts in
    std::string source;     // the whole effect or shader text
};

class IShaderTextCompiler {
public:
    // On failure `errors` holds the compiler's messages.
    virtual HRESULT CreateVertexShaderFromText(const ShaderText& text,
                                               IDirect3DVertexShader9** shader,
                                               std::string& errors) = 0;
    virtual HRESULT CreatePixelShaderFromText(const ShaderText& text,
                                              IDirect3DPixelShader9** shader,
                                              std::string& errors) = 0;

protected:
    ~IShaderTextCompiler() = default;
};

// The device's compiler, or null when its backend has none.
IShaderTextCompiler* ShaderTextCompilerOf(IDirect3DDevice9* device);

} // namespace plat::d3d9
