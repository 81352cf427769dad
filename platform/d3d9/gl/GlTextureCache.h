// OpenGL copies of the memory textures a draw samples: plain, cube and volume
// textures. A level (or cube face level) is uploaded again only when its
// pixels changed since (the memory store's revision); copies of textures
// unused for a while are dropped. The units' bindings and each copy's
// sampler states are kept as last sent, so a draw sends only changes.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat::memd3d {
class PixelStore;
}

namespace plat::gld3d {

using SamplerStates = std::array<DWORD, D3DSAMP_STATE_LIMIT>;

class GlTextureCache {
public:
    GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;
    ~GlTextureCache();

    // Binds the texture to the unit with the sampler's filtering and
    // addressing. `rendered`, when not 0, is the framebuffer texture the
    // device drew the texture's pixels into and is bound instead. False, with
    // the reason logged, for a texture OpenGL cannot sample.
    // `id` is the texture's serial number.
    bool Bind(UINT unit, IDirect3DBaseTexture9* texture, uint32_t id, const SamplerStates& sampler,
              unsigned rendered);
    // For a draw that changed nothing since the unit's last Bind: uploads
    // the texture's images whose pixels changed since, which needs no
    // device call.
    bool Rebind(UINT unit, IDirect3DBaseTexture9* texture, uint32_t id);
    // The coordinates a texture is sampled with: 2, 3 for a volume, 4 for a
    // cube (as the program key's stages count them), kDepthCompareSampler for
    // a depth texture.
    static uint8_t SamplerOf(IDirect3DBaseTexture9* texture);
    // Whether the depth texture bound to the unit answers lookups with its
    // comparison against the coordinates' third (fixed function, as depth
    // textures do there) or with its depth (shaders compare themselves).
    void Compare(UINT unit, bool on);
    // Leaves the unit without a texture of any kind.
    void Unbind(UINT unit);
    // Called once per presented frame.
    void EndFrame();
    // Something else bound textures: the next binds are all sent.
    void Forget();

private:
    struct Entry {
        unsigned id = 0;
        uint32_t target = 0;
        std::vector<uint64_t> revisions; // per image: face-major, then level
        // The images' stores, listed by the last upload; they live as long
        // as their texture, which is bound whenever its entry is looked up.
        std::vector<const plat::memd3d::PixelStore*> stores;
        uint64_t lastFrame = 0;
        SamplerStates sampler{}; // as last applied
        bool samplerKnown = false;
    };
    static constexpr UINT kUnits = 16;
    bool Refresh(IDirect3DBaseTexture9* texture, Entry& entry);
    // Whether every image still has the revision last uploaded, without
    // walking the texture.
    static bool Fresh(const Entry& entry);
    // The entry of texture `id`, made when missing; each unit's last one is
    // kept at hand until entries are dropped.
    Entry& EntryOf(UINT unit, uint32_t id);
    void Activate(UINT unit);
    // Makes the texture the unit's binding of its target.
    void BindUnit(UINT unit, uint32_t target, unsigned id);

    std::unordered_map<uint32_t, Entry> entries_;
    std::array<std::pair<uint32_t, Entry*>, kUnits> recent_{};
    uint64_t frame_ = 1;
    UINT active_ = kUnits; // kUnits: not known
    // Per unit, the textures bound to 2D, 3D and cube (~0u: not known).
    std::array<std::array<unsigned, 3>, kUnits> bound_{};
};

} // namespace plat::gld3d
