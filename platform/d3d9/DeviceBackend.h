// Which device backend serves new devices: the VUX_DEVICE environment setting,
// "memory" (also when unset) or "gl".
#pragma once

namespace plat::d3d9 {

enum class DeviceBackend { Memory, Gl, Unknown };

DeviceBackend SelectedDeviceBackend();

// True when the memory backend is selected; otherwise logs why no device can
// be made.
bool MemoryBackendSelected();

} // namespace plat::d3d9
