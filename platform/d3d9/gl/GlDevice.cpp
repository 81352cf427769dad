#include "platform/d3d9/gl/GlDevice.h"

#include "platform/d3d9/gl/GlApi.h"
#include "platform/d3d9/memory/MemorySurface.h"
#include "platform/win32/Log.h"

#include <algorithm>

namespace plat::gld3d {

namespace {

uint32_t BackBufferId(IDirect3DDevice9* device) {
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    const uint32_t id = plat::memd3d::ObjectId(back);
    if (back) {
        back->Release();
    }
    return id;
}

// 32-bit B,G,R,A rows into a 16-bit back-buffer format, in place.
void PackRows(std::vector<uint8_t>& bytes, UINT width, UINT height, UINT pitch, D3DFORMAT format) {
    for (UINT y = 0; y < height; ++y) {
        uint8_t* row = bytes.data() + static_cast<size_t>(y) * pitch;
        for (UINT x = 0; x < width; ++x) {
            const uint8_t* p = row + 4 * x;
            const uint16_t v =
                format == D3DFMT_R5G6B5
                    ? static_cast<uint16_t>((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3))
                    : static_cast<uint16_t>(0x8000 | (p[2] >> 3) << 10 | (p[1] >> 3) << 5 |
                                            (p[0] >> 3));
            row[2 * x] = static_cast<uint8_t>(v & 0xFF);
            row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
}

} // namespace

GlDevice::GlDevice(plat::memd3d::MemoryDirect3D* d3d, UINT adapter, D3DDEVTYPE type, DWORD behavior,
                   const D3DPRESENT_PARAMETERS& params)
    : MemoryDevice(d3d, adapter, type, behavior, params),
      context_(GlContext::Open(params.BackBufferWidth, params.BackBufferHeight)) {
    Log().SetRecording(false);
    if (context_) {
        context_->MakeCurrent();
        drawer_ = std::make_unique<GlDrawer>();
        MakeBackTarget();
    }
}

GlDevice::~GlDevice() {
    if (context_) {
        context_->MakeCurrent();
        drawer_.reset();
        targets_.clear();
        backTarget_.reset();
    }
}

void GlDevice::MakeBackTarget() {
    const auto& params = PresentParameters();
    targets_.clear();
    backTarget_ = std::make_unique<GlTarget>(params.BackBufferWidth, params.BackBufferHeight, true);
    backBufferId_ = BackBufferId(this);
    current_ = backTarget_.get();
    glBindFramebuffer(GL_FRAMEBUFFER, current_->Framebuffer());
    drawer_->SetTargetSize(current_->Width(), current_->Height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    const HRESULT hr = MemoryDevice::Reset(params);
    if (SUCCEEDED(hr)) {
        context_->MakeCurrent();
        context_->ResizeWindow(params->BackBufferWidth, params->BackBufferHeight);
        MakeBackTarget();
    }
    return hr;
}

HRESULT GlDevice::Present(const RECT* source, const RECT* dest, HWND window,
                          const void* dirtyRegion) {
    const HRESULT hr = MemoryDevice::Present(source, dest, window, dirtyRegion);
    if (SUCCEEDED(hr)) {
        context_->MakeCurrent();
        context_->Show(backTarget_->Framebuffer(), backTarget_->Width(), backTarget_->Height());
        glBindFramebuffer(GL_FRAMEBUFFER, current_->Framebuffer());
        drawer_->EndFrame();
    }
    return hr;
}

GlTarget* GlDevice::FindTarget(IDirect3DSurface9* surface) {
    const uint32_t id = plat::memd3d::ObjectId(surface);
    if (id == backBufferId_) {
        return backTarget_.get();
    }
    const auto found = targets_.find(id);
    return found == targets_.end() ? nullptr : found->second.get();
}

GlTarget& GlDevice::TargetFor(IDirect3DSurface9* surface) {
    if (GlTarget* known = FindTarget(surface)) {
        return *known;
    }
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    auto& made = targets_[plat::memd3d::ObjectId(surface)];
    made = std::make_unique<GlTarget>(desc.Width, desc.Height, true);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return *made;
}

HRESULT GlDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    const HRESULT hr = MemoryDevice::SetRenderTarget(index, surface);
    if (FAILED(hr) || index != 0) {
        if (SUCCEEDED(hr) && surface) {
            plat::Log("Direct3D (gl): only render target 0 is drawn into");
        }
        return hr;
    }
    context_->MakeCurrent();
    current_ = &TargetFor(surface);
    glBindFramebuffer(GL_FRAMEBUFFER, current_->Framebuffer());
    drawer_->SetTargetSize(current_->Width(), current_->Height());
    return hr;
}

HRESULT GlDevice::DownloadTarget(IDirect3DSurface9* surface) {
    GlTarget* target = FindTarget(surface);
    auto* memory = dynamic_cast<plat::memd3d::MemorySurface*>(surface);
    if (!target || !memory) {
        return D3D_OK;
    }
    auto& store = memory->Store();
    const D3DFORMAT format = store.Shape().format;
    const bool wide = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    const bool narrow =
        format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
    if (!wide && !narrow) {
        plat::Log("Direct3D (gl): render target format " + std::to_string(format) +
                  " cannot be read back");
        return D3DERR_INVALIDCALL;
    }
    context_->MakeCurrent();
    const UINT pitch = wide ? store.Pitch() : target->Width() * 4;
    std::vector<uint8_t>& bytes = store.Bytes();
    if (narrow) {
        std::vector<uint8_t> wideRows(static_cast<size_t>(pitch) * target->Height());
        target->ReadColour(wideRows.data(), pitch);
        PackRows(wideRows, target->Width(), target->Height(), pitch, format);
        for (UINT y = 0; y < target->Height(); ++y) {
            std::copy_n(wideRows.begin() + static_cast<ptrdiff_t>(y) * pitch, 2 * target->Width(),
                        bytes.begin() + static_cast<ptrdiff_t>(y) * store.Pitch());
        }
    } else {
        target->ReadColour(bytes.data(), pitch);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, current_->Framebuffer());
    return D3D_OK;
}

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                      IDirect3DSurface9* destination) {
    if (const HRESULT hr = DownloadTarget(renderTarget); FAILED(hr)) {
        return hr;
    }
    return MemoryDevice::GetRenderTargetData(renderTarget, destination);
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
    const HRESULT hr = MemoryDevice::Clear(count, rects, flags, color, z, stencil);
    if (FAILED(hr)) {
        return hr;
    }
    context_->MakeCurrent();
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                 (color & 0xFF) / 255.0f, (color >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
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
