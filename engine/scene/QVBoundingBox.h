// Bounding volumes of segments and objects: the box with its eight corners and
// their transformed copy, and the sphere that entities cull with.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVCamera;

inline constexpr int32_t kBoxCorners = 8;

class QVBoundingBox {
public:
    QVBoundingBox();

    // Fills the corners, centre, minimum and maximum from the two extremes.
    // Corners 0-3 are the face at the smallest z, 4-7 the face at the largest.
    void SetExtent(const D3DXVECTOR3& low, const D3DXVECTOR3& high);
    // Transforms the first `count` corners by m. Without `clip` all four
    // components are kept; with it the corners are taken as affine points
    // (w left alone) and each gets the clip code of the active camera.
    void Transform(int32_t* clipCodes, int32_t count, const D3DXMATRIX& m, int32_t clip);
    // The point transformed by m as an affine point, and its clip code
    // against the camera.
    static int32_t ClipCode(const D3DXVECTOR3& point, const D3DXMATRIX& m, const QVCamera& camera,
                            D3DXVECTOR3* transformed);
    // The largest distance from the centre to a corner.
    float CalculateRadius() const;
    // The twelve edges of the transformed box as lines in the graphics
    // colour; the transformed corners must be in world space.
    void RenderTransformed() const;

    D3DXVECTOR3 corners[kBoxCorners];
    D3DXVECTOR3 centre;
    D3DXVECTOR3 maximum;
    D3DXVECTOR3 minimum;
    D3DXVECTOR4 transformedCorners[kBoxCorners];
};

class QVBoundingSphere {
public:
    // The centre (w kept at 1 by the owners) times m; the radius follows the
    // scale of m along its first axis.
    void Transform(const D3DXMATRIX& m, QVBoundingSphere* out) const;
    // Grows the sphere to the smallest one that holds both.
    void Merge(const QVBoundingSphere& other);

    D3DXVECTOR4 centre;
    float radius = 0.0f;
};

} // namespace Quorvane
