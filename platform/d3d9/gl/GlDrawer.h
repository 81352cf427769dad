// Draws one Direct3D draw call with OpenGL: reads the vertices and indices
// from OpenGL copies of unchanged buffers or streams them into a ring of
// buffers, finds the generated program for the state, sets the uniforms,
// textures and the fixed states (depth, stencil, blending, culling, scissor,
// viewport), then draws. What OpenGL already holds (states, uniforms,
// bindings, attribute layouts) is not sent again. A frame of draws allocates
// nothing once its programs and textures exist.
#pragma once

#include "platform/d3d9/gl/GlBufferCache.h"
#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/gl/GlFixedStates.h"
#include "platform/d3d9/gl/GlProgramCache.h"
#include "platform/d3d9/gl/GlShaderPrograms.h"
#include "platform/d3d9/gl/GlStreamRing.h"
#include "platform/d3d9/gl/GlTextureCache.h"
#include "platform/d3d9/gl/GlVertexLayout.h"
#include "platform/d3d9/memory/DeviceState.h"

#include <array>
#include <cstdint>
#include <vector>

namespace plat::gld3d {

struct StreamInput {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    UINT stride = 0;
    BufferSource buffer; // the vertex buffer read from, if any
    size_t offset = 0;   // of `bytes` in that buffer
};

struct DrawInputs {
    const plat::memd3d::DeviceState* state = nullptr;
    VertexLayout layout;
    std::array<StreamInput, 16> streams{};
    std::array<IDirect3DBaseTexture9*, kStages> textures{};
    std::array<uint32_t, kStages> textureIds{}; // their serial numbers
    std::array<unsigned, kStages> rendered{};   // framebuffer textures standing for them
    // The same of the vertex texture samplers.
    std::array<IDirect3DBaseTexture9*, kVertexSamplers> vertexTextures{};
    std::array<uint32_t, kVertexSamplers> vertexTextureIds{};
    std::array<unsigned, kVertexSamplers> vertexRendered{};
    BoundShader vertexShader;
    BoundShader pixelShader;
    // No call reached the device since the draw before this one.
    bool statesUnchanged = false;
};

struct DrawRange {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitives = 0;
    UINT firstVertex = 0; // first vertex read, counted from each stream's start
    UINT vertexCount = 0;
    const void* indices = nullptr; // null for a draw without indices
    bool wideIndices = false;
    INT baseVertex = 0;       // added to each index
    BufferSource indexBuffer; // the index buffer read from, if any
    size_t indexOffset = 0;   // of `indices` in that buffer
};

// How many instances a draw repeats: stream 0's indexed-data count, else 1.
UINT InstanceCount(const plat::memd3d::DeviceState& state);

// Vertices (or indices) a primitive run reads.
UINT ElementCount(D3DPRIMITIVETYPE type, UINT primitives);

// What each stage's bound texture is, for the fixed-function program key.
StageSamplers SamplersOf(const DrawInputs& inputs);

// Render targets as bits: bit n for render target n.
constexpr uint32_t kFirstTarget = 1;
constexpr uint32_t kAllTargets = (1u << plat::memd3d::DeviceState::kRenderTargets) - 1;
constexpr uint32_t kUnknownTargets = ~0u;

class GlDrawer {
public:
    // Draws in `context`, which tells when others changed its states.
    explicit GlDrawer(const GlContext& context);
    GlDrawer(const GlDrawer&) = delete;
    GlDrawer& operator=(const GlDrawer&) = delete;
    ~GlDrawer();

    HRESULT Draw(const DrawInputs& inputs, const DrawRange& range);
    void EndFrame();
    // Programs bound since creation.
    uint64_t ProgramSwitches() const { return programSwitches_; }
    // The framebuffer now bound: its size, for the pixel-centre offset, and
    // the render targets attached to it. Its draw buffers are set anew.
    void SetTarget(UINT width, UINT height, uint32_t attached);
    // Sends what is drawn to the attached ones of `targets`: clears reach
    // every render target, fixed-function draws the first, shaded draws those
    // their pixel stage writes.
    void DrawBuffers(uint32_t targets);

private:
    // How one attribute slot reads its buffer, as last sent.
    struct AttributeBinding {
        unsigned buffer = 0;
        size_t pointer = 0;
        UINT stride = 0;
        uint32_t type = 0;
        int components = 0;
        bool normalised = false;
        UINT divisor = 0;
        bool operator==(const AttributeBinding&) const = default;
    };
    // A stream placed for the draw: the buffer and where its vertex (or
    // instance) 0 lies in it, which may be before the buffer's start.
    struct PlacedStream {
        unsigned buffer = 0;
        int64_t origin = 0;
        bool perInstance = false;
    };

