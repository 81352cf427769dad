// Mesh collision data: a flat triangle soup of an object's faces and an
// oct-tree over it, so that a moving body only looks at the triangles near
// it. The tree is one block laid out as in ".OCT" files: nodes in pre-order,
// each leaf followed by its face indices, children addressed by int32 byte
// offsets from the block start (-1 for none), so that the block is written
// and read whole and means the same on every word size.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

// The triangle soup in the object's own space. The arrays come from the
// engine allocator.
struct QV_COLLISION_OBJECT {
    float (*vertices)[3] = nullptr;
    int32_t (*faces)[3] = nullptr;
    // One byte per face: 1 while the face is being gathered, else 0.
    uint8_t* marks = nullptr;
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
};

// A node as it lies in the block (and on disk).
class QVOctTree {
public:
    QVOctTree() = default;
    QVOctTree(const D3DXVECTOR3* min, const D3DXVECTOR3* max);

    // The child in octant k (bit 0 upper x, bit 1 upper z, bit 2 upper y), or
    // null.
    const QVOctTree* Child(int32_t k) const;
    const int32_t* Faces() const;
    // The block bytes and node count of this subtree.
    void GetStats(long* bytes, long* nodes) const;
    // Lists the leaves whose boxes meet the query box in the engine's
    // near-node list (at most 256, in walk order).
    void GetNearNodes(const D3DXVECTOR3* min, const D3DXVECTOR3* max) const;

    float min[3] = {};
    float max[3] = {};
    int32_t children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t faceList = 0; // unused: the faces follow the node
    int32_t faceCount = 0;
    int32_t offset = 0; // this node's byte offset in its block

private:
    void TraverseNearNodes(const D3DXVECTOR3* min, const D3DXVECTOR3* max) const;
};

static_assert(sizeof(QVOctTree) == 68, "oct-tree nodes keep the file layout");

inline constexpr int32_t kOctNodeBytes = 68;
// Deeper trees are neither built nor read.
inline constexpr int32_t kOctTreeMaxDepth = 64;

// What an object holds: the soup and the tree block.
struct QV_COLLISION_DATA {
    QV_COLLISION_OBJECT* object = nullptr;
    QVOctTree* tree = nullptr;
    int32_t treeBytes = 0;
};

// True when the block is a well-formed tree over that soup: every node inside
// the block at its own offset, each child after its parent, face lists inside
// the block and below the face count, depth within kOctTreeMaxDepth.
bool CheckOctTreeBlock(const uint8_t* block, int32_t bytes, int32_t faceCount);
// Frees the soup, the block and the record.
void FreeCollisionRecord(QV_COLLISION_DATA* data);

} // namespace Quorvane
