/*
 * Creates the Direct3D object from the GL backend when that is selected and from the memory
 * backend otherwise, handing either the next script; the caller owns the returned reference.
 */
#include "platform/d3d9/D3D9.h"

#include "platform/d3d9/DeviceBackend.h"
#include "platform/d3d9/gl/GlDirect3D.h"
#include "platform/d3d9/memory/MemoryDirect3D.h"
#include "platform/win32/Log.h"

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        plat::Log("Direct3D: Direct3DCreate9 asked for SDK version " + std::to_string(sdkVersion));
        return nullptr;
    }
    if (plat::d3d9::SelectedDeviceBackend() == plat::d3d9::DeviceBackend::Gl) {
        return new plat::gld3d::GlDirect3D(plat::memd3d::NextDirect3DScript());
    }
    return new plat::memd3d::MemoryDirect3D(plat::memd3d::NextDirect3DScript());
}
