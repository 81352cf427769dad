/*
 * Turns a Direct3D draw call into OpenGL calls, with records of what was last sent so that
 * repeated values are skipped. Draw first catches up with outside state changes, then takes one of
 * three paths: shaded, a repeat of the last fixed-function draw, or a full fixed-function setup.
 * The two fixed-function paths end in BindAndSubmit, where BindVertices places the streams and
 * yields a vertex shift that Submit must subtract from the draw's vertex numbers. SetTarget has to
 * follow a framebuffer change, because uniforms and draw buffers depend on the target. EndFrame
 * drops the binding records when the buffer cache has let copies go.
 */
#include "platform/d3d9/gl/GlDrawer.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlUniforms.h"
#include "platform/win32/Log.h"

#include <bit>
#include <cstring>

namespace plat::gld3d {

namespace {

// The low 30 bits of a stream frequency hold the count; the two bits above them are the
// indexed-data and instance-data flags.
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
    // A triangle list, and also a type outside the enumeration, lands here; ElementCount has the
    // same default, so mode and count stay in step.
    default:
        return GL_TRIANGLES;
    }
}

} // namespace

UINT InstanceCount(const plat::memd3d::DeviceState& state) {
    const UINT setting = state.streamFrequency[0];
    // A setting of 0x40000005 has the indexed-data flag and a count of 5, so the result is 5. With
    // the flag but a count of 0 the result is raised to 1, so a draw is never repeated zero times.
    return (setting & D3DSTREAMSOURCE_INDEXEDDATA) ? std::max(setting & kFrequencyCount, 1u) : 1u;
}

// Lists need a fixed number of vertices per primitive, while strips and fans share them: 4
// triangles read 12 elements as a list but 6 as a strip or fan.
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

// The one vertex array made here is bound once and stays the home of all attribute and
// element-buffer bindings recorded by this class. The two constant buffers take uniform binding
// points 0 and 1, matching their index in the array.
GlDrawer::GlDrawer(const GlContext& context) : context_(context) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(2, constantBuffers_.data());
    for (unsigned binding = 0; binding < constantBuffers_.size(); ++binding) {
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, constantBuffers_[binding]);
    }
    // Points take their size from the generated programs. Rows are stored top
    // first, so sprite coordinates count from the lower-left to start at
    // Direct3D's top.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
}

GlDrawer::~GlDrawer() {
    glDeleteBuffers(2, constantBuffers_.data());
    glDeleteVertexArrays(1, &vao_);
}

void GlDrawer::EndFrame() {
    textures_.EndFrame();
    if (buffers_.EndFrame()) {
        // Dropped copies were unbound wherever they were bound.
        attributesKnown_ = false;
        // OpenGL may hand out a deleted buffer's name again, so a remembered name could seem to
        // match a different buffer. The value ~0u stands for no known binding and makes the next
        // bind go through.
        arrayBinding_ = elementBinding_ = ~0u;
    }
}

// The context's disturbance count is compared with the one last seen. The record starts at ~0, so
// the first draw normally counts as disturbed too. The result also keeps Draw off its shortcut,
// since the fixed states just forgotten must be applied again.
bool GlDrawer::CatchUp() {
    if (context_.Disturbances() == seenDisturbances_) {
        return false;
    }
    seenDisturbances_ = context_.Disturbances();
    fixed_.Forget();
    textures_.Forget();
    return true;
}

void GlDrawer::SetTarget(UINT width, UINT height, uint32_t attached) {
    targetWidth_ = width;
    targetHeight_ = height;
    // The uniforms are computed from the target's size, so those of the last draw can't be kept
    // for a new target.
    lastDrawHeld_ = false;
    attachedTargets_ = attached;
    // Draw buffers are part of the framebuffer object's own state, so what was set for the
    // previous one says nothing about this one.
    drawnTargets_ = kUnknownTargets;
}

void GlDrawer::DrawBuffers(uint32_t targets) {
    // Targets without an attachment are masked off before the comparison. With attached 0b0011, a
    // request for 0b1111 becomes 0b0011: entries 0 and 1 name their colour attachments and the
    // rest are GL_NONE.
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
        // A stage without a texture keeps the value-initialised sampler kind, so its entry in the
        // program key doesn't vary.
        if (inputs.textures[stage]) {
            samplers[stage] = GlTextureCache::SamplerOf(inputs.textures[stage]);
        }
    }
    return samplers;
}

