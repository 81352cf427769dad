// The placed level's transforms between world and level-local coordinates.
#include "engine/world/bsp/QVBspEntity.h"

#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVSceneMath.h"

namespace Quorvane {
namespace {

// Converts points and directions between the world and a placed level by building matrices from
// its position and rotation on each call. ToLevel and ToWorld add the exchange of y and z around
// these transforms.
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

void Apply(const float* in, float* out, const D3DXMATRIX& m) {
    const D3DXVECTOR3 p(in[0], in[1], in[2]);
    D3DXVECTOR3 q;
    D3DXVec3TransformCoord(&q, &p, &m);
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
}

} // namespace

D3DXMATRIX QVBspEntity::Rotation() const {
    return matrix::RotationYawPitchRoll(rotation.y * kRadiansPerDegree,
                                        rotation.x * kRadiansPerDegree,
                                        rotation.z * kRadiansPerDegree);
}

// Undoes LocalToWorldCoordinates in reverse order. A rotation's transpose is its inverse, so no
// general inversion is needed.
void QVBspEntity::WorldToLocalCoordinates(const float* in, float* out) const {
    Apply(in, out, scene::Translation(-position) * matrix::Transpose(Rotation()));
}

void QVBspEntity::LocalToWorldCoordinates(const float* in, float* out) const {
    Apply(in, out, Rotation() * scene::Translation(position));
}

// A direction has no place, so the position is left out.
void QVBspEntity::NormalToWorldCoordinates(const float* in, float* out) const {
    Apply(in, out, Rotation());
}

// With position (10, 0, 0) and no rotation, (12, 5, 3) becomes (2, 5, 3) and then (2, 3, 5).
D3DXVECTOR3 QVBspEntity::ToLevel(const D3DXVECTOR3& p) const {
    const float in[3] = {p.x, p.y, p.z};
    float out[3];
    WorldToLocalCoordinates(in, out);
    return D3DXVECTOR3(out[0], out[2], out[1]);
}

D3DXVECTOR3 QVBspEntity::ToWorld(const D3DXVECTOR3& p) const {
    const float in[3] = {p.x, p.z, p.y};
    float out[3];
    LocalToWorldCoordinates(in, out);
    return D3DXVECTOR3(out[0], out[1], out[2]);
}

} // namespace Quorvane
