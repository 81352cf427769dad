#include "platform/d3d9/gl/GlDrawer.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlFixedStates.h"
#include "platform/d3d9/gl/GlUniforms.h"
#include "platform/win32/Log.h"

#include <cstring>

namespace plat::gld3d {

namespace {

constexpr size_t kStreamBytes = 8u << 20;
constexpr UINT kFrequencyCount = 0x3FFFFFFFu;

// A stream read once per instance instead of once per vertex.
bool PerInstance(const plat::memd3d::DeviceState& state, UINT stream) {
    return (state.streamFrequency[stream] & D3DSTREAMSOURCE_INSTANCEDATA) != 0;
}

GLenum Mode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

unsigned MakeBuffer(GLenum target) {
    unsigned buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
    return buffer;
}

} // namespace

UINT InstanceCount(const plat::memd3d::DeviceState& state) {
    const UINT setting = state.streamFrequency[0];
    return (setting & D3DSTREAMSOURCE_INDEXEDDATA) ? std::max(setting & kFrequencyCount, 1u) : 1u;
}

UINT ElementCount(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return primitives * 3;
    }
}

GlDrawer::GlDrawer() {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    vertexBuffer_ = MakeBuffer(GL_ARRAY_BUFFER);
    indexBuffer_ = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER);
    glGenBuffers(2, constantBuffers_.data());
    // Points take their size from the generated programs. Rows are stored top
    // first, so sprite coordinates count from the lower-left to start at
    // Direct3D's top.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
}

GlDrawer::~GlDrawer() {
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteBuffers(2, constantBuffers_.data());
    glDeleteVertexArrays(1, &vao_);
}

void GlDrawer::SetTarget(UINT width, UINT height, uint32_t attached) {
    targetWidth_ = width;
    targetHeight_ = height;
    attachedTargets_ = attached;
    drawnTargets_ = kUnknownTargets;
}

