// A placed instance of a game object, as far as the batched renderer draws
// it: its position, level-of-detail mode and flags, the scene entity it
// shows, and the checks the renderer runs before drawing it.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVEntity;

// Bits of QVGameEntity::flags.
enum QVGameEntityFlag : uint16_t {
    QV_GAMEENTITY_HIDDEN = 0x0001,
    QV_GAMEENTITY_DRAWN = 0x0008, // the node renderers drew it this frame
    QV_GAMEENTITY_IN_RANGE = 0x8000,
};

// Level-of-detail modes.
enum QVLodMode : uint8_t {
    QV_LOD_NONE = 1,
    QV_LOD_DYNAMIC = 2,
    QV_LOD_FIXED = 4,
};

class QVGameEntity : public QVEngineResource {
public:
    QVGameEntity() { type = QV_RESOURCE_GAMEENTITY; }

    // Puts the drawn element on the ground of the game engine's terrain and
    // copies its new place; true when the position changed. Without a
    // terrain nothing moves.
    bool CoordinateFix();
    // Sets the in-range flag when the entity lies within `range` of the
    // active camera (always without a terrain), clears it otherwise.
    void CheckRange(QVEntity* shown, float range);
    // Chooses the level of detail for the viewer distance plus the bias.
    void SwitchLOD(float distance);
    // Recomputes the water-intersection bits of the visibility flags.
    void GetWaterIntersection();
    // True when the drawn element passed its last visibility test.
    bool NodeWasVisible() const;

    uint16_t flags = 0;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    uint8_t visibilityFlags = 0;
    uint8_t lodMode = QV_LOD_NONE;
    float lodBias = 0.0f;
    // The scene entity now drawn; not owned.
    QVEntity* entity = nullptr;
};

} // namespace Quorvane
