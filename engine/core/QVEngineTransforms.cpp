// The hub's matrix operations, the world, view and projection transforms,
// user clip planes and N-patch tessellation.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"

namespace Quorvane {

namespace {

// Callers give angles in degrees while the rotation takes radians: 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr int32_t kClipPlanes = 6;

} // namespace

void QVEngine::MatrixIdentity(D3DXMATRIX* m) {
    D3DXMatrixIdentity(m);
}

void QVEngine::MatrixTranslate(D3DXMATRIX* m, const D3DXVECTOR3* v) {
    *m = matrix::Translation(v->x, v->y, v->z);
}

void QVEngine::MatrixScale(D3DXMATRIX* m, const D3DXVECTOR3* v) {
    *m = matrix::Scaling(v->x, v->y, v->z);
}

// Yaw turns about y, pitch about x and roll about z, which is why y is passed before x.
void QVEngine::MatrixRotate(D3DXMATRIX* m, const D3DXVECTOR3* degrees) {
    *m =
        matrix::RotationYawPitchRoll(degrees->y * kDegreesToRadians, degrees->x * kDegreesToRadians,
                                     degrees->z * kDegreesToRadians);
}

// The operands are swapped, so the result is b times a. With Direct3D's row vectors, b acts on a
// point first and a second.
void QVEngine::MatrixMultiply(const D3DXMATRIX* a, const D3DXMATRIX* b, D3DXMATRIX* out) {
    D3DXMatrixMultiply(out, b, a);
}

void QVEngine::MatrixTranspose(const D3DXMATRIX* source, D3DXMATRIX* destination) {
    *destination = matrix::Transpose(*source);
}

void QVEngine::MatrixInvert(const D3DXMATRIX* source, D3DXMATRIX* destination) {
    matrix::Inverse(*source, *destination);
}

void QVEngine::SetWorldTransform(const D3DXMATRIX* m) {
    worldTransform = *m;
    if (device) {
        device->SetTransform(D3DTS_WORLD, &worldTransform);
    }
}

void QVEngine::SetViewTransform(const D3DXMATRIX* m) {
    viewTransform = *m;
    // The product is kept ready for other code and is rebuilt by both the view and the projection
    // setter, so they may be called in either order. The world matrix is not part of it.
    viewProjection = viewTransform * projectionTransform;
    if (device) {
        device->SetTransform(D3DTS_VIEW, &viewTransform);
    }
}

void QVEngine::SetProjectionTransform(const D3DXMATRIX* m) {
    projectionTransform = *m;
    viewProjection = viewTransform * projectionTransform;
    if (device) {
        device->SetTransform(D3DTS_PROJECTION, &projectionTransform);
    }
}

// With the flag, the world-space plane is carried into clip space, which
// the programmable pipeline clips in.
void QVEngine::SetClipPlane(int32_t index, const float* plane, int32_t transform) {
    float out[4] = {plane[0], plane[1], plane[2], plane[3]};
    // A plane moves by the inverse transpose of the matrix that moves points, first for the view
    // and then for the projection. A view that shifts points by +5 in z turns (0, 0, 1, -2) into
    // (0, 0, 1, -7). A matrix without an inverse skips its step.
    if (transform) {
        D3DXMATRIX inverse;
        matrix::PlaneNormalize(out, out);
        if (matrix::Inverse(viewTransform, inverse)) {
            matrix::PlaneTransform(out, matrix::Transpose(inverse), out);
        }
        if (matrix::Inverse(projectionTransform, inverse)) {
            matrix::PlaneTransform(out, matrix::Transpose(inverse), out);
        }
    }
    if (device) {
        device->SetClipPlane(static_cast<DWORD>(index), out);
    }
}

void QVEngine::EnableClipPlane(int32_t index, int32_t on) {
    if (index < 0 || index >= kClipPlanes) {
        return;
    }
    clipPlaneEnabled[index] = on;
    // The device takes all the planes in one mask, so it is rebuilt from the stored flags at each
    // change: planes 0 and 2 on give 1 | 4 = 5.
    DWORD mask = 0;
    for (int32_t i = 0; i < kClipPlanes; ++i) {
        mask |= clipPlaneEnabled[i] ? 1u << i : 0u;
    }
    SetRenderState(D3DRS_CLIPPLANEENABLE, mask);
}

void QVEngine::SetTessellationParameters(int32_t segments, int32_t positionDegree,
                                         int32_t normalDegree) {
    // Direct3D 9 turns N-patches off for a segment count below 1, so passing 0 disables them.
    if (device) {
        device->SetNPatchMode(static_cast<float>(segments));
    }
    SetRenderState(D3DRS_POSITIONDEGREE, static_cast<DWORD>(positionDegree));
    SetRenderState(D3DRS_NORMALDEGREE, static_cast<DWORD>(normalDegree));
}

} // namespace Quorvane
