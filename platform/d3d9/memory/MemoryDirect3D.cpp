/*
 * Answers questions about adapters, display modes, formats and capabilities from the script held
 * in script_, and creates memory devices that agree with those answers. The script is read afresh
 * on each call, so a change made through Script() shows in the next answer. Calls that take a
 * device type go through CheckAdapter before they index the adapter list. Mode counting and mode
 * enumeration share one filter, which keeps their numbering in step. Device creation passes
 * through a fixed series of checks, and the first failure decides the result.
 */
#include "platform/d3d9/memory/MemoryDirect3D.h"

#include "platform/d3d9/DeviceBackend.h"
#include "platform/d3d9/FormatLayout.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3d9/memory/PresentRules.h"

#include <algorithm>
#include <bit>
#include <new>

namespace plat::memd3d {

namespace {

// Keeps the script's order, so a position in the result serves as the mode number for that format.
// A format without modes gives an empty list.
std::vector<D3DDISPLAYMODE> ModesOf(const AdapterScript& adapter, D3DFORMAT format) {
    std::vector<D3DDISPLAYMODE> modes;
    std::copy_if(adapter.modes.begin(), adapter.modes.end(), std::back_inserter(modes),
                 [format](const D3DDISPLAYMODE& m) { return m.Format == format; });
    return modes;
}

// Exactly one vertex-processing mode, and hardware or mixed processing only
// on a device with hardware transform and lighting.
bool BehaviorAllowed(const D3DCAPS9& caps, DWORD behavior) {
    // The mask drops the other creation flags, so they cannot disturb the count below.
    const DWORD modes =
        behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                    D3DCREATE_MIXED_VERTEXPROCESSING);
    const bool hardware = modes != D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // With no mode flag the count is 0, and with software and mixed together it is 2; both are
    // refused. A lone software flag passes whatever the capabilities say.
    return std::popcount(modes) == 1 &&
           (!hardware || (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT));
}

} // namespace

bool IsDisplayFormat(const AdapterScript& adapter, D3DFORMAT format) {
    return adapter.desktop.Format == format || !ModesOf(adapter, format).empty();
}

bool SupportsFormat(const Direct3DScript& script, D3DFORMAT format, D3DRESOURCETYPE type,
                    DWORD usage) {
    return std::any_of(script.formats.begin(), script.formats.end(), [&](const FormatSupport& f) {
        // The requested usage must be a subset of what one entry allows. An entry allowing render
        // target and dynamic accepts either, both or a usage of 0, but a request for depth-stencil
        // leaves a bit over and fails. Entries are tested one at a time, so two entries for the
        // same format and type do not add up.
        return f.format == format && f.type == type && (usage & ~f.usage) == 0;
    });
}

MemoryDirect3D* AsMemoryDirect3D(IDirect3D9* d3d) {
    return dynamic_cast<MemoryDirect3D*>(d3d);
}

// A bad adapter number is an invalid call, while an unlisted device type is merely unavailable.
// Success also guarantees that script_.adapters[adapter] exists, which callers rely on.
HRESULT MemoryDirect3D::CheckAdapter(UINT adapter, D3DDEVTYPE type) const {
    if (adapter >= script_.adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    const auto& types = script_.deviceTypes;
    return std::find(types.begin(), types.end(), type) != types.end() ? D3D_OK
                                                                      : D3DERR_NOTAVAILABLE;
}

UINT MemoryDirect3D::GetAdapterCount() {
    return static_cast<UINT>(script_.adapters.size());
}

HRESULT MemoryDirect3D::GetAdapterIdentifier(UINT adapter, DWORD,
                                             D3DADAPTER_IDENTIFIER9* identifier) {
    if (adapter >= script_.adapters.size() || !identifier) {
        return D3DERR_INVALIDCALL;
    }
    *identifier = script_.adapters[adapter].identifier;
    return D3D_OK;
}

UINT MemoryDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    if (adapter >= script_.adapters.size()) {
        // There is no error code to return here, so a bad adapter looks the same as one without
        // modes in this format.
        return 0;
    }
    return static_cast<UINT>(ModesOf(script_.adapters[adapter], format).size());
}

