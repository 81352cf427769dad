/*
 * Applies position, scale and rotation changes to a scene element and marks them in its flag word.
 * The element methods hand turns and relative scaling to the transformation, write position and
 * absolute scale directly, and then set kElementChanged. Rotation is held twice, as angles and as
 * a matrix, so a change has to go through SetRotation or Turn to reach both.
 */
#include "engine/scene/QVRenderElement.h"

#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <cmath>

namespace Quorvane {

void QVTransformation::SetRotation(const D3DXVECTOR3& degrees) {
    rotation = degrees;
    rotationMatrix = scene::YawPitchRoll(degrees);
}

void QVTransformation::Turn(const D3DXVECTOR3& degrees, bool wrapAngles) {
    rotation += degrees;
    if (wrapAngles) {
        // fmod keeps the sign: 350 + 20 becomes 10, and -350 - 20 becomes -10.
        rotation = D3DXVECTOR3(std::fmod(rotation.x, 360.0f), std::fmod(rotation.y, 360.0f),
                               std::fmod(rotation.z, 360.0f));
    }
    // The matrix is not rebuilt from the summed angles, so after turns about different axes the
    // two can describe different orientations until SetRotation sets both again.
    rotationMatrix = scene::YawPitchRoll(degrees) * rotationMatrix;
}

void QVTransformation::CountDown() {
    // The countdown starts at 0, so the first call steps to -1 and loads 2000; the next reload
    // comes 2000 calls later.
    if (--renormalizeCountdown <= 0) {
        renormalizeCountdown = kRenormalizeInterval;
    }
}

void QVTransformation::ScaleBy(const D3DXVECTOR3& factors) {
    scale = D3DXVECTOR3(scale.x * factors.x, scale.y * factors.y, scale.z * factors.z);
}

void QVRenderElement::SetFlags(long value, long mode) {
    const auto bits = static_cast<int32_t>(value);
    if (mode == QV_FLAGS_SET) {
        flags |= bits;
    } else if (mode == QV_FLAGS_CLEAR) {
        flags &= ~bits;
    } else if (mode == QV_FLAGS_REPLACE) {
        flags = bits;
    }
}

void QVRenderElement::Move(D3DXVECTOR3 d) {
    transform.position += d;
    flags |= kElementChanged;
}

void QVRenderElement::Rotate(D3DXVECTOR3 degrees) {
    transform.Turn(degrees, true);
    transform.CountDown();
    flags |= kElementChanged;
}

void QVRenderElement::Scale(D3DXVECTOR3 s) {
    transform.ScaleBy(s);
    flags |= kElementChanged;
}

void QVRenderElement::SetPosition(D3DXVECTOR3 p) {
    transform.position = p;
    flags |= kElementChanged;
}

void QVRenderElement::SetRotation(D3DXVECTOR3 degrees) {
    transform.SetRotation(degrees);
    flags |= kElementChanged;
}

void QVRenderElement::SetScale(D3DXVECTOR3 s) {
    transform.scale = s;
    flags |= kElementChanged;
}

} // namespace Quorvane
