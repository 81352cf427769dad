// What a memory Direct3D object reports: its adapters and their display modes,
// the device capabilities, the formats it accepts and the result of device
// creation. Tests script it before the engine creates its Direct3D object.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <map>
#include <vector>

namespace plat::memd3d {

struct AdapterScript {
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE desktop{};
    std::vector<D3DDISPLAYMODE> modes; // in the order EnumAdapterModes lists them
};

// A format the device accepts for a kind of resource, with the usages it allows.
struct FormatSupport {
    D3DFORMAT format;
    D3DRESOURCETYPE type;
    DWORD usage;
};

struct DepthMismatch {
    D3DFORMAT renderTarget;
    D3DFORMAT depthStencil;
};

struct Direct3DScript {
    std::vector<AdapterScript> adapters;
    std::vector<D3DDEVTYPE> deviceTypes;
    D3DCAPS9 caps{}; // reported for every adapter and device type
    std::vector<FormatSupport> formats;
    std::vector<DepthMismatch> depthMismatches;
    std::map<D3DMULTISAMPLE_TYPE, DWORD> multiSample; // supported type -> quality levels
    std::vector<D3DQUERYTYPE> queries;
    DWORD occlusionPixels = 0; // what occlusion queries count
    HRESULT createDeviceResult = D3D_OK;

    // One adapter with a 1024x768 desktop, the common modes, a shader-model-2
    // card's capabilities and formats, 2x and 4x multisampling.
    static Direct3DScript Default();
};

// The script each new memory Direct3D object copies; tests change it and put
// the default back afterwards.
Direct3DScript& NextDirect3DScript();

} // namespace plat::memd3d
