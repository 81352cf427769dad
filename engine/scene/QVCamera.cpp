/*
 * Turns a camera's stored pose and lens values into the matrices and frustum planes the engine
 * draws and culls with. Animate and the setters change only the camera's own fields; SetActive
 * then builds the view matrix, publishes view and projection through the hub, and derives the
 * planes from both. Anything changed after that stays unseen until SetActive runs again.
 */
#include "engine/scene/QVCamera.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVSceneMath.h"

#include <cmath>

namespace Quorvane {
namespace {

// Column k (1 to 4) of m as a plane.
QVPlane Column(const D3DXMATRIX& m, int k) {
    QVPlane p;
    p.a = m(0, k - 1);
    p.b = m(1, k - 1);
    p.c = m(2, k - 1);
    p.d = m(3, k - 1);
    return p;
}

QVPlane Sum(const QVPlane& x, const QVPlane& y, float sign) {
    QVPlane p;
    p.a = x.a + sign * y.a;
    p.b = x.b + sign * y.b;
    p.c = x.c + sign * y.c;
    p.d = x.d + sign * y.d;
    return p;
}

} // namespace

QVCamera::QVCamera() {
    name.clear();
}

QVCamera::~QVCamera() {
    if (QV.activeCamera == this) {
        QV.activeCamera = nullptr;
    }
}

// Uses the direction left by the last view build, so a new target or rotation steers this only
// after SetActive. In mode 0 the target stays put, as the next build computes it afresh.
void QVCamera::Dolly(float d) {
    position += direction * d;
    if (mode == QV_CAMERA_TARGET) {
        target += direction * d;
    }
}

void QVCamera::Animate(long frame) {
    if (keyframes.GetNumKeys() == 0) {
        return;
    }
    const int32_t last = keyframes.GetMaxFrame();
    int32_t t = static_cast<int32_t>(frame);
    // With a last frame of 100, frame 250 becomes 50 when looping and 100 otherwise. The last > 0
    // test also keeps the modulo from dividing by zero.
    if (t > last && last > 0) {
        t = (loop & 1) ? t % last : last;
    }
    int32_t k0 = 0;
    int32_t k1 = 0;
    keyframes.GetInterpolateKeys(t, &keyHint, &k0, &k1);
    keyframes.Interpolate(this, t, k0, k1, &position, &target, &fieldOfView, &roll);
}

void QVCamera::BuildViewMatrix() {
    if (mode == QV_CAMERA_TARGET) {
        D3DXMatrixLookAtLH(&viewMatrix, &position, &target, &up);
        const D3DXVECTOR3 ahead = target - position;
        D3DXVec3Normalize(&direction, &ahead);
        return;
    }
    if (mode != QV_CAMERA_ROTATION) {
        return;
    }
    // The scaling stretches the unit forward vector, so the target lands exactly distance units
    // from the eye.
    const D3DXMATRIX reach =
        scene::YawPitchRoll(rotation) * matrix::Scaling(distance, distance, distance);
    D3DXVECTOR3 ahead;
    const D3DXVECTOR3 forward(0.0f, 0.0f, -1.0f);
    QV.math.Transform(&ahead, &forward, &reach);
    target = position + ahead;
    const D3DXVECTOR3 toTarget = target - position;
    D3DXVec3Normalize(&direction, &toTarget);
    D3DXMatrixLookAtLH(&viewMatrix, &position, &target, &up);
    // Multiplied in after the look-at, so the roll turns the picture about the view axis and
    // leaves target and direction alone.
    viewMatrix = viewMatrix * scene::RotationZ(roll);
}

void QVCamera::SetActive() {
    QV.activeCamera = this;
    BuildViewMatrix();
    // Needs the direction that BuildViewMatrix has just refreshed.
    D3DXVec3Cross(&side, &direction, &up);
    QV.SetViewTransform(&viewMatrix);
    QV.worldMatrix[kViewMatrix] = viewMatrix;
    D3DXMATRIX projection;
    if (MakeProjectionMatrix(&projection, fieldOfView, aspectRatio, nearClip, farClip)) {
        const float w = 1.0f / std::tan(fieldOfView * 0.5f);
        D3DXMATRIX scale;
        scale._11 = w;
        scale._22 = w * aspectRatio;
        scale._33 = 1.0f;
        scale._44 = 1.0f;
        QV.worldMatrix[kProjectionScale] = scale;
        QV.SetProjectionTransform(&projection);
    } else {
        QV.LogMessage(QV_LOG_ERROR,
                      "SetActive: camera \"%s\" has no projection (field of view %f, clip %f to "
                      "%f); the previous one stays",
                      name.c_str(), static_cast<double>(fieldOfView), static_cast<double>(nearClip),
                      static_cast<double>(farClip));
        // The planes below then combine the new view with the projection still in force, and
        // kProjectionScale likewise keeps its earlier value.
        projection = QV.projectionTransform;
    }
    QV.worldMatrix[kCameraMatrix] = viewMatrix * QV.worldMatrix[kProjectionScale];
    CalculatePlanes(1, &QV.worldMatrix[kViewMatrix], &projection);
}

bool QVCamera::MakeProjectionMatrix(D3DMATRIX* out, float fov, float aspect, float nearZ,
                                    float farZ) {
    const float h = fov * 0.5f;
    if (std::fabs(farZ - nearZ) < 0.01f || std::fabs(std::sin(h)) < 0.01f) {
        return false;
    }
    const float w = 1.0f / std::tan(h);
    // Maps near to depth 0 and far to 1. For near 10 and far 110, q is 1.1 and _43 is -11: z = 10
    // gives 0, and z = 110 gives 110, which the divide by w = 110 makes 1.
    const float q = farZ / (farZ - nearZ);
    *out = D3DMATRIX{};
    out->_11 = w;
    out->_22 = w * aspect;
    out->_33 = q;
    out->_34 = 1.0f;
    out->_43 = -nearZ * q;
    return true;
}

void QVCamera::CalculatePlanes(int normalize, const D3DXMATRIX* view,
                               const D3DXMATRIX* projection) {
    const D3DXMATRIX m = *view * *projection;
    const QVPlane c1 = Column(m, 1);
    const QVPlane c2 = Column(m, 2);
    const QVPlane c3 = Column(m, 3);
    const QVPlane c4 = Column(m, 4);
    QVPlane* planes = frustum.planes;
    // A point is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w in clip space; each plane
    // is one of these rewritten as a value that is not negative inside. Depth starts at 0 and not
    // at -w, so the near plane is the third column alone.
    planes[QV_FRUSTUM_LEFT] = Sum(c4, c1, 1.0f);
    planes[QV_FRUSTUM_RIGHT] = Sum(c4, c1, -1.0f);
    planes[QV_FRUSTUM_TOP] = Sum(c4, c2, -1.0f);
    planes[QV_FRUSTUM_BOTTOM] = Sum(c4, c2, 1.0f);
    planes[QV_FRUSTUM_NEAR] = c3;
    planes[QV_FRUSTUM_FAR] = Sum(c4, c3, -1.0f);
    if (normalize == 1) {
        for (QVPlane& plane : frustum.planes) {
            plane.Normalize();
        }
    }
}

} // namespace Quorvane
