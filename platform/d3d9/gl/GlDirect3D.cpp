#include "platform/d3d9/gl/GlDirect3D.h"

#include "platform/d3d9/gl/GlCaps.h"
#include "platform/d3d9/gl/GlContext.h"
#include "platform/d3d9/gl/GlDevice.h"
#include "platform/d3d9/memory/PresentRules.h"

#include <new>

namespace plat::gld3d {

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (!params || !device) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter >= GetAdapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    if (FAILED(Script().createDeviceResult)) {
        return Script().createDeviceResult;
    }
    if (const HRESULT hr = plat::memd3d::NormalisePresentParameters(Script(), adapter, *params);
        FAILED(hr)) {
        return hr;
    }
    try {
        auto* made = new GlDevice(this, adapter, type, focusWindow, behavior, *params);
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
    if (const HRESULT hr = MemoryDirect3D::GetDeviceCaps(adapter, type, caps); FAILED(hr)) {
        return hr;
    }
    if (!probed_) {
        const auto context = GlContext::Open(nullptr);
        if (!context) {
            return D3DERR_NOTAVAILABLE;
        }
        context->MakeCurrent();
        probed_.emplace();
        FillGlCaps(*probed_);
    }
    const D3DCAPS9 asked = *caps;
    *caps = *probed_;
    caps->DeviceType = asked.DeviceType;
    caps->AdapterOrdinal = asked.AdapterOrdinal;
    return D3D_OK;
}

} // namespace plat::gld3d
