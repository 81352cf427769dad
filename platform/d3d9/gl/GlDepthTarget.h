// The depth (and stencil) buffer that stands for a depth-stencil surface, a
// depth texture. It is attached to whichever render target the device draws
// into, so one depth surface can serve several targets and a target can
// change its depth surface; a depth texture's level is sampled from it, its
// depth read in every colour channel. A lockable depth format is kept in step
// with the surface's memory: a lock reads the drawn depths, the unlock writes
// them back.
#pragma once

#include "platform/d3d9/D3D9Formats.h"
#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/memory/MemorySurface.h"

namespace plat::gld3d {

class GlDepthTarget : public plat::memd3d::PixelStoreObserver {
public:
    // A buffer of the format's depth and stencil bits; Valid() is false
    // (logged) for a format that is not a depth format.
    GlDepthTarget(GlContext& context, D3DFORMAT format, UINT width, UINT height);
    GlDepthTarget(const GlDepthTarget&) = delete;
    GlDepthTarget& operator=(const GlDepthTarget&) = delete;
    ~GlDepthTarget();

    bool Valid() const { return texture_ != 0; }
    unsigned Texture() const { return texture_; }
    // Attaches the buffer to the bound draw framebuffer; null detaches.
    static void Attach(const GlDepthTarget* depth);

    void BeforeLock(plat::memd3d::PixelStore& store) override;
    void AfterUnlock(plat::memd3d::PixelStore& store) override;

private:
    UINT ValueBytes() const;

    GlContext& context_;
    unsigned texture_ = 0;
    bool stencil_ = false;
    unsigned format_ = 0; // how the depths are read and written
    unsigned type_ = 0;
};

} // namespace plat::gld3d
