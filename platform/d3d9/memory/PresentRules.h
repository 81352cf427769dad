// The checks a memory device applies to presentation parameters at creation
// and reset, and the values it fills in, as the real platform does.
#pragma once

#include "platform/d3d9/memory/MemoryScript.h"

namespace plat::memd3d {

// The display format a back-buffer format is shown in (A8R8G8B8 on X8R8G8B8,
// A1R5G5B5 on X1R5G5B5, any other format on itself).
D3DFORMAT DisplayFormatFor(D3DFORMAT backBufferFormat);

// D3DERR_INVALIDCALL for parameters the adapter cannot honour (a full-screen
// mode it does not list, an unsupported multisample type or quality, a
// lockable multisampled back buffer, a depth format it lacks, more than three
// back buffers). Otherwise fills what was left to the device: a windowed
// back buffer of size 0 or format UNKNOWN takes the desktop's, a count of 0
// becomes 1.
HRESULT NormalisePresentParameters(const Direct3DScript& script, UINT adapter,
                                   D3DPRESENT_PARAMETERS& params);

} // namespace plat::memd3d
