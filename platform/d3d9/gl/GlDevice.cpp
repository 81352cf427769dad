/*
 * Lets the memory device check and record a reset, present, clear or caps request first, and
 * touches OpenGL only when that succeeded. The constructor opens the context, makes the drawer and
 * composes the first framebuffer, an order the rest relies on. Clear writes to the framebuffer
 * that was composed last, while Present shows the back buffer's own and then binds the composed
 * one again. Both change GL state outside the drawer and so call Disturb on the context.
 */
#include "platform/d3d9/gl/GlDevice.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/gl/GlCaps.h"
#include "platform/d3d9/gl/GlQuery.h"
#include "platform/d3d9/memory/MemorySurface.h"
#include "platform/win32/Log.h"

#include <algorithm>
#include <new>
#include <utility>

namespace plat::gld3d {

// Without a context the drawer stays null, which is what Ready() reports. The drawer must exist
// before MakeBackTarget, because composing the framebuffer passes it the target's size.
GlDevice::GlDevice(plat::memd3d::MemoryDirect3D* d3d, UINT adapter, D3DDEVTYPE type,
                   HWND focusWindow, DWORD behavior, const D3DPRESENT_PARAMETERS& params)
    : MemoryDevice(d3d, adapter, type, behavior, params),
      context_(GlContext::Open(params.hDeviceWindow ? params.hDeviceWindow : focusWindow)) {
    Log().SetRecording(false);
    SetClearsMemoryTargets(false);
    if (context_) {
        context_->MakeCurrent();
        drawer_ = std::make_unique<GlDrawer>(*context_);
        MakeBackTarget();
    }
}

// The GL objects go while the context is current and still held; queries sharing the context may
// keep it alive beyond the device.
GlDevice::~GlDevice() {
    if (context_) {
        context_->MakeCurrent();
        drawer_.reset();
        targets_.clear();
        depths_.clear();
    }
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
    const HRESULT hr = MemoryDevice::GetDeviceCaps(caps);
    if (SUCCEEDED(hr)) {
        context_->MakeCurrent();
        FillGlCaps(*caps);
    }
    return hr;
}

HRESULT GlDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
    if (type != D3DQUERYTYPE_OCCLUSION || !context_) {
        return MemoryDevice::CreateQuery(type, query);
    }
    // A null `query` only asks whether the type is supported, so it gets D3D_OK and nothing is
    // made.
    if (query) {
        try {
            *query = new GlOcclusionQuery(context_);
        } catch (const std::bad_alloc&) {
            *query = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    return D3D_OK;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    const HRESULT hr = MemoryDevice::Reset(params);
    if (SUCCEEDED(hr)) {
        context_->MakeCurrent();
        MakeBackTarget();
    }
    return hr;
}

HRESULT GlDevice::Present(const RECT* source, const RECT* dest, HWND window,
                          const void* dirtyRegion) {
    const HRESULT hr = MemoryDevice::Present(source, dest, window, dirtyRegion);
    if (SUCCEEDED(hr)) {
        context_->MakeCurrent();
        const GlTarget& back = targets_.at(backBufferId_)->Target();
        context_->Show(back.Framebuffer(), back.Width(), back.Height());
        context_->Disturb();
        // The render target set by the caller need not be the back buffer, so later draws need it
        // bound again.
        glBindFramebuffer(GL_FRAMEBUFFER, current_->Framebuffer());
        drawer_->EndFrame();
    }
    return hr;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
    const HRESULT hr = MemoryDevice::Clear(count, rects, flags, color, z, stencil);
    if (FAILED(hr)) {
        return hr;
    }
    context_->MakeCurrent();
    context_->Disturb();
    drawer_->DrawBuffers(kAllTargets);
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                 (color & 0xFF) / 255.0f, (color >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    // glClear obeys the write masks, so masks left by an earlier draw would hold back parts of the
    // clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const GLbitfield mask = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                            ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                            ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
    const D3DVIEWPORT9& v = State().viewport;
    const D3DRECT whole{static_cast<LONG>(v.X), static_cast<LONG>(v.Y),
                        static_cast<LONG>(v.X + v.Width), static_cast<LONG>(v.Y + v.Height)};
    glEnable(GL_SCISSOR_TEST);
    // With no rectangles the loop runs once, for the whole viewport. Rectangles are cut to the
    // viewport: in one of 640x480 at the origin, (600,400)-(700,500) becomes a scissor box at
    // 600,400 of 40x80. An empty cut is skipped, since glScissor rejects negative sizes and would
    // keep the previous box.
    for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
        const D3DRECT r = count ? rects[i] : whole;
        const LONG x1 = std::max(r.x1, whole.x1);
        const LONG y1 = std::max(r.y1, whole.y1);
        const LONG x2 = std::min(r.x2, whole.x2);
        const LONG y2 = std::min(r.y2, whole.y2);
        if (x2 > x1 && y2 > y1) {
            glScissor(x1, y1, x2 - x1, y2 - y1);
            glClear(mask);
        }
    }
    return D3D_OK;
}

} // namespace plat::gld3d
