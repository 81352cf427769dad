// Small objects that each put one kind of device state in place through the
// hub's render-state cache: depth buffering, stenciling and fog.
#pragma once

#include <cstdint>

namespace Quorvane {

// Engine compare codes 0 to 7: never, less, equal, less-or-equal, greater,
// not-equal, greater-or-equal, always.
class QVDepthBuffer {
public:
    // A code outside 0 to 7 leaves the compare function as it was.
    void SetCompareFunction(int32_t code);
    // 0 off, 1 and 2 on (Z buffering); other values ignored.
    void SetMode(int32_t mode);
    void SetWriteEnable(int32_t enable);
};

// Compare codes outside 0 to 7 mean always; operation codes (Direct3D's own,
// 1 to 8) outside that range mean keep.
class QVStencilBuffer {
public:
    void SetState(int32_t on);
    void SetTwoSided(int32_t on);
    void SetFunc(int32_t code);
    void SetCCWFunc(int32_t code);
    void SetReference(int32_t value);
    void SetMask(int32_t mask);
    void SetWriteMask(int32_t mask);
    void SetFail(int32_t operation);
    void SetCCWFail(int32_t operation);
    void SetZFail(int32_t operation);
    void SetCCWZFail(int32_t operation);
    void SetPass(int32_t operation);
    void SetCCWPass(int32_t operation);

    int32_t reserved[3] = {0, 0, 0};
};

// Fog: the device's table or vertex fog where the card has it; the stored
// range and colour also feed the software per-vertex fog.
class QVFog {
public:
    // 0xRRGGBBAA; the device gets it with alpha 0xFF.
    void SetColor(uint32_t color);
    void SetState(int32_t on);
    void SetRange(float start, float end);

    float fogEnd = 65535.0f;
    float fogStart = 10.0f;
    float rangeScale = 1.0f;
    int32_t enabled = 0;
};

} // namespace Quorvane