void GlDrawer::BindArrayBuffer(unsigned buffer) {
    if (arrayBinding_ != buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        arrayBinding_ = buffer;
    }
}

void GlDrawer::BindElementBuffer(unsigned buffer) {
    if (elementBinding_ != buffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        elementBinding_ = buffer;
    }
}

bool GlDrawer::PlaceStreams(const DrawInputs& inputs, const DrawRange& range,
                            std::array<PlacedStream, 16>& placed) {
    // One bit per stream already handled: several attributes often read the same stream, which
    // must be checked and copied just once.
    uint32_t done = 0;
    const UINT instances = InstanceCount(*inputs.state);
    for (uint8_t i = 0; i < inputs.layout.count; ++i) {
        const UINT stream = inputs.layout.attributes[i].stream;
        if ((done >> stream) & 1u) {
            continue;
        }
        done |= 1u << stream;
        const StreamInput& s = inputs.streams[stream];
        const bool perInstance = instances > 1 && PerInstance(*inputs.state, stream);
        // Instance data is read from element 0, one element per instance; vertex data from the
        // draw's first vertex. For firstVertex 100, vertexCount 4 and a stride of 32, begin is
        // 3200 and size 128, so the stream needs at least 3328 bytes.
        const size_t begin = perInstance ? 0 : static_cast<size_t>(range.firstVertex) * s.stride;
        const size_t size =
            static_cast<size_t>(perInstance ? instances : range.vertexCount) * s.stride;
        // The range is checked before the cache is asked, so it also holds for streams read from
        // an OpenGL copy. Refusing a stride of 0 here lets BindVertices divide by the stride.
        if (!s.bytes || s.stride == 0 || begin + size > s.length) {
            plat::Log("Direct3D (gl): draw reads past its vertex stream " + std::to_string(stream));
            return false;
        }
        PlacedStream& p = placed[stream];
        p.perInstance = perInstance;
        // An OpenGL copy of the whole vertex buffer needs no upload: vertex 0 lies at the stream's
        // own offset in it.
        if (const unsigned copy = buffers_.Find(s.buffer)) {
            p.buffer = copy;
            p.origin = static_cast<int64_t>(s.offset);
            continue;
        }
        if (size > GlStreamRing::kBytes) {
            plat::Log("Direct3D (gl): draw streams more than a stream buffer holds");
            return false;
        }
        // Placed at a whole number of vertices, so that a single stream's
        // pointer can stay where it is and the draw's vertex numbers move.
        const GlStreamRing::Place at = vertexRing_.Write(s.bytes + begin, size, s.stride);
        p.buffer = at.buffer;
        // Just the part from `begin` on was written, so vertex 0 is placed where it would have
        // been. Written at 640 with begin 3200, the origin is -2560, and vertex 100 at stride 32
        // falls on -2560 + 3200 = 640.
        p.origin = static_cast<int64_t>(at.offset) - static_cast<int64_t>(begin);
    }
    return true;
}

void GlDrawer::SetAttribute(uint8_t slot, const AttributeBinding& b) {
    AttributeBinding& sent = attributes_[slot];
    if (attributesKnown_ && sent == b) {
        return;
    }
    if (!attributesKnown_ || sent.buffer != b.buffer || sent.pointer != b.pointer ||
        sent.stride != b.stride || sent.type != b.type || sent.components != b.components ||
        sent.normalised != b.normalised) {
        // glVertexAttribPointer captures whatever buffer is bound to GL_ARRAY_BUFFER at the call,
        // so the bind must come first.
        BindArrayBuffer(b.buffer);
        const auto* at = reinterpret_cast<const void*>(b.pointer);
        const auto stride = static_cast<GLsizei>(b.stride);
        glVertexAttribPointer(slot, b.components, b.type, b.normalised ? GL_TRUE : GL_FALSE, stride,
                              at);
    }
    // The divisor is separate state that glVertexAttribPointer leaves alone, so a change in it
    // doesn't need the pointer sent again.
    if (!attributesKnown_ || sent.divisor != b.divisor) {
        glVertexAttribDivisor(slot, b.divisor);
    }
    sent = b;
}

