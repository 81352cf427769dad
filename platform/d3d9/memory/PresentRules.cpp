/*
 * Decides whether presentation parameters suit a scripted adapter and completes them in place.
 * NormalisePresentParameters checks the adapter and simple ranges, then either fills in desktop
 * values for a window or looks for a matching full-screen mode. Format, multisampling and depth
 * are checked last, on the completed values.
 */
#include "platform/d3d9/memory/PresentRules.h"

#include "platform/d3d9/FormatLayout.h"
#include "platform/d3d9/memory/MemoryDirect3D.h"

#include <algorithm>

namespace plat::memd3d {

namespace {

bool HasMode(const AdapterScript& adapter, const D3DPRESENT_PARAMETERS& p) {
    // Modes are compared by display format, so an A8R8G8B8 back buffer matches an X8R8G8B8 mode.
    // The refresh rate plays no part.
    const D3DFORMAT display = DisplayFormatFor(p.BackBufferFormat);
    return std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const D3DDISPLAYMODE& m) {
        return m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight &&
               m.Format == display;
    });
}

bool MultiSampleOk(const Direct3DScript& script, const D3DPRESENT_PARAMETERS& p) {
    const auto found = script.multiSample.find(p.MultiSampleType);
    // The script maps each type to its number of quality levels: with 4, qualities 0 to 3 pass.
    // D3DMULTISAMPLE_NONE needs an entry too.
    if (found == script.multiSample.end() || p.MultiSampleQuality >= found->second) {
        return false;
    }
    if (p.MultiSampleType == D3DMULTISAMPLE_NONE) {
        return true;
    }
    return p.SwapEffect == D3DSWAPEFFECT_DISCARD &&
           (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) == 0;
}

bool DepthOk(const Direct3DScript& script, const D3DPRESENT_PARAMETERS& p) {
    // The depth format is ignored unless the device is to create the depth buffer itself.
    return !p.EnableAutoDepthStencil || (plat::d3d9::IsDepthFormat(p.AutoDepthStencilFormat) &&
                                         SupportsFormat(script, p.AutoDepthStencilFormat,
                                                        D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL));
}

} // namespace

D3DFORMAT DisplayFormatFor(D3DFORMAT backBufferFormat) {
    switch (backBufferFormat) {
    case D3DFMT_A8R8G8B8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5:
        return D3DFMT_X1R5G5B5;
    default:
        return backBufferFormat;
    }
}

HRESULT NormalisePresentParameters(const Direct3DScript& script, UINT adapter,
                                   D3DPRESENT_PARAMETERS& p) {
    // The adapter is checked before it is used as an index below.
    if (adapter >= script.adapters.size() || p.BackBufferCount > 3 ||
        p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) {
        return D3DERR_INVALIDCALL;
    }
    const AdapterScript& a = script.adapters[adapter];
    if (p.Windowed) {
        // Width and height are filled separately, so a width of 0 with a height of 600 takes only
        // the desktop's width.
        p.BackBufferWidth = p.BackBufferWidth ? p.BackBufferWidth : a.desktop.Width;
        p.BackBufferHeight = p.BackBufferHeight ? p.BackBufferHeight : a.desktop.Height;
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) {
            p.BackBufferFormat = a.desktop.Format;
        }
    } else if (!HasMode(a, p)) {
        return D3DERR_INVALIDCALL;
    }
    // This has to follow the filling, which replaces an unknown windowed format. A rejection here
    // leaves the filled values in p.
    if (plat::d3d9::LayoutOf(p.BackBufferFormat).blockBytes == 0 || !MultiSampleOk(script, p) ||
        !DepthOk(script, p)) {
        return D3DERR_INVALIDCALL;
    }
    p.BackBufferCount = std::max(p.BackBufferCount, 1u);
    return D3D_OK;
}

} // namespace plat::memd3d
