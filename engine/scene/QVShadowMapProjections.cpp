// The light projections of the single shadow map for a directional light over
// the eye view, built from eye-space boxes of casters and receivers: a plain
// orthographic fit, perspective shadow maps (the light in the post-perspective
// space of a virtual eye camera), light-space perspective shadow maps and
// trapezoidal shadow maps. A result that is not finite is never stored.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVShadowMap.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// Half height of the fixed view box at depth 800 (a 60 degree view).
constexpr float kViewBoxHalfHeight = 461.880219f;
constexpr float kViewFov = 1.0471976f;
const BoundingBox kUnitBox{D3DXVECTOR3(-1.0f, -1.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f)};
const D3DXVECTOR3 kUnitBoxCentre(0.0f, 0.0f, 0.5f);

// When the direction lies within about 8 degrees of the y axis, +z replaces +y as up, since an up
// vector parallel to the view would leave the look-at matrix without a sideways axis. The two
// points must differ.
D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
    const D3DXVECTOR3 direction = at - eye;
    const D3DXVECTOR3 up = std::abs(direction.y) > 0.99f * D3DXVec3Length(&direction)
                               ? D3DXVECTOR3(0.0f, 0.0f, 1.0f)
                               : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    D3DXMATRIX m;
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    return m;
}

bool Finite(const D3DXMATRIX& m) {
    for (const auto& row : m.m) {
        for (const float v : row) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return true;
}

// Scales and moves x and y so that [minX, maxX] x [minY, maxY] fills the map.
D3DXMATRIX Crop(float minX, float maxX, float minY, float maxY) {
    const float sx = 2.0f / (maxX - minX);
    const float sy = 2.0f / (maxY - minY);
    D3DXMATRIX k = matrix::Scaling(sx, sy, 1.0f);
    // The offset brings the middle of the range to 0 after scaling: for x from 0 to 1, sx is 2 and
    // _41 is -1, so 0 lands on -1 and 1 on 1. The ranges must not be empty, which CropToReceivers
    // checks first.
    k._41 = -0.5f * (minX + maxX) * sx;
    k._42 = -0.5f * (minY + maxY) * sy;
    return k;
}

} // namespace

// Builders work in eye space, so the light's direction is turned by the eye view without its
// translation, then brought to unit length. They place the light along +d, so the vector points
// towards it.
D3DXVECTOR3 QVShadowMap::EyeLightDirection() const {
    D3DXVECTOR3 d;
    D3DXVec3TransformNormal(&d, &lightDirection, &eyeViewMatrix);
    D3DXVec3Normalize(&d, &d);
    return d;
}

// Takes a matrix that starts in eye space and puts the eye view in front, so lightViewProj starts
// in world space. On failure the previous lightViewProj stays in use.
bool QVShadowMap::StoreLightViewProj(const D3DXMATRIX& transform) {
    const D3DXMATRIX result = eyeViewMatrix * transform;
    if (!Finite(result)) {
        QV.LogMessage(QV_LOG_WARNING, "Shadow map: degenerate light projection left unchanged");
        return false;
    }
    lightViewProj = result;
    return true;
}

D3DXMATRIX QVShadowMap::CropToReceivers(const D3DXMATRIX& transform) const {
    if (!unitCubeClip || receiverBoxes.empty()) {
        return transform;
    }
    BoundingBox b = BoxAroundPoints(BoxCorners(receiverBoxes, &transform));
    // Clamping to the map keeps the crop from zooming out: receivers spanning -0.25 to 3 in x give
    // -0.25 to 1.
    const float minX = std::clamp(b.minPt.x, -1.0f, 1.0f);
    const float maxX = std::clamp(b.maxPt.x, -1.0f, 1.0f);
    const float minY = std::clamp(b.minPt.y, -1.0f, 1.0f);
    const float maxY = std::clamp(b.maxPt.y, -1.0f, 1.0f);
    // Receivers wholly beside the map clamp to a single edge, for example 1 to 1, and Crop would
    // divide by zero. The uncropped transform is used then.
    if (!std::isnormal(maxX - minX) || !std::isnormal(maxY - minY)) {
        return transform;
    }
    return transform * Crop(minX, maxX, minY, maxY);
}

