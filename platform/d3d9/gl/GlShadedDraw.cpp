// Draws with a vertex or a pixel shader bound: the pair's program, the
// shader's constant registers in uniform blocks, its samplers on the texture
// units of their registers, and the fixed-function side's uniforms and
// textures when one stage has no shader.
#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlDrawer.h"
#include "platform/d3d9/gl/GlUniforms.h"
#include "platform/win32/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::gld3d {

namespace {

// The fixed-function vertex stage under a pixel shader passes every texture
// coordinate set on, not only those of enabled texture stages.
void PassAllTexCoords(const VertexLayout& layout, ProgramKey& key) {
    UINT stage = 0;
    while (stage < kStages && key.stages[stage].colourOp) {
        ++stage;
    }
    for (; stage < kStages; ++stage) {
        StageKey& s = key.stages[stage];
        s = StageKey{};
        s.colourOp = D3DTOP_SELECTARG1;
        s.texCoordSet = static_cast<uint8_t>(stage);
        s.texCoordSize = layout.texCoordSizes[stage] ? layout.texCoordSizes[stage] : 2;
    }
}

// How the pixel stage fogs a shader's colour: not at all, by the factor the
// vertex stage gives, or per pixel (10 + the table mode). Pixel shaders of
// version 3 fog for themselves.
GLint FogMode(const plat::memd3d::DeviceState& state, const BoundShader& pixel) {
    if (!state.render[D3DRS_FOGENABLE] || !pixel.code || (pixel.code->version & 0xFFFF) >= 0x300) {
        return 0;
    }
    const DWORD table = state.render[D3DRS_FOGTABLEMODE];
    return table != D3DFOG_NONE ? static_cast<GLint>(10 + table) : 1;
}

// Sets an integer uniform unless the program already holds the value.
void SendInt(int location, int& sent, GLint value) {
    if (location >= 0 && sent != value) {
        glUniform1i(location, value);
        sent = value;
    }
}

// Sends integer registers (four whole numbers each) or flag registers (one
// each) to an array uniform unless the program already holds them.
template <size_t N>
void SendInts(int location, std::array<int, N>& sent, const std::vector<int>& values,
              GLsizei width) {
    if (location < 0 || values.size() < N || std::equal(sent.begin(), sent.end(), values.begin())) {
        return;
    }
    std::copy_n(values.begin(), N, sent.begin());
    if (width == 4) {
        glUniform4iv(location, static_cast<GLsizei>(N / 4), sent.data());
    } else {
        glUniform1iv(location, static_cast<GLsizei>(N), sent.data());
    }
}

int32_t WholeValue(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(value, -2147483648.0f, 2147483520.0f));
}

// The pixel shader's volume-or-cube samplers that have a volume bound.
uint32_t VolumesBound(const DrawInputs& inputs) {
    const uint32_t choices = inputs.pixelShader.code ? inputs.pixelShader.code->volumeOrCube : 0;
    uint32_t volumes = 0;
    for (UINT unit = 0; unit < kStages; ++unit) {
        const bool volume =
            inputs.textures[unit] && GlTextureCache::SamplerOf(inputs.textures[unit]) == 3;
        volumes |= ((choices >> unit) & 1u) && volume ? 1u << unit : 0u;
    }
    return volumes;
}

} // namespace

// A sampler the shader reads by comparison needs a depth texture; the others
// read a depth texture's depth.
bool GlDrawer::BindShaderTextures(const DrawInputs& inputs) {
    const uint32_t samplers = inputs.pixelShader.code->samplers;
    const uint32_t compared = inputs.pixelShader.code->comparedSamplers;
    for (UINT unit = 0; unit < 16; ++unit) {
        if (!((samplers >> unit) & 1u)) {
            continue;
        }
        if (unit >= kStages) {
            plat::Log("Direct3D (gl): sampler register " + std::to_string(unit) +
                      " is beyond the eight texture units drawn with");
            return false;
        }
        const bool depth = inputs.textures[unit] &&
                           GlTextureCache::SamplerOf(inputs.textures[unit]) == kDepthCompareSampler;
        const bool compares = (compared >> unit) & 1u;
        if (compares && !depth) {
            plat::Log("Direct3D (gl): comparison sampler " + std::to_string(unit) +
                      " has no depth texture bound");
            return false;
        }
        if (!inputs.textures[unit]) {
            textures_.Unbind(unit);
        } else if (!textures_.Bind(unit, inputs.textures[unit], inputs.textureIds[unit],
                                   inputs.state->sampler[unit], inputs.rendered[unit])) {
            return false;
        } else if (depth) {
            textures_.Compare(unit, compares);
        }
    }
    return true;
}

