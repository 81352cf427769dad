// Building, packing, checking and searching the oct-tree block.
#include "engine/world/collision/QVOctTree.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Quorvane {
namespace {

// A node while the tree is built, before it is packed.
struct BuildNode {
    QVOctTree node;
    // Empty once the node has been split: the faces then belong to its children.
    std::vector<int32_t> faces;
    std::unique_ptr<BuildNode> kids[8];
};

struct BuildLimits {
    const QV_COLLISION_OBJECT* collision;
    long minimumFaces;
    float minimumSize;
};

// The octant's halves: upper on x (bit 0), z (bit 1), y (bit 2).
bool UpperOnAxis(int32_t k, int32_t axis) {
    // Indexed by axis in x, y, z order, while the bits run x, z, y: octant 5 (1 + 4) is upper on x
    // and y and lower on z.
    static constexpr int32_t kBit[3] = {1, 4, 2};
    return (k & kBit[axis]) != 0;
}

void SetBox(QVOctTree& node, const float lo[3], const float hi[3]) {
    if (hi[0] - lo[0] != 0.0f && hi[1] - lo[1] != 0.0f && hi[2] - lo[2] != 0.0f) {
        std::memcpy(node.min, lo, sizeof node.min);
        std::memcpy(node.max, hi, sizeof node.max);
    }
}

// Which octants the face may lie in, one bit per child.
uint32_t FaceOctants(const QV_COLLISION_OBJECT* c, int32_t face, const float centre[3]) {
    // Starts with all eight and strikes out half for each axis on which the three corners share a
    // side of the centre; a face that straddles the centre keeps both halves. When x alone is
    // decided, with all corners above, 0xFF becomes 0xAA. A corner exactly on the centre counts as
    // above.
    uint32_t octants = 0xFF;
    for (int32_t axis = 0; axis < 3; ++axis) {
        bool below = true;
        bool above = true;
        for (int32_t corner = 0; corner < 3; ++corner) {
            const float value = c->vertices[c->faces[face][corner]][axis];
            below = below && value < centre[axis];
            above = above && value >= centre[axis];
        }
        for (int32_t k = 0; k < 8; ++k) {
            if ((below && UpperOnAxis(k, axis)) || (above && !UpperOnAxis(k, axis))) {
                octants &= ~(1u << k);
            }
        }
    }
    return octants;
}

void SubDivideNode(BuildNode& parent, const BuildLimits& limits, int32_t depth) {
    const QVOctTree& box = parent.node;
    float centre[3];
    bool tooSmall = depth + 1 >= kOctTreeMaxDepth;
    for (int32_t axis = 0; axis < 3; ++axis) {
        centre[axis] = (box.min[axis] + box.max[axis]) * 0.5f;
        // The parent's box is measured, and one axis shorter than minimumSize is enough to make
        // all its children leaves.
        tooSmall = tooSmall || box.max[axis] - box.min[axis] < limits.minimumSize;
    }
    std::vector<int32_t> lists[8];
    for (int32_t face : parent.faces) {
        const uint32_t octants = FaceOctants(limits.collision, face, centre);
        for (int32_t k = 0; k < 8; ++k) {
            if (octants & (1u << k)) {
                lists[k].push_back(face);
            }
        }
    }
    // The leaf test below needs this count after the list is emptied. The list's memory is
    // released before the recursion goes deeper.
    const size_t parentCount = parent.faces.size();
    parent.faces.clear();
    parent.faces.shrink_to_fit();
    for (int32_t k = 0; k < 8; ++k) {
        if (lists[k].empty()) {
            continue;
        }
        auto kid = std::make_unique<BuildNode>();
        float lo[3];
        float hi[3];
        for (int32_t axis = 0; axis < 3; ++axis) {
            lo[axis] = UpperOnAxis(k, axis) ? centre[axis] : box.min[axis];
            hi[axis] = UpperOnAxis(k, axis) ? box.max[axis] : centre[axis];
        }
        SetBox(kid->node, lo, hi);
        // With minimumFaces 10 and a parent of 40 faces, a child with 9 is a leaf and one with 10
        // may split again. One with all 40 is a leaf too, because the split separated nothing from
        // it. The sizes must be read before the move below takes the list.
        const bool leaf = static_cast<long>(lists[k].size()) < limits.minimumFaces ||
                          lists[k].size() == parentCount || tooSmall;
        kid->faces = std::move(lists[k]);
        if (!leaf) {
            SubDivideNode(*kid, limits, depth + 1);
        }
        parent.kids[k] = std::move(kid);
    }
}

// Must count exactly the bytes FillTreeMem writes, as the block is allocated from this sum: a root
// with two leaves of 3 and 5 faces takes 3 * 68 + 4 * 8 = 236.
int64_t StatFunc(const BuildNode& node) {
    int64_t bytes = kOctNodeBytes + 4 * static_cast<int64_t>(node.faces.size());
    for (const auto& kid : node.kids) {
        bytes += kid ? StatFunc(*kid) : 0;
    }
    return bytes;
}

// Packs the subtree at `offset`; returns the offset after it.
int32_t FillTreeMem(const BuildNode& node, uint8_t* block, int32_t offset) {
    // The header is filled in a copy and written last, because a child's offset is known only
    // after the subtrees before it are packed. In a root with leaves of 3 and 5 faces, the leaves
    // start at 68 and 68 + 68 + 12 = 148.
    QVOctTree packed = node.node;
    packed.offset = offset;
    packed.faceCount = static_cast<int32_t>(node.faces.size());
    int32_t next = offset + kOctNodeBytes;
    if (!node.faces.empty()) {
        std::memcpy(block + next, node.faces.data(), node.faces.size() * 4);
        next += packed.faceCount * 4;
    }
    for (int32_t k = 0; k < 8; ++k) {
        packed.children[k] = node.kids[k] ? next : -1;
        if (node.kids[k]) {
            next = FillTreeMem(*node.kids[k], block, next);
        }
    }
    std::memcpy(block + offset, &packed, sizeof packed);
    return next;
}

// The end of the subtree at `offset` when it is laid out in pre-order inside
// the block, else -1.
int32_t CheckNode(const uint8_t* block, int32_t bytes, int32_t faceCount, int32_t offset,
                  int32_t depth) {
    if (depth >= kOctTreeMaxDepth || offset < 0 || offset % 4 != 0 ||
        bytes - offset < kOctNodeBytes) {
        return -1;
    }
    QVOctTree node;
    std::memcpy(&node, block + offset, sizeof node);
    // The number of face indices that fit between this header and the block's end. Comparing the
    // count with it, without first multiplying the count by 4, keeps a huge count from
    // overflowing.
    const int32_t room = (bytes - offset - kOctNodeBytes) / 4;
    // Child subtracts the stored offset to find the block's start, so a wrong one would lead it to
    // wrong addresses.
    if (node.offset != offset || node.faceCount < 0 || node.faceCount > room) {
        return -1;
    }
    const uint8_t* faces = block + offset + kOctNodeBytes;
    for (int32_t i = 0; i < node.faceCount; ++i) {
        int32_t face = 0;
        std::memcpy(&face, faces + 4 * i, 4);
        if (face < 0 || face >= faceCount) {
            return -1;
        }
    }
    int32_t next = offset + kOctNodeBytes + 4 * node.faceCount;
    for (int32_t child : node.children) {
        if (child == -1) {
            continue;
        }
        // Each child must start where the subtree before it ended. This rules out gaps, overlaps
        // and loops, and because the offsets keep growing the recursion ends.
        if (child != next) {
            return -1;
        }
        next = CheckNode(block, bytes, faceCount, child, depth + 1);
        if (next < 0) {
            return -1;
        }
    }
    return next;
}

} // namespace

