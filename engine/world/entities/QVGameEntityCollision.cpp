// The colliding move of a game entity: the other entities near it are met
// through their collision cylinders, through their mesh triangles when their
// object carries an oct-tree, or through the brushes of their BSP level.
// Sliders (flag 0x0800) deflect along what they meet; everything else stops
// at the first contact.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/entities/QVGameObject.h"
#include "engine/world/gameengine/QVQuadTreeNode.h"
#include "engine/world/gameengine/QVWorldLists.h"

#include <vector>

namespace Quorvane {
namespace {

// The most BSP entities one move is tested against; those found after the list is full are left
// out.
constexpr size_t kBspCandidates = 512;

// Either handler bit is enough, and a null object reports nothing.
bool Reports(const QVGameObject* object) {
    return object && (object->handlerFlags & (QV_HANDLER_COLLIDE | QV_HANDLER_HITINFO)) != 0;
}

// The hit goes to the mover's collide handler and, as type 2, to the
// other's.
void ReportHit(QVGameEntity* mover, QVGameEntity* other, OM_HITINFO hit, bool both) {
    // The hit is passed by value, so changing its type for each side does not reach the caller's
    // record.
    if (Reports(mover->object)) {
        hit.type = 1;
        mover->object->Collide(mover, other, &hit);
    }
    if (both && other && Reports(other->object)) {
        hit.type = 2;
        other->object->Collide(other, mover, &hit);
    }
}

// The entities listed in the node and every node above it, or the whole list
// without a terrain.
std::vector<QVGameEntity*> Candidates(const QV_QUADTREE_NODE* listing) {
    // The result is a separate vector, so relinking an entity's cell while the caller loops does
    // not disturb the walk. With a terrain but no listing node it is empty.
    if (!QV.gameEngine.terrain) {
        return GameEntities();
    }
    std::vector<QVGameEntity*> found;
    for (const QV_QUADTREE_NODE* node = listing; node; node = node->parent) {
        for (const QV_ENTITY_CELL* cell = node->entities; cell; cell = cell->next) {
            found.push_back(cell->entity);
        }
    }
    return found;
}

} // namespace

// Works on copies of start and end, and changes delta only for a hit on an entity flagged solid.
bool QVGameEntity::MeetCylinder(QVGameEntity* other, D3DXVECTOR3* delta, long* result) {
    other->CoordinateFix();
    other->cylinder.centre = other->position;
    D3DXVECTOR3 start = position;
    D3DXVECTOR3 end = position + *delta;
    D3DXVECTOR3 normal(0.0f, 0.0f, 0.0f);
    float fraction = 1.0f;
    if (!other->cylinder.CollisionCheck(&start, &end, &cylinder, &normal, &fraction) ||
        (other->flags & QV_GE_SOLID) == 0) {
        return false;
    }
    ReportHit(this, other, OM_HITINFO{1, fraction, normal, end}, true);
    // A normal pointing exactly up means the mover met the top of the other cylinder, which counts
    // as support.
    if (normal.y == 1.0f) {
        *result = 0;
    }
    // A slider loses the part of its move along the normal. If the check leaves the end point
    // alone and the fraction is 1, a delta of (3, 0, 4) against normal (-1, 0, 0) becomes (0, 0,
    // 4).
    if (flags & QV_GE_SLIDE) {
        *delta = (end - start) - normal * (D3DXVec3Dot(&normal, delta) * fraction);
    } else {
        *delta = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    return true;
}

// Cylinders are met during the loop, then the gathered triangles together, then the BSP levels.
// Each stage receives the delta as the earlier ones left it, so the order affects the final move.
long QVGameEntity::CollisionCheck(float* dx, float* dy, float* dz) {
    D3DXVECTOR3 delta(*dx, *dy, *dz);
    cylinder.centre = position;
    long result = 1;
    CoordinateFix();
    QVCollision& collision = QV.collision;
    collision.SetCollisionEllipse(
        D3DXVECTOR3(cylinder.radius, cylinder.top - cylinder.bottom, cylinder.radius));
    // QV.collision is shared, so triangles gathered for an earlier move must go before new ones
    // are added.
    collision.ClearColliders();
    int32_t colliders = 0;
    std::vector<QVGameEntity*> bspCandidates;
    QVGameEntity* lastCollider = nullptr;
    for (QVGameEntity* other : Candidates(listingNode)) {
        const bool solid = (other->flags & QV_GE_NO_COLLISION) == 0;
        if ((other->IsBSP() && other->bspEntity) || other->collisionBspEntity) {
            if (bspCandidates.size() < kBspCandidates) {
                bspCandidates.push_back(other);
            }
        } else if (other->IsOctTree() && solid && other != this) {
            other->CoordinateFix();
            collision.AddEntityToColliders(other->sceneEntity, &position, &delta);
            ++colliders;
            lastCollider = other;
        } else if (solid) {
            MeetCylinder(other, &delta, &result);
        }
    }
    if (colliders > 0) {
        result = MeetMeshes(lastCollider, &delta);
    }
    for (QVGameEntity* other : bspCandidates) {
        if (other != this) {
            // With the bitwise and, a 0 from one level stays 0 whatever later levels return.
            result &= MeetBsp(other, &delta);
        }
    }
    *dx = delta.x;
    *dy = delta.y;
    *dz = delta.z;
    return result;
}

// Sliders are resolved in two passes and may return 0 for support. Others are traced once, lose
// the whole move on a hit and return 1 either way.
long QVGameEntity::MeetMeshes(QVGameEntity* lastCollider, D3DXVECTOR3* delta) {
    QVCollision& collision = QV.collision;
    if (flags & QV_GE_SLIDE) {
        D3DXVECTOR3 at = position;
        D3DXVECTOR3 across(delta->x, 0.0f, delta->z);
        // The horizontal part goes first and the vertical part starts from the point it reached.
        // If a wall stops a move of (2, -1, 0) at x 1 and a floor stops it at y -0.5, the new
        // delta is (1, -0.5, 0).
        collision.SlidePosition(&at, &across);
        D3DXVECTOR3 down(0.0f, delta->y, 0.0f);
        const long landed = collision.SlidePosition(&at, &down);
        // Move reads the vertical part of this to decide whether to forget the ground entity.
        slideVelocity = across + down;
        *delta = at - position;
        return landed == 0 ? 1 : 0;
    }
    D3DXVECTOR3 at = position;
    D3DXVECTOR3 normal;
    if (collision.TraceCheck(&at, delta, &normal)) {
        ReportHit(this, lastCollider, OM_HITINFO{1, 0.0f, normal, at}, false);
        *delta = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    return 1;
}

// Start and end are passed by address and the slider's delta is rebuilt from them, so what the
// check does to them becomes the move.
long QVGameEntity::MeetBsp(QVGameEntity* other, D3DXVECTOR3* delta) {
    other->CoordinateFix();
    // A separate collision level takes precedence over the drawn one.
    auto* level = static_cast<QVBspEntity*>(other->collisionBspEntity ? other->collisionBspEntity
                                                                      : other->bspEntity);
    QV.gameEngine.BSPEntityCoordinateFix(level);
    D3DXVECTOR3 start = position;
    D3DXVECTOR3 end = position + *delta;
    if (flags & QV_GE_SLIDE) {
        const long moved =
            level->CollisionCheck(&start, &end, boxExtent, QV.gameEngine.collisionRange);
        *delta = end - start;
        // Remembers what the slider rests on. Move leaves it in place when the whole check returns
        // 0.
        if (moved == 0) {
            groundEntity = other;
        }
        return moved;
    }
    D3DXVECTOR3 normal;
    // This trace uses the engine's unit box, not boxExtent. A hit cancels the whole move, yet the
    // result is still 1, so a non-slider never gains support here.
    if (level->TraceCheck(&start, &end, QV.gameEngine.unitBox, &normal) != 0) {
        ReportHit(this, other, OM_HITINFO{1, 0.0f, normal, end}, false);
        *delta = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    return 1;
}

} // namespace Quorvane
