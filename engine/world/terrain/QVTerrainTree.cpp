// The terrain's patch tree: a quad tree whose leaves are the window's
// patches, its boxes the union of the patches' boxes, walked to cull the
// patches before they are drawn.
#include "engine/core/QVEngine.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>

namespace Quorvane {

QV_QUADTREE_NODE* QVTerrain::AllocQuadTreeNode(long x0, long z0, long x1, long z1) {
    QV_QUADTREE_NODE* node = NewQuadTreeNode(x0, z0, x1, z1);
    if (!node) {
        return nullptr;
    }
    // For a leaf, visible holds its slot in patches: column piece plus row piece times
    // patchesPerSide, the same index ForEachWindowPatch hands out. With 6 per side, x0 = 2 and z0
    // = 3 give 20. The tree walks read it back.
    node->visible = static_cast<int32_t>(x0 + z0 * patchesPerSide);
    const float span = static_cast<float>(patchSize) * static_cast<float>(cellSize);
    // A provisional box; UpdateQuadTreeHeights replaces it once patches are built.
    node->box.SetExtent(D3DXVECTOR3(originX + static_cast<float>(x0) * span, 0.0f,
                                    originZ + static_cast<float>(z0) * span),
                        D3DXVECTOR3(originX + static_cast<float>(x1) * span, 255.0f,
                                    originZ + static_cast<float>(z1) * span));
    return node;
}

void QVTerrain::SubDivideNode(QV_QUADTREE_NODE* node) {
    // The far children run to x1 and z1, so an odd size leaves its extra piece there: 0 to 4 with
    // size 5 splits into 0 to 1 and 2 to 4.
    const int32_t h = node->size / 2;
    const int32_t x0 = node->x0;
    const int32_t z0 = node->z0;
    node->child[0] = AllocQuadTreeNode(x0, z0, x0 + h - 1, z0 + h - 1);
    node->child[1] = AllocQuadTreeNode(x0 + h, z0, node->x1, z0 + h - 1);
    node->child[2] = AllocQuadTreeNode(x0, z0 + h, x0 + h - 1, node->z1);
    node->child[3] = AllocQuadTreeNode(x0 + h, z0 + h, node->x1, node->z1);
    for (QV_QUADTREE_NODE* child : node->child) {
        if (child) {
            child->parent = node;
            child->depth = node->depth + 1;
            if (child->size > 1) {
                SubDivideNode(child);
            }
        }
    }
}

void QVTerrain::BuildQuadTree() {
    // The old tree is freed first. patchesPerSide must already be set, which
    // InitializeVertexBuffers does. The origin is the window's near corner, the same start CutAxis
    // uses.
    FreeQuadTree();
    originX = originZ = -static_cast<float>(cellSize) * static_cast<float>(viewRadius);
    const long n = patchesPerSide;
    patchRoot = AllocQuadTreeNode(0, 0, n - 1, n - 1);
    if (patchRoot && patchRoot->size > 1) {
        SubDivideNode(patchRoot);
    }
}

void QVTerrain::RecurseDeleteQuadTree(QV_QUADTREE_NODE* node) {
    DeleteQuadTree(node);
}

void QVTerrain::FreeQuadTree() {
    RecurseDeleteQuadTree(patchRoot);
    patchRoot = nullptr;
}

// A leaf takes its patch's box; a node the union of its children that hold
// built patches. The node keeps its old box when none does.
void QVTerrain::UpdateQuadTreeHeights(QV_QUADTREE_NODE* node) {
    const bool leaf = !node->child[0] && !node->child[1] && !node->child[2] && !node->child[3];
    if (leaf) {
        const QV_TERRAIN_PATCH& patch = patches[static_cast<size_t>(node->visible)];
        // An unbuilt leaf keeps the box it had, and its parent still counts that box in.
        if (patch.hasData) {
            node->box.SetExtent(D3DXVECTOR3(patch.box[0], patch.box[1], patch.box[2]),
                                D3DXVECTOR3(patch.box[3], patch.box[4], patch.box[5]));
        }
        return;
    }
    bool any = false;
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    for (QV_QUADTREE_NODE* child : node->child) {
        if (!child) {
            continue;
        }
        UpdateQuadTreeHeights(child);
        const QVBoundingBox& b = child->box;
        // The first child seeds low and high, which hold no usable value until then.
        if (!any) {
            low = b.minimum;
            high = b.maximum;
            any = true;
            continue;
        }
        low = D3DXVECTOR3(std::min(low.x, b.minimum.x), std::min(low.y, b.minimum.y),
                          std::min(low.z, b.minimum.z));
        high = D3DXVECTOR3(std::max(high.x, b.maximum.x), std::max(high.y, b.maximum.y),
                           std::max(high.z, b.maximum.z));
    }
    if (any) {
        node->box.SetExtent(low, high);
    }
}

void QVTerrain::RecurseUpdateQuadTree(QV_QUADTREE_NODE* node) {
    // A leaf indexes patches directly, so an empty list has to be stopped here.
    if (node && !patches.empty()) {
        UpdateQuadTreeHeights(node);
    }
}

void QVTerrain::ClearQuadTree(QV_QUADTREE_NODE* node) {
    if (!node) {
        return;
    }
    node->visibleFrame = 0;
    for (QV_QUADTREE_NODE* child : node->child) {
        ClearQuadTree(child);
    }
}

void QVTerrain::RecurseQuadTree(QV_QUADTREE_NODE* node) {
    // A box outside the view drops the whole subtree untested, which is why a parent's box has to
    // enclose its children's and be updated after them.
    if (!node || BoxOutsideView(node->box, D3DXVECTOR3(0.0f, 0.0f, 0.0f), worldView)) {
        return;
    }
    if (node->size == 1 && !node->child[0]) {
        QV_TERRAIN_PATCH& patch = patches[static_cast<size_t>(node->visible)];
        // A slot the current window did not fill may still hold buffers from an earlier one, so
        // hasData decides.
        if (patch.hasData) {
            DrawPatchSplatPS(&patch);
            node->visibleFrame = 1;
        }
        return;
    }
    for (QV_QUADTREE_NODE* child : node->child) {
        RecurseQuadTree(child);
    }
}

} // namespace Quorvane