QVOctTree::QVOctTree(const D3DXVECTOR3* lo, const D3DXVECTOR3* hi) {
    const float a[3] = {lo->x, lo->y, lo->z};
    const float b[3] = {hi->x, hi->y, hi->z};
    std::memcpy(min, a, sizeof min);
    std::memcpy(max, b, sizeof max);
}

// Works on a node that lies in its block, as the node's own offset leads from its address back to
// the block's start. A copy held elsewhere would give wrong addresses.
const QVOctTree* QVOctTree::Child(int32_t k) const {
    if (children[k] < 0) {
        return nullptr;
    }
    const auto* base = reinterpret_cast<const uint8_t*>(this) - offset;
    return reinterpret_cast<const QVOctTree*>(base + children[k]);
}

const int32_t* QVOctTree::Faces() const {
    return reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(this) + kOctNodeBytes);
}

void QVOctTree::GetStats(long* bytes, long* nodes) const {
    *bytes += kOctNodeBytes + 4L * faceCount;
    *nodes += 1;
    for (int32_t k = 0; k < 8; ++k) {
        if (const QVOctTree* kid = Child(k)) {
            kid->GetStats(bytes, nodes);
        }
    }
}

void QVOctTree::GetNearNodes(const D3DXVECTOR3* lo, const D3DXVECTOR3* hi) const {
    // The walk below appends, so the reset must come first; each query replaces the result of the
    // one before in the shared list.
    QV.collision.nearNodeCount = 0;
    TraverseNearNodes(lo, hi);
}

