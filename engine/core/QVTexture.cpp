/*
 * Releases the Direct3D references that a surface wrapper and a texture resource hold, skipping
 * null ones.
 */
#include "engine/core/QVTexture.h"

namespace Quorvane {

void QVSurface::Release() {
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
}

QVTexture::~QVTexture() {
    if (depthSurface) {
        depthSurface->Release();
    }
    if (texture) {
        texture->Release();
    }
}

} // namespace Quorvane
