// The framebuffer that stands for a render-target surface, kept in step with
// the surface's memory: a lock first reads the drawn pixels into memory, and
// the unlock writes what the caller changed back into the framebuffer.
#pragma once

#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/gl/GlTarget.h"
#include "platform/d3d9/memory/MemorySurface.h"

namespace plat::gld3d {

class GlSurfaceTarget : public plat::memd3d::PixelStoreObserver {
public:
    GlSurfaceTarget(GlContext& context, UINT width, UINT height, D3DFORMAT format)
        : context_(context), target_(width, height, format) {}

    GlTarget& Target() { return target_; }
    // Framebuffer to memory; false (logged) for a format that cannot be read.
    bool Read(plat::memd3d::PixelStore& store);
    // Memory to framebuffer; false (logged) for a format that cannot be written.
    bool Write(const plat::memd3d::PixelStore& store);

    void BeforeLock(plat::memd3d::PixelStore& store) override;
    void AfterUnlock(plat::memd3d::PixelStore& store) override;

private:
    GlContext& context_;
    GlTarget target_;
};

} // namespace plat::gld3d
