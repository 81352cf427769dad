// What a compiled shader's constant table knows of one constant: where its
// registers lie, its shape, and the values it was declared with.
#pragma once

#include "platform/d3dx9/Shader.h"

#include <string>
#include <vector>

namespace plat::d3dx9 {

struct ShaderConstantInfo {
    std::string name;
    D3DXREGISTER_SET set = D3DXRS_FLOAT4;
    UINT reg = 0;
    UINT count = 0; // registers
    D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 1;
    UINT columns = 1;
    UINT elements = 1;
    UINT elementRegisters = 1;
    std::vector<float> defaults; // empty without an initial value

    UINT Values() const { return rows * columns * elements; }
};

} // namespace plat::d3dx9
