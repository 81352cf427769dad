// Duplicating an object with its segments, keys and Direct3D buffers; listing
// the textures of the buffers' materials; releasing the buffers.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVObject.h"

#include <cstring>

namespace Quorvane {
namespace {

// The texture slots of each material that the listing reads.
constexpr int32_t kListedTextureSlots = 8;

// Key must be the real type behind the list's keyframes, since the cast is unchecked and the whole
// key is assigned. Keys are appended, so the target list should be empty.
template <class Key, class List> void CopyKeys(const List& from, List* to) {
    for (int32_t i = 0; i < from.GetNumKeys(); ++i) {
        *to->AddKey() = *static_cast<const Key*>(from.GetKeyframe(i));
    }
}

// A byte copy: pointers inside the elements still lead into the source's data and have to be moved
// by the caller. Null comes back for a null source and for a failed allocation.
template <class T> T* CopyArray(const T* source, int32_t count) {
    if (!source) {
        return nullptr;
    }
    T* copy = AllocArray<T>(count);
    if (copy && count > 0) {
        std::memcpy(static_cast<void*>(copy), source, static_cast<size_t>(count) * sizeof(T));
    }
    return copy;
}

// The copy's pointer at the same position as the source's pointer.
template <class T> T* SamePlace(const T* sourceBase, T* copyBase, const T* pointer) {
    // Pointer must be null or lie in the array at sourceBase. A pointer to element 5 of the source
    // becomes one to element 5 of the copy.
    return pointer && copyBase ? copyBase + (pointer - sourceBase) : nullptr;
}

// Copies the arrays first and then redirects the pointers inside them. The faces' material
// pointers are left as they are, so both meshes use the same materials.
void CopyMesh(const QVSegment& from, QVSegment* to) {
    to->faces = CopyArray(from.faces, from.faceCount);
    to->vertices = CopyArray(from.vertices, from.vertexCount);
    to->vertexData = CopyArray(from.vertexData, from.vertexCount);
    // Each layer holds one record per face, hence the face count as its length.
    for (int32_t l = 0; l < from.layerCount && l < kMaxExtraLayers; ++l) {
        to->layers[l] = CopyArray(from.layers[l], from.faceCount);
    }
    for (int32_t f = 0; to->faces && f < from.faceCount; ++f) {
        // Without this the copied faces would go on using the source's vertices and would dangle
        // once those are freed. If the vertex array could not be copied, the corners become null.
        for (QV_VERTEX*& corner : to->faces[f].corners) {
            corner = SamePlace(from.vertices, to->vertices, corner);
        }
    }
    for (int32_t v = 0; to->vertices && v < from.vertexCount; ++v) {
        QV_VERTEX_DATA*& data = to->vertices[v].data;
        data = SamePlace(from.vertexData, to->vertexData, data);
    }
}

// A new Direct3D pair holding the same vertices and indices.
QVVertexBuffer* CopyVertexBuffer(const QVVertexBuffer& from, QVVertexShader* shader) {
    auto* to = new QVVertexBuffer;
    to->vertexCount = from.vertexCount;
    to->indexCount = from.indexCount;
    to->fvf = from.fvf;
    to->vertexStride = from.vertexStride;
    to->materialIndex = from.materialIndex;
    to->baseVertex = from.baseVertex;
    // Creates the Direct3D buffers from the same format, sizes and processing mode as the source,
    // which lets the contents go over as one block below.
    to->CreateBuffer(from.fvf, from.vertexStride, from.vertexCount, from.indexCount,
                     from.softwareProcessing, shader);
    to->indices = CopyArray(from.indices, from.indexCount);
    to->sourceVertices = CopyArray(from.sourceVertices, from.vertexCount);
    to->vertexValues = CopyArray(from.vertexValues, from.vertexCount);
    // Widened before multiplying, so a large buffer does not overflow 32 bits: 100 vertices of
    // stride 44 make 4400 bytes.
    const size_t bytes =
        static_cast<size_t>(from.vertexCount) * static_cast<size_t>(from.vertexStride);
    if (from.vertexBuffer && to->vertexBuffer) {
        const void* source = QV.LockVertexBuffer(from.vertexBuffer);
        void* target = QV.LockVertexBuffer(to->vertexBuffer);
        // If either lock gives null, the new vertex buffer stays unfilled while the other arrays
        // are still copied.
        if (source && target) {
            std::memcpy(target, source, bytes);
        }
        QV.UnlockVertexBuffer(to->vertexBuffer);
        QV.UnlockVertexBuffer(from.vertexBuffer);
    }
    // Comes after both CreateBuffer and the copying of indices, the same order as in
    // ConvertBufferToDX.
    to->WriteIndices();
    return to;
}

} // namespace

// The new object is created through the engine under copyName, and null is returned if that fails.
// Segments go before buffers, because releasing the buffers later walks the copy's own segment
// count.
QVObject* QVObject::Duplicate(const std::string& copyName) const {
    auto* copy = static_cast<QVObject*>(QV.CreateResource(copyName, QV_RESOURCE_OBJECT));
    if (!copy) {
        return nullptr;
    }
    copy->animationLength = animationLength;
    copy->boundingBox = boundingBox;
    CopySegments(copy);
    CopyBuffers(copy);
    return copy;
}

// Works in two passes: the first creates all segments, the second sets the links. A link may lead
// to a segment further on in the list, which does not exist yet during the first pass.
void QVObject::CopySegments(QVObject* copy) const {
    for (const auto& from : segments) {
        QVSegment* to = copy->AddSegment(from->name);
        to->index = from->index;
        to->faceCount = from->faceCount;
        to->vertexCount = from->vertexCount;
        to->layerCount = from->layerCount;
        to->level = from->level;
        to->boundingBox = from->boundingBox;
        to->flags = from->flags;
        to->pivot = from->pivot;
        to->matrix = from->matrix;
        // The three key lists are dereferenced without a test, so they must exist in the source
        // segment and in the one that AddSegment returns.
        CopyKeys<QVRotationKeyframe>(*from->keyframes.rotations, to->keyframes.rotations);
        CopyKeys<QVPositionKeyframe>(*from->keyframes.positions, to->keyframes.positions);
        CopyKeys<QVScaleKeyframe>(*from->keyframes.scales, to->keyframes.scales);
        CopyMesh(*from, to);
    }
    // Links point to the copy's segments at the same positions.
    const auto same = [&](const QVSegment* target) -> QVSegment* {
        // Looks the target up by its index, so an index has to agree with the segment's position
        // in the object.
        return target ? copy->GetSegment(target->index) : nullptr;
    };
    for (size_t i = 0; i < segments.size(); ++i) {
        QVSegment* to = copy->segments[i].get();
        to->firstChild = same(segments[i]->firstChild);
        to->nextSibling = same(segments[i]->nextSibling);
        to->parent = same(segments[i]->parent);
    }
}

// An object that was never converted gives a copy without buffers.
void QVObject::CopyBuffers(QVObject* copy) const {
    if (!segmentBuffers) {
        return;
    }
    copy->segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(GetNumSegments());
    for (int32_t s = 0; copy->segmentBuffers && s < GetNumSegments(); ++s) {
        const QV_SEGMENTBUFFER& from = segmentBuffers[s];
        QV_SEGMENTBUFFER& to = copy->segmentBuffers[s];
        to.materialBuffers =
            from.materialBuffers ? AllocArray<QV_MATERIALBUFFER>(from.count) : nullptr;
        // The count drops to 0 if the array is missing, so the loop below and FreeSegmentBuffer do
        // not touch a null array.
        to.count = to.materialBuffers ? from.count : 0;
        to.vertexTotal = from.vertexTotal;
        to.triangleTotal = from.triangleTotal;
        for (int32_t m = 0; m < to.count; ++m) {
            QVMaterial* material = from.materialBuffers[m].material;
            // The material is shared with the source, not duplicated.
            to.materialBuffers[m].material = material;
            QVVertexShader* shader = material ? material->vertexShader : nullptr;
            // link always addresses the place for the next buffer, so the copied chain keeps the
            // source's order.
            QVVertexBuffer** link = &to.materialBuffers[m].buffers;
            for (const QVVertexBuffer* vb = from.materialBuffers[m].buffers; vb; vb = vb->next) {
                *link = CopyVertexBuffer(*vb, shader);
                link = &(*link)->next;
            }
        }
    }
}

// Builds the whole set of names just for its size; nothing is cached between calls.
int32_t QVObject::GetNumTexturesUsed() const {
    return static_cast<int32_t>(TextureNames().size());
}

// n counts through the names in sorted order, not in order of use, so a changed material can shift
// the numbers. Out of range gives an empty string.
std::string QVObject::GetTextureNum(int32_t n) const {
    const std::set<std::string> names = TextureNames();
    if (n < 0 || n >= static_cast<int32_t>(names.size())) {
        return "";
    }
    return *std::next(names.begin(), n);
}

// Reads the materials of the converted buffers, so the result is empty before a conversion. A
// texture used by several materials appears once.
std::set<std::string> QVObject::TextureNames() const {
    std::set<std::string> names;
    if (!segmentBuffers) {
        return names;
    }
    for (const auto& s : segments) {
        // Uses the segment's index and not its place in the loop; the index must therefore be
        // below the number of segment buffers.
        const QV_SEGMENTBUFFER& buffer = segmentBuffers[s->index];
        for (int32_t m = 0; buffer.materialBuffers && m < buffer.count; ++m) {
            const QVMaterial* material = buffer.materialBuffers[m].material;
            for (int32_t slot = 0; material && slot < kListedTextureSlots; ++slot) {
                if (material->textures[slot]) {
                    names.insert(material->textures[slot]->name);
                }
            }
        }
    }
    return names;
}

void QVObject::FreeSegmentBuffer(QV_SEGMENTBUFFER* buffer) {
    for (int32_t m = 0; buffer->materialBuffers && m < buffer->count; ++m) {
        QVVertexBuffer* vb = buffer->materialBuffers[m].buffers;
        while (vb) {
            // Read before the delete, after which the link is gone.
            QVVertexBuffer* next = vb->next;
            delete vb;
            vb = next;
        }
    }
    // The entry is cleared afterwards, so no pointer to the released array or chains remains.
    QV.free(buffer->materialBuffers);
    *buffer = QV_SEGMENTBUFFER{};
}

// The array has no length of its own and is walked by the current segment count, so it must be
// released before segments are added or removed. Calling it again does nothing, as the pointer is
// null by then.
void QVObject::FreeD3DPipelineData() {
    if (!segmentBuffers) {
        return;
    }
    for (int32_t s = 0; s < GetNumSegments(); ++s) {
        FreeSegmentBuffer(&segmentBuffers[s]);
    }
    QV.free(segmentBuffers);
    segmentBuffers = nullptr;
}

} // namespace Quorvane
