// A rectangle of the screen with its depth range: made current on the device
// and as the 2D clip rectangle, and cleared. The host's picking reads the
// centre and half sizes directly.
#pragma once

#include <cstdint>

namespace Quorvane {

class QVViewport {
public:
    // Right and bottom are inclusive; does not make the viewport current.
    void Open(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Resize(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetActive();
    void SetZRange(float nearZ, float farZ);
    // Colour and depth (and stencil when wanted), to the current 2D colour.
    void Clear();
    // Bits: 1 depth, 2 colour, 4 stencil.
    void ClearWithFlags(int32_t flags);
    void AddRef() { ++useCount; }
    void DecRef() { --useCount; }

    int32_t right = 0;
    int32_t bottom = 0;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float height = 0.0f;
    int32_t left = 0;
    int32_t top = 0;
    float width = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    int32_t useCount = 0;

private:
    // False (logged) when the device refused the clear.
    bool ClearDevice(uint32_t d3dFlags, int line);
};

} // namespace Quorvane
