// Geometry helpers of the shadow-map code: a sphere grown around points, a ray
// against a box, light-space cones fitted around boxes, a box transform and the
// frustum of a view-projection matrix with its eight corners.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <vector>

namespace Quorvane {

struct BoundingSphere {
    D3DXVECTOR3 centre;
    float radius = 0.0f;
};

// Smallest coordinates first, largest second.
struct BoundingBox {
    D3DXVECTOR3 minPt;
    D3DXVECTOR3 maxPt;
};

struct ShadowCone {
    D3DXVECTOR3 direction; // unit vector
    D3DXVECTOR3 apex;
    float fovY = 0.0f; // vertical half-angle, radians
    float fovX = 0.0f; // horizontal half-angle, radians
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    D3DXMATRIX view;
};

struct ShadowPlane {
    float a, b, c, d;
};

struct ShadowFrustum {
    // The planes of a view-projection matrix (inside where a·x + b·y + c·z + d
    // ≥ 0) and their common corners. A corner whose three planes do not meet in
    // one point keeps the value it had.
    explicit ShadowFrustum(const D3DXMATRIX* m);

    ShadowPlane planes[6];
    int32_t cornerIndex[6];
    D3DXVECTOR3 corners[8];
};

// Corner i of a box: bit 0 picks the larger x, bit 1 the larger y, bit 2 the
// larger z.
D3DXVECTOR3 BoxCorner(const BoundingBox& box, int i);
// The eight corners of every box, each through the matrix (division by w)
// when there is one.
std::vector<D3DXVECTOR3> BoxCorners(const std::vector<BoundingBox>& boxes, const D3DXMATRIX* m);
// The box around points or around boxes; from nothing, the inverted box
// (1e33, 1e33, 1e33)-(-1e33, -1e33, -1e33).
BoundingBox BoxAroundPoints(const std::vector<D3DXVECTOR3>& points);
BoundingBox BoxAroundBoxes(const std::vector<BoundingBox>& boxes);
void GrowSphereAroundPoints(const std::vector<D3DXVECTOR3>& points, BoundingSphere* sphere);
bool RayHitsBox(const BoundingBox& box, const D3DXVECTOR3& direction, const D3DXVECTOR3& origin,
                float* t);
void FitConeToBoxes(const D3DXVECTOR3& direction, const D3DXVECTOR3& apex, ShadowCone* cone,
                    const std::vector<BoundingBox>& boxes, const D3DXMATRIX* m);
void FitConeToBoxesCentred(const std::vector<BoundingBox>& boxes, ShadowCone* cone,
                           const D3DXMATRIX* m, const D3DXVECTOR3& apex);
void TransformBox(const BoundingBox& box, BoundingBox* out, const D3DXMATRIX* m);

} // namespace Quorvane
