/*
 * Turns the VUX_DEVICE setting into a backend choice and answers whether memory devices may be
 * made. The environment is read afresh on each call, with nothing cached.
 */
#include "platform/d3d9/DeviceBackend.h"

#include "platform/win32/Log.h"

#include <cstdlib>
#include <string_view>

namespace plat::d3d9 {

DeviceBackend SelectedDeviceBackend() {
    const char* setting = std::getenv("VUX_DEVICE");
    // getenv returns null for an unset variable, and a string_view must not be built from null.
    const std::string_view name = setting ? setting : "";
    if (name.empty() || name == "memory") {
        return DeviceBackend::Memory;
    }
    return name == "gl" ? DeviceBackend::Gl : DeviceBackend::Unknown;
}

bool MemoryBackendSelected() {
    switch (SelectedDeviceBackend()) {
    case DeviceBackend::Memory:
        return true;
    case DeviceBackend::Gl:
        plat::Log("Direct3D: VUX_DEVICE=gl selects the OpenGL device; this Direct3D object "
                  "makes memory devices only");
        return false;
    case DeviceBackend::Unknown:
        break;
    }
    // Unknown comes from a variable that is set, so getenv gives text here.
    plat::Log(std::string("Direct3D: unknown VUX_DEVICE value '") + std::getenv("VUX_DEVICE") +
              "' (memory or gl); no device created");
    return false;
}

} // namespace plat::d3d9
