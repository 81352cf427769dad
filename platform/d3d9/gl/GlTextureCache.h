// OpenGL copies of the memory textures a draw samples: plain, cube and volume
// textures. A level (or cube face level) is uploaded again only when its
// pixels changed since (the memory store's revision); copies of textures
// unused for a while are dropped.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plat::gld3d {

using SamplerStates = std::array<DWORD, D3DSAMP_STATE_LIMIT>;

class GlTextureCache {
public:
    GlTextureCache() = default;
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;
    ~GlTextureCache();

    // Binds the texture to the unit with the sampler's filtering and
    // addressing. `rendered`, when not 0, is the framebuffer texture the
    // device drew the texture's pixels into and is bound instead. False, with
    // the reason logged, for a texture OpenGL cannot sample.
    bool Bind(UINT unit, IDirect3DBaseTexture9* texture, const SamplerStates& sampler,
              unsigned rendered);
    // The coordinates a texture is sampled with: 2, 3 for a volume, 4 for a
    // cube (as the program key's stages count them).
    static uint8_t SamplerOf(IDirect3DBaseTexture9* texture);
    // Called once per presented frame.
    void EndFrame();

private:
    struct Entry {
        unsigned id = 0;
        uint32_t target = 0;
        std::vector<uint64_t> revisions; // per image: face-major, then level
        uint64_t lastFrame = 0;
    };
    bool Refresh(IDirect3DBaseTexture9* texture, Entry& entry);

    std::unordered_map<uint32_t, Entry> entries_;
    uint64_t frame_ = 1;
};

} // namespace plat::gld3d
