// The device states an effect pass or sampler block may assign, by the names
// effect files use, and the names of their values.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <optional>
#include <string_view>

namespace plat::d3dx9 {

enum class StateTarget {
    Render,         // SetRenderState
    Sampler,        // SetSamplerState, sampler [index]
    Stage,          // SetTextureStageState, stage [index]
    Texture,        // SetTexture [index] from a texture parameter
    SamplerBinding, // Sampler[index] = <sampler parameter>
    VertexShader,
    PixelShader,
    LightEnable, // LightEnable [index]
};

// What a state's value is: a number of some kind or a name from one family.
enum class ValueKind {
    Bool,
    Int,
    Float,
    ZBuffer,
    Fill,
    Shade,
    Blend,
    Cmp,
    Cull,
    Fog,
    StencilOp,
    MaterialSource,
    BlendOp,
    ColorWrite,
    TextureOp,
    TextureArg,
    TransformFlags,
    Filter,
    Address,
    Object, // a parameter or a shader, not a value
};

struct StateInfo {
    StateTarget target;
    DWORD id; // the Direct3D state number, where there is one
    ValueKind kind;
};

// The state of that name (any case); in a sampler block only sampler states
// and Texture are known.
std::optional<StateInfo> FindState(std::string_view name, bool inSamplerBlock);

// The value a name stands for in that family (any case), e.g. SrcAlpha for Blend.
std::optional<DWORD> ValueByName(ValueKind kind, std::string_view name);

} // namespace plat::d3dx9