void GlDrawer::DrawBuffers(uint32_t targets) {
    targets &= attachedTargets_;
    if (targets == drawnTargets_) {
        return;
    }
    std::array<GLenum, plat::memd3d::DeviceState::kRenderTargets> buffers{};
    for (UINT i = 0; i < buffers.size(); ++i) {
        buffers[i] = (targets >> i) & 1u ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    drawnTargets_ = targets;
}

StageSamplers SamplersOf(const DrawInputs& inputs) {
    StageSamplers samplers{};
    for (UINT stage = 0; stage < kStages; ++stage) {
        if (inputs.textures[stage]) {
            samplers[stage] = GlTextureCache::SamplerOf(inputs.textures[stage]);
        }
    }
    return samplers;
}

size_t GlDrawer::Stream(unsigned target, unsigned buffer, size_t& cursor, const void* bytes,
                        size_t size) {
    glBindBuffer(target, buffer);
    cursor = (cursor + 15) & ~size_t{15};
    if (cursor + size > kStreamBytes) {
        glBufferData(target, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
        cursor = 0;
    }
    const size_t at = cursor;
    // Appending into a range no draw has used yet needs no wait nor copy.
    void* mapped = glMapBufferRange(
        target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size),
        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    std::memcpy(mapped, bytes, size);
    glUnmapBuffer(target);
    cursor += size;
    return at;
}

bool GlDrawer::BindVertices(const DrawInputs& inputs, const DrawRange& range) {
    std::array<size_t, 16> placed{};
    uint32_t streamed = 0;
    uint16_t enabled = 0;
    const UINT instances = InstanceCount(*inputs.state);
    for (uint8_t i = 0; i < inputs.layout.count; ++i) {
        const VertexAttribute& a = inputs.layout.attributes[i];
        const StreamInput& s = inputs.streams[a.stream];
        const bool perInstance = instances > 1 && PerInstance(*inputs.state, a.stream);
        const size_t begin = perInstance ? 0 : static_cast<size_t>(range.firstVertex) * s.stride;
        const size_t size =
            static_cast<size_t>(perInstance ? instances : range.vertexCount) * s.stride;
        if (!s.bytes || s.stride == 0 || begin + size > s.length || size > kStreamBytes) {
            plat::Log("Direct3D (gl): draw reads past its vertex stream " +
                      std::to_string(a.stream));
            return false;
        }
        if (!((streamed >> a.stream) & 1u)) {
            placed[a.stream] =
                Stream(GL_ARRAY_BUFFER, vertexBuffer_, vertexCursor_, s.bytes + begin, size);
            streamed |= 1u << a.stream;
        }
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        const auto* at = reinterpret_cast<const void*>(placed[a.stream] + a.offset);
        const auto stride = static_cast<GLsizei>(s.stride);
        if (a.glType == GL_UNSIGNED_BYTE && !a.normalised) {
            glVertexAttribPointer(a.slot, a.components, a.glType, GL_FALSE, stride, at);
        } else {
            glVertexAttribPointer(a.slot, a.bgra ? GL_BGRA : a.components, a.glType,
                                  a.normalised ? GL_TRUE : GL_FALSE, stride, at);
        }
        glVertexAttribDivisor(a.slot, perInstance ? 1 : 0);
        enabled = static_cast<uint16_t>(enabled | (1u << a.slot));
    }
    for (GLuint slot = 0; slot < kSlotCount; ++slot) {
        if ((enabled >> slot) & 1u) {
            glEnableVertexAttribArray(slot);
        } else {
            glDisableVertexAttribArray(slot);
        }
    }
    return true;
}

bool GlDrawer::BindTextures(const DrawInputs& inputs, const ProgramKey& key) {
    for (UINT stage = 0; stage < kStages && key.stages[stage].colourOp; ++stage) {
        if (key.stages[stage].textured &&
            !textures_.Bind(stage, inputs.textures[stage], inputs.state->sampler[stage],
                            inputs.rendered[stage])) {
            return false;
        }
    }
    return true;
}

void GlDrawer::UseProgram(const GlProgram& program) {
    if (program.id != currentProgram_) {
        glUseProgram(program.id);
        currentProgram_ = program.id;
        ++programSwitches_;
    }
}

HRESULT GlDrawer::Draw(const DrawInputs& inputs, const DrawRange& range) {
    if (inputs.vertexShader.code || inputs.pixelShader.code) {
        return DrawShaded(inputs, range);
    }
    ProgramKey key;
    if (!MakeProgramKey(*inputs.state, inputs.layout, range.type, SamplersOf(inputs), key)) {
        return D3DERR_INVALIDCALL;
    }
    const GlProgram* program = programs_.Find(key);
    if (!program) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    if (!BindVertices(inputs, range) || !BindTextures(inputs, key)) {
        return D3DERR_INVALIDCALL;
    }
    UseProgram(*program);
    SetUniforms(*program, *inputs.state, targetWidth_, targetHeight_);
    ApplyFixedStates(*inputs.state, inputs.layout.pretransformed);
    DrawBuffers(kFirstTarget);
    Submit(range, InstanceCount(*inputs.state));
    return D3D_OK;
}

void GlDrawer::Submit(const DrawRange& range, UINT instances) {
    const auto count = static_cast<GLsizei>(ElementCount(range.type, range.primitives));
    const auto repeats = static_cast<GLsizei>(instances);
    if (!range.indices) {
        glDrawArraysInstanced(Mode(range.type), 0, count, repeats);
        return;
    }
    const size_t indexBytes = range.wideIndices ? 4 : 2;
    const size_t at = Stream(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_, indexCursor_, range.indices,
                             indexBytes * static_cast<size_t>(count));
    glDrawElementsInstancedBaseVertex(Mode(range.type), count,
                                      range.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                      reinterpret_cast<const void*>(at), repeats,
                                      range.baseVertex - static_cast<GLint>(range.firstVertex));
}

} // namespace plat::gld3d
