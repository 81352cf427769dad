/*
 * Builds the box and sphere that bound segments and objects, and moves them through matrices.
 * SetExtent lays out the box corners, Transform turns them into a separate transformed copy, and
 * RenderTransformed draws that copy, so the three have to run in this order. Clip codes are
 * measured against the hub's active camera. The sphere needs only its own centre and radius.
 */
#include "engine/scene/QVBoundingBox.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVLineList.h"
#include "engine/scene/QVCamera.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

D3DXVECTOR4 Transform4(const D3DXVECTOR4& v, const D3DXMATRIX& m) {
    return D3DXVECTOR4(v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41,
                       v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
                       v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43,
                       v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44);
}

float Distance3(const D3DXVECTOR4& a, const D3DXVECTOR4& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The corner order of the line strip that passes over all twelve edges.
constexpr int32_t kEdgeStrip[16] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 5, 1, 2, 6, 7, 3};

} // namespace

QVBoundingBox::QVBoundingBox() : centre(0.0f, 0.0f, 0.0f) {}

void QVBoundingBox::SetExtent(const D3DXVECTOR3& low, const D3DXVECTOR3& high) {
    corners[0] = D3DXVECTOR3(low.x, low.y, low.z);
    corners[1] = D3DXVECTOR3(high.x, low.y, low.z);
    corners[2] = D3DXVECTOR3(high.x, high.y, low.z);
    corners[3] = D3DXVECTOR3(low.x, high.y, low.z);
    // Corner i + 4 differs from corner i in z alone; kEdgeStrip counts on this pairing for the
    // edges between the two faces.
    for (int32_t i = 0; i < 4; ++i) {
        corners[i + 4] = D3DXVECTOR3(corners[i].x, corners[i].y, high.z);
    }
    centre = low + (high - low) * 0.5f;
    maximum = high;
    minimum = low;
}

void QVBoundingBox::Transform(int32_t* clipCodes, int32_t count, const D3DXMATRIX& m,
                              int32_t clip) {
    // A count of 12 becomes 8 and a negative one 0, which keeps the loop inside both corner
    // arrays.
    count = std::clamp(count, 0, kBoxCorners);
    const QVCamera* camera = QV.activeCamera;
    if (clip && (!camera || !clipCodes)) {
        QV.LogMessage(QV_LOG_ERROR, "QVBoundingBox::Transform: clip codes need an active camera");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!clip) {
            D3DXVec3Transform(&transformedCorners[i], &corners[i], &m);
            continue;
        }
        D3DXVECTOR3 p;
        clipCodes[i] = ClipCode(corners[i], m, *camera, &p);
        transformedCorners[i].x = p.x;
        transformedCorners[i].y = p.y;
        transformedCorners[i].z = p.z;
    }
}

int32_t QVBoundingBox::ClipCode(const D3DXVECTOR3& point, const D3DXMATRIX& m,
                                const QVCamera& camera, D3DXVECTOR3* transformed) {
    D3DXVECTOR3& p = *transformed;
    QV.math.Transform(&p, &point, &m);
    // The transformed point is already written here, so the caller gets it in either case. With a
    // near clip of 10, z = 9.5 ends with 0x20 while z = 10 goes on to the full check.
    if (camera.nearClip > p.z) {
        return 0x20;
    }
    QV_VERTEX_DATA data{};
    data.cameraX = p.x;
    data.cameraY = p.y;
    data.cameraZ = p.z;
    QV.math.clipcheck_nodiv(&data, &camera.farClip);
    return data.clipFlags;
}

float QVBoundingBox::CalculateRadius() const {
    float radius = 0.0f;
    for (const D3DXVECTOR3& corner : corners) {
        const D3DXVECTOR3 offset = corner - centre;
        radius = std::max(radius, D3DXVec3Length(&offset));
    }
    return radius;
}

void QVBoundingBox::RenderTransformed() const {
    QVLineList lines(16, true);
    const uint32_t colour = QV.graphics.color;
    lines.SetColor(static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                   static_cast<uint8_t>(colour >> 8));
    // Sixteen points make fifteen lines for twelve edges: 1-2, 4-5 and 6-7 are passed twice to
    // keep the strip unbroken.
    for (int32_t i = 0; i < 16; ++i) {
        const D3DXVECTOR4& corner = transformedCorners[kEdgeStrip[i]];
        const D3DXVECTOR3 point(corner.x, corner.y, corner.z);
        lines.SetVertex(i, &point);
    }
    lines.Render();
}

void QVBoundingSphere::Transform(const D3DXMATRIX& m, QVBoundingSphere* out) const {
    // Both points are computed before anything is written, so out may be this same sphere. A
    // radius of 3 under a uniform scale of 2 is measured as 6.
    const D3DXVECTOR4 moved = Transform4(centre, m);
    const D3DXVECTOR4 edge =
        Transform4(D3DXVECTOR4(centre.x + radius, centre.y, centre.z, centre.w), m);
    out->centre = moved;
    out->radius = Distance3(edge, moved);
}

void QVBoundingSphere::Merge(const QVBoundingSphere& other) {
    const float d = Distance3(centre, other.centre);
    const float r1 = radius;
    const float r2 = other.radius;
    if (d - r2 >= -r1 && r1 >= d + r2) {
        return;
    }
    if (d - r2 <= -r1 && d + r2 >= r1) {
        *this = other;
        return;
    }
    // The smallest sphere around both: its diameter spans the two far sides.
    const float merged = (r1 + d + r2) * 0.5f;
    // d is not 0 here, because for concentric spheres one of the two tests above holds. With radii
    // 2 and 4 at distance 10, merged is 8 and along 0.6: the centre moves 6 and the sphere reaches
    // from -2 to 14 on the line through both centres.
    const float along = (merged - r1) / d;
    centre = D3DXVECTOR4(centre.x + (other.centre.x - centre.x) * along,
                         centre.y + (other.centre.y - centre.y) * along,
                         centre.z + (other.centre.z - centre.z) * along, 1.0f);
    radius = merged;
}

} // namespace Quorvane
