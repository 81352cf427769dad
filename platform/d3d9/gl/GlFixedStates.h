// The render states OpenGL does itself: depth and stencil tests, blending,
// colour writes, culling with Direct3D's winding, fill mode, scissor, viewport
// and its depth range, clip planes. They are kept as last applied and sent
// again by group, only where a draw changes them.
#pragma once

#include "platform/d3d9/memory/DeviceState.h"

#include <cstdint>

namespace plat::gld3d {

// The fixed states in OpenGL's terms, one group per run of OpenGL calls.
struct FixedGlState {
    struct Blend {
        bool on = false;
        uint32_t src = 0, dst = 0, srcAlpha = 0, dstAlpha = 0, equation = 0, equationAlpha = 0;
        D3DCOLOR factor = 0;
        bool operator==(const Blend&) const = default;
    };
    struct Depth {
        bool test = false;
        uint32_t func = 0;
        bool write = false;
        bool operator==(const Depth&) const = default;
    };
    struct Stencil {
        bool test = false;
        uint32_t func = 0, ref = 0, mask = 0, fail = 0, depthFail = 0, pass = 0, writeMask = 0;
        // Two-sided mode: the counter-clockwise faces' own function and operations.
        bool twoSided = false;
        uint32_t ccwFunc = 0, ccwFail = 0, ccwDepthFail = 0, ccwPass = 0;
        bool operator==(const Stencil&) const = default;
    };
    struct Raster {
        bool cull = false;
        uint32_t cullFace = 0;
        uint8_t colourMask = 0;
        uint32_t polygonMode = 0;
        uint8_t clipPlanes = 0;
        // Depth bias in units of a 24-bit depth buffer and its slope factor.
        float depthBias = 0.0f;
        float slopeBias = 0.0f;
        bool operator==(const Raster&) const = default;
    };
    struct Area {
        bool scissorTest = false;
        RECT scissor{};
        D3DVIEWPORT9 viewport{};
        bool pretransformed = false;
        bool operator==(const Area& o) const;
    };
    Blend blend;
    Depth depth;
    Stencil stencil;
    Raster raster;
    Area area;
};

class GlFixedStates {
public:
    void Apply(const plat::memd3d::DeviceState& state, bool pretransformed);
    // Something else set OpenGL's states: the next Apply sends them all.
    void Forget() { known_ = false; }

private:
    FixedGlState applied_;
    bool known_ = false;
};

} // namespace plat::gld3d
