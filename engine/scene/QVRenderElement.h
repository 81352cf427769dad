// The base of everything placed in a scene and drawn as a whole: a resource
// with an element flag word, a sort mode and one transformation (position,
// scale and rotation in degrees with its rotation matrix).
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

// Stored by SetSortMode; nothing in the engine reads it.
enum QVElementSortMode : int32_t {
    QV_SORT_NONE = 0,
};

// Bit of the element flag word that marks a change of the transformation.
inline constexpr int32_t kElementChanged = 0x1000;

// Incremental rotations between two restarts of the countdown.
inline constexpr int32_t kRenormalizeInterval = 2000;

struct QVTransformation {
    // rotation = degrees and the rotation matrix built from them.
    void SetRotation(const D3DXVECTOR3& degrees);
    // Adds the angles (wrapped into ±360 when asked) and turns the matrix by
    // the increment alone, in the element's own frame: Rz · Rx · Ry · matrix.
    void Turn(const D3DXVECTOR3& degrees, bool wrapAngles);
    // Counts an incremental rotation; restarts at 2000 when it runs out.
    void CountDown();
    // Multiplies the scale by `factors`, axis by axis.
    void ScaleBy(const D3DXVECTOR3& factors);

    D3DXVECTOR3 position;
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 rotation;
    D3DXMATRIX rotationMatrix;
    int32_t renormalizeCountdown = 0;
    // Per segment: the world matrix and the rotation handed down by the
    // parent in the last transformation.
    D3DXMATRIX worldMatrix;
    D3DXMATRIX parentRotation;
    // Per segment: where the next keyframe searches start.
    int32_t positionKeyHint = 0;
    int32_t rotationKeyHint = 0;
    int32_t scaleKeyHint = 0;
};

class QVRenderElement : public QVEngineResource {
public:
    // The bodies of the element's own movement mark the change in the element
    // flag word; derived classes may call them by name.
    virtual void Move(D3DXVECTOR3 d) = 0;
    virtual void Render() = 0;
    virtual void Rotate(D3DXVECTOR3 degrees) = 0;
    virtual void Scale(D3DXVECTOR3 s) = 0;
    virtual void SetPosition(D3DXVECTOR3 p) = 0;
    virtual void SetRotation(D3DXVECTOR3 degrees) = 0;
    virtual void SetScale(D3DXVECTOR3 s) = 0;
    virtual void Transform() = 0;

    long GetFlags() const { return flags; }
    // Mode 0 sets the bits of value, 1 clears them, 2 assigns value; any
    // other mode changes nothing.
    void SetFlags(long value, long mode);
    void SetSortMode(QVElementSortMode mode) { sortMode = mode; }

    int32_t flags = 0;
    QVElementSortMode sortMode = QV_SORT_NONE;
    QVTransformation transform;
};

} // namespace Quorvane
