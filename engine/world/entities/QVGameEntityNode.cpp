// Keeps a game entity in the entity list of the deepest world quad-tree node
// that holds it, so that the world drawing queues only entities whose node
// was seen.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// Moves a coordinate into 0..size by whole sizes.
float WrapInto(float value, float size) {
    // fmod by zero would give NaN, and a non-finite coordinate has no place to wrap to, so both
    // cases hand the value back unchanged.
    if (size <= 0.0f || !std::isfinite(value)) {
        return value;
    }
    // fmod keeps the sign of its first argument: -30 in a world of 100 stays -30 and needs one
    // more size to become 70.
    float wrapped = std::fmod(value, size);
    if (wrapped < 0.0f) {
        wrapped += size;
    }
    return wrapped;
}

// Searches with a flat square of half size `radius` around the point; the height plays no part in
// choosing the node.
QV_QUADTREE_NODE* NodeHolding(QV_QUADTREE_NODE* root, float x, float z, float radius) {
    QVBoundingBox box;
    box.SetExtent(D3DXVECTOR3(x - radius, 0.0f, z - radius),
                  D3DXVECTOR3(x + radius, 0.0f, z + radius));
    return QV.gameEngine.RecurseGetQuadTreeNode(root, &box);
}

// The largest extent of the level's outer box, scaled.
float LevelRadius(const QVBspEntity& placed) {
    const auto* level = static_cast<const QVBsp*>(placed.level);
    if (!level || level->nodes.empty()) {
        return 0.0f;
    }
    const BSPnode_t& root = level->nodes.front();
    // Widening before abs keeps the lowest value of a narrower integer from overflowing when its
    // sign is turned. The extent is measured from the level's own origin: mins of -300, -20, -50
    // and maxs of 200, 40, 60 at scale 2 give 600.
    int64_t largest = 0;
    for (int32_t i = 0; i < 3; ++i) {
        largest =
            std::max({largest, std::abs(int64_t{root.mins[i]}), std::abs(int64_t{root.maxs[i]})});
    }
    return static_cast<float>(largest) * placed.scale;
}

} // namespace

// Takes the cell out of its list but keeps it allocated, so LinkToNode can use it again. Walking
// over the links instead of the cells lets the head of the list be removed like any other cell.
void QVGameEntity::UnlinkFromNode() {
    if (!listingNode || !cell_) {
        return;
    }
    for (QV_ENTITY_CELL** link = &listingNode->entities; *link; link = &(*link)->next) {
        if (*link == cell_) {
            *link = cell_->next;
            break;
        }
    }
    cell_->next = nullptr;
    listingNode = nullptr;
}

// Drops the pointers without unlinking or deleting the cell. It fits only when the node lists are
// being thrown away as well; a node that lives on would keep a cell pointing at this entity.
void QVGameEntity::ForgetNode() {
    cell_ = nullptr;
    listingNode = nullptr;
    currentNode = nullptr;
}

// Puts the cell at the head of the node's list. A cell still in another list must be unlinked
// first, because overwriting its next pointer would cut that list short.
void QVGameEntity::LinkToNode(QV_QUADTREE_NODE* node) {
    if (!cell_) {
        cell_ = new QV_ENTITY_CELL{this, nullptr};
    }
    cell_->next = node->entities;
    node->entities = cell_;
    listingNode = node;
}

QV_QUADTREE_NODE* QVGameEntity::GetQuadTreeNode(bool remove) {
    const QVTerrain* terrain = QV.gameEngine.terrain;
    const QVEntity* drawn = DrawnEntity();
    const QVBspEntity* level = BspLevel();
    if (!terrain || !terrain->quadTreeRoot || (!drawn && !level)) {
        return nullptr;
    }
    float radius = 0.0f;
    D3DXVECTOR3 at;
    if (level) {
        at = level->position;
        radius = LevelRadius(*level);
    } else {
        const D3DXVECTOR3& s = drawn->transform.scale;
        const float largest = std::max({s.x, s.y, s.z});
        radius = drawn->object ? drawn->object->boundingSphere.radius * largest : 0.0f;
        at = drawn->transform.position;
    }
    QV.gameEngine.BSPEntityCoordinateFix(static_cast<QVBspEntity*>(collisionBspEntity));
    const float worldSize =
        static_cast<float>(terrain->cellSize) * static_cast<float>(terrain->gridWidth);
    const float x = WrapInto(at.x, worldSize);
    const float z = WrapInto(at.z, worldSize);
    QV_QUADTREE_NODE* found = NodeHolding(terrain->quadTreeRoot, x, z, radius);
    const bool collides = (flags & QV_GE_NO_COLLISION) == 0;
    // A colliding plain mesh is listed by its placement radius, while the returned node still
    // comes from the drawn radius. Levels, characters, oct-tree entities and those without
    // collision use one node for both.
    QV_QUADTREE_NODE* listNode = collides && !level && !characterEntity && !IsOctTree()
                                     ? NodeHolding(terrain->quadTreeRoot, x, z, placementRadius)
                                     : found;
    if (remove) {
        // The old node is noted before the fields are cleared, as it is the return value here.
        // Unlinking comes before the delete so that the node's list never holds a freed cell.
        QV_QUADTREE_NODE* old = currentNode;
        UnlinkFromNode();
        delete cell_;
        cell_ = nullptr;
        currentNode = nullptr;
        return old;
    }
    // The list is touched only when the node changes, so an entity moving about inside one node
    // costs no relinking.
    if (collides && listNode != listingNode) {
        UnlinkFromNode();
        LinkToNode(listNode);
    }
    currentNode = listNode;
    return found;
}

} // namespace Quorvane
