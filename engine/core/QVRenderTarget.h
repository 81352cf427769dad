// A render texture as a drawing target with its own viewport, and the hub's
// back buffer: saving and restoring the back buffer around a pass that draws
// into a texture.
#pragma once

#include "engine/core/QVViewport.h"
#include "engine/render/Rendering/QV_Texture.h"

#include <string>

namespace Quorvane {

class QVRenderTarget {
public:
    QVRenderTarget() = default;
    // Asks for a render texture `name` of that size and format; on failure the
    // target has no texture and a zero viewport.
    QVRenderTarget(int32_t mipLevel, int32_t width, int32_t height, const std::string& name,
                   D3DFORMAT format, int32_t ignored);
    ~QVRenderTarget();
    QVRenderTarget(const QVRenderTarget&) = delete;
    QVRenderTarget& operator=(const QVRenderTarget&) = delete;

    // Binds the texture level and its depth surface and activates the viewport.
    void SetActive();
    static void SaveBackBuffer();
    // Rebinds the back buffer and the saved depth surface; unbinds the extra
    // render-target slots.
    void RestoreBackBuffer();

    int32_t mipLevel = 0;
    // The level surface while SetActive runs; in the hub's back buffer, the
    // device's back buffer.
    QVSurface surface;
    QVTexture* texture = nullptr;
    QVViewport viewport;
    IDirect3DSurface9* depthSurface = nullptr;
};

// Deletes an engine render target with its texture resource; null is ignored.
void DeleteRenderTarget(QVRenderTarget* target);

} // namespace Quorvane
