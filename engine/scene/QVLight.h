// A light source and an owning list of lights. The hub's scene list holds the
// lights that act on the current frame; entities light their segments from it.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane {

enum QVLightType : int32_t {
    QV_LIGHT_POINT_DIRECTIONAL = 0, // at a point, lit as a direction per segment
    QV_LIGHT_POINT = 1,
    QV_LIGHT_SPOT = 2,
    QV_LIGHT_DIRECTIONAL = 3,
};

class QVLight {
public:
    void SetType(long value) { type = static_cast<int32_t>(value); }
    void SetActive(bool on) { active = on ? 1 : 0; }
    void SetPosition(D3DXVECTOR3 p);
    void SetDirection(D3DXVECTOR3 d);
    // Spot lights only; any other type keeps its values.
    void SetTarget(D3DXVECTOR3 t);
    void SetCone(float inner, float outer);
    void SetColor(float red, float green, float blue);
    void SetStrength(float value);
    void SetFalloff(float value);
    void SetAttenuation(float a0, float a1, float a2);
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    int32_t type = QV_LIGHT_POINT_DIRECTIONAL;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 transformedPosition{0.0f, 0.0f, 0.0f};
    float strength = 1.0f;
    // The falloff distance: the range of hardware point and spot lights.
    float falloff = 1.0f;
    // strength / falloff, the intensity lost per unit of distance.
    float strengthRatio = 1.0f;
    D3DXVECTOR3 direction{0.0f, 0.0f, 0.0f};
    // Normalised vector toward the light in the frame of the segment
    // prepared last.
    D3DXVECTOR3 localDirection{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    uint8_t active = 1;
    float color[3] = {1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 hardwareDirection{0.0f, 0.0f, 0.0f};
    float coneInner = 0.0f; // radians
    float coneOuter = 0.0f;
    D3DXVECTOR3 target{0.0f, 0.0f, 0.0f};
    float attenuation[3] = {1.0f, 0.0027f, 0.0f};
    int32_t refCount = 0;
};

class QVLightList {
public:
    QVLightList() = default;
    // Deletes every light still listed.
    ~QVLightList();
    QVLightList(const QVLightList&) = delete;
    QVLightList& operator=(const QVLightList&) = delete;

    QVLight* AddLight();
    QVLight* GetLight(long index) const { return lights_[static_cast<size_t>(index)]; }
    long GetCount() const { return static_cast<long>(lights_.size()); }
    // Unlists the light and deletes it.
    void RemoveLight(QVLight* light);
    // Empties the list without deleting any light.
    void Clear() { lights_.clear(); }
    // Transforms every light for the current view, then adds them to the scene.
    void Transform();
    // Appends every active light to the hub's scene list.
    void AddToScene() const;
    // Appends a light owned elsewhere (the scene list refers to others' lights).
    void Append(QVLight* light) { lights_.push_back(light); }
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    int32_t refCount = 0;

private:
    std::vector<QVLight*> lights_;
};

} // namespace Quorvane
