// The framebuffer the device draws into: render target 0 with the further
// render targets and the depth surface attached to it.
#include "platform/d3d9/gl/GlDevice.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/memory/MemorySurface.h"

#include <array>
#include <utility>

namespace plat::gld3d {

namespace {

using Surfaces = std::array<IDirect3DSurface9*, plat::memd3d::DeviceState::kRenderTargets>;

// Gives back the references that the device's getters added; slots without a surface are null and
// skipped.
void ReleaseAll(Surfaces& surfaces, IDirect3DSurface9* depth) {
    for (IDirect3DSurface9* surface : surfaces) {
        if (surface) {
            surface->Release();
        }
    }
    if (depth) {
        depth->Release();
    }
}

} // namespace

// Needs the context current, because dropping the old targets and depth buffers deletes GL
// objects. Only the back buffer's id is kept, for Present to find its target by, so the reference
// is released at once.
void GlDevice::MakeBackTarget() {
    targets_.clear();
    depths_.clear();
    IDirect3DSurface9* back = nullptr;
    GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    backBufferId_ = plat::memd3d::ObjectId(back);
    back->Release();
    Compose();
}

GlSurfaceTarget* GlDevice::FindTarget(IDirect3DSurface9* surface) {
    const auto found = targets_.find(plat::memd3d::ObjectId(surface));
    return found == targets_.end() ? nullptr : found->second.get();
}

// The surface must be a MemorySurface, as the cast is not checked. The returned reference stays
// good while the map grows, since the map holds pointers to the targets.
GlSurfaceTarget& GlDevice::TargetFor(IDirect3DSurface9* surface) {
    if (GlSurfaceTarget* known = FindTarget(surface)) {
        return *known;
    }
    auto* memory = dynamic_cast<plat::memd3d::MemorySurface*>(surface);
    const auto& shape = memory->Store().Shape();
    auto made =
        std::make_shared<GlSurfaceTarget>(*context_, shape.width, shape.height, shape.format);
    // A new target starts with the pixels already in the surface's memory, so what was written
    // before its first use as a target is not lost.
    made->Write(std::as_const(memory->Store()));
    memory->Store().Observe(made);
    targets_[plat::memd3d::ObjectId(surface)] = made;
    return *made;
}

// A buffer of a refused format is kept in the map too, so later calls find it, return null again
// and do not repeat the attempt. `made` tells the caller that the contents still have to be set.
const GlDepthTarget* GlDevice::DepthFor(IDirect3DSurface9* surface, bool& made) {
    const uint32_t id = plat::memd3d::ObjectId(surface);
    auto found = depths_.find(id);
    made = found == depths_.end();
    if (made) {
        auto* memory = dynamic_cast<plat::memd3d::MemorySurface*>(surface);
        const auto& shape = memory->Store().Shape();
        auto depth =
            std::make_shared<GlDepthTarget>(*context_, shape.format, shape.width, shape.height);
        if (shape.lockable) {
            memory->Store().Observe(depth);
        }
        found = depths_.emplace(id, std::move(depth)).first;
    }
    return found->second->Valid() ? found->second.get() : nullptr;
}

// Runs after each change of render target or depth surface. All targets are made before the
// framebuffer is bound, since making one may bind others. The getters add references, held until
// the end. Render target 0 must be set, because its framebuffer carries all the attachments.
void GlDevice::Compose() {
    context_->MakeCurrent();
    context_->Disturb();
    Surfaces surfaces{};
    for (DWORD i = 0; i < surfaces.size(); ++i) {
        GetRenderTarget(i, &surfaces[i]);
    }
    IDirect3DSurface9* depth = nullptr;
    GetDepthStencilSurface(&depth);
    std::array<unsigned, surfaces.size()> colours{};
    for (size_t i = 0; i < surfaces.size(); ++i) {
        colours[i] = surfaces[i] ? TargetFor(surfaces[i]).Target().ColourTexture() : 0;
    }
    bool madeDepth = false;
    const GlDepthTarget* depthTarget = depth ? DepthFor(depth, madeDepth) : nullptr;
    GlTarget& first = TargetFor(surfaces[0]).Target();
    current_ = &first;
    glBindFramebuffer(GL_FRAMEBUFFER, first.Framebuffer());
    // One bit for each attached colour target, with bit 0 for target 0: targets 0 and 2 give
    // binary 101, or 5.
    uint32_t attached = 1;
    for (size_t i = 1; i < surfaces.size(); ++i) {
        // Empty slots are attached as texture 0, which detaches whatever an earlier composition
        // left on this framebuffer.
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i),
                               GL_TEXTURE_2D, colours[i], 0);
        attached |= (colours[i] ? 1u : 0u) << i;
    }
    drawer_->SetTarget(first.Width(), first.Height(), attached);
    GlDepthTarget::Attach(depthTarget);
    // This has to follow the attaching, as glClear works on the bound framebuffer. The scissor
    // test goes off first, or the box of an earlier clear would leave part of the buffer unset.
    if (madeDepth && depthTarget) {
        // A new depth buffer holds the far plane and no stencil, as a cleared one.
        glDisable(GL_SCISSOR_TEST);
        glClearDepth(1.0);
        glClearStencil(0);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    ReleaseAll(surfaces, depth);
}

HRESULT GlDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    const HRESULT hr = MemoryDevice::SetRenderTarget(index, surface);
    if (SUCCEEDED(hr)) {
        Compose();
    }
    return hr;
}

HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    const HRESULT hr = MemoryDevice::SetDepthStencilSurface(surface);
    if (SUCCEEDED(hr)) {
        Compose();
    }
    return hr;
}

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                      IDirect3DSurface9* destination) {
    auto* memory = dynamic_cast<plat::memd3d::MemorySurface*>(renderTarget);
    // A surface without a target was never drawn into by OpenGL, so its memory is already current.
    // Otherwise the pixels must be read before the memory device copies them to the destination.
    if (GlSurfaceTarget* target = FindTarget(renderTarget); target && memory) {
        context_->MakeCurrent();
        if (!target->Read(memory->Store())) {
            return D3DERR_INVALIDCALL;
        }
    }
    return MemoryDevice::GetRenderTargetData(renderTarget, destination);
}

} // namespace plat::gld3d
