/*
 * Answers for adapters through the memory backend but replaces its format list and capabilities
 * with what OpenGL offers. The format list is built before the base class is constructed, so the
 * base sees only the replaced one. CreateDevice turns down bad arguments, scripted failures and
 * unusable presentation parameters before it opens a window's context. Capabilities are probed
 * once, on a short-lived context, and kept for later calls.
 */
#include "platform/d3d9/gl/GlDirect3D.h"

#include "platform/d3d9/gl/GlCaps.h"
#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/gl/GlDevice.h"
#include "platform/d3d9/gl/GlFormats.h"
#include "platform/d3d9/memory/PresentRules.h"

#include <new>
#include <utility>
#include <vector>

namespace plat::gld3d {

namespace {

using plat::memd3d::FormatSupport;

constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
// Depth surfaces whose depths a lock reads back.
constexpr D3DFORMAT kLockableDepthFormats[] = {D3DFMT_D16_LOCKABLE, D3DFMT_D32F_LOCKABLE};

// Textures of every format OpenGL samples (volumes uncompressed), render
// targets of those it draws into, and the depth formats (the lockable ones as
// surfaces only).
std::vector<FormatSupport> GlFormatSupport() {
    std::vector<FormatSupport> formats;
    for (const D3DFORMAT format : GlTextureFormats()) {
        // Zero for a format OpenGL cannot draw into; such a format is then listed for textures
        // without the render-target usage and gets no plain surface entry.
        const DWORD target = GlRenderable(format) ? D3DUSAGE_RENDERTARGET : 0;
        formats.push_back({format, D3DRTYPE_TEXTURE, target | D3DUSAGE_DYNAMIC});
        formats.push_back({format, D3DRTYPE_CUBETEXTURE, target | D3DUSAGE_DYNAMIC});
        // A format is listed for volumes only if its GL description is found and is not
        // compressed.
        if (GlFormat gl; GlFormatOf(format, gl) && !gl.compressed) {
            formats.push_back({format, D3DRTYPE_VOLUMETEXTURE, D3DUSAGE_DYNAMIC});
        }
        if (target) {
            formats.push_back({format, D3DRTYPE_SURFACE, target});
        }
    }
    for (const D3DFORMAT format : kDepthFormats) {
        formats.push_back({format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL});
        formats.push_back({format, D3DRTYPE_TEXTURE, D3DUSAGE_DEPTHSTENCIL});
    }
    for (const D3DFORMAT format : kLockableDepthFormats) {
        formats.push_back({format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL});
    }
    return formats;
}

plat::memd3d::Direct3DScript WithGlFormats(plat::memd3d::Direct3DScript script) {
    script.formats = GlFormatSupport();
    return script;
}

} // namespace

GlDirect3D::GlDirect3D(plat::memd3d::Direct3DScript script)
    : MemoryDirect3D(WithGlFormats(std::move(script))) {}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (!params || !device) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter >= GetAdapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    // A script can order device creation to fail; its code is returned unchanged and no device is
    // made.
    if (FAILED(Script().createDeviceResult)) {
        return Script().createDeviceResult;
    }
    if (const HRESULT hr = plat::memd3d::NormalisePresentParameters(Script(), adapter, *params);
        FAILED(hr)) {
        return hr;
    }
    try {
        auto* made = new GlDevice(this, adapter, type, focusWindow, behavior, *params);
        // Without a context the device exists but cannot draw. It is reference counted, so it is
        // released rather than deleted, and `*device` stays null.
        if (!made->Ready()) {
            made->Release();
            return D3DERR_NOTAVAILABLE;
        }
        *device = made;
    } catch (const std::bad_alloc&) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

HRESULT GlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    // The base checks the arguments and fills in the device type and adapter, which are needed
    // below.
    if (const HRESULT hr = MemoryDirect3D::GetDeviceCaps(adapter, type, caps); FAILED(hr)) {
        return hr;
    }
    // If no context opens, `probed_` stays empty and the next call tries again.
    if (!probed_) {
        const auto context = GlContext::Open(nullptr);
        if (!context) {
            return D3DERR_NOTAVAILABLE;
        }
        context->MakeCurrent();
        probed_.emplace();
        FillGlCaps(*probed_);
    }
    // The kept capabilities serve all adapters, so the two fields that depend on the request are
    // put back: asking for adapter 1 after a probe made for adapter 0 still reports 1.
    const D3DCAPS9 asked = *caps;
    *caps = *probed_;
    caps->DeviceType = asked.DeviceType;
    caps->AdapterOrdinal = asked.AdapterOrdinal;
    return D3D_OK;
}

} // namespace plat::gld3d