// Also the fallback of the light-space and trapezoidal builders when the light runs along the view
// axis. The receivers set the width, height and far plane, while the casters set the near plane.
void QVShadowMap::BuildOrthoShadowProjectionMatrix() {
    ComputeVirtualCameraParameters();
    const D3DXVECTOR3 d = EyeLightDirection();
    const float a = aspect * 1.04719758f;
    BoundingBox receivers = unitCubeClip && !receiverBoxes.empty()
                                ? BoxAroundBoxes(receiverBoxes)
                                : BoundingBox{D3DXVECTOR3(-a * 800.0f, -837.758057f, 1.0f),
                                              D3DXVECTOR3(a * 800.0f, 837.758057f, 800.0f)};
    // Without casters the light stands at the far side of the receivers.
    BoundingBox casters = casterBoxes.empty() ? receivers : BoxAroundBoxes(casterBoxes);
    const D3DXVECTOR3 centre = (receivers.minPt + receivers.maxPt) * 0.5f;
    // Only the light's direction matters to an orthographic view: a ray that
    // misses the casters still places the light off the centre.
    float t = 0.0f;
    // A t of 0 would put the eye on its own target and break LookAt; 0.5 places it one unit away.
    if (!RayHitsBox(casters, d, centre, &t) || !(t > 0.0f)) {
        t = 0.5f;
    }
    const D3DXMATRIX look = LookAt(centre + d * (2.0f * t), centre);
    TransformBox(receivers, &receivers, &look);
    TransformBox(casters, &casters, &look);
    D3DXMATRIX ortho;
    // Starting depth at the nearest caster keeps casters that stand between the light and the
    // receivers. Nothing behind the farthest receiver can shadow one, so depth ends there.
    D3DXMatrixOrthoOffCenterLH(&ortho, receivers.minPt.x, receivers.maxPt.x, receivers.minPt.y,
                               receivers.maxPt.y, casters.minPt.z, receivers.maxPt.z);
    StoreLightViewProj(look * ortho);
}

// Builds the eye camera whose post-perspective space the PSM works in. With slideBack it may move
// the camera back and shift the members zNear and zFar to match, so view, projection and those
// members belong together; a second call on shifted planes could pair them with an unmoved view.
D3DXMATRIX QVShadowMap::VirtualCamera(D3DXMATRIX* view) {
    D3DXMATRIX projection;
    if (!slideBack) {
        *view = Identity();
        D3DXMatrixPerspectiveFovLH(&projection, kViewFov, aspect, zNear, zFar);
        return projection;
    }
    float s = 0.0f;
    // zFar / (zFar - zNear) is the post-perspective depth of infinity. Sliding back by s raises it
    // to minInfinityZ: with planes 1 and 101 and a minimum of 1.5, s is about 49, the planes
    // become 50 and 150, and 150 / 100 is 1.5.
    if (minInfinityZ >= zFar / (zFar - zNear)) {
        s = minInfinityZ * (zFar - zNear) - zFar + 0.0001f;
        slideBackDistance = s;
        zNear += s;
        zFar += s;
    }
    *view = matrix::Translation(0.0f, 0.0f, s);
    // Half angles that still span the fixed view box at depth 800 after the camera has moved back
    // by s.
    float hx = std::atan(aspect * kViewBoxHalfHeight / (s + 800.0f));
    float hy = std::atan(kViewBoxHalfHeight / (s + 800.0f));
    if (unitCubeClip && !receiverBoxes.empty()) {
        ShadowCone cone;
        FitConeToBoxes(D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), &cone,
                       receiverBoxes, view);
        hx = cone.fovX;
        hy = cone.fovY;
    }
    D3DXMatrixPerspectiveLH(&projection, 2.0f * std::tan(hx) * zNear, 2.0f * std::tan(hy) * zNear,
                            zNear, zFar);
    return projection;
}

// The light stays a direction in post-perspective space: an orthographic
// view of the unit box along it.
D3DXMATRIX QVShadowMap::PostPerspectiveOrtho(const D3DXVECTOR3& direction) {
    D3DXVECTOR3 d;
    D3DXVec3Normalize(&d, &direction);
    float t = 0.0f;
    // The centre lies inside the box, so twice the distance to a face puts the eye outside: along
    // +x a hit at 1 gives an eye at x = 2.
    RayHitsBox(kUnitBox, d, kUnitBoxCentre, &t);
    const D3DXMATRIX look = LookAt(kUnitBoxCentre + d * (2.0f * t), kUnitBoxCentre);
    BoundingBox b;
    TransformBox(kUnitBox, &b, &look);
    D3DXMATRIX ortho;
    D3DXMatrixOrthoOffCenterLH(&ortho, b.minPt.x, b.maxPt.x, b.minPt.y, b.maxPt.y, b.minPt.z,
                               b.maxPt.z);
    ppNear = b.minPt.z;
    ppFar = b.maxPt.z;
    return look * ortho;
}

