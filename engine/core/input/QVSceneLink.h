// The two scene objects that input motion, sound and the vertex transform reach:
// the camera (its position, view direction, up vector, pitch and yaw, roll,
// clip distances) and the entity
// (rotated whole or by segment). The scene library owns these classes; until
// it lands they hold only what this code reads and changes.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane {

class QVCamera {
public:
    D3DXVECTOR3 position;
    D3DXVECTOR3 viewDirection{0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 upVector{0.0f, 1.0f, 0.0f};
    float rotation[2] = {0.0f, 0.0f}; // pitch, yaw in degrees
    float roll = 0.0f;                // degrees about the view direction
    float farClip = 65535.0f;
    float nearClip = 10.0f;
};

class QVEntity {
public:
    explicit QVEntity(int32_t segments = 0) : segmentRotations(static_cast<size_t>(segments)) {}
    virtual ~QVEntity() = default;

    // Adds the angles (degrees) to the entity's rotation.
    virtual void Rotate(D3DXVECTOR3 angles) { rotation += angles; }
    // Adds the angles to one segment's rotation; an unknown segment is ignored.
    void RotateSegment(int32_t segment, const D3DXVECTOR3& angles);
    // The number of segments of the object the entity shows.
    int32_t SegmentCount() const { return static_cast<int32_t>(segmentRotations.size()); }

    D3DXVECTOR3 rotation;
    std::vector<D3DXVECTOR3> segmentRotations;
};

} // namespace Quorvane
