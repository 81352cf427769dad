// The world quad tree over the terrain's grid points: built when a level with
// terrain loads, marked visible each frame from the root, and searched for the
// deepest node that holds a box.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/gameengine/QVGameEngine.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>

namespace Quorvane {

// Stops at the first corner that leaves no clip plane common to all so far.
bool BoxOutsideView(const QVBoundingBox& box, const D3DXVECTOR3& offset, const D3DXMATRIX& view) {
    const QVCamera* camera = QV.activeCamera;
    if (!camera) {
        // Logged by the box's own transform, which clips nothing without one.
        QVBoundingBox moved = box;
        int32_t codes[kBoxCorners] = {};
        moved.Transform(codes, kBoxCorners, view, 1);
        // Without a camera nothing is culled.
        return false;
    }
    // Starts with all bits set and keeps those shared by every corner so far. Codes 01 and 11
    // leave 01, beyond one plane together; 01 and 10 leave 0, so the box is kept even though it
    // may still miss the view.
    int32_t common = ~0;
    for (D3DXVECTOR3 corner : box.corners) {
        corner += offset;
        D3DXVECTOR3 transformed;
        common &= QVBoundingBox::ClipCode(corner, view, *camera, &transformed);
        if (common == 0) {
            return false;
        }
    }
    return true;
}

// A range running backwards (a child past a narrow grid's edge) has no
// extent either.
QV_QUADTREE_NODE* NewQuadTreeNode(long x0, long z0, long x1, long z1) {
    if (x1 < x0 || z1 < z0) {
        return nullptr;
    }
    auto* node = new QV_QUADTREE_NODE;
    node->x0 = static_cast<int32_t>(x0);
    node->z0 = static_cast<int32_t>(z0);
    node->x1 = static_cast<int32_t>(x1);
    node->z1 = static_cast<int32_t>(z1);
    // Both ends count, so 0 to 64 has size 65, and the longer side decides.
    node->size = static_cast<int32_t>(std::max(x1 - x0 + 1, z1 - z0 + 1));
    return node;
}

// Gives the node a box over the full height range of the tree, so quadTreeMinHeight and
// quadTreeMaxHeight must be set before building. A refused range returns null and is not counted.
QV_QUADTREE_NODE* QVGameEngine::AllocQuadTreeNode(long x0, long z0, long x1, long z1) {
    QV_QUADTREE_NODE* node = NewQuadTreeNode(x0, z0, x1, z1);
    if (!node) {
        return nullptr;
    }
    ++quadTreeNodeCount;
    const float cell = terrain ? static_cast<float>(terrain->cellSize) : 1.0f;
    node->box.SetExtent(D3DXVECTOR3(static_cast<float>(x0) * cell, quadTreeMinHeight,
                                    static_cast<float>(z0) * cell),
                        D3DXVECTOR3(static_cast<float>(x1) * cell, quadTreeMaxHeight,
                                    static_cast<float>(z1) * cell));
    node->centre[0] = node->box.centre.x;
    node->centre[1] = node->box.centre.y;
    node->centre[2] = node->box.centre.z;
    return node;
}

// Neighbouring children share their middle line: 0 to 64 has half 32 and splits into 0 to 32 and
// 32 to 64. The half comes from the longer side, so on a narrow grid some children run backwards
// and stay null.
void QVGameEngine::SubDivideNode(QV_QUADTREE_NODE* node) {
    const int32_t half = node->size / 2;
    const int32_t x0 = node->x0;
    const int32_t z0 = node->z0;
    node->child[0] = AllocQuadTreeNode(x0, z0, x0 + half, z0 + half);
    node->child[1] = AllocQuadTreeNode(x0 + half, z0, node->x1, z0 + half);
    node->child[2] = AllocQuadTreeNode(x0, z0 + half, x0 + half, node->z1);
    node->child[3] = AllocQuadTreeNode(x0 + half, z0 + half, node->x1, node->z1);
    for (QV_QUADTREE_NODE* child : node->child) {
        if (!child) {
            continue;
        }
        child->parent = node;
        child->depth = node->depth + 1;
        // The leaf size must be at least 2. A node of size 2 splits into a child of size 2 again,
        // and the recursion would not end.
        if (child->size > kQuadTreeLeafSize) {
            SubDivideNode(child);
        }
    }
}

void QVGameEngine::BuildQuadTree() {
    if (!terrain) {
        return;
    }
    FreeQuadTree();
    quadTreeNodeCount = 0;
    QV_QUADTREE_NODE* root = AllocQuadTreeNode(0, 0, terrain->gridWidth, terrain->gridHeight);
    terrain->quadTreeRoot = root;
    // The root is split even when it is no larger than a leaf, so a small map still gets one level
    // of children.
    if (root && root->size > 1) {
        SubDivideNode(root);
    }
}

// Frees children before their parent and unlinks the entity cells one by one. The entities
// themselves stay alive and are told to forget the node before it goes.
void DeleteQuadTree(QV_QUADTREE_NODE* node) {
    if (!node) {
        return;
    }
    for (QV_QUADTREE_NODE*& child : node->child) {
        DeleteQuadTree(child);
        child = nullptr;
    }
    while (QV_ENTITY_CELL* cell = node->entities) {
        node->entities = cell->next;
        if (cell->entity) {
            cell->entity->ForgetNode();
        }
        delete cell;
    }
    delete node;
}

void QVGameEngine::RecurseDeleteQuadTree(QV_QUADTREE_NODE* node) {
    DeleteQuadTree(node);
}

void QVGameEngine::FreeQuadTree() {
    if (terrain) {
        RecurseDeleteQuadTree(terrain->quadTreeRoot);
        // DrawWorld and DetermineQuadTreeVisibility test this pointer, so it must not outlive the
        // tree.
        terrain->quadTreeRoot = nullptr;
    }
}

void QVGameEngine::ClearSubTree(QV_QUADTREE_NODE* node) {
    if (!node) {
        return;
    }
    node->visible = 0;
    ++clearedNodeCount;
    for (QV_QUADTREE_NODE* child : node->child) {
        ClearSubTree(child);
    }
}

void QVGameEngine::DetermineQuadTreeVisibility(QV_QUADTREE_NODE* node) {
    if (!node || !terrain || !QV.activeCamera) {
        return;
    }
    // Below a root of a leaf's size no node is larger than a leaf, so the walk
    // enters every child there to keep small maps' entities drawable.
    Visit(node, node->size <= kQuadTreeLeafSize);
}

// A culled node clears just its own flag and its children are not entered, so they keep older
// flags; visibleFrame compared with QV.frameStamp tells whether a mark is from this frame.
void QVGameEngine::Visit(QV_QUADTREE_NODE* node, bool enterAll) {
    const D3DXVECTOR3 centre(node->centre[0], node->centre[1], node->centre[2]);
    D3DXVECTOR3 fixed = centre;
    terrain->PointCoordinateFix(&fixed);
    // The shift that the terrain gives the centre is applied to the whole box, which moves it
    // without changing its size.
    if (BoxOutsideView(node->box, fixed - centre, QV.activeCamera->viewMatrix)) {
        node->visible = 0;
        return;
    }
    node->visible = 1;
    node->visibleFrame = QV.frameStamp;
    ++visibleNodeCount;
    if (node->size <= kQuadTreeLeafSize && !enterAll) {
        return;
    }
    for (QV_QUADTREE_NODE* child : node->child) {
        if (child) {
            Visit(child, enterAll);
        }
    }
}

// Descends while some child holds the box in x and z; height is ignored. The starting node is not
// tested, so a box off the map returns that node, and null comes back just for a null start.
QV_QUADTREE_NODE* QVGameEngine::RecurseGetQuadTreeNode(QV_QUADTREE_NODE* node, QVBoundingBox* box) {
    static constexpr int32_t kOrder[4] = {1, 0, 3, 2};
    const auto holds = [box](const QV_QUADTREE_NODE* child) {
        const QVBoundingBox& b = child->box;
        // Strict comparisons, so a box touching the line between two children fits neither and
        // stays with the parent. No box can fit two children, and kOrder affects the search time,
        // not the result.
        return box->minimum.x > b.minimum.x && b.maximum.x > box->maximum.x &&
               box->minimum.z > b.minimum.z && b.maximum.z > box->maximum.z;
    };
    while (node) {
        QV_QUADTREE_NODE* inner = nullptr;
        for (const int32_t i : kOrder) {
            if (node->child[i] && holds(node->child[i])) {
                inner = node->child[i];
                break;
            }
        }
        if (!inner) {
            return node;
        }
        node = inner;
    }
    return nullptr;
}

} // namespace Quorvane
