// The memory backend's Direct3D object: adapters, modes, formats and
// capabilities come from its script; CreateDevice makes a memory device when
// the memory backend is selected.
#pragma once

#include "platform/d3d9/memory/MemoryObject.h"
#include "platform/d3d9/memory/MemoryScript.h"

namespace plat::memd3d {

class MemoryDirect3D : public ComObject<IDirect3D9> {
public:
    explicit MemoryDirect3D(Direct3DScript script) : script_(std::move(script)) {}

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                 D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                             D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                       BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    Direct3DScript& Script() { return script_; }

private:
    // D3D_OK when the adapter exists and offers the device type.
    HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE type) const;

    Direct3DScript script_;
};

// The memory object behind the interface, or null for another backend's.
MemoryDirect3D* AsMemoryDirect3D(IDirect3D9* d3d);

// Whether the display format is one the adapter shows modes in or its desktop's.
bool IsDisplayFormat(const AdapterScript& adapter, D3DFORMAT format);
bool SupportsFormat(const Direct3DScript& script, D3DFORMAT format, D3DRESOURCETYPE type,
                    DWORD usage);

} // namespace plat::memd3d
