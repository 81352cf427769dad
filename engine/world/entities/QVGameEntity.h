// A game entity: one placed instance of a game object. It owns the scene
// entity that is drawn (one per level of detail), keeps its own copy of the
// transform, follows the ground or the water by its physics mode after every
// change, holds the storage of its object's variables and sits in the world
// quad tree's node that holds it.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/world/collision/QVCylinder.h"
#include "engine/world/entities/QVGameObject.h"
#include "engine/world/gameengine/QVQuadTreeNode.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVEntity;
class QVRenderElement;
class QVCharacterEntity;
class QVBspEntity;
class QVShadowVolume;

// Entity flags.
enum QVGameEntityFlag : uint16_t {
    QV_GE_HIDDEN = 0x0001,
    QV_GE_HARDWARETNL = 0x0002,
    QV_GE_ANIMATE = 0x0004,
    QV_GE_DRAWN = 0x0008,
    QV_GE_ICON = 0x0020,
    QV_GE_SHADOW_DYNAMIC = 0x0040,
    QV_GE_SHADOW_STATIC = 0x0080,
    QV_GE_SELECTED = 0x0100,
    QV_GE_CHARACTER = 0x0200,
    QV_GE_BSP = 0x0400,
    QV_GE_SLIDE = 0x0800,
    QV_GE_SOLID = 0x1000,
    QV_GE_NO_COLLISION = 0x2000,
    QV_GE_DESTROYED = 0x4000,
    QV_GE_IN_RANGE = 0x8000,
};

// Scene-entity flag of an entity owned by a game entity.
inline constexpr int32_t kOwnedByGameEntity = 0x2000;

// The record of a player entity that game functions read and change.
struct PLAYERINFO {
    struct Slot {
        uint8_t flag;
        char bytes[31];
        int32_t value;
    };
    int32_t values[4]; // the third is the armour value
    int32_t state[3];
    Slot slots[256];
    int32_t table[32];
    int32_t ammunition[32];
    int32_t tail[3];
    void AddRef() {}
    void DecRef() {}
};

class QVGameEntity : public QVEngineResource {
public:
    QVGameEntity();
    // Frees the variables and the player record, deletes the LOD entities
    // and leaves the quad-tree node's list.
    ~QVGameEntity() override;

    // The object's destroy handler, then the mark that the next update
    // removes the entity by.
    void Destroy();
    void SwitchLOD(float distance);
    // Moves by delta, with collide first checking the move against the
    // entities near it (which may shorten, deflect or cancel it); false when
    // that check found the entity supported.
    bool Move(D3DXVECTOR3 delta, bool collide);
    void SetPosition(D3DXVECTOR3 position);
    void Rotate(D3DXVECTOR3 degrees);
    void SetRotation(D3DXVECTOR3 degrees);
    // Wraps the entity near the camera; true when x or z changed.
    bool CoordinateFix();

    // Each acts only on a variable of the matching kind that lies inside the
    // entity's variable block; the string getter also reads node variables,
    // each within its own slot.
    long GetIntVariable(const std::string& variable) const;
    float GetFloatVariable(const std::string& variable) const;
    std::string GetStringVariable(const std::string& variable) const;
    void SetIntVariable(const std::string& variable, long value);
    void SetFloatVariable(const std::string& variable, float value);
    void SetStringVariable(const std::string& variable, const std::string& value);

    bool IsOctTree() const;
    bool IsBSP() const { return (flags & QV_GE_BSP) != 0; }
    // Keeps the entity in the list of the deepest quad-tree node that holds
    // it; with `remove` takes it out. Null without a terrain or tree.
    QV_QUADTREE_NODE* GetQuadTreeNode(bool remove);
    // The tree is being deleted with the entity's list cell.
    void ForgetNode();

    bool NodeWasVisible() const;
    void CheckRange(QVEntity* drawn, float range);
    // 16 wholly above the water, 32 wholly below it, 64 crossing it or
    // without a scene entity.
    int32_t GetWaterIntersection();
    void AdjustPhysics();
    void Physics_Ground();
    void Physics_MatchSlope();
    void Physics_Float();
    void Physics_FloatWave();

