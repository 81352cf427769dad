/*
 * Classifies the words of effect declarations: type names become a class, base type and size, and
 * two further tests pick out shader object types and modifiers. All comparisons respect case,
 * which matters because texture2D and Texture2D give the same parameter type but only the second
 * counts as a shader object type.
 */
#include "platform/d3dx9/EffectTypeNames.h"

#include <utility>

namespace plat::d3dx9 {

namespace {

struct Entry {
    std::string_view name;
    D3DXPARAMETER_TYPE type;
};

// Texture and sampler objects declared to the shader compiler as well.
constexpr Entry kShaderObjects[] = {
    {"Texture1D", D3DXPT_TEXTURE1D},  {"Texture2D", D3DXPT_TEXTURE2D},
    {"Texture3D", D3DXPT_TEXTURE3D},  {"TextureCube", D3DXPT_TEXTURECUBE},
    {"SamplerState", D3DXPT_SAMPLER}, {"SamplerComparisonState", D3DXPT_SAMPLER},
};

// Searches the effect's own object names, then the shader objects, so both spellings are accepted
// as types.
std::optional<D3DXPARAMETER_TYPE> ObjectType(std::string_view name) {
    static constexpr Entry kObjects[] = {
        {"string", D3DXPT_STRING},           {"texture", D3DXPT_TEXTURE},
        {"texture1D", D3DXPT_TEXTURE1D},     {"texture2D", D3DXPT_TEXTURE2D},
        {"texture3D", D3DXPT_TEXTURE3D},     {"textureCUBE", D3DXPT_TEXTURECUBE},
        {"sampler", D3DXPT_SAMPLER},         {"sampler1D", D3DXPT_SAMPLER1D},
        {"sampler2D", D3DXPT_SAMPLER2D},     {"sampler3D", D3DXPT_SAMPLER3D},
        {"samplerCUBE", D3DXPT_SAMPLERCUBE},
    };
    for (const Entry& entry : kObjects) {
        if (entry.name == name) {
            return entry.type;
        }
    }
    for (const Entry& entry : kShaderObjects) {
        if (entry.name == name) {
            return entry.type;
        }
    }
    return std::nullopt;
}

} // namespace

// "float", "float3", "float4x4", "matrix", "int2", "bool"...
std::optional<TypeShape> ParseTypeName(std::string_view name) {
    // The bare names have a fixed size: matrix is a float4x4 and vector a float4.
    if (name == "matrix") {
        return TypeShape{D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4};
    }
    if (name == "vector") {
        return TypeShape{D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4};
    }
    if (const auto object = ObjectType(name)) {
        return TypeShape{D3DXPC_OBJECT, *object, 1, 1};
    }
    static constexpr std::pair<std::string_view, D3DXPARAMETER_TYPE> kBases[] = {
        {"float", D3DXPT_FLOAT}, {"half", D3DXPT_FLOAT}, {"double", D3DXPT_FLOAT},
        {"int", D3DXPT_INT},     {"dword", D3DXPT_INT},  {"bool", D3DXPT_BOOL}};
    // Splits a name into base and dimensions. "float3x4" leaves "3x4", giving 3 rows and 4
    // columns; "float1" is a vector of one column, not a scalar. half and double are both recorded
    // as float.
    for (const auto& [base, type] : kBases) {
        if (!name.starts_with(base)) {
            continue;
        }
        const std::string_view dims = name.substr(base.size());
        // Sizes run from 1 to 4, so "float5" fits no form and ends as an empty result, as does
        // "interface", which merely begins with int.
        auto digit = [](char c) { return c >= '1' && c <= '4'; };
        if (dims.empty()) {
            return TypeShape{D3DXPC_SCALAR, type, 1, 1};
        }
        if (dims.size() == 1 && digit(dims[0])) {
            return TypeShape{D3DXPC_VECTOR, type, 1, static_cast<UINT>(dims[0] - '0')};
        }
        if (dims.size() == 3 && digit(dims[0]) && dims[1] == 'x' && digit(dims[2])) {
            return TypeShape{D3DXPC_MATRIX_ROWS, type, static_cast<UINT>(dims[0] - '0'),
                             static_cast<UINT>(dims[2] - '0')};
        }
    }
    return std::nullopt;
}

// Tests the shared table alone, so a row added there changes both this answer and what
// ParseTypeName accepts.
bool IsShaderObjectType(std::string_view name) {
    for (const Entry& entry : kShaderObjects) {
        if (entry.name == name) {
            return true;
        }
    }
    return false;
}

// Tells a modifier from a type name; the word must match exactly, so "Static" is not one.
bool IsTypeModifier(std::string_view word) {
    static constexpr std::string_view kModifiers[] = {"uniform",   "static",       "const",
                                                      "shared",    "extern",       "volatile",
                                                      "row_major", "column_major", "inline"};
    for (std::string_view modifier : kModifiers) {
        if (word == modifier) {
            return true;
        }
    }
    return false;
}

} // namespace plat::d3dx9