HRESULT MemoryDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                         D3DDISPLAYMODE* displayMode) {
    if (adapter >= script_.adapters.size() || !displayMode) {
        return D3DERR_INVALIDCALL;
    }
    const auto modes = ModesOf(script_.adapters[adapter], format);
    // The mode number counts within the filtered list, not the adapter's full list. If four modes
    // of another format come first, mode 0 of this format is the fifth entry of the script. Asking
    // for the mode just past the last one fails.
    if (mode >= modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT MemoryDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter >= script_.adapters.size() || !mode) {
        return D3DERR_INVALIDCALL;
    }
    *mode = script_.adapters[adapter].desktop;
    return D3D_OK;
}

HRESULT MemoryDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                        D3DFORMAT backBufferFormat, BOOL windowed) {
    if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) {
        return hr;
    }
    const AdapterScript& a = script_.adapters[adapter];
    // A windowed device must use the desktop's format, even if the adapter lists modes in others.
    // A full-screen device needs a format with at least one listed mode.
    const bool displayOk =
        windowed ? a.desktop.Format == displayFormat : !ModesOf(a, displayFormat).empty();
    // An unknown back buffer format is let through only for a windowed device. Otherwise the back
    // buffer must map to the given display format.
    const bool bufferOk = (windowed && backBufferFormat == D3DFMT_UNKNOWN) ||
                          DisplayFormatFor(backBufferFormat) == displayFormat;
    return displayOk && bufferOk ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT MemoryDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          DWORD usage, D3DRESOURCETYPE resourceType,
                                          D3DFORMAT checkFormat) {
    if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) {
        return hr;
    }
    // An adapter format that cannot be displayed makes the question itself invalid; an unsupported
    // resource format is an ordinary "not available".
    if (!IsDisplayFormat(script_.adapters[adapter], adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    return SupportsFormat(script_, checkFormat, resourceType, usage) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT MemoryDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                                   D3DMULTISAMPLE_TYPE multiSample,
                                                   DWORD* qualityLevels) {
    if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) {
        return hr;
    }
    // The answer depends on the sample type alone; the surface format and the windowed flag are
    // ignored.
    const auto found = script_.multiSample.find(multiSample);
    if (found == script_.multiSample.end()) {
        return D3DERR_NOTAVAILABLE;
    }
    // The caller may pass null when it needs only yes or no. For an unsupported type the count is
    // left untouched.
    if (qualityLevels) {
        *qualityLevels = found->second;
    }
    return D3D_OK;
}

HRESULT MemoryDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT,
                                               D3DFORMAT renderTargetFormat,
                                               D3DFORMAT depthStencilFormat) {
    if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) {
        return hr;
    }
    if (!plat::d3d9::IsDepthFormat(depthStencilFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // The script lists the exceptions, so any pair not listed matches. An empty list makes every
    // depth format match every render target.
    const auto& bad = script_.depthMismatches;
    const bool mismatch = std::any_of(bad.begin(), bad.end(), [&](const DepthMismatch& m) {
        return m.renderTarget == renderTargetFormat && m.depthStencil == depthStencilFormat;
    });
    return mismatch ? D3DERR_NOTAVAILABLE : D3D_OK;
}

HRESULT MemoryDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) {
        return hr;
    }
    if (!caps) {
        return D3DERR_INVALIDCALL;
    }
    *caps = script_.caps;
    // One set of capabilities serves all adapters and types, so these two fields are filled in
    // after the copy; set earlier, they would be overwritten by the script's values.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT MemoryDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD behavior,
                                     D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (!params || !device) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    // The output pointer is already null here, so every failure from this point on leaves the
    // caller with null.
    if (!plat::d3d9::MemoryBackendSelected()) {
        return D3DERR_NOTAVAILABLE;
    }
    if (const HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) {
        return hr;
    }
    // A scripted failure takes effect only for a valid adapter and device type, and before the
    // presentation parameters are processed. A success code is not returned from here; creation
    // simply goes on.
    if (FAILED(script_.createDeviceResult)) {
        return script_.createDeviceResult;
    }
    if (!BehaviorAllowed(script_.caps, behavior)) {
        return D3DERR_INVALIDCALL;
    }
    // The device is built from the parameters as this call leaves them, so it must come before the
    // construction.
    if (const HRESULT hr = NormalisePresentParameters(script_, adapter, *params); FAILED(hr)) {
        return hr;
    }
    // Running out of memory becomes a result code instead of an exception crossing the Direct3D
    // interface. The assignment happens only after construction finishes, so the output stays null
    // on failure.
    try {
        *device = new MemoryDevice(this, adapter, type, behavior, *params);
    } catch (const std::bad_alloc&) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

} // namespace plat::memd3d
