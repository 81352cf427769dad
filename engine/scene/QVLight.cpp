/*
 * Keeps a light's derived values in step with its settings and carries the lights of a list into
 * the current view. Transform computes view-space positions and spot directions from the untouched
 * originals, then hands the active lights to the hub's scene list. That list receives the same
 * pointers, not copies, so a light must outlive its entry there.
 */
#include "engine/scene/QVLight.h"

#include "engine/core/QVEngine.h"

#include <algorithm>

namespace Quorvane {

void QVLight::SetPosition(D3DXVECTOR3 p) {
    position = p;
    transformedPosition = p;
}

// localDirection points back toward the light, hence the sign: (0, -1, 0) gives (0, 1, 0). Nothing
// is normalised here.
void QVLight::SetDirection(D3DXVECTOR3 d) {
    direction = d;
    localDirection = -d;
    hardwareDirection = d;
}

void QVLight::SetTarget(D3DXVECTOR3 t) {
    if (type == QV_LIGHT_SPOT) {
        target = t;
    }
}

void QVLight::SetCone(float inner, float outer) {
    if (type == QV_LIGHT_SPOT) {
        coneInner = inner;
        coneOuter = outer;
    }
}

void QVLight::SetColor(float red, float green, float blue) {
    color[0] = red;
    color[1] = green;
    color[2] = blue;
}

void QVLight::SetStrength(float value) {
    strength = value;
    strengthRatio = strength / falloff;
}

// The value must not be zero, since it divides: strength 2 over falloff 100 gives 0.02.
void QVLight::SetFalloff(float value) {
    falloff = value;
    strengthRatio = strength / falloff;
}

void QVLight::SetAttenuation(float a0, float a1, float a2) {
    attenuation[0] = a0;
    attenuation[1] = a1;
    attenuation[2] = a2;
}

QVLightList::~QVLightList() {
    for (QVLight* light : lights_) {
        delete light;
    }
}

QVLight* QVLightList::AddLight() {
    lights_.push_back(new QVLight);
    return lights_.back();
}

void QVLightList::RemoveLight(QVLight* light) {
    // A light that is not listed is neither removed nor deleted.
    const auto at = std::find(lights_.begin(), lights_.end(), light);
    if (at != lights_.end()) {
        lights_.erase(at);
        delete light;
    }
}

void QVLightList::Transform() {
    if (lights_.empty()) {
        return;
    }
    const D3DXMATRIX m = QV.worldMatrix[kViewMatrix] * QV.sceneMatrix;
    for (QVLight* light : lights_) {
        QV.math.Transform(&light->transformedPosition, &light->position, &m);
        if (light->type == QV_LIGHT_SPOT) {
            D3DXVECTOR3 target;
            QV.math.Transform(&target, &light->target, &m);
            // Needs the position transformed above, so that both ends are in the same space.
            const D3DXVECTOR3 toward = target - light->transformedPosition;
            D3DXVec3Normalize(&light->hardwareDirection, &toward);
        }
    }
    AddToScene();
}

void QVLightList::AddToScene() const {
    for (QVLight* light : lights_) {
        if (light->active) {
            QV.sceneLights.Append(light);
        }
    }
}

} // namespace Quorvane
