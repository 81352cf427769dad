// The engine's 2D drawing module as far as the hub and its viewports use it:
// packed colours, the current colour, the clip rectangle and the target
// surface. The drawing operations come with the 2D graphics module.
#pragma once

#include "engine/core/QVTexture.h"

#include <cstdint>

namespace Quorvane {

class QVGraphics {
public:
    // 0xRRGGBBAA with alpha 255; components above 255 spill into the next.
    static uint32_t MakeColor(int32_t red, int32_t green, int32_t blue);
    void SetColor(uint32_t value) { color = value; }
    // Makes the surface the target and clips to the whole of it.
    void SetTargetSurface(QVSurface* surface);

    float clipRight = 0.0f;
    float clipBottom = 0.0f;
    float clipLeft = 0.0f;
    float clipTop = 0.0f;
    uint32_t color = 0;
    QVSurface* target = nullptr;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
};

} // namespace Quorvane
