// The checks a level passes before it is taken: every index inside the
// array it points into, ranges inside their lumps, lightmap rectangles and
// patch sizes that fit, and nodes whose children come after them.
#include "engine/world/bsp/QVBsp.h"

#include <cstring>

namespace Quorvane {
namespace {

// Takes the index as 64 bits, so an int32 field widens without loss. With a count of 0 no index
// passes, which means an empty lump refuses each reference made into it.
bool Inside(int64_t index, size_t count) {
    return index >= 0 && static_cast<uint64_t>(index) < count;
}

// The range is half open and the sum is made in 64 bits, so two large int32 fields cannot wrap.
// With size 10, first 8 and count 2 end at 10 and pass, while count 3 ends at 11 and fails. An
// empty range starting at 10 still passes.
bool Range(int64_t first, int64_t count, size_t size) {
    return first >= 0 && count >= 0 && static_cast<uint64_t>(first + count) <= size;
}

const char* CheckNodes(const QVBsp& l) {
    for (size_t n = 0; n < l.nodes.size(); ++n) {
        const BSPnode_t& node = l.nodes[n];
        if (!Inside(node.plane, l.planes.size())) {
            return "a node's plane lies outside the planes";
        }
        for (int32_t child : node.children) {
            // A negative child c names leaf -c - 1, so -1 is leaf 0 and -5 is leaf 4; widening
            // first keeps the negation defined for the lowest int32. A node child must have a
            // higher index than its parent, so a walk downwards keeps rising and has to end.
            // CheckNode in the collision code relies on this.
            const bool sound =
                child < 0 ? Inside(-int64_t{child} - 1, l.leaves.size())
                          : Inside(child, l.nodes.size()) && static_cast<size_t>(child) > n;
            if (!sound) {
                return "a node's child lies outside the tree";
            }
        }
    }
    return nullptr;
}

const char* CheckLeaves(const QVBsp& l) {
    for (const BSPleaf_t& leaf : l.leaves) {
        if (!Range(leaf.leafFace, leaf.leafFaceCount, l.leafFaces.size()) ||
            !Range(leaf.leafBrush, leaf.leafBrushCount, l.leafBrushes.size())) {
            return "a leaf's face or brush range lies outside its lump";
        }
    }
    // The entries are tested once over the whole lump rather than leaf by leaf, so ranges shared
    // by several leaves are not tested again.
    for (int32_t face : l.leafFaces) {
        if (!Inside(face, l.faces.size())) {
            return "a leaf face lies outside the faces";
        }
    }
    // Collision indexes both the brushes and its marks with these values and does not test them
    // again.
    for (int32_t brush : l.leafBrushes) {
        if (!Inside(brush, l.brushes.size())) {
            return "a leaf brush lies outside the brushes";
        }
    }
    return nullptr;
}

const char* CheckBrushes(const QVBsp& l) {
    if (l.brushes.size() > static_cast<size_t>(kMaxBspBrushes)) {
        return "the level has more than 50000 brushes";
    }
    for (const BSPbrush_t& brush : l.brushes) {
        if (!Range(brush.firstSide, brush.sideCount, l.brushSides.size()) ||
            !Inside(brush.texture, l.textures.size())) {
            return "a brush's sides or texture lie outside their lumps";
        }
    }
    for (const BSPbrushside_t& side : l.brushSides) {
        if (!Inside(side.plane, l.planes.size())) {
            return "a brush side's plane lies outside the planes";
        }
    }
    return nullptr;
}

const char* CheckFace(const QVBsp& l, const BSPface_t& f) {
    if (!Inside(f.texture, l.textures.size()) || !Range(f.vertex, f.vertexCount, l.verts.size()) ||
        !Range(f.index, f.indexCount, l.indices.size())) {
        return "a face's texture, vertices or indices lie outside their lumps";
    }
    if (f.indexCount > kMaxFaceIndices) {
        return "a face has more than 65534 indices";
    }
    // Indices count from the face's own first vertex, so the bound is vertexCount and not the size
    // of the vertex lump: with 4 vertices, 3 passes and 4 fails. The index range had to be checked
    // first, as this loop reads through it.
    for (int32_t i = 0; i < f.indexCount; ++i) {
        if (!Inside(l.indices[static_cast<size_t>(f.index + i)],
                    static_cast<size_t>(f.vertexCount))) {
            return "a face's index lies outside its vertices";
        }
    }
    // A negative lightmap means the face has none, and its rectangle is then left unread.
    if (f.lightmap >= 0) {
        const bool fits = Inside(f.lightmap, static_cast<size_t>(l.lightmapCount)) &&
                          Range(f.lightmapStart[0], f.lightmapSize[0], kLightmapSide) &&
                          Range(f.lightmapStart[1], f.lightmapSize[1], kLightmapSide);
        if (!fits) {
            return "a face's lightmap rectangle lies outside its lightmap";
        }
    }
    if (f.type == BSP_FACE_PATCH) {
        const int32_t w = f.patchSize[0];
        const int32_t h = f.patchSize[1];
        // The bounds on w and h come before the product, which therefore stays at 289 or less. A 3
        // by 5 patch needs at least 15 vertices.
        if (w < 3 || w > 17 || h < 3 || h > 17 || w % 2 == 0 || h % 2 == 0 ||
            w * h > f.vertexCount) {
            return "a patch's size is not odd, 3 to 17, within its vertices";
        }
    }
    return nullptr;
}

const char* CheckVisibility(const QVBsp& l) {
    // A level without visibility data is accepted.
    if (l.visibility.empty()) {
        return nullptr;
    }
    BSPvisibility_t head;
    std::memcpy(&head, l.visibility.data(), 8);
    // The product is made in 64 bits and compared with what follows the two leading counts: 100
    // clusters of 13 bytes need 1300 bytes after the first 8. Each count's sign is tested on its
    // own, because two negative counts would give a positive product.
    const int64_t rows = int64_t{head.clusterCount} * head.bytesPerCluster;
    if (head.clusterCount < 0 || head.bytesPerCluster < 0 ||
        rows > static_cast<int64_t>(l.visibility.size()) - 8) {
        return "the visibility rows lie outside the visibility data";
    }
    return nullptr;
}

} // namespace

const char* QVBsp::CheckLevel() const {
    // The braced list runs all four checks before the loop looks at the first result, and the
    // earliest fault in the listed order is returned. The texts are literals, so the pointer
    // outlives the level's data.
    for (const char* fault :
         {CheckNodes(*this), CheckLeaves(*this), CheckBrushes(*this), CheckVisibility(*this)}) {
        if (fault) {
            return fault;
        }
    }
    for (const BSPface_t& face : faces) {
        if (const char* fault = CheckFace(*this, face)) {
            return fault;
        }
    }
    return nullptr;
}

} // namespace Quorvane