    // A slot of the variable block for a variable of one of the kinds, or
    // null.
    uint8_t* VariableSlot(const char* variable, uint32_t kindMask, int32_t bytes) const;

    // Debug drawings: the drawn entity's bounding boxes, the collision
    // cylinder and an arrow along the facing, in the graphics colour.
    void DrawBoundingBox();
    void DrawCollisionCylinder();
    void DrawAngle();

    // The scene entity that is drawn: a character's first mesh entity, else
    // the current scene entity; null when there is neither.
    QVEntity* DrawnEntity() const;
    // The placed BSP level when it is the drawn element, else null.
    QVBspEntity* BspLevel() const;

    float animationSpeed = 0.0f;
    float animationTime = 0.0f;
    QVCylinder cylinder;
    uint16_t flags = 0;
    D3DXVECTOR3 position;
    std::string objectName;
    int32_t uniqueNumber = 0;
    uint8_t visibility = 0;
    D3DXVECTOR3 rotation;
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 deltaRotation;
    uint8_t lodMode = 0;
    float lodBias = 0.0f;
    int32_t physicsMode = 0;
    float hoverHeight = 0.0f;
    D3DXVECTOR3 velocity;
    float physicsWords[6] = {};
    D3DXVECTOR3 slideVelocity;
    float boxExtent[6] = {};
    int32_t entityValue = 0;
    int32_t physicsValue = 0;
    float fourthVector[3] = {};
    uint8_t extraByte = 0;
    int32_t extraWord = 0;
    float placementRadius = 0.0f;
    QVEntity* sceneEntity = nullptr;
    QVEntity* lodEntities[kLodLevels] = {};
    QVEngineResource* collisionBspEntity = nullptr;
    QVCharacterEntity* characterEntity = nullptr;
    QVGameObject* object = nullptr;
    QVEngineResource* bspEntity = nullptr;
    PLAYERINFO* player = nullptr;
    std::vector<uint8_t> variableStorage;
    // The event this entity fires, and the event it answers.
    char targetName[32] = {};
    char eventName[32] = {};
    QVGameEntity* groundEntity = nullptr;
    QV_QUADTREE_NODE* currentNode = nullptr;
    QV_QUADTREE_NODE* listingNode = nullptr;
    // The stencil shadow volume of a casting entity, rebuilt when drawn.
    std::unique_ptr<QVShadowVolume> shadowVolume;

private:
    // What the transform operations forward to: the character entity or the
    // current scene entity; null when there is neither (or a BSP level).
    QVRenderElement* Element() const;
    // The drawn element's position and rotation; false without an element.
    bool ElementTransform(D3DXVECTOR3* where, D3DXVECTOR3* degrees) const;
    // A collision BSP level takes the entity's position.
    void CarryCollisionBsp();
    void BspMatchSlope(QVBspEntity* level, float half);
    // Sets a matched slope's rotation matrix on the drawn element.
    void SetElementMatrix(float yaw, const D3DXMATRIX& rotationMatrix);
    void UnlinkFromNode();
    void LinkToNode(QV_QUADTREE_NODE* node);
    // Changes the delta in place; 0 when the move ended supported.
    long CollisionCheck(float* dx, float* dy, float* dz);
    // The move against another entity's cylinder; true when it was hit.
    bool MeetCylinder(QVGameEntity* other, D3DXVECTOR3* delta, long* result);
    // The move through the gathered mesh triangles: slid or traced.
    long MeetMeshes(QVGameEntity* lastCollider, D3DXVECTOR3* delta);
    // The move through the brushes of another entity's BSP level; 0 when it
    // came to rest on a floor.
    long MeetBsp(QVGameEntity* other, D3DXVECTOR3* delta);
    QV_ENTITY_CELL* cell_ = nullptr;
};

} // namespace Quorvane
