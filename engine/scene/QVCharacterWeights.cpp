// Skinning weights and bind matrices of a skinned layer. Weights are checked
// against the mesh and the bones they bind: every segment and vertex count
// must match the mesh and every bone must be a segment of the bones object.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterBinary.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <limits>

namespace Quorvane {
namespace {

// Loads a character's skinning weights and bind matrices from binary files and releases them
// again. LoadWeights opens the file and lets ReadWeights and ReadVertex fill a tree of segments,
// vertices and influences, where the first bad value rejects the whole file. LoadBindMatrices adds
// matrices to a mesh that already exists, and FreeWeights releases both parts.
constexpr int64_t kInfluenceBytes = 20;
constexpr int32_t kMaxBones = 256;

bool ReadVertex(QVBinaryReader& in, QV_VERTEX_INFO* vertex, int32_t boneLimit) {
    // An influence takes 20 bytes in the file: the bone index and four floats, 5 × 4.
    if (!in.Count(&vertex->count, kInfluenceBytes)) {
        return false;
    }
    vertex->influences = AllocArray<QV_INFLUENCE>(vertex->count);
    // A null array is a failure only when there was something to allocate; a vertex may have no
    // influences.
    if (!vertex->influences && vertex->count > 0) {
        return false;
    }
    for (int32_t i = 0; i < vertex->count; ++i) {
        QV_INFLUENCE& f = vertex->influences[i];
        if (!in.I32(&f.bone) || !in.F32(&f.offset[0]) || !in.F32(&f.offset[1]) ||
            !in.F32(&f.offset[2]) || !in.F32(&f.weight) || f.bone < 0 || f.bone >= boneLimit) {
            return false;
        }
    }
    return true;
}

bool ReadWeights(QVBinaryReader& in, QV_DEFORMED_MESH* weights, const QVObject* mesh,
                 const QVObject* bones) {
    // Without a bones object only the fixed limit applies. With 60 segments the highest bone
    // accepted is 59, with 300 it is 255.
    const int32_t boneLimit = bones ? std::min(bones->GetNumSegments(), kMaxBones) : kMaxBones;
    // Fewer segments than the mesh has are accepted; DeformMesh then leaves the remaining ones as
    // they are.
    if (!in.Count(&weights->segmentCount, 4) ||
        (mesh && weights->segmentCount > mesh->GetNumSegments())) {
        return false;
    }
    weights->segments = AllocArray<QV_SEGMENT_WEIGHTS>(weights->segmentCount);
    if (!weights->segments && weights->segmentCount > 0) {
        return false;
    }
    for (int32_t s = 0; s < weights->segmentCount; ++s) {
        QV_SEGMENT_WEIGHTS& segment = weights->segments[s];
        if (!in.Count(&segment.vertexCount, 4) ||
            (mesh && segment.vertexCount != mesh->GetSegment(s)->vertexCount)) {
            return false;
        }
        segment.vertices = AllocArray<QV_VERTEX_INFO>(segment.vertexCount);
        if (!segment.vertices && segment.vertexCount > 0) {
            return false;
        }
        for (int32_t v = 0; v < segment.vertexCount; ++v) {
            if (!ReadVertex(in, &segment.vertices[v], boneLimit)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

QV_DEFORMED_MESH* QVCharacter::LoadWeights(const std::string& fileName, const QVObject* mesh,
                                           const QVObject* bones) {
    QVBinaryFile file(fileName);
    if (!file.opened) {
        Fail("Cannot open file", fileName.c_str());
        return nullptr;
    }
    auto* weights = AllocArray<QV_DEFORMED_MESH>(1);
    if (!weights) {
        return nullptr;
    }
    // A failed read leaves a partly filled tree. FreeWeights also walks the records not reached,
    // so AllocArray has to deliver them with null pointers.
    if (!ReadWeights(file.reader, weights, mesh, bones)) {
        FreeWeights(weights);
        Fail("Cannot open file", fileName.c_str());
        return nullptr;
    }
    return weights;
}

// The mesh must not be null. If the file cannot be opened or its count is refused, the mesh keeps
// the bind matrices it had.
void QVCharacter::LoadBindMatrices(QV_DEFORMED_MESH* mesh) {
    QVBinaryFile file("matrices.dat");
    QVBinaryReader& in = file.reader;
    int32_t count = 0;
    if (!file.opened) {
        Fail("Cannot open matrices.dat file", " ");
        return;
    }
    // The count may be negative and is used by its absolute value. The smallest int32 has no
    // positive counterpart, so it is refused before std::abs. A matrix is 16 floats or 64 bytes:
    // 60 and -60 both need 3840 bytes left, computed in 64 bits so that the product cannot
    // overflow.
    if (!in.I32(&count) || count == std::numeric_limits<int32_t>::min() ||
        static_cast<int64_t>(std::abs(count)) * 64 > in.Remaining()) {
        Fail("Cannot open matrices.dat file", " ");
        return;
    }
    count = std::abs(count);
    QV.free(mesh->bindMatrices);
    mesh->bindMatrices = AllocArray<D3DXMATRIX>(count);
    // Keeps count and pointer in step: after a failed allocation the count is 0 and nothing is
    // read.
    mesh->bindMatrixCount = mesh->bindMatrices ? count : 0;
    for (int32_t i = 0; i < mesh->bindMatrixCount; ++i) {
        in.Bytes(&mesh->bindMatrices[i], 64);
    }
}

// Works from the innermost arrays outwards, because each array holds the pointers to the next
// level.
void QVCharacter::FreeWeights(QV_DEFORMED_MESH* mesh) {
    if (!mesh) {
        return;
    }
    for (int32_t s = 0; mesh->segments && s < mesh->segmentCount; ++s) {
        QV_SEGMENT_WEIGHTS& segment = mesh->segments[s];
        for (int32_t v = 0; segment.vertices && v < segment.vertexCount; ++v) {
            QV.free(segment.vertices[v].influences);
        }
        QV.free(segment.vertices);
    }
    QV.free(mesh->segments);
    QV.free(mesh->bindMatrices);
    QV.free(mesh);
}

} // namespace Quorvane
