// The Direct3D object of the OpenGL backend: adapters and modes as the
// memory backend's script reports them, formats and capabilities as OpenGL
// offers them; CreateDevice makes an OpenGL device.
#pragma once

#include "platform/d3d9/memory/MemoryDirect3D.h"

#include <optional>

namespace plat::gld3d {

class GlDirect3D : public plat::memd3d::MemoryDirect3D {
public:
    // The script's format list is replaced by what the device can make.
    explicit GlDirect3D(plat::memd3d::Direct3DScript script);
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;
    // Asks a context of its own once; D3DERR_NOTAVAILABLE when none can be had.
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;

private:
    std::optional<D3DCAPS9> probed_;
};

} // namespace plat::gld3d
