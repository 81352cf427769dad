// The entity render queues of the world frame: each visible game entity is
// queued on its object, and each object's queue is drawn through the batched
// renderer, one batch per object; an animated character is drawn by its
// node renderer. The host's draw-object callback decides which entities are
// drawn; without it only the editor draws them. The node renderers draw one
// mesh, character or icon for the queues, the editor and the shadow passes.
#include "engine/core/QVEngine.h"
#include "engine/render/CZelkRend.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cmath>

namespace Quorvane {
namespace {

// Draws the game entities object by object. ClearRenderQueues must run before QueueEntities, which
// only appends; RenderEntityQueues then draws the queues without emptying them, so the reflection
// pass and the main scene can use the same ones. Entities go to the batched renderer or to a node
// renderer, and the node renderers let CheckRange set the in-range flag that gates the drawing.
// currentPipeline remembers the mode last set, so that SetPipeline can skip needless switches.
constexpr uint8_t kVisibleOutdoors = 0x01;
constexpr uint8_t kVisibleIndoors = 0x02;
constexpr uint8_t kLodDynamic = 2;

bool HasIcon(const QVGameObject* object) {
    return object && object->iconEntity;
}

QVCharacterEntity* CharacterOf(const QVGameEntity* entity) {
    QVEngineResource* character = entity->characterEntity;
    // The type is tested before the cast; a resource of another type gives null, and the entity is
    // then treated as a mesh.
    return character && character->type == QV_RESOURCE_CHARACTERENTITY
               ? static_cast<QVCharacterEntity*>(character)
               : nullptr;
}

} // namespace

void QVGameEngine::ClearRenderQueues() {
    for (QVGameObject* object : GameObjects()) {
        object->renderQueue.clear();
    }
}

void QVGameEngine::QueueEntities() {
    // The old value picks the visibility mask, then the mode is forced to 1 and stays so until
    // something else clears it.
    const int32_t wasOutdoors = outdoorMode;
    outdoorMode = 1;
    const uint8_t mask = wasOutdoors ? kVisibleOutdoors : kVisibleIndoors;
    const bool tree = terrain && terrain->quadTreeRoot;
    for (QVGameEntity* entity : GameEntities()) {
        bool visible = editorMode != 0 || (entity->visibility & mask) != 0;
        // The tree must have been stamped for this frame before queueing: a node with an older
        // stamp hides its entities, in the editor too. An entity without a node is not culled
        // here.
        if (tree && entity->currentNode && entity->currentNode->visibleFrame != QV.frameStamp) {
            visible = false;
        }
        if (entity->flags & QV_GE_HIDDEN) {
            visible = false;
        }
        if (visible && entity->object) {
            entity->object->renderQueue.push_back(entity);
        } else if (!visible && HasIcon(entity->object)) {
            // An entity left out of the queue never reaches the node renderers, which would
            // otherwise fix its coordinates.
            entity->CoordinateFix();
        }
    }
}

void QVGameEngine::RenderEntityQueues() {
    savedPipeline = QV.settings.pipelineMode;
    currentPipeline = savedPipeline;
    const QV_GameEngineSettings& s = projectSettings.settings;
    // View size in cells times cell size: 64 cells of 400 give a range of 25600.
    visibilityRange = static_cast<float>(s.terrainViewSize) * static_cast<float>(s.cellSize);
    const bool selected = editorMode && CountSelectedEntities() > 0;
    CZelkRend* batch = CZelkRend::m_instance;
    if (!batch) {
        return;
    }
    for (QVGameObject* object : GameObjects()) {
        batch->Beg();
        RenderQueue(object, selected);
        batch->End();
    }
}

void QVGameEngine::RenderQueue(QVGameObject* object, bool drawSelected) {
    CZelkRend& batch = *CZelkRend::m_instance;
    for (QVGameEntity* entity : object->renderQueue) {
        const bool character = CharacterOf(entity) != nullptr;
        // Without a mesh, a character or an icon there is nothing to draw, and the callback is not
        // asked.
        if (!entity->sceneEntity && !character && !HasIcon(object)) {
            continue;
        }
        // When set, the callback decides alone, even in the editor: false skips the entity, true
        // draws it.
        if (drawObjectCallback) {
            if (!drawObjectCallback(entity)) {
                continue;
            }
            if (character) {
                RenderQueuedCharacter(entity);
            } else {
                batch.Render(entity);
            }
        } else if (editorMode) {
            if (character) {
                // One selected entity anywhere, or the cylinder display, sends all meshes through
                // the node renderer, which draws the boxes and debug shapes.
                RenderQueuedCharacter(entity);
            } else if (drawSelected || showCollisionCylinders) {
                RenderMeshNode(entity);
            } else {
                batch.Render(entity);
            }
        }
    }
}

// The batch switched the pipeline itself; the node starts from the mode
// that is really set.
void QVGameEngine::RenderQueuedCharacter(QVGameEntity* entity) {
    currentPipeline = QV.settings.pipelineMode;
    RenderCharacterNode(entity);
}

void QVGameEngine::SetPipeline(int32_t mode) {
    // Relies on currentPipeline matching the real mode. Code that switches the mode directly makes
    // it stale, so it must be read again before the next call.
    if (mode != currentPipeline) {
        QV.SetD3DPipeline(mode);
        currentPipeline = mode;
    }
}

void QVGameEngine::DrawDebugShapes(QVGameEntity* entity) const {
    if (showCollisionCylinders) {
        entity->DrawCollisionCylinder();
    }
    if (showAngles) {
        entity->DrawAngle();
    }
}

void QVGameEngine::RenderMeshNode(QVGameEntity* entity) {
    QVEntity* mesh = entity->sceneEntity;
    QVGameObject* object = entity->object;
    if (entity->flags & QV_GE_SELECTED) {
        entity->DrawBoundingBox();
    }
    if (drawMode == 1 && mesh && !(entity->flags & QV_GE_ICON)) {
        SetPipeline((entity->flags & QV_GE_HARDWARETNL) ? 1 : 0);
        // Whether the position was wrapped is passed on to the shadow volume below.
        const bool wrapped = entity->CoordinateFix();
        entity->CheckRange(mesh, visibilityRange);
        const D3DXVECTOR3& p = entity->position;
        // Comes after CheckRange so that it overrules it: an entity off the world's square is out
        // of range however near it is. Positions exactly on the edge still count as inside, and
        // height is not tested.
        if (p.x < 0.0f || p.z < 0.0f || p.x > worldExtent || p.z > worldExtent) {
            entity->flags &= static_cast<uint16_t>(~QV_GE_IN_RANGE);
        }
        // Drawn before the range test returns, so the shapes also appear for entities out of
        // range.
        DrawDebugShapes(entity);
        if (!(entity->flags & QV_GE_IN_RANGE)) {
            return;
        }
        if (entity->lodMode != kLodDynamic && QV.activeCamera) {
            const D3DXVECTOR3 d = QV.activeCamera->position - mesh->transform.position;
            // The distance is taken in all three axes: offsets of 3, 4 and 12 give 13.
            entity->SwitchLOD(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            // SwitchLOD may have put another mesh in place, so the pointer is read again before
            // use.
            mesh = entity->sceneEntity;
        }
        // A moved mesh finds again how deep it lies in the water.
        const bool moved = (mesh->entityFlags & QV_ENTITY_CHANGED) != 0;
        mesh->Transform();
        if (mesh->visible) {
            mesh->Render();
        }
        RebuildShadowVolume(entity, mesh, wrapped);
        if (drawAttachedBsp && entity->collisionBspEntity) {
            auto* level = static_cast<QVBspEntity*>(entity->collisionBspEntity);
            BSPEntityCoordinateFix(level);
            level->Render();
        }
        if (moved) {
            entity->GetWaterIntersection();
        }
        if (entity->NodeWasVisible()) {
            entity->flags |= QV_GE_DRAWN;
        }
        return;
    }
    // Reached in mode 1 when the entity has no mesh or is flagged as an icon; icons then show only
    // in the editor. Mode 2 shows them in the game as well.
    const bool asIcon = (drawMode == 1 && editorMode) || (drawMode == 2 && HasIcon(object));
    if (asIcon && HasIcon(object)) {
        EntityCoordinateFix(mesh);
        DrawDebugShapes(entity);
        RenderNodeAsIcon(entity);
    }
}

void QVGameEngine::RenderCharacterNode(QVGameEntity* entity) {
    QVCharacterEntity* character = CharacterOf(entity);
    QVGameObject* object = entity->object;
    // The object's Draw runs before the range test, so it is also called for characters that will
    // not be drawn.
    if (object) {
        object->Draw(entity);
    }
    const bool wrapped = entity->CoordinateFix();
    QVEntity* first = character ? character->MeshEntity(0) : nullptr;
    if (entity->flags & QV_GE_SELECTED) {
        entity->DrawBoundingBox();
    }
    if (first) {
        entity->CheckRange(first, visibilityRange);
    } else {
        // Clearing the flag guards the code below, which uses character and first unchecked once
        // the entity is in range.
        entity->flags &= static_cast<uint16_t>(~QV_GE_IN_RANGE);
    }
    DrawDebugShapes(entity);
    if (drawMode == 1) {
        SetPipeline((entity->flags & QV_GE_HARDWARETNL) ? 1 : 0);
        if (entity->flags & QV_GE_IN_RANGE) {
            character->Render();
            if (first->visible) {
                entity->flags |= QV_GE_DRAWN;
            }
            RebuildShadowVolume(entity, first, wrapped);
        }
        // Leaves mode 1 set for whatever is drawn next.
        SetPipeline(1);
    } else if (drawMode == 2 && editorMode && HasIcon(object)) {
        RenderNodeAsIcon(entity);
    }
}

void QVGameEngine::RenderNodeAsIcon(QVGameEntity* entity) {
    QVGameObject* object = entity->object;
    if (!HasIcon(object)) {
        return;
    }
    QVEntity* icon = object->iconEntity;
    // The drawn element's position is preferred to the entity's own. One icon serves all entities
    // of its object, so it is moved, transformed and rendered at once, before the next entity
    // moves it again.
    const D3DXVECTOR3 at =
        entity->sceneEntity ? entity->sceneEntity->transform.position : entity->position;
    icon->SetPosition(at);
    icon->Transform();
    icon->Render();
    if (entity->NodeWasVisible()) {
        entity->flags |= QV_GE_DRAWN;
    }
}

} // namespace Quorvane
