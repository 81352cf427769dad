/*
 * Reads a 3D Studio file, a tree of chunks that each start with a small header, into a new engine
 * object. Load checks the leading id, rewinds and starts L3DS_Parse; Walk then looks up each child
 * chunk in a route table and calls its handler, which may walk deeper. The handlers share the read
 * position, the limit of the chunk being read and the object and segment being filled. A refusal
 * anywhere ends the walks, and Load then undoes the load and returns null. Vertices are converted
 * only after the whole tree has been read.
 */
#include "engine/scene/QV3DSFileReader.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Quorvane {

namespace {

constexpr uint16_t kMain = 0x4D4D;
// A chunk header is a 2-byte id followed by a 4-byte length.
constexpr int64_t kHeader = 6;

// Expands the upper-left 3 by 3 part along its first row. A negative result means the matrix
// mirrors: a scale of (-1, 1, 1) gives -1.
float Determinant3(const D3DXMATRIX& m) {
    return m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
           m._13 * (m._21 * m._32 - m._22 * m._31);
}

} // namespace

QVObject* QVEngine::Load3DS(const std::string& name, float scale, long options) {
    auto reader = std::make_unique<QV3DSFileReader>(name, scale, static_cast<int32_t>(options));
    return reader->Load();
}

QV3DSFileReader::QV3DSFileReader(const std::string& name, float factor, int32_t optionBits)
    : options(optionBits), fileName(name), scale(factor) {}

QVObject* QV3DSFileReader::Load() {
    if (!OpenInput(fileName)) {
        return nullptr;
    }
    QV_3DSCHUNKHEADER main{};
    if (size_ < kHeader || read_uword() != kMain) {
        CloseInput();
        return nullptr;
    }
    const QVForeignLoad load;
    // The id check moved the position by two bytes, and L3DS_BeginChunk has to read the header
    // from its start.
    position_ = 0;
    if (L3DS_BeginChunk(&main, size_)) {
        L3DS_Parse(main);
    }
    CloseInput();
    // A failed header and a failed object creation both record a refusal, so past this check
    // `object` is set.
    if (Refused()) {
        refusal.Log("Load3DS", fileName);
        load.Undo();
        return nullptr;
    }
    object->animationLength = lastFrame;
    if (camera) {
        camera->lastKeyFrame = lastFrame;
    }
    foreign::FinishObject(object);
    return object;
}

// Reads a header and leaves the position at the chunk's content. The length counts the header too:
// a chunk at 100 with length 40 ends at 140, and its content starts at 106.
bool QV3DSFileReader::L3DS_BeginChunk(QV_3DSCHUNKHEADER* header, int64_t parentEnd) {
    header->start = position_;
    if (parentEnd - position_ < kHeader) {
        Refuse("a chunk shorter than its header");
        return false;
    }
    header->id = read_uword();
    header->length = static_cast<uint32_t>(read_dword());
    header->end = header->start + header->length;
    // A length of 0 would put the end back at the chunk's start, and Walk would read the same
    // chunk for ever.
    if (header->length < kHeader) {
        Refuse("a chunk shorter than its header");
        return false;
    }
    if (header->end > parentEnd) {
        Refuse("a chunk running past its parent or the file");
        return false;
    }
    return true;
}

void QV3DSFileReader::Walk(const QV_3DSCHUNKHEADER& chunk, std::span<const Route> routes) {
    const int64_t outer = limit_;
    while (!Refused() && position_ < chunk.end) {
        QV_3DSCHUNKHEADER child{};
        // The previous handler ran under its own chunk's limit, so the parent's is put back before
        // the next header is read.
        limit_ = chunk.end;
        if (!L3DS_BeginChunk(&child, chunk.end)) {
            break;
        }
        const auto route = std::find_if(routes.begin(), routes.end(),
                                        [&](const Route& r) { return r.id == child.id; });
        if (route != routes.end()) {
            limit_ = child.end;
            (this->*route->handler)(child);
        }
        // Moves to the child's end whatever the handler has read, so chunks without a route and
        // unread bytes are skipped.
        position_ = child.end;
    }
    limit_ = outer;
}

void QV3DSFileReader::L3DS_Parse(const QV_3DSCHUNKHEADER& main) {
    object = static_cast<QVObject*>(QV.CreateResource(fileName, QV_RESOURCE_OBJECT));
    if (!object) {
        Refuse("no object could be made");
        return;
    }
    static constexpr Route kRoutes[] = {{0x3D3D, &QV3DSFileReader::L3DS_parse_meshdata},
                                        {0xB000, &QV3DSFileReader::L3DS_parse_kfdata}};
    Walk(main, kRoutes);
    if (!Refused()) {
        L3DS_WorldToLocal();
        L3DS_ApplySmoothing();
    }
}