void QVOctTree::TraverseNearNodes(const D3DXVECTOR3* lo, const D3DXVECTOR3* hi) const {
    const float qmin[3] = {lo->x, lo->y, lo->z};
    const float qmax[3] = {hi->x, hi->y, hi->z};
    uint32_t octants = 0xFF;
    for (int32_t axis = 0; axis < 3; ++axis) {
        if (min[axis] > qmax[axis] || qmin[axis] > max[axis]) {
            return;
        }
        // In a node from 0 to 10, a query from 6 to 8 drops the lower octants of this axis, while
        // one from 5 to 8 keeps both halves because it touches the centre.
        const float centre = (min[axis] + max[axis]) * 0.5f;
        for (int32_t k = 0; k < 8; ++k) {
            if ((qmax[axis] < centre && UpperOnAxis(k, axis)) ||
                (qmin[axis] > centre && !UpperOnAxis(k, axis))) {
                octants &= ~(1u << k);
            }
        }
    }
    QVCollision& collision = QV.collision;
    // Once the list is full, further nodes are dropped without notice while the walk goes on.
    if (faceCount > 0 && collision.nearNodeCount < kNearNodeLimit) {
        collision.nearNodes[collision.nearNodeCount++] = this;
    }
    for (int32_t k = 0; k < 8; ++k) {
        const QVOctTree* kid = Child(k);
        if (kid && (octants & (1u << k))) {
            kid->TraverseNearNodes(lo, hi);
        }
    }
}

QVOctTree* QVObject::CreateOctTree(const QV_COLLISION_OBJECT* collision, long minimumFaces,
                                   float minimumSize, int32_t* blockBytes) {
    float lo[3] = {};
    float hi[3] = {};
    for (int32_t v = 0; v < collision->vertexCount; ++v) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            const float value = collision->vertices[v][axis];
            // The first vertex sets both bounds, so the box is not stretched to the origin.
            lo[axis] = v == 0 || value < lo[axis] ? value : lo[axis];
            hi[axis] = v == 0 || value > hi[axis] ? value : hi[axis];
        }
    }
    // SetBox does not store a box without extent, so a level floor is given depth below it: at y =
    // 0 its box spans -100 to 0.
    if (lo[1] == hi[1]) {
        lo[1] -= 100.0f;
    }
    BuildNode root;
    SetBox(root.node, lo, hi);
    root.faces.resize(static_cast<size_t>(collision->faceCount));
    for (int32_t f = 0; f < collision->faceCount; ++f) {
        root.faces[static_cast<size_t>(f)] = f;
    }
    // The root is split whatever its face count, since the leaf tests apply to children.
    SubDivideNode(root, BuildLimits{collision, minimumFaces, minimumSize}, 0);
    const int64_t bytes = StatFunc(root);
    // Offsets in the block are int32, so a larger tree could not be addressed.
    if (bytes > INT32_MAX) {
        QV.LogMessage(QV_LOG_ERROR, "Oct-tree: %lld bytes is too large a tree",
                      static_cast<long long>(bytes));
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(QV.malloc(static_cast<int32_t>(bytes)));
    if (!block) {
        return nullptr;
    }
    FillTreeMem(root, block, 0);
    *blockBytes = static_cast<int32_t>(bytes);
    return reinterpret_cast<QVOctTree*>(block);
}

// The walk must end exactly at the block's end, so bytes left over after the tree fail too.
bool CheckOctTreeBlock(const uint8_t* block, int32_t bytes, int32_t faceCount) {
    return CheckNode(block, bytes, faceCount, 0, 0) == bytes;
}

// Takes null and half-filled records, which the builder and the reader hand over on failure.
// Arrays from QV.malloc go back through QV.free, records made with new through delete.
void FreeCollisionRecord(QV_COLLISION_DATA* data) {
    if (!data) {
        return;
    }
    if (QV_COLLISION_OBJECT* object = data->object) {
        QV.free(object->vertices);
        QV.free(object->faces);
        QV.free(object->marks);
        delete object;
    }
    QV.free(data->tree);
    delete data;
}

} // namespace Quorvane