// The light point behind the eye: a projection from -d to d that keeps the
// receivers in front of it.
D3DXMATRIX QVShadowMap::PostPerspectiveBehind(const D3DXVECTOR3& light,
                                              const D3DXMATRIX& toPostPerspective) {
    ShadowCone cone;
    ReceiverCone(light, toPostPerspective, &cone);
    // The lower bound keeps -d and d apart, as the projection divides by their difference.
    const float d = std::max(0.3f * cone.farPlane, 0.001f);
    ppNear = -d;
    ppFar = d;
    D3DXMATRIX projection;
    // The negative width and near plane cancel in the x and y scales, so the image is not
    // mirrored. Depth becomes 0.5 + d / (2z): for d = 2, z = 4 gives 0.75 and z = 8 gives 0.625.
    // Depth falls with distance, which is why shadowTestInverted is set for this case.
    D3DXMatrixPerspectiveLH(&projection, 2.0f * std::tan(cone.fovX) * -d,
                            2.0f * std::tan(cone.fovY) * -d, -d, d);
    return cone.view * projection;
}

// Handles a light that lands at a finite point with positive w. Its view is fitted to the
// receivers if clipping is on, otherwise to the whole unit box.
D3DXMATRIX QVShadowMap::PostPerspectiveInFront(const D3DXVECTOR3& light,
                                               const D3DXMATRIX& toPostPerspective) {
    D3DXMATRIX view;
    float fov = 0.0f;
    float aspectRatio = 1.0f;
    float nearZ = 0.0f;
    float farZ = 0.0f;
    if (unitCubeClip && !receiverBoxes.empty()) {
        ShadowCone cone;
        ReceiverCone(light, toPostPerspective, &cone);
        view = cone.view;
        fov = 2.0f * cone.fovY;
        aspectRatio = std::tan(cone.fovX) / std::tan(cone.fovY);
        farZ = cone.farPlane;
        // Pulling the near plane in to 60 % of the nearest receiver's distance leaves depth range
        // for casters in front of it.
        nearZ = 0.6f * cone.nearPlane;
    } else {
        view = LookAt(light, kUnitBoxCentre);
        const D3DXVECTOR3 toCentre = kUnitBoxCentre - light;
        const float r = D3DXVec3Length(&toCentre);
        // 1.5 is the half diagonal of the unit box, sqrt(1 + 1 + 0.25). The planes below lie 3
        // either side of its centre: r = 10 gives 7 to 13, while r = 2 would give -1 and is raised
        // to 0.001.
        fov = 2.0f * std::atan(1.5f / r);
        nearZ = std::max(r - 3.0f, 0.001f);
        farZ = r + 3.0f;
    }
    nearZ = std::max(nearZ, 0.001f);
    ppNear = nearZ;
    ppFar = farZ;
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, fov, aspectRatio, nearZ, farZ);
    return view * projection;
}

void QVShadowMap::ReceiverCone(const D3DXVECTOR3& light, const D3DXMATRIX& toPostPerspective,
                               ShadowCone* cone) const {
    if (unitCubeClip && !receiverBoxes.empty()) {
        FitConeToBoxesCentred(receiverBoxes, cone, &toPostPerspective, light);
    } else {
        // The unit box is already in post-perspective space, so it must not go through
        // toPostPerspective again.
        const D3DXMATRIX identity = Identity();
        FitConeToBoxesCentred({kUnitBox}, cone, &identity, light);
    }
}

// VirtualCamera has to follow ComputeVirtualCameraParameters, since it reads and may shift zNear
// and zFar. The sign and size of the light's w then choose one of three projections.
void QVShadowMap::BuildPSMProjectionMatrix() {
    ComputeVirtualCameraParameters();
    D3DXMATRIX virtualView;
    const D3DXMATRIX projection = VirtualCamera(&virtualView);
    const D3DXMATRIX toPostPerspective = virtualView * projection;
    const D3DXVECTOR3 l = EyeLightDirection();
    // The light direction as a direction (w = 0) in post-perspective space.
    D3DXVECTOR3 xyz;
    D3DXVec3TransformNormal(&xyz, &l, &projection);
    const float w = l.x * projection._14 + l.y * projection._24 + l.z * projection._34;
    shadowTestInverted = w < 0.0f ? 1 : 0;
    D3DXMATRIX light;
    // Dividing by a tiny w throws the light point far away: w = 0.0005 would put it some 2000
    // units off. The light is treated as parallel instead.
    if (std::abs(w) <= 0.001f) {
        light = PostPerspectiveOrtho(xyz);
    } else if (w < 0.0f) {
        light = PostPerspectiveBehind(xyz / w, toPostPerspective);
    } else {
        light = PostPerspectiveInFront(xyz / w, toPostPerspective);
    }
    StoreLightViewProj(toPostPerspective * light);
}

