// The plain state of a memory device: render, texture-stage and sampler
// states, transforms, material, lights, viewport, clip planes, scissor and
// shader constants, with the values a new or reset device starts from.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <array>
#include <map>
#include <vector>

namespace plat::memd3d {

struct DeviceState {
    static constexpr UINT kStages = 8;
    // The 16 pixel samplers, then the 4 vertex texture samplers.
    static constexpr UINT kPixelSamplers = 16;
    static constexpr UINT kVertexSamplers = 4;
    static constexpr UINT kSamplers = kPixelSamplers + kVertexSamplers;
    static constexpr UINT kStreams = 16;
    static constexpr UINT kClipPlanes = 6;
    static constexpr UINT kRenderTargets = 4;
    static constexpr UINT kVertexConstants = 8192; // software vertex processing's limit
    static constexpr UINT kPixelConstants = 224;
    static constexpr UINT kIntConstants = 16; // int4 registers, as many for booleans

    std::array<DWORD, D3DRS_STATE_LIMIT> render{};
    std::array<std::array<DWORD, D3DTSS_STATE_LIMIT>, kStages> stage{};
    std::array<std::array<DWORD, D3DSAMP_STATE_LIMIT>, kSamplers> sampler{};
    std::map<UINT, D3DMATRIX> transforms; // missing = identity
    D3DVIEWPORT9 viewport{};
    D3DMATERIAL9 material{};
    std::map<DWORD, D3DLIGHT9> lights;
    std::map<DWORD, BOOL> lightEnabled;
    std::array<std::array<float, 4>, kClipPlanes> clipPlanes{};
    RECT scissor{};
    DWORD fvf = 0;
    float nPatchSegments = 0.0f;
    BOOL softwareVertexProcessing = FALSE;
    std::array<UINT, kStreams> streamFrequency{};
    std::vector<float> vertexConstants = std::vector<float>(kVertexConstants * 4);
    std::vector<float> pixelConstants = std::vector<float>(kPixelConstants * 4);
    std::vector<int> vertexIntConstants = std::vector<int>(kIntConstants * 4);
    std::vector<int> pixelIntConstants = std::vector<int>(kIntConstants * 4);
    std::vector<BOOL> vertexBoolConstants = std::vector<BOOL>(kIntConstants);
    std::vector<BOOL> pixelBoolConstants = std::vector<BOOL>(kIntConstants);

    // The defaults of a device whose back buffer is `params`.
    void Reset(const D3DPRESENT_PARAMETERS& params);
};

D3DMATRIX IdentityMatrix();

// Where a sampler number (0-15, D3DVERTEXTEXTURESAMPLER0-3) is kept in the
// state; DeviceState::kSamplers for any other.
constexpr UINT SamplerSlot(DWORD sampler) {
    if (sampler < DeviceState::kPixelSamplers) {
        return sampler;
    }
    if (sampler >= D3DVERTEXTEXTURESAMPLER0 &&
        sampler < D3DVERTEXTEXTURESAMPLER0 + DeviceState::kVertexSamplers) {
        return DeviceState::kPixelSamplers + (sampler - D3DVERTEXTEXTURESAMPLER0);
    }
    return DeviceState::kSamplers;
}

} // namespace plat::memd3d
