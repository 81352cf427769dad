// A node of the engine's quad trees: the world quad tree over the terrain's
// grid points and the terrain's patch tree (whose ranges count patches).
#pragma once

#include "engine/scene/QVBoundingBox.h"

#include <cstdint>

namespace Quorvane {

class QVGameEntity;

// One cell of a node's entity list.
struct QV_ENTITY_CELL {
    QVGameEntity* entity;
    QV_ENTITY_CELL* next;
};

struct QV_QUADTREE_NODE {
    // Inclusive ranges, x then z.
    int32_t x0 = 0;
    int32_t z0 = 0;
    int32_t x1 = 0;
    int32_t z1 = 0;
    // 0 near x near z, 1 far x near z, 2 near x far z, 3 far x far z.
    QV_QUADTREE_NODE* child[4] = {};
    QVBoundingBox box;
    float centre[3] = {};
    int32_t size = 0;
    // In the patch tree a leaf's patch index.
    int32_t visible = 0;
    QV_ENTITY_CELL* entities = nullptr;
    int32_t depth = 0;
    QV_QUADTREE_NODE* parent = nullptr;
    // In the patch tree 1 once a leaf's patch was drawn this frame.
    int32_t visibleFrame = -1;
};

// A node over the inclusive ranges with its size; null when a range has no
// extent (or runs backwards).
QV_QUADTREE_NODE* NewQuadTreeNode(long x0, long z0, long x1, long z1);

// Deletes the node, its subtree and their entity-list cells.
void DeleteQuadTree(QV_QUADTREE_NODE* node);

// Whether all eight corners of the box, moved by `offset` and seen through
// the view matrix, lie outside one and the same clip plane of the active
// camera.
bool BoxOutsideView(const QVBoundingBox& box, const D3DXVECTOR3& offset, const D3DXMATRIX& view);

} // namespace Quorvane
