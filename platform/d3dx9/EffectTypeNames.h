// The type names and declaration modifiers of effect files: what a type
// such as "float4x3", "sampler2D" or "string" declares.
#pragma once

#include "platform/d3dx9/EffectTypes.h"

#include <optional>
#include <string_view>

namespace plat::d3dx9 {

struct TypeShape {
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    UINT rows;
    UINT columns;
};

// The shape a type name declares; nothing for a name that is no type of
// parameter (a structure, a misspelling).
std::optional<TypeShape> ParseTypeName(std::string_view name);

// Whether a declaration of this object type stays in the text the shader
// compiler reads ("Texture2D", "SamplerState"...), as the shader samples it.
bool IsShaderObjectType(std::string_view name);

// "uniform", "static", "const"... that may precede a declaration's type.
bool IsTypeModifier(std::string_view word);

} // namespace plat::d3dx9
