// The level tool's operations on selected entities.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"

#include <algorithm>

namespace Quorvane {
namespace {

// Edits the set of level entities whose selected bit is set in their flags, and keeps each one's
// drawn element in step with its record. Moving and rotating write the new position into the
// entity first, then Replace pushes it to whichever element the entity has, and RefreshNodes runs
// once at the end. Duplicating fills a fresh instance from the source, places it with PlaceCopy
// and hands the selection over to it. Because selection also decides which shadow pass an entity
// casts in, duplicating finishes by redrawing both passes.
bool Selected(const QVGameEntity* e) {
    return (e->flags & QV_GE_SELECTED) != 0;
}

// Touches the one selection bit and leaves the other flags alone. The cast is needed because the
// bit operators widen the 16-bit flags to int.
void Select(QVGameEntity* e, bool on) {
    e->flags = static_cast<uint16_t>(on ? e->flags | QV_GE_SELECTED : e->flags & ~QV_GE_SELECTED);
}

// Bulk selection uses this to pass over list entries that have neither an object nor a character.
bool Placed(const QVGameEntity* e) {
    return e->object || e->characterEntity;
}

// Places the drawn element at the entity's position, applies the physics
// mode and takes the result back.
void Replace(QVGameEntity* e) {
    // One element is handled per entity, and the order of the tests decides which: character, then
    // level, then plain scene entity.
    if (QVCharacterEntity* character = e->characterEntity) {
        character->SetPosition(e->position);
        e->AdjustPhysics();
    } else if (QVBspEntity* level = e->BspLevel()) {
        level->SetPosition(e->position);
        e->AdjustPhysics();
    } else if (QVEntity* drawn = e->sceneEntity) {
        drawn->SetPosition(e->position);
        e->AdjustPhysics();
        // The record takes over what AdjustPhysics left in the transform, so the next move starts
        // from where the entity is actually drawn. Characters and levels have no such step here.
        e->position = drawn->transform.position;
        e->rotation = drawn->transform.rotation;
    }
    // Comes last and outside the chain, so the collision level gets the position as it stands
    // after the physics result was taken back.
    if (auto* collision = static_cast<QVBspEntity*>(e->collisionBspEntity)) {
        collision->SetPosition(e->position);
    }
}

// The copy's element and collision level take its transform.
void PlaceCopy(QVGameEntity* copy) {
    if (QVCharacterEntity* character = copy->characterEntity) {
        character->InitiateMotion(0, 0, 1, 1.0f);
        character->Animate(1.0f);
        character->SetRotation(copy->rotation);
        character->SetPosition(copy->position);
        character->SetScale(copy->scale);
    } else if (QVBspEntity* level = copy->BspLevel()) {
        // Levels take a single scale factor, so only the x part of the scale counts: a copy scaled
        // (2, 1, 3) passes 2. The collision level below is treated the same way.
        level->SetPosition(copy->position);
        level->SetRotation(copy->rotation);
        level->SetScale(copy->scale.x);
    } else if (QVEntity* drawn = copy->sceneEntity) {
        drawn->SetPosition(copy->position);
        drawn->SetRotation(copy->rotation);
        drawn->SetScale(copy->scale);
    }
    if (auto* collision = static_cast<QVBspEntity*>(copy->collisionBspEntity)) {
        collision->SetPosition(copy->position);
        collision->SetRotation(copy->rotation);
        collision->SetScale(copy->scale.x);
    }
}

// Goes over the whole list, not just the selection, so callers run it once after their last
// position change instead of once per entity.
void RefreshNodes() {
    for (QVGameEntity* e : GameEntities()) {
        e->GetQuadTreeNode(false);
    }
}

} // namespace

long QVGameEngine::CountSelectedEntities() {
    const std::vector<QVGameEntity*> all = GameEntities();
    return static_cast<long>(std::count_if(all.begin(), all.end(), Selected));
}

void QVGameEngine::DeleteSelectedEntities() {
    for (QVGameEntity* e : GameEntities()) {
        if (Selected(e)) {
            e->Destroy();
        }
    }
}

// Skips the Placed test that selecting uses, so the bit is cleared even on entities without an
// object or character.
void QVGameEngine::DeselectAllEntities() {
    for (QVGameEntity* e : GameEntities()) {
        Select(e, false);
    }
}

void QVGameEngine::SelectAllEntities() {
    for (QVGameEntity* e : GameEntities()) {
        if (Placed(e)) {
            Select(e, true);
        }
    }
}

// First means first in list order, not the one selected earliest. The result is null when nothing
// is selected.
QVGameEntity* QVGameEngine::GetFirstSelectedEntity() {
    for (QVGameEntity* e : GameEntities()) {
        if (Selected(e)) {
            return e;
        }
    }
    return nullptr;
}

// Adds to the current selection and never clears it. The name must match exactly, including case.
void QVGameEngine::SelectEntitiesByType(const std::string& objectName) {
    for (QVGameEntity* e : GameEntities()) {
        if (Placed(e) && e->objectName == objectName) {
            Select(e, true);
        }
    }
}

// Entities picked up during the walk may be visited as selected themselves, but they share the
// name that selected them, so they bring in no further types. The cost is a full pass over the
// list for each selected entity.
void QVGameEngine::SelectAllSimilar() {
    for (QVGameEntity* e : GameEntities()) {
        if (Selected(e) && Placed(e)) {
            SelectEntitiesByType(e->objectName);
        }
    }
}

void QVGameEngine::DuplicateSelectedEntities() {
    // Works from a copy of the list, so instances added in the loop are not visited and duplicated
    // again, although they are selected too.
    const std::vector<QVGameEntity*> existing = GameEntities();
    for (auto it = existing.rbegin(); it != existing.rend(); ++it) {
        QVGameEntity* source = *it;
        // An instance is made from the source's object, so selected entities without one are left
        // as they are and stay selected.
        if (!Selected(source) || !source->object) {
            continue;
        }
        QVGameEntity* copy = AddInstance(source->object, &source->position);
        // When no instance is returned the source keeps its selection, as the swap to the copy
        // happens at the end of the loop body.
        if (!copy) {
            continue;
        }
        copy->animationSpeed = source->animationSpeed;
        copy->animationTime = source->animationTime;
        copy->cylinder = source->cylinder;
        copy->flags = source->flags;
        copy->position = source->position;
        copy->visibility = source->visibility;
        copy->rotation = source->rotation;
        copy->scale = source->scale;
        copy->deltaRotation = source->deltaRotation;
        copy->lodMode = source->lodMode;
        copy->lodBias = source->lodBias;
        copy->physicsMode = source->physicsMode;
        copy->hoverHeight = source->hoverHeight;
        copy->velocity = source->velocity;
        std::copy(std::begin(source->physicsWords), std::end(source->physicsWords),
                  copy->physicsWords);
        std::copy(std::begin(source->targetName), std::end(source->targetName), copy->targetName);
        std::copy(std::begin(source->eventName), std::end(source->eventName), copy->eventName);
        copy->variableStorage = source->variableStorage;
        Select(copy, true);
        // Must follow the assignments above, because it reads the copy's position, rotation and
        // scale. Selection then passes from source to copy, so a following move shifts the copies
        // and leaves the originals in place.
        PlaceCopy(copy);
        Select(source, false);
    }
    // The static pass goes first because the dynamic pass paints over the static copies it
    // produces. Both are needed: the deselected sources may cast in the static pass again, while
    // the selected copies are left to the dynamic one.
    DrawAllStaticShadows();
    DrawDynamicShadows();
}

void QVGameEngine::MoveSelectedEntities(D3DXVECTOR3 delta) {
    for (QVGameEntity* e : GameEntities()) {
        if (Selected(e)) {
            e->position += delta;
            Replace(e);
        }
    }
    RefreshNodes();
}

// Turns the selection as a group: each position orbits a common centre and each element also turns
// by the same angles. The centre is fixed before any position changes, so the result does not
// depend on list order.
void QVGameEngine::RotateSelectedEntities(D3DXVECTOR3 degrees) {
    // Start values beyond any expected position, so the first selected entity replaces both. With
    // nothing selected they cancel to a centre of zero, and the second loop then changes nothing.
    D3DXVECTOR3 low(1e8f, 1e8f, 1e8f);
    D3DXVECTOR3 high(-1e8f, -1e8f, -1e8f);
    for (const QVGameEntity* e : GameEntities()) {
        if (Selected(e)) {
            low = D3DXVECTOR3(std::min(low.x, e->position.x), std::min(low.y, e->position.y),
                              std::min(low.z, e->position.z));
            high = D3DXVECTOR3(std::max(high.x, e->position.x), std::max(high.y, e->position.y),
                               std::max(high.z, e->position.z));
        }
    }
    // This is the middle of the box around the positions, not their average: x values of 0, 10 and
    // 50 give 25, not 20. A single entity is its own centre, so its offset is zero and it turns in
    // place.
    const D3DXVECTOR3 centre = (low + high) * 0.5f;
    constexpr float kRadians = 3.1415927f / 180.0f;
    // The matrix takes radians, 90 degrees becoming about 1.5708, in the order y, x, z. The
    // elements' own Rotate calls below are given the degrees unchanged.
    const D3DXMATRIX turn = matrix::RotationYawPitchRoll(degrees.y * kRadians, degrees.x * kRadians,
                                                         degrees.z * kRadians);
    for (QVGameEntity* e : GameEntities()) {
        if (!Selected(e)) {
            continue;
        }
        const D3DXVECTOR3 offset = e->position - centre;
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &offset, &turn);
        e->position = centre + turned;
        if (QVCharacterEntity* character = e->characterEntity) {
            character->Rotate(degrees);
        } else if (QVBspEntity* level = e->BspLevel()) {
            level->Rotate(degrees);
        } else if (QVEntity* drawn = e->sceneEntity) {
            drawn->Rotate(degrees);
        }
        // The collision level has to be turned here, since Replace only sets its position.
        if (auto* collision = static_cast<QVBspEntity*>(e->collisionBspEntity)) {
            collision->Rotate(degrees);
        }
        // Runs after the element was turned, because for a plain scene entity it copies the
        // rotation back from the transform into the record.
        Replace(e);
    }
    RefreshNodes();
}

} // namespace Quorvane
