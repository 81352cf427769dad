// Reads the structure of an effect file: its parameters with their types,
// semantics, annotations, initial values and sampler blocks, and its
// techniques with their passes and state assignments. Functions (shader
// bodies) are skipped and named; the whole text is kept for the device backend
// that compiles them.
#pragma once

#include "platform/d3dx9/EffectStates.h"
#include "platform/d3dx9/EffectTypes.h"
#include "platform/d3dx9/StateExpression.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

// The right-hand side of a state assignment.
struct StateValue {
    enum Kind { Constant, ParameterRef, Shader, NullObject, Expression } kind = Constant;
    DWORD constant = 0;         // float states hold the float's bits
    StateExpression expression; // Expression: worked when a pass begins
    std::string parameter;      // ParameterRef: the parameter's name
    std::string profile;        // Shader: "vs_2_0"...
    std::string entryPoint;     // Shader: the function
};

struct StateAssignment {
    std::string name; // as written
    StateInfo state;
    UINT index = 0; // the [n] after the name, 0 without one
    StateValue value;
};

// A parameter or an annotation.
struct EffectVariable {
    std::string name;
    std::string semantic;
    D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 1;
    UINT columns = 1;
    UINT elements = 0;       // array length, 0 for a single value
    std::vector<DWORD> data; // numbers: float bits, ints or BOOLs, Words() of them
    std::string text;        // a string's value
    std::vector<EffectVariable> annotations;
    // A structure's fields; an array of structures' elements, each with them.
    std::vector<EffectVariable> members;
    std::vector<StateAssignment> samplerStates; // a sampler's sampler_state block
    int samplerRegister = -1;                   // from register(sN)
    int constantRegister = -1;                  // from register(cN)
    bool initialised = false;                   // the text gave the data
    bool shared = false;                        // declared `shared`: joins a pool

    bool IsNumeric() const {
        return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT;
    }
    UINT Words() const { return IsNumeric() ? rows * columns * (elements ? elements : 1) : 0; }
};

struct EffectPassInfo {
    std::string name;
    std::vector<EffectVariable> annotations;
    std::vector<StateAssignment> states;
};

struct EffectTechniqueInfo {
    std::string name;
    std::vector<EffectVariable> annotations;
    std::vector<EffectPassInfo> passes;
};

struct EffectDescription {
    std::vector<EffectVariable> parameters;
    std::vector<EffectTechniqueInfo> techniques;
    std::vector<std::string> functions;
    // The text with what only effects have (techniques, textures, strings,
    // annotations, sampler_state blocks) blanked out, lines kept: what the
    // shader compiler reads.
    std::string shaderText;
    // Whether the text declares constant buffers, which shaderText unwraps.
    bool constantBuffers = false;
};

// The effect's structure, or nothing with `errors` set to
// "(line,column): error: what" for the first fault.
std::optional<EffectDescription> ParseEffect(std::string_view text, std::string& errors);

} // namespace plat::d3dx9
