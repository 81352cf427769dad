// An object's collision data: made from its segments, written to and read
// from ".OCT" files (vertex and face counts, vertices, faces, the tree
// block's size and the block). A file is checked whole before it is taken.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/scene/QVObject.h"
#include "engine/world/collision/QVOctTree.h"
#include "platform/win32/Path.h"

#include <cstring>

namespace Quorvane {
namespace {

// A corner's index in its segment, or -1 when it points elsewhere.
int32_t CornerIndex(const QVSegment& segment, const QV_FACE& face, int32_t k) {
    // The range test comes first so that the subtraction below runs on a pointer into the
    // segment's own vertex array.
    const QV_VERTEX* corner = face.corners[k];
    if (!corner || !segment.vertices || corner < segment.vertices ||
        corner >= segment.vertices + segment.vertexCount) {
        return -1;
    }
    return static_cast<int32_t>(corner - segment.vertices);
}

bool UsableFace(const QVSegment& segment, const QV_FACE& face) {
    return CornerIndex(segment, face, 0) >= 0 && CornerIndex(segment, face, 1) >= 0 &&
           CornerIndex(segment, face, 2) >= 0;
}

// Sizes are worked out in 64 bits and must fit an int32: 178956970 vertices pass, one more does
// not. A false result can leave some arrays allocated, which the owner of the record releases with
// FreeCollisionRecord.
bool AllocateSoup(QV_COLLISION_OBJECT* soup, int64_t vertices, int64_t faces) {
    if (vertices < 0 || faces < 0 || 12 * vertices > INT32_MAX || 12 * faces > INT32_MAX) {
        return false;
    }
    soup->vertexCount = static_cast<int32_t>(vertices);
    soup->faceCount = static_cast<int32_t>(faces);
    soup->vertices = static_cast<float(*)[3]>(QV.malloc(static_cast<int32_t>(12 * vertices)));
    soup->faces = static_cast<int32_t(*)[3]>(QV.malloc(static_cast<int32_t>(12 * faces)));
    soup->marks = static_cast<uint8_t*>(QV.malloc(static_cast<int32_t>(faces)));
    return soup->vertices && soup->faces && soup->marks;
}

// The faces of every segment over the vertices of all of them, in segment
// order; faces whose corners lie outside their segment are left out.
bool ConvertCollisionObject(const QVObject& object, QV_COLLISION_OBJECT* soup) {
    // The first pass only counts, so that the arrays are allocated once at their exact size. Both
    // passes must apply the same UsableFace test, or the second could write past the face array.
    int64_t vertices = 0;
    int64_t faces = 0;
    for (const auto& segment : object.segments) {
        vertices += segment->vertexCount;
        for (int32_t f = 0; f < segment->faceCount; ++f) {
            faces += UsableFace(*segment, segment->faces[f]) ? 1 : 0;
        }
    }
    if (!AllocateSoup(soup, vertices, faces)) {
        return false;
    }
    // Vertices in the earlier segments, added to a corner index to make it an index into the
    // joined array: after a segment of 4 vertices, corner 2 of the next becomes 4 + 2 = 6.
    int32_t base = 0;
    int32_t face = 0;
    for (const auto& segment : object.segments) {
        for (int32_t v = 0; v < segment->vertexCount; ++v) {
            const QV_VERTEX& vertex = segment->vertices[v];
            const float position[3] = {vertex.x, vertex.y, vertex.z};
            std::memcpy(soup->vertices[base + v], position, sizeof position);
        }
        for (int32_t f = 0; f < segment->faceCount; ++f) {
            if (UsableFace(*segment, segment->faces[f])) {
                for (int32_t k = 0; k < 3; ++k) {
                    soup->faces[face][k] = base + CornerIndex(*segment, segment->faces[f], k);
                }
                ++face;
            }
        }
        base += segment->vertexCount;
    }
    return true;
}

// Reads the next `bytes` bytes of the file, or fails.
bool ReadExactly(QVFile& file, void* into, int64_t bytes) {
    if (bytes < 0 || bytes > file.GetSize() - file.ftell()) {
        return false;
    }
    return bytes == 0 || file.fread(into, 1, static_cast<int32_t>(bytes)) == bytes;
}

// The file's collision data, or null when it does not hold a sound one.
QV_COLLISION_DATA* ReadOctFile(QVFile& file) {
    int32_t counts[2] = {};
    if (!ReadExactly(file, counts, sizeof counts)) {
        return nullptr;
    }
    const int64_t left = file.GetSize() - file.ftell();
    // Vertices and faces take 12 bytes each and the tree size 4, so 8 vertices and 12 faces need
    // 12 * 20 + 4 = 244 bytes. Counts the file cannot hold are refused before anything is
    // allocated for them.
    if (counts[0] < 0 || counts[1] < 0 || 12 * (int64_t{counts[0]} + counts[1]) + 4 > left) {
        return nullptr;
    }
    auto* data = new QV_COLLISION_DATA;
    data->object = new QV_COLLISION_OBJECT;
    QV_COLLISION_OBJECT* soup = data->object;
    int32_t treeBytes = 0;
    // The chain follows the file's order and stops at the first failure, because each read starts
    // where the one before it ended. The tree needs room for at least its root node.
    bool sound = AllocateSoup(soup, counts[0], counts[1]) &&
                 ReadExactly(file, soup->vertices, 12 * int64_t{counts[0]}) &&
                 ReadExactly(file, soup->faces, 12 * int64_t{counts[1]}) &&
                 ReadExactly(file, &treeBytes, 4) && treeBytes >= kOctNodeBytes &&
                 treeBytes <= file.GetSize() - file.ftell();
    // A corner index must name one of the file's own vertices: with 8 of them, 7 passes and 8
    // fails.
    for (int32_t f = 0; sound && f < soup->faceCount; ++f) {
        for (int32_t k = 0; k < 3; ++k) {
            sound = sound && soup->faces[f][k] >= 0 && soup->faces[f][k] < soup->vertexCount;
        }
    }
    // The tree comes last because its face lists are checked against the soup's face count. Bytes
    // after the block are ignored.
    if (sound) {
        data->tree = static_cast<QVOctTree*>(QV.malloc(treeBytes));
        data->treeBytes = treeBytes;
        sound = data->tree && ReadExactly(file, data->tree, treeBytes) &&
                CheckOctTreeBlock(reinterpret_cast<const uint8_t*>(data->tree), treeBytes,
                                  soup->faceCount);
    }
    if (!sound) {
        FreeCollisionRecord(data);
        return nullptr;
    }
    return data;
}

} // namespace

// The old data goes first, so a failed build leaves the object without collision data. A failure
// in the soup and one in the tree both show as a null tree.
void QVObject::CreateCollisionData(long minimumFaces, float minimumSize) {
    FreeCollisionData();
    auto* data = new QV_COLLISION_DATA;
    data->object = new QV_COLLISION_OBJECT;
    if (ConvertCollisionObject(*this, data->object)) {
        data->tree = CreateOctTree(data->object, minimumFaces, minimumSize, &data->treeBytes);
    }
    if (!data->tree) {
        FreeCollisionRecord(data);
        return;
    }
    collisionData = data;
}

void QVObject::SaveOctTree(const std::string& fileName) const {
    const QV_COLLISION_DATA* data = collisionData;
    if (!data) {
        return;
    }
    FILE* out = plat::OpenFile(QV.fileSystem.Resolve(fileName), "wb");
    if (!out) {
        return;
    }
    const QV_COLLISION_OBJECT* soup = data->object;
    // GetStats adds to these totals, so both start at 0.
    long bytes = 0;
    long nodes = 0;
    data->tree->GetStats(&bytes, &nodes);
    const int32_t header[2] = {soup->vertexCount, soup->faceCount};
    const int32_t treeBytes = static_cast<int32_t>(bytes);
    // The writes must keep the order in which ReadOctFile reads.
    std::fwrite(header, 4, 2, out);
    std::fwrite(soup->vertices, 12, static_cast<size_t>(soup->vertexCount), out);
    std::fwrite(soup->faces, 12, static_cast<size_t>(soup->faceCount), out);
    std::fwrite(&treeBytes, 4, 1, out);
    std::fwrite(data->tree, 1, static_cast<size_t>(treeBytes), out);
    std::fclose(out);
}

// A file that cannot be opened leaves the current data in place, while a damaged one drops it,
// since the old data is freed after the read whatever its result.
void QVObject::LoadOctTree(const std::string& fileName) {
    QVFile file;
    if (!file.fopen(fileName)) {
        return;
    }
    QV_COLLISION_DATA* data = ReadOctFile(file);
    file.fclose();
    FreeCollisionData();
    if (!data) {
        QV.LogMessage(QV_LOG_WARNING, "Collision file %s is damaged: no collision data",
                      fileName.c_str());
        return;
    }
    collisionData = data;
}

// Clearing the pointer lets a second call pass, as FreeCollisionRecord returns at once on null.
void QVObject::FreeCollisionData() {
    FreeCollisionRecord(collisionData);
    collisionData = nullptr;
}

} // namespace Quorvane
