// Trapezoidal shadow maps: seen from the light, the eye frustum is bounded by
// a trapezoid whose near side is the short one, and a perspective turns that
// trapezoid into the square map. The projection centre is placed so that the
// view range up to the focus distance takes 80 % of the map.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVShadowMap.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Quorvane {
namespace {

void TransformAll(std::vector<D3DXVECTOR3>& points, const D3DXMATRIX& m) {
    for (D3DXVECTOR3& p : points) {
        D3DXVec3TransformCoord(&p, &p, &m);
    }
}

// The rotation about z that turns the unit direction (dx, dy) onto +y.
D3DXMATRIX OntoY(float dx, float dy) {
    D3DXMATRIX r = matrix::Scaling(1.0f, 1.0f, 1.0f);
    r._11 = dy;
    r._12 = dx;
    r._21 = -dx;
    r._22 = dy;
    return r;
}

// Corners of a frustum: those with bit 0 clear lie on its near plane.
D3DXVECTOR3 PlaneCentre(const std::vector<D3DXVECTOR3>& corners, int farBit) {
    D3DXVECTOR3 sum;
    for (size_t i = static_cast<size_t>(farBit); i < corners.size(); i += 2) {
        sum += corners[i];
    }
    return sum / 4.0f;
}

// The perspective that takes the trapezoid between the distances eta and
// eta + lambda below its centre (with sides of slope +-0.5) onto the square
// of side 1, the near side at y = -0.5; depth is scaled by eta / distance.
D3DXMATRIX TrapezoidPerspective(float eta, float lambda) {
    const float a = 0.5f + eta / lambda;
    const float b = -eta * (eta + lambda) / lambda;
    return D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -a, 0.0f, -1.0f, 0.0f, 0.0f, eta, 0.0f, 0.0f, b,
                      0.0f, 0.0f);
}

} // namespace

bool QVShadowMap::TrapezoidToSquare(std::vector<D3DXVECTOR3> corners, D3DXMATRIX* out) const {
    const D3DXVECTOR3 nearCentre = PlaneCentre(corners, 0);
    const D3DXVECTOR3 farCentre = PlaneCentre(corners, 1);
    const D3DXVECTOR3 mid = (nearCentre + farCentre) * 0.5f;
    const float dx = nearCentre.x - farCentre.x;
    const float dy = nearCentre.y - farCentre.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 1e-6f)) {
        return false;
    }
    D3DXMATRIX m = matrix::Translation(-mid.x, -mid.y, 0.0f) * OntoY(dx / length, dy / length);
    TransformAll(corners, m);
    float extentX = 0.0f;
    float extentY = 0.0f;
    for (const D3DXVECTOR3& c : corners) {
        extentX = std::max(extentX, std::abs(c.x));
        extentY = std::max(extentY, std::abs(c.y));
    }
    if (!(extentX > 0.0f) || !(extentY > 0.0f)) {
        return false;
    }
    const D3DXMATRIX unit = matrix::Scaling(1.0f / extentX, 1.0f / extentY, 1.0f);
    TransformAll(corners, unit);
    float top = -1e32f;
    float base = 1e32f;
    for (const D3DXVECTOR3& c : corners) {
        top = std::max(top, c.y);
        base = std::min(base, c.y);
    }
    const float lambda = top - base;
    const float delta = tsmDelta * lambda;
    const float eta = lambda * delta * 0.4f / (1.6f * lambda - 2.0f * delta);
    if (!(eta > 0.0f) || !std::isfinite(eta)) {
        return false;
    }
    const float centreY = top + eta;
    float lowSlope = 1e32f;
    float highSlope = -1e32f;
    for (const D3DXVECTOR3& c : corners) {
        const float slope = c.x / (centreY - c.y);
        lowSlope = std::min(lowSlope, slope);
        highSlope = std::max(highSlope, slope);
    }
    const float halfWidth = (highSlope - lowSlope) * 0.5f;
    if (!(halfWidth > 0.0f)) {
        return false;
    }
    D3DXMATRIX shear = matrix::Scaling(1.0f, 1.0f, 1.0f);
    shear._21 = (lowSlope + highSlope) * 0.5f;
    *out = m * unit * matrix::Translation(0.0f, -centreY, 0.0f) * shear *
           matrix::Scaling(0.5f / halfWidth, 1.0f, 1.0f) * TrapezoidPerspective(eta, lambda) *
           matrix::Scaling(2.0f, -2.0f, 1.0f);
    return true;
}

void QVShadowMap::BuildTSMProjectionMatrix() {
    ComputeVirtualCameraParameters();
    D3DXVECTOR3 x;
    D3DXVECTOR3 l;
    D3DXVECTOR3 z;
    if (!LightSpaceAxes(&x, &l, &z)) {
        BuildOrthoShadowProjectionMatrix();
        return;
    }
    D3DXMATRIX basis = Basis(x, z, -l);
    const ShadowFrustum frustum(&eyeProjection);
    const std::vector<D3DXVECTOR3> eyeCorners(std::begin(frustum.corners),
                                              std::end(frustum.corners));
    std::vector<D3DXVECTOR3> corners = eyeCorners;
    TransformAll(corners, basis);
    BoundingBox frustumBox = BoxAroundPoints(corners);
    const BoundingBox casterBox = BoxAroundPoints(BoxCorners(casterBoxes, &basis));
    float zMin = std::min(frustumBox.minPt.z, casterBox.minPt.z);
    float zMax = std::max(frustumBox.maxPt.z, casterBox.maxPt.z);
    if (zMin <= 0.0f) {
        const float shift = 1.0f - zMin;
        basis = basis * matrix::Translation(0.0f, 0.0f, shift);
        corners = eyeCorners;
        TransformAll(corners, basis);
        frustumBox = BoxAroundPoints(corners);
        zMin = 1.0f;
        zMax += shift;
    }
    D3DXMATRIX ortho;
    D3DXMatrixOrthoOffCenterLH(&ortho, frustumBox.minPt.x, frustumBox.maxPt.x, frustumBox.minPt.y,
                               frustumBox.maxPt.y, zMin, zMax);
    TransformAll(corners, ortho);
    D3DXMATRIX trapezoid;
    if (!TrapezoidToSquare(corners, &trapezoid)) {
        BuildOrthoShadowProjectionMatrix();
        return;
    }
    StoreLightViewProj(CropToReceivers(basis * ortho * trapezoid));
}

} // namespace Quorvane