bool GlDrawer::BindVertices(const DrawInputs& inputs, const DrawRange& range, int64_t& shift) {
    std::array<PlacedStream, 16>& placed = placed_;
    if (!PlaceStreams(inputs, range, placed)) {
        return false;
    }
    // The vertex the per-vertex pointers start at: a lone stream placed at a
    // whole number of vertices keeps its pointer at the buffer's start;
    // otherwise pointers lie at the draw's first vertex unless every stream
    // starts inside its buffer.
    uint32_t perVertex = 0;
    bool inside = true;
    for (uint8_t i = 0; i < inputs.layout.count; ++i) {
        const UINT stream = inputs.layout.attributes[i].stream;
        if (!placed[stream].perInstance) {
            perVertex |= 1u << stream;
            inside = inside && placed[stream].origin >= 0;
        }
    }
    // When a stream's origin is negative, pointers can't start at vertex 0. Moving them to the
    // draw's first vertex makes the offset the place where its data was written.
    shift = inside ? 0 : range.firstVertex;
    // A single per-vertex stream.
    if (perVertex != 0 && (perVertex & (perVertex - 1)) == 0) {
        const UINT stream = static_cast<UINT>(std::countr_zero(perVertex));
        const auto stride = static_cast<int64_t>(inputs.streams[stream].stride);
        if (placed[stream].origin % stride == 0) {
            // An origin of -2560 at stride 32 gives a shift of 80, so the pointer becomes -2560 +
            // 80 * 32 = 0. Vertex 100 is then drawn as number 20, which is byte 640 again. As the
            // pointer stays 0 from draw to draw, SetAttribute has nothing to send while the buffer
            // and format stay the same.
            shift = -placed[stream].origin / stride;
        }
    }
    uint16_t enabled = 0;
    for (uint8_t i = 0; i < inputs.layout.count; ++i) {
        const VertexAttribute& a = inputs.layout.attributes[i];
        const PlacedStream& p = placed[a.stream];
        const UINT stride = inputs.streams[a.stream].stride;
        // Attributes with a divisor are indexed by instance, which the draw's first or base vertex
        // doesn't move, so the shift must not be applied to them.
        const int64_t start = p.perInstance ? p.origin : p.origin + shift * stride;
        AttributeBinding b;
        b.buffer = p.buffer;
        b.pointer = static_cast<size_t>(start) + a.offset;
        b.stride = stride;
        b.type = a.glType;
        // OpenGL accepts GL_BGRA as a size only for normalised attributes, so bytes read as whole
        // numbers keep their plain component count.
        const bool whole = a.glType == GL_UNSIGNED_BYTE && !a.normalised;
        b.components = a.bgra && !whole ? GL_BGRA : a.components;
        b.normalised = a.normalised;
        b.divisor = p.perInstance ? 1 : 0;
        SetAttribute(a.slot, b);
        enabled = static_cast<uint16_t>(enabled | (1u << a.slot));
    }
    // The loop is skipped outright when the enabled set is known and unchanged. Otherwise slots
    // left on by an earlier layout are turned off, so that the draw doesn't fetch from their old
    // buffers.
    for (GLuint slot = 0; slot < kSlotCount && !(attributesKnown_ && enabled == enabledSlots_);
         ++slot) {
        const bool on = (enabled >> slot) & 1u;
        if (attributesKnown_ && on == ((enabledSlots_ >> slot) & 1u)) {
            continue;
        }
        if (on) {
            glEnableVertexAttribArray(slot);
        } else {
            glDisableVertexAttribArray(slot);
        }
    }
    enabledSlots_ = enabled;
    attributesKnown_ = true;
    return true;
}

bool GlDrawer::BindTextures(const DrawInputs& inputs, const ProgramKey& key) {
    // Stages form a chain that ends at the first one without a colour operation; textures bound
    // beyond it are not touched.
    for (UINT stage = 0; stage < kStages && key.stages[stage].colourOp; ++stage) {
        if (key.stages[stage].textured &&
            !textures_.Bind(stage, inputs.textures[stage], inputs.textureIds[stage],
                            inputs.state->sampler[stage], inputs.rendered[stage])) {
            return false;
        }
        if (key.stages[stage].sampler == kDepthCompareSampler) {
            textures_.Compare(stage, true);
        }
    }
    return true;
}

