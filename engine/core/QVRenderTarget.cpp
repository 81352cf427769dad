/*
 * Redirects drawing into a level of a render texture and back to the screen. A pass calls
 * SaveBackBuffer first, then SetActive, and RestoreBackBuffer at the end. The saved depth surface
 * lives in the hub's back buffer, so one save is held at a time and passes cannot be nested. A
 * device call that fails while binding a surface goes to FatalError.
 */
#include "engine/core/QVRenderTarget.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {
namespace {

void Bind(HRESULT result, const char* caption) {
    if (FAILED(result)) {
        QV.FatalError(QV.GetErrorString(result), caption);
    }
}

} // namespace

QVRenderTarget::QVRenderTarget(int32_t level, int32_t width, int32_t height,
                               const std::string& name, D3DFORMAT format, int32_t /*ignored*/)
    : mipLevel(level) {
    texture = QV.CreateRenderTextureFormat(width, height, name, format);
    if (!texture) {
        return;
    }
    // The edges are inclusive: a width of 256 gives a right edge of 255.
    viewport.Open(0, 0, width - 1, height - 1);
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
}

QVRenderTarget::~QVRenderTarget() {
    surface.Release();
    if (texture) {
        QV.DeleteResource(texture);
        texture = nullptr;
    }
}

// Needs a texture, so a target whose creation failed must not be activated.
void QVRenderTarget::SetActive() {
    texture->texture->GetSurfaceLevel(static_cast<UINT>(mipLevel), &surface.surface);
    Bind(QV.device->SetRenderTarget(0, surface.surface), "Cannot set render target");
    // The texture's own depth surface wins over the target's; with neither, the depth buffer
    // already bound stays in use.
    IDirect3DSurface9* depth = texture->depthSurface ? texture->depthSurface : depthSurface;
    if (depth) {
        Bind(QV.device->SetDepthStencilSurface(depth), "Cannot set ZBuffer");
    }
    // The device keeps its own reference to a bound target, so this one can go.
    surface.Release();
    // Must follow SetRenderTarget, which resets the device's viewport to the whole surface.
    viewport.SetActive();
}

void QVRenderTarget::SaveBackBuffer() {
    QVRenderTarget& back = QV.backBuffer;
    if (back.depthSurface) {
        back.depthSurface->Release();
        back.depthSurface = nullptr;
    }
    // The call adds a reference, which RestoreBackBuffer releases after rebinding the surface.
    QV.device->GetDepthStencilSurface(&back.depthSurface);
}

void QVRenderTarget::RestoreBackBuffer() {
    QVRenderTarget& back = QV.backBuffer;
    Bind(QV.device->SetRenderTarget(0, back.surface.surface), "Cannot set render target");
    if (back.depthSurface) {
        Bind(QV.device->SetDepthStencilSurface(back.depthSurface), "Cannot set ZBuffer");
        back.depthSurface->Release();
    }
    back.depthSurface = nullptr;
    for (int32_t slot = 1; slot < QV.capabilities.simultaneousRenderTargets; ++slot) {
        QV.device->SetRenderTarget(static_cast<DWORD>(slot), surface.surface);
    }
}

void DeleteRenderTarget(QVRenderTarget* target) {
    delete target;
}

} // namespace Quorvane
