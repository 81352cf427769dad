// The Direct3D object of the OpenGL backend: adapters, modes, formats and
// capabilities as the memory backend's script reports them; CreateDevice
// makes an OpenGL device.
#pragma once

#include "platform/d3d9/memory/MemoryDirect3D.h"

namespace plat::gld3d {

class GlDirect3D : public plat::memd3d::MemoryDirect3D {
public:
    using MemoryDirect3D::MemoryDirect3D;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;
};

} // namespace plat::gld3d