// Builds unit axes from the light and the view axis. On false the outputs may be half written, so
// callers switch to the orthographic fit. For a light straight up in eye space, l = (0, 1, 0), x
// is (-1, 0, 0) and z is (0, 0, 1).
bool QVShadowMap::LightSpaceAxes(D3DXVECTOR3* x, D3DXVECTOR3* l, D3DXVECTOR3* z) const {
    // Near +-1 the cross product below almost vanishes, and so does the sine that
    // BuildLSPSMProjectionMatrix divides by.
    if (std::abs(cosGamma) >= 0.999f) {
        return false;
    }
    *l = EyeLightDirection();
    const D3DXVECTOR3 back(0.0f, 0.0f, -1.0f);
    D3DXVec3Cross(x, l, &back);
    const float length = D3DXVec3Length(x);
    if (!(length > 1e-6f)) {
        return false;
    }
    *x = *x / length;
    D3DXVec3Cross(z, l, x);
    return true;
}

// With row vectors the columns act as axes: a point p becomes (p.a, p.b, p.c).
D3DXMATRIX QVShadowMap::Basis(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
    return D3DXMATRIX(a.x, b.x, c.x, 0.0f, a.y, b.y, c.y, 0.0f, a.z, b.z, c.z, 0.0f, 0.0f, 0.0f,
                      0.0f, 1.0f);
}

void QVShadowMap::BuildLSPSMProjectionMatrix() {
    ComputeVirtualCameraParameters();
    D3DXVECTOR3 x;
    D3DXVECTOR3 l;
    D3DXVECTOR3 z;
    if (!LightSpaceAxes(&x, &l, &z)) {
        BuildOrthoShadowProjectionMatrix();
        return;
    }
    const D3DXMATRIX basis = Basis(x, l, z);
    // Casters are bounded along with the eye frustum, so those outside the view still reach the
    // map. The frustum's corners also keep the list from being empty.
    std::vector<D3DXVECTOR3> points = BoxCorners(casterBoxes, &basis);
    const ShadowFrustum frustum(&eyeProjection);
    for (const D3DXVECTOR3& corner : frustum.corners) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &corner, &basis);
        points.push_back(p);
    }
    const BoundingBox q = BoxAroundPoints(points);
    // The mean of two near distances, one from zNear and zFar and one from a fixed range of 1 to
    // 800, each divided by the sine of gamma. With planes 1 and 800 and a sine of 1 this gives
    // about 29.4.
    nOpt = ((zNear + std::sqrt(zNear * zFar)) + (1.0f + std::sqrt(800.0f))) /
               (2.0f * std::sqrt(1.0f - cosGamma * cosGamma)) +
           0.1f;
    // A weight of 0 gives n = 0.1, the strongest perspective; 1 gives nOpt. Larger values flatten
    // it towards an orthographic view.
    const float n = (nOpt - 0.1f) * nOptWeight + 0.1f;
    // The centre sits n before the lowest z, so v.z below is at least about n and the slopes do
    // not divide by zero.
    const D3DXVECTOR3 centre((q.minPt.x + q.maxPt.x) * 0.5f, (q.minPt.y + q.maxPt.y) * 0.5f,
                             q.minPt.z - n);
    float slopeX = 0.0f;
    float slopeY = 0.0f;
    float depth = 0.0f;
    for (const D3DXVECTOR3& p : points) {
        const D3DXVECTOR3 v = p - centre;
        slopeX = std::max(slopeX, std::abs(v.x / v.z));
        slopeY = std::max(slopeY, std::abs(v.y / v.z));
        depth = std::max(depth, v.z);
    }
    D3DXMATRIX perspective;
    D3DXMatrixPerspectiveLH(&perspective, 2.0f * n * slopeX, 2.0f * n * slopeY, n, depth);
    // The perspective's depth becomes the map's y and the light's axis its depth.
    const D3DXMATRIX swap(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                          0.0f, -0.5f, 1.5f, 1.0f);
    D3DXMATRIX ortho;
    // After the swap y spans -0.5 to 0.5 and depth 0.5 to 2.5, which this box stretches to the
    // full map. The side towards the light, y = 1 before the swap, gets depth 0.
    D3DXMatrixOrthoLH(&ortho, 2.0f, 1.0f, 0.5f, 2.5f);
    const D3DXMATRIX transform =
        basis * matrix::Translation(-centre.x, -centre.y, -centre.z) * perspective * swap * ortho;
    StoreLightViewProj(CropToReceivers(transform));
}

} // namespace Quorvane
