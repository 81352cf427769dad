#include "engine/world/collision/QVCylinder.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// A contact stops the move this far (as a fraction) before it.
constexpr float kStandOff = 0.001f;
// An overlapping cylinder is held only when it moves at least this much
// toward the axis (the dot product of its move with its offset).
constexpr float kTowardAxis = -0.1f;
// Moves shorter than this (squared) have no side contact of their own.
constexpr float kStill = 1e-8f;

// The part of the move [entry, exit] during which the two cylinders overlap
// in height; meeting the top or bottom face sets the normal. Moves that stay
// wholly above or below are refused before, so a start above the top (or
// below the bottom) always reaches it.
struct HeightSpan {
    float entry = 0.0f;
    float exit = 1.0f;
};

HeightSpan OverlapInHeight(float top, float bottom, const D3DXVECTOR3& start,
                           const D3DXVECTOR3& end, const QVCylinder& moving, D3DXVECTOR3* normal) {
    HeightSpan span;
    const float rise = end.y - start.y;
    if (start.y + moving.bottom > top) {
        const float landing = (top - start.y - moving.bottom) / rise;
        if (landing > 0.0f) {
            span.entry = landing;
            *normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        }
    } else if (start.y + moving.bottom < top && end.y + moving.bottom > top) {
        span.exit = std::min(1.0f, (top - start.y - moving.bottom) / rise);
    }
    if (start.y + moving.top < bottom) {
        const float rising = (bottom - start.y - moving.top) / rise;
        if (rising > span.entry) {
            *normal = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
            span.entry = rising;
        }
    } else if (start.y + moving.top > bottom && end.y + moving.top < bottom) {
        span.exit = std::min(span.exit, (bottom - start.y - moving.top) / rise);
    }
    return span;
}

D3DXVECTOR3 Outward(float x, float z) {
    D3DXVECTOR3 out(x, 0.0f, z);
    D3DXVec3Normalize(&out, &out);
    return out;
}

// The move seen from above: the start's offset f from the axis and the move
// k meet the sum of the radii R where |f + k s|^2 = R^2, that is
// n s^2 + l s + j = 0.
struct SideQuadratic {
    SideQuadratic(const D3DXVECTOR3& start, const D3DXVECTOR3& end, const D3DXVECTOR3& axis,
                  float reach)
        : fx(start.x - axis.x), fz(start.z - axis.z), kx(end.x - start.x), kz(end.z - start.z),
          j(fx * fx + fz * fz - reach * reach), l(2.0f * (kx * fx + kz * fz)), n(kx * kx + kz * kz),
          discriminant(l * l - 4.0f * n * j) {}

    float fx, fz, kx, kz, j, l, n, discriminant;
};

// Whether the side is met while the heights overlap; the entry moves to the
// side contact when that comes later, with the side's normal.
bool MeetSide(const SideQuadratic& q, HeightSpan* span, D3DXVECTOR3* normal) {
    if (q.n < kStill) {
        return q.j <= 0.0f;
    }
    const float root = std::sqrt(q.discriminant);
    const float first = (-q.l - root) / (2.0f * q.n);
    const float last = std::min(span->exit, (root - q.l) / (2.0f * q.n));
    if (span->entry < first) {
        *normal = Outward(q.fx + q.kx * first, q.fz + q.kz * first);
        span->entry = first;
    }
    return span->entry < last;
}

} // namespace

bool QVCylinder::CollisionCheck(const D3DXVECTOR3* start, D3DXVECTOR3* end,
                                const QVCylinder* moving, D3DXVECTOR3* normal,
                                float* fraction) const {
    *fraction = 1.0f;
    const float upper = centre.y + top;
    const float lower = centre.y + bottom;
    if ((start->y + moving->bottom > upper && end->y + moving->bottom > upper) ||
        (lower > start->y + moving->top && lower > end->y + moving->top)) {
        return false;
    }
    HeightSpan span = OverlapInHeight(upper, lower, *start, *end, *moving, normal);
    if (span.entry >= span.exit) {
        return false;
    }
    const SideQuadratic side(*start, *end, centre, radius + moving->radius);
    if (side.j < 1.0f && start->y > lower - moving->top && start->y < upper - moving->bottom) {
        // Already overlapping: held only while moving toward the axis.
        if (side.kx * side.fx + side.kz * side.fz >= kTowardAxis) {
            return false;
        }
        *normal = Outward(side.fx, side.fz);
        *fraction = 0.0f;
        return true;
    }
    if (side.discriminant < 0.0f || !MeetSide(side, &span, normal)) {
        return false;
    }
    const float kept = std::clamp(span.entry - kStandOff, 0.0f, 1.0f);
    *end = *start + (*end - *start) * kept;
    *fraction = kept;
    return true;
}

} // namespace Quorvane
