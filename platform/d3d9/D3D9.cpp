#include "platform/d3d9/D3D9.h"

#include "platform/d3d9/memory/MemoryDirect3D.h"
#include "platform/win32/Log.h"

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        plat::Log("Direct3D: Direct3DCreate9 asked for SDK version " + std::to_string(sdkVersion));
        return nullptr;
    }
    return new plat::memd3d::MemoryDirect3D(plat::memd3d::NextDirect3DScript());
}
