/*
 * Packs colours with alpha in the lowest byte, so that 255, 128, 0 gives 0xFF8000FF, and makes a
 * surface the drawing target with matching size and clip limits.
 */
#include "engine/core/QVGraphics.h"

namespace Quorvane {

uint32_t QVGraphics::MakeColor(int32_t red, int32_t green, int32_t blue) {
    const uint32_t r = static_cast<uint32_t>(red);
    const uint32_t g = static_cast<uint32_t>(green);
    const uint32_t b = static_cast<uint32_t>(blue);
    return ((r * 256u + g) * 256u + b) * 256u + 255u;
}

void QVGraphics::SetTargetSurface(QVSurface* surface) {
    D3DSURFACE_DESC desc{};
    const bool known = surface && surface->surface && SUCCEEDED(surface->surface->GetDesc(&desc));
    targetWidth = known ? static_cast<int32_t>(desc.Width) : 0;
    targetHeight = known ? static_cast<int32_t>(desc.Height) : 0;
    clipLeft = 0.0f;
    clipTop = 0.0f;
    // The limits are inclusive, hence the minus one. An unknown size of 0 gives -1, which lies
    // left of clipLeft, so nothing passes the clip.
    clipRight = static_cast<float>(targetWidth - 1);
    clipBottom = static_cast<float>(targetHeight - 1);
    target = surface;
}

} // namespace Quorvane
