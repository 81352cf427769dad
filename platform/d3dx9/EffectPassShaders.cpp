// The shaders of an effect's passes: compiled from the effect's shader text
// and fed from the effect's parameters through their constant tables.
#include "platform/d3dx9/EffectPasses.h"
#include "platform/d3dx9/Shader.h"

namespace plat::d3dx9 {

namespace {

// This test and the next rely on the enum order, where the sampler types are consecutive and so
// are the texture types.
bool IsSampler(const EffectVariable& v) {
    return v.type >= D3DXPT_SAMPLER && v.type <= D3DXPT_SAMPLERCUBE;
}

bool IsTexture(const EffectVariable& v) {
    return v.type >= D3DXPT_TEXTURE && v.type <= D3DXPT_TEXTURECUBE;
}

// Takes over the caller's reference: the text is copied first, then the buffer is released. A null
// buffer gives an empty string.
std::string Text(ID3DXBuffer* buffer) {
    std::string text = buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "";
    if (buffer) {
        buffer->Release();
    }
    return text;
}

} // namespace

// The entry is keyed by the pass's address, so techniques_ must not be changed or reallocated
// afterwards. The sets flags are raised for each shader assignment, with `NULL` too, where nothing
// is compiled. On failure, shaders already made stay in shaders_ for the destructor to release.
bool EffectPasses::BuildPass(const EffectPassInfo& pass, const std::string& source,
                             std::string& errors) {
    PassShaders& shaders = shaders_[&pass];
    for (const StateAssignment& a : pass.states) {
        const bool vertex = a.state.target == StateTarget::VertexShader;
        if (!vertex && a.state.target != StateTarget::PixelShader) {
            continue;
        }
        (vertex ? shaders.setsVertex : shaders.setsPixel) = true;
        if (a.value.kind == StateValue::Shader && !BuildShader(a, source, shaders, errors)) {
            errors =
                "error: shader '" + a.value.entryPoint + "' (" + a.value.profile + "): " + errors;
            return false;
        }
    }
    return true;
}

bool EffectPasses::BuildShader(const StateAssignment& a, const std::string& source,
                               PassShaders& shaders, std::string& errors) {
    const bool vertex = a.state.target == StateTarget::VertexShader;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    ID3DXConstantTable* table = nullptr;
    if (FAILED(D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr,
                                 a.value.entryPoint.c_str(), a.value.profile.c_str(), 0, &code,
                                 &messages, &table))) {
        errors = Text(messages);
        return false;
    }
    // Called only to release the buffer, which may hold warnings even when compiling succeeds.
    Text(messages);
    const auto* function = static_cast<const DWORD*>(code->GetBufferPointer());
    const HRESULT made = vertex ? device_->CreateVertexShader(function, &shaders.vertex)
                                : device_->CreatePixelShader(function, &shaders.pixel);
    // The byte code belongs to this buffer, so it can go only after the device has created the
    // shader from it.
    code->Release();
    (vertex ? shaders.vertexConstants : shaders.pixelConstants) =
        static_cast<ConstantTable*>(table);
    // Tested after the table is stored, so the destructor releases the table on this path too.
    if (FAILED(made)) {
        errors = "the device refuses the shader";
        return false;
    }
    return true;
}

// The samplers the pass's shaders read, at the registers their constant
// tables give (a vertex shader's are the vertex texture samplers); a texture
// object the shader reads goes to its sampler's stage.
void EffectPasses::AddShaderSamplers(const PassShaders& shaders, std::vector<Op>& ops) const {
    for (const ConstantTable* table : {shaders.vertexConstants, shaders.pixelConstants}) {
        if (!table) {
            continue;
        }
        // Vertex texture samplers start at 257 in Direct3D 9, so a vertex shader's s1 becomes
        // stage 258, while a pixel shader's s1 stays 1.
        const UINT first = table == shaders.vertexConstants ? D3DVERTEXTEXTURESAMPLER0 : 0;
        for (const ShaderConstantInfo& c : table->Constants()) {
            const EffectVariable* p = parameters_.ByName(c.name);
            // Samplers with no effect parameter of the same name are left alone.
            if (c.set != D3DXRS_SAMPLER || !p) {
                continue;
            }
            if (IsSampler(*p)) {
                AddSampler(*p, first + c.reg, ops);
            } else if (IsTexture(*p)) {
                ops.push_back({StateTarget::Texture, first + c.reg, 0, 0, parameters_.Texture(*p)});
            }
        }
    }
}

// Loads the current parameter values, matched to the shader constants by name. BeginPass and
// Commit both call it, so it must not depend on what was sent before.
void EffectPasses::SetConstants(const PassShaders& shaders) {
    std::vector<float> values;
    for (ConstantTable* table : {shaders.vertexConstants, shaders.pixelConstants}) {
        if (!table) {
            continue;
        }
        for (const ShaderConstantInfo& c : table->Constants()) {
            const EffectVariable* p = parameters_.ByName(c.name);
            // Only the float registers are loaded here. A structure is not numeric itself and
            // passes because it has members.
            if (c.set != D3DXRS_FLOAT4 || !p || (!p->IsNumeric() && p->members.empty())) {
                continue;
            }
            values = FlatValues(*p);
            table->SetFloatArray(device_, c.name.c_str(), values.data(),
                                 static_cast<UINT>(values.size()));
        }
    }
}

} // namespace plat::d3dx9
