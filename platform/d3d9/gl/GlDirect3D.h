// The Direct3D object of the OpenGL backend: adapters, modes and formats as
// the memory backend's script reports them, capabilities as an OpenGL context
// offers them; CreateDevice makes an OpenGL device.
#pragma once

#include "platform/d3d9/memory/MemoryDirect3D.h"

#include <optional>

namespace plat::gld3d {

class GlDirect3D : public plat::memd3d::MemoryDirect3D {
public:
    using MemoryDirect3D::MemoryDirect3D;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;
    // Asks a context of its own once; D3DERR_NOTAVAILABLE when none can be had.
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;

private:
    std::optional<D3DCAPS9> probed_;
};

} // namespace plat::gld3d