bool GlDrawer::RebindTextures(const DrawInputs& inputs) {
    // The stages are taken from lastKey_, which describes this draw only because SameAsLastDraw
    // has already accepted it.
    for (UINT stage = 0; stage < kStages && lastKey_.stages[stage].colourOp; ++stage) {
        // A framebuffer texture holds what was drawn into it.
        if (lastKey_.stages[stage].textured && !inputs.rendered[stage] &&
            !textures_.Rebind(stage, inputs.textures[stage], inputs.textureIds[stage])) {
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

bool GlDrawer::SameAsLastDraw(const DrawInputs& inputs, const DrawRange& range,
                              bool caughtUp) const {
    // The primitive type goes into the program key but comes with the draw rather than from the
    // device state, so statesUnchanged doesn't cover it.
    return lastDrawHeld_ && inputs.statesUnchanged && !caughtUp && range.type == lastType_;
}

HRESULT GlDrawer::Draw(const DrawInputs& inputs, const DrawRange& range) {
    const bool caughtUp = CatchUp();
    if (inputs.vertexShader.code || inputs.pixelShader.code) {
        lastDrawHeld_ = false;
        return DrawShaded(inputs, range);
    }
    if (SameAsLastDraw(inputs, range, caughtUp)) {
        // Texture contents may have changed without a device call.
        if (!RebindTextures(inputs)) {
            lastDrawHeld_ = false;
            return D3DERR_INVALIDCALL;
        }
        return BindAndSubmit(inputs, range);
    }
    // Cleared before anything is changed and set again once the program, uniforms and fixed states
    // are all in place, so an early return can't leave a half-made setup for the next draw to
    // reuse.
    lastDrawHeld_ = false;
    ProgramKey key;
    if (!MakeProgramKey(*inputs.state, inputs.layout, range.type, SamplersOf(inputs), key)) {
        return D3DERR_INVALIDCALL;
    }
    const GlProgram* program = programs_.Find(key);
    if (!program) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    if (!BindTextures(inputs, key)) {
        return D3DERR_INVALIDCALL;
    }
    UseProgram(*program);
    SetUniforms(*program, *inputs.state, targetWidth_, targetHeight_);
    fixed_.Apply(*inputs.state, inputs.layout.pretransformed);
    DrawBuffers(kFirstTarget);
    // Streams aren't part of what is held. If BindAndSubmit refuses this draw for its vertices,
    // the next one can still reuse the states.
    lastDrawHeld_ = true;
    lastKey_ = key;
    lastType_ = range.type;
    return BindAndSubmit(inputs, range);
}

HRESULT GlDrawer::BindAndSubmit(const DrawInputs& inputs, const DrawRange& range) {
    int64_t shift = 0;
    if (!BindVertices(inputs, range, shift)) {
        return D3DERR_INVALIDCALL;
    }
    Submit(range, InstanceCount(*inputs.state), shift);
    return D3D_OK;
}

void GlDrawer::Submit(const DrawRange& range, UINT instances, int64_t shift) {
    const auto count = static_cast<GLsizei>(ElementCount(range.type, range.primitives));
    const auto repeats = static_cast<GLsizei>(instances);
    if (!range.indices) {
        // Undoes the shift the pointers were given: first vertex 100 with a shift of 80 starts at
        // 20.
        const auto first = static_cast<GLint>(range.firstVertex - shift);
        if (repeats == 1) {
            glDrawArrays(Mode(range.type), first, count);
        } else {
            glDrawArraysInstanced(Mode(range.type), first, count, repeats);
        }
        return;
    }
    const size_t indexBytes = range.wideIndices ? 4 : 2;
    size_t at = range.indexOffset;
    if (const unsigned copy = buffers_.Find(range.indexBuffer)) {
        BindElementBuffer(copy);
    } else {
        // Aligning to the index size keeps the byte offset a multiple of 2 or 4, as the index type
        // needs.
        const GlStreamRing::Place place =
            indexRing_.Write(range.indices, indexBytes * static_cast<size_t>(count), indexBytes);
        BindElementBuffer(place.buffer);
        at = place.offset;
    }
    const GLenum type = range.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const auto* offset = reinterpret_cast<const void*>(at);
    // The shift goes into the base vertex, so the indices themselves stay unchanged. With base 10
    // and shift 80 the base sent is -70, and index 90, meaning vertex 100, reads element 20. The
    // sum may be negative, which OpenGL allows.
    const auto base = static_cast<GLint>(range.baseVertex - shift);
    if (repeats == 1) {
        glDrawElementsBaseVertex(Mode(range.type), count, type, offset, base);
    } else {
        glDrawElementsInstancedBaseVertex(Mode(range.type), count, type, offset, repeats, base);
    }
}

} // namespace plat::gld3d
