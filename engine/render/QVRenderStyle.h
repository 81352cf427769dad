// A render style: a named, complete set of the fixed-function states one look
// needs (21 render states, the operations of 8 texture stages, the addressing
// of 8 samplers). Activating it sends each state that differs from the hub's
// caches.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

inline constexpr int32_t kStyleRenderStates = 21;
inline constexpr int32_t kStyleStages = 8;
inline constexpr int32_t kStyleStageStates = 8;
inline constexpr int32_t kStyleSamplerStates = 4;

// Positions of the render states in QVRenderStyle::renderStates.
enum QVStyleState : int32_t {
    QV_STYLE_ZENABLE,
    QV_STYLE_ZWRITEENABLE,
    QV_STYLE_LIGHTING,
    QV_STYLE_COLORVERTEX,
    QV_STYLE_ALPHABLENDENABLE,
    QV_STYLE_ALPHATESTENABLE,
    QV_STYLE_SPECULARENABLE,
    QV_STYLE_ALPHAREF,
    QV_STYLE_TEXTUREFACTOR,
    QV_STYLE_BLENDFACTOR,
    QV_STYLE_SHADEMODE,
    QV_STYLE_SRCBLEND,
    QV_STYLE_DESTBLEND,
    QV_STYLE_ZFUNC,
    QV_STYLE_ALPHAFUNC,
    QV_STYLE_DIFFUSEMATERIALSOURCE,
    QV_STYLE_SPECULARMATERIALSOURCE,
    QV_STYLE_AMBIENTMATERIALSOURCE,
    QV_STYLE_EMISSIVEMATERIALSOURCE,
    QV_STYLE_COLORWRITEENABLE,
    QV_STYLE_BLENDOP,
};

// Positions of the states in a stage block.
enum QVStyleStageState : int32_t {
    QV_STYLE_COLOROP,
    QV_STYLE_ALPHAOP,
    QV_STYLE_COLORARG1,
    QV_STYLE_COLORARG2,
    QV_STYLE_ALPHAARG1,
    QV_STYLE_ALPHAARG2,
    QV_STYLE_TEXCOORDINDEX,
    QV_STYLE_TEXTURETRANSFORMFLAGS,
};

class QVRenderStyle {
public:
    QVRenderStyle();

    void SetActive() const;
    // Writes the style as a chunked file; nothing happens when the file
    // cannot be made.
    void Save(const std::string& path) const;
    // Reads a chunked style file: absent or truncated chunks leave their
    // fields alone. False when the file cannot be opened or a chunk claims
    // fewer bytes than its own header.
    bool Load(const std::string& path);
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    char name[64];
    uint32_t renderStates[kStyleRenderStates];
    uint32_t stages[kStyleStages][kStyleStageStates];
    uint32_t samplers[kStyleStages][kStyleSamplerStates];
    int32_t refCount = 0;
};

} // namespace Quorvane
