// Draws one Direct3D draw call with OpenGL: streams the vertices and indices
// it reads into OpenGL buffers, finds the generated program for the state,
// sets the uniforms, textures and the fixed states (depth, stencil, blending,
// culling, scissor, viewport), then draws. A frame of draws allocates nothing
// once its programs and textures exist.
#pragma once

#include "platform/d3d9/gl/GlProgramCache.h"
#include "platform/d3d9/gl/GlShaderPrograms.h"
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
};

struct DrawInputs {
    const plat::memd3d::DeviceState* state = nullptr;
    VertexLayout layout;
    std::array<StreamInput, 16> streams{};
    std::array<IDirect3DBaseTexture9*, kStages> textures{};
    std::array<unsigned, kStages> rendered{}; // framebuffer textures standing for them
    BoundShader vertexShader;
    BoundShader pixelShader;
};

struct DrawRange {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitives = 0;
    UINT firstVertex = 0; // first vertex read, counted from each stream's start
    UINT vertexCount = 0;
    const void* indices = nullptr; // null for a draw without indices
    bool wideIndices = false;
    INT baseVertex = 0; // added to each index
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
    GlDrawer();
    GlDrawer(const GlDrawer&) = delete;
    GlDrawer& operator=(const GlDrawer&) = delete;
    ~GlDrawer();

    HRESULT Draw(const DrawInputs& inputs, const DrawRange& range);
    void EndFrame() { textures_.EndFrame(); }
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
    // Offset of the bytes in the buffer, which is orphaned when full.
    size_t Stream(unsigned target, unsigned buffer, size_t& cursor, const void* bytes, size_t size);
    bool BindVertices(const DrawInputs& inputs, const DrawRange& range);
    bool BindTextures(const DrawInputs& inputs, const ProgramKey& key);
    void UseProgram(const GlProgram& program);
    // Draws the range once per instance the device's stream frequencies ask.
    void Submit(const DrawRange& range, UINT instances);
    // A draw with a vertex or a pixel shader bound (GlShadedDraw.cpp).
    HRESULT DrawShaded(const DrawInputs& inputs, const DrawRange& range);
    bool BindShaderTextures(const DrawInputs& inputs);
    void UploadConstants(const BoundShader& shader, const std::vector<float>& registers,
                         unsigned binding);

    unsigned vao_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    size_t vertexCursor_ = 0;
    size_t indexCursor_ = 0;
    unsigned currentProgram_ = 0;
    uint64_t programSwitches_ = 0;
    UINT targetWidth_ = 1;
    UINT targetHeight_ = 1;
    uint32_t attachedTargets_ = kFirstTarget;
    uint32_t drawnTargets_ = kUnknownTargets; // until set for the bound framebuffer
    GlProgramCache programs_;
    GlShaderPrograms shaded_;
    GlTextureCache textures_;
    std::array<unsigned, 2> constantBuffers_{};
    std::vector<float> constantStaging_;
};

} // namespace plat::gld3d