    // Drops what is known of OpenGL's states when others changed them; true
    // when it did.
    bool CatchUp();
    // Whether OpenGL still holds the program, uniforms and fixed states of the
    // last fixed-function draw, and that draw's key serves this one.
    bool SameAsLastDraw(const DrawInputs& inputs, const DrawRange& range, bool caughtUp) const;
    void BindArrayBuffer(unsigned buffer);
    void BindElementBuffer(unsigned buffer);
    // Places the streams the layout reads; false (logged) for a draw reading
    // past one.
    bool PlaceStreams(const DrawInputs& inputs, const DrawRange& range,
                      std::array<PlacedStream, 16>& placed);
    void SetAttribute(uint8_t slot, const AttributeBinding& binding);
    // Binds the attributes; `shift` is the vertex the pointers of per-vertex
    // streams start at (the draw's vertex numbers are moved by it).
    bool BindVertices(const DrawInputs& inputs, const DrawRange& range, int64_t& shift);
    bool BindTextures(const DrawInputs& inputs, const ProgramKey& key);
    // The last draw's textures again, for a draw that changed nothing.
    bool RebindTextures(const DrawInputs& inputs);
    void UseProgram(const GlProgram& program);
    // Draws the range once per instance the device's stream frequencies ask.
    void Submit(const DrawRange& range, UINT instances, int64_t shift);
    // Binds the indices and binds the vertices for a draw, then submits it.
    HRESULT BindAndSubmit(const DrawInputs& inputs, const DrawRange& range);
    // A draw with a vertex or a pixel shader bound (GlShadedDraw.cpp).
    HRESULT DrawShaded(const DrawInputs& inputs, const DrawRange& range);
    bool BindShaderTextures(const DrawInputs& inputs);
    bool BindVertexTextures(const DrawInputs& inputs);
    void UploadConstants(const BoundShader& shader, const std::vector<float>& registers,
                         unsigned binding);

    const GlContext& context_;
    uint64_t seenDisturbances_ = ~0ull;
    unsigned vao_ = 0;
    unsigned copyWriteBinding_ = 0;
    GlStreamRing vertexRing_{copyWriteBinding_};
    GlStreamRing indexRing_{copyWriteBinding_};
    unsigned arrayBinding_ = ~0u;
    unsigned elementBinding_ = ~0u;
    std::array<AttributeBinding, kSlotCount> attributes_{};
    // The streams of the draw being bound; only those its layout reads are
    // placed, so nothing is cleared per draw.
    std::array<PlacedStream, 16> placed_{};
    uint16_t enabledSlots_ = 0;
    bool attributesKnown_ = false;
    unsigned currentProgram_ = 0;
    // The last fixed-function draw that OpenGL holds the states of.
    bool lastDrawHeld_ = false;
    ProgramKey lastKey_;
    D3DPRIMITIVETYPE lastType_ = D3DPT_TRIANGLELIST;
    uint64_t programSwitches_ = 0;
    UINT targetWidth_ = 1;
    UINT targetHeight_ = 1;
    uint32_t attachedTargets_ = kFirstTarget;
    uint32_t drawnTargets_ = kUnknownTargets; // until set for the bound framebuffer
    GlProgramCache programs_;
    GlShaderPrograms shaded_;
    GlTextureCache textures_;
    GlBufferCache buffers_;
    GlFixedStates fixed_;
    std::array<unsigned, 2> constantBuffers_{};
    std::vector<float> constantStaging_;
    std::array<std::vector<float>, 2> constantsSent_;
};

} // namespace plat::gld3d