// The vertex shader's samplers read the vertex texture samplers' textures,
// with their states, on the units after the pixel stages'.
bool GlDrawer::BindVertexTextures(const DrawInputs& inputs) {
    const uint32_t samplers = inputs.vertexShader.code->samplers;
    for (UINT n = 0; n < kVertexSamplers; ++n) {
        if (!((samplers >> n) & 1u)) {
            continue;
        }
        const UINT unit = kVertexSamplerUnit + n;
        const auto& states =
            inputs.state->sampler[plat::memd3d::SamplerSlot(D3DVERTEXTEXTURESAMPLER0 + n)];
        if (!inputs.vertexTextures[n]) {
            textures_.Unbind(unit);
        } else if (!textures_.Bind(unit, inputs.vertexTextures[n], inputs.vertexTextureIds[n],
                                   states, inputs.vertexRendered[n])) {
            return false;
        } else if (GlTextureCache::SamplerOf(inputs.vertexTextures[n]) == kDepthCompareSampler) {
            textures_.Compare(unit, false);
        }
    }
    return true;
}

// The shader's uniform block from the device's registers.
void GlDrawer::UploadConstants(const BoundShader& shader, const std::vector<float>& registers,
                               unsigned binding) {
    if (!shader.code || shader.code->blockBytes == 0) {
        return;
    }
    // Sized once per block size: assign keeps the capacity.
    constantStaging_.assign((shader.code->blockBytes + 3) / 4, 0.0f);
    for (const plat::d3d9::ConstantCopy& c : shader.code->constants) {
        const size_t from = size_t{c.reg} * 4;
        const size_t words =
            std::min<size_t>(c.bytes / 4, registers.size() - std::min(from, registers.size()));
        float* to = constantStaging_.data() + c.offset / 4;
        for (size_t i = 0; i < words; ++i) {
            const float value = registers[from + i];
            if (c.integer) {
                const int32_t whole = WholeValue(value);
                std::memcpy(to + i, &whole, sizeof whole);
            } else {
                to[i] = value;
            }
        }
    }
    std::vector<float>& sent = constantsSent_[binding];
    if (sent.size() == constantStaging_.size() &&
        std::memcmp(sent.data(), constantStaging_.data(), sent.size() * sizeof(float)) == 0) {
        return;
    }
    sent = constantStaging_;
    glBindBuffer(GL_UNIFORM_BUFFER, constantBuffers_[binding]);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(constantStaging_.size() * 4),
                 constantStaging_.data(), GL_STREAM_DRAW);
}

HRESULT GlDrawer::DrawShaded(const DrawInputs& inputs, const DrawRange& range) {
    const plat::memd3d::DeviceState& state = *inputs.state;
    ProgramKey key;
    if (!inputs.vertexShader.code || !inputs.pixelShader.code) {
        if (!MakeProgramKey(state, inputs.layout, range.type, SamplersOf(inputs), key)) {
            return D3DERR_INVALIDCALL;
        }
        if (!inputs.vertexShader.code) {
            PassAllTexCoords(inputs.layout, key);
        }
    }
    const GlShadedProgram* program =
        shaded_.Find(inputs.vertexShader, inputs.pixelShader, key, ShadedWrapKey(state, range.type),
                     VolumesBound(inputs));
    if (!program) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    const bool texturesBound =
        (inputs.pixelShader.code ? BindShaderTextures(inputs) : BindTextures(inputs, key)) &&
        (!inputs.vertexShader.code || BindVertexTextures(inputs));
    if (!texturesBound) {
        return D3DERR_INVALIDCALL;
    }
    UseProgram(program->fixed);
    SetUniforms(program->fixed, state, targetWidth_, targetHeight_);
    SendInt(program->alphaFunc, program->sentAlphaFunc,
            state.render[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(state.render[D3DRS_ALPHAFUNC])
                                                : 0);
    SendInt(program->fog, program->sentFog, FogMode(state, inputs.pixelShader));
    SendInt(program->pointSprite, program->sentPointSprite,
            state.render[D3DRS_POINTSPRITEENABLE] && range.type == D3DPT_POINTLIST ? 1 : 0);
    UploadConstants(inputs.vertexShader, state.vertexConstants, kVertexConstantBinding);
    UploadConstants(inputs.pixelShader, state.pixelConstants, kPixelConstantBinding);
    SendInts(program->integers[0], program->sentIntegers[0], state.vertexIntConstants, 4);
    SendInts(program->integers[1], program->sentIntegers[1], state.pixelIntConstants, 4);
    SendInts(program->flags[0], program->sentFlags[0], state.vertexBoolConstants, 1);
    SendInts(program->flags[1], program->sentFlags[1], state.pixelBoolConstants, 1);
    fixed_.Apply(state, inputs.layout.pretransformed && !inputs.vertexShader.code);
    DrawBuffers(program->targets);
    return BindAndSubmit(inputs, range);
}

} // namespace plat::gld3d