void QV3DSFileReader::L3DS_parse_meshdata(const QV_3DSCHUNKHEADER& chunk) {
    static constexpr Route kRoutes[] = {{0x4000, &QV3DSFileReader::L3DS_parse_object},
                                        {0xAFFF, &QV3DSFileReader::L3DS_parse_material_entry}};
    Walk(chunk, kRoutes);
    // One unnamed segment at level 0 is added for each mesh, which has to wait for the walk
    // because only then is meshCount final.
    L3DS_BuildSegmentList();
}

void QV3DSFileReader::L3DS_parse_object(const QV_3DSCHUNKHEADER& chunk) {
    // The name lies between the header and the child chunks, so it must be read before Walk takes
    // the position as its first child.
    objectName = read_name();
    static constexpr Route kRoutes[] = {{0x4100, &QV3DSFileReader::L3DS_parse_trimesh},
                                        {0x4600, &QV3DSFileReader::L3DS_parse_light},
                                        {0x4700, &QV3DSFileReader::L3DS_parse_camera}};
    Walk(chunk, kRoutes);
}

void QV3DSFileReader::L3DS_parse_trimesh(const QV_3DSCHUNKHEADER& chunk) {
    segment = object->AddSegment(objectName);
    segment->index = meshCount;
    segment->level = -1;
    // A translation by zero is the identity, with determinant 1, so a mesh given no other matrix
    // does not count as mirrored.
    meshMatrices[segment] = matrix::Translation(0.0f, 0.0f, 0.0f);
    static constexpr Route kRoutes[] = {{0x4110, &QV3DSFileReader::L3DS_parse_vertices},
                                        {0x4120, &QV3DSFileReader::L3DS_parse_faces},
                                        {0x4140, &QV3DSFileReader::L3DS_parse_texverts},
                                        {0x4160, &QV3DSFileReader::L3DS_parse_matrix}};
    Walk(chunk, kRoutes);
    L3DS_FixTextureScaleD3D();
    ++meshCount;
}

void QV3DSFileReader::L3DS_BuildSegmentList() {
    for (int32_t i = 0; i < meshCount; ++i) {
        object->AddSegment("")->level = 0;
    }
}

// Takes the vertices through their segment's matrix and into engine axes. It must run once only,
// as it overwrites both the vertices and the matrix translation.
void QV3DSFileReader::L3DS_WorldToLocal() {
    for (const auto& s : object->segments) {
        const auto mesh = meshMatrices.find(s.get());
        // Segments from L3DS_BuildSegmentList have no entry in the map, hence the lookup by find;
        // they count as not mirrored.
        const bool mirrored = mesh != meshMatrices.end() && Determinant3(mesh->second) < 0.0f;
        for (int32_t v = 0; s->vertices && v < s->vertexCount; ++v) {
            QV_VERTEX& vertex = s->vertices[v];
            const D3DXVECTOR3 p(vertex.x, vertex.y, vertex.z);
            D3DXVECTOR4 local;
            D3DXVec3Transform(&local, &p, &s->matrix);
            if (local.w != 0.0f) {
                local.x /= local.w;
                local.y /= local.w;
                local.z /= local.w;
            }
            if (mirrored) {
                // The mirror is undone in the file's axes, before Engine swaps them.
                local.x = -local.x;
            }
            const D3DXVECTOR3 e = Engine(local.x, local.y, local.z);
            vertex.x = e.x;
            vertex.y = e.y;
            vertex.z = e.z;
        }
        // Brings the translation into the engine's axis order as well. It has to follow the loop,
        // which still needs the matrix in file order.
        std::swap(s->matrix._42, s->matrix._43);
    }
    // Swapping two axes reverses handedness, so the faces would otherwise point the wrong way.
    object->FlipFaceNormals();
}

// Exchanges y and z and scales all three: with a scale of 2, (1, 2, 3) becomes (2, 6, 4).
D3DXVECTOR3 QV3DSFileReader::Engine(float x, float y, float z) const {
    return {x * scale, z * scale, y * scale};
}

int16_t QV3DSFileReader::read_word() {
    int16_t value = 0;
    Read(&value, 2);
    return value;
}

int32_t QV3DSFileReader::read_dword() {
    int32_t value = 0;
    Read(&value, 4);
    return value;
}

float QV3DSFileReader::read_float() {
    float value = 0.0f;
    Read(&value, 4);
    return value;
}

std::string QV3DSFileReader::read_string() {
    return ReadZeroEnded(256);
}

// To be asked before reading `count` items of `size` bytes. The product is 64-bit and may equal
// the bytes left in the current chunk: 100 items of 12 bytes need 1200.
bool QV3DSFileReader::Fits(int64_t count, int64_t size, const char* what) {
    if (count < 0 || count * size > limit_ - position_) {
        Refuse(what);
        return false;
    }
    return true;
}

} // namespace Quorvane
