// The mesh-data chunks of a 3D Studio file: materials, triangle meshes and
// cameras.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QV3DSFileReader.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVObject.h"
#include "platform/win32/Path.h"

#include <bit>

namespace Quorvane {

namespace {

// The method each new material starts with; L3DS_parse_reflection_name switches it to
// kMethodReflective.
constexpr int32_t kMethodPlain = 5;
constexpr int32_t kMethodReflective = 8;

} // namespace

void QV3DSFileReader::L3DS_parse_material_entry(const QV_3DSCHUNKHEADER& chunk) {
    // The name child creates the material, so colours and maps that come before it find null and
    // are dropped instead of changing the previous entry's material.
    material = nullptr;
    static constexpr Route kRoutes[] = {{0xA000, &QV3DSFileReader::L3DS_parse_material_name},
                                        {0xA020, &QV3DSFileReader::L3DS_parse_diffuse},
                                        {0xA200, &QV3DSFileReader::L3DS_parse_texture},
                                        {0xA220, &QV3DSFileReader::L3DS_parse_reflection}};
    Walk(chunk, kRoutes);
    material = nullptr;
}

void QV3DSFileReader::L3DS_parse_material_name(const QV_3DSCHUNKHEADER&) {
    const std::string name = read_name();
    // With option 1 no material is made; the entry's other children are still read but find
    // material null and change nothing.
    if (options & 1 || Refused()) {
        return;
    }
    material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
    if (!material) {
        return;
    }
    material->SetRenderMethod(kMethodPlain);
    material->SetAlpha(255);
    // The bump fields hold floats as raw DWORD bits, so 1.0f is stored as 0x3F800000, not as the
    // integer 1. Zero has the same bits in both forms. The four entries make a 2x2 identity
    // matrix.
    const DWORD one = std::bit_cast<DWORD>(1.0f);
    material->bumpMatrix[0] = one;
    material->bumpMatrix[1] = 0;
    material->bumpMatrix[2] = 0;
    material->bumpMatrix[3] = one;
    material->bumpScale = one;
}

void QV3DSFileReader::L3DS_parse_diffuse(const QV_3DSCHUNKHEADER& chunk) {
    // A colour may come in either form; if both are present, the later one wins.
    static constexpr Route kRoutes[] = {{0x0010, &QV3DSFileReader::L3DS_parse_colour_float},
                                        {0x0011, &QV3DSFileReader::L3DS_parse_colour_bytes}};
    Walk(chunk, kRoutes);
}

void QV3DSFileReader::L3DS_parse_colour_float(const QV_3DSCHUNKHEADER&) {
    float rgb[3];
    for (float& c : rgb) {
        // Scaled to the 0 to 255 range that the byte form uses, so 0.5 becomes 127.5. The floats
        // are read even without a material, which keeps the cursor in step.
        c = read_float() * 255.0f;
    }
    if (material) {
        material->SetColor(rgb[0], rgb[1], rgb[2]);
    }
}

void QV3DSFileReader::L3DS_parse_colour_bytes(const QV_3DSCHUNKHEADER&) {
    uint8_t rgb[3];
    Read(rgb, 3);
    if (material) {
        material->SetColor(rgb[0], rgb[1], rgb[2]);
    }
}

void QV3DSFileReader::L3DS_parse_texture(const QV_3DSCHUNKHEADER& chunk) {
    static constexpr Route kRoutes[] = {{0xA300, &QV3DSFileReader::L3DS_parse_texture_name}};
    Walk(chunk, kRoutes);
}

void QV3DSFileReader::L3DS_parse_texture_name(const QV_3DSCHUNKHEADER&) {
    const std::string name = read_string();
    // MapTexture may return null, which is then what stage 0 is given.
    if (material) {
        material->SetTexture(0, MapTexture(name));
    }
}

void QV3DSFileReader::L3DS_parse_reflection(const QV_3DSCHUNKHEADER& chunk) {
    // The name child has the same id as under a texture map; the parent chunk decides which
    // handler gets it.
    static constexpr Route kRoutes[] = {{0xA300, &QV3DSFileReader::L3DS_parse_reflection_name}};
    Walk(chunk, kRoutes);
}

void QV3DSFileReader::L3DS_parse_reflection_name(const QV_3DSCHUNKHEADER&) {
    const std::string name = read_string();
    // With option 4 the material keeps its plain method and whatever stage 0 holds.
    if (!material || options & 4) {
        return;
    }
    // The reflection map shares stage 0 with the texture map, so whichever chunk comes later in
    // the entry decides the picture.
    material->SetTexture(0, MapTexture(name));
    material->SetRenderMethod(kMethodReflective);
    material->SetEnvironmentMap(1);
    material->SetEnvironmentAxis(2);
    // Material entries can be read while no segment is current.
    if (segment) {
        segment->flags |= QV_SEGMENT_REFLECTIVE;
    }
}

// Cuts at the first dot and puts the engine's texture extension after it: with the extension dds,
// both wood.jpg and wood.old.jpg become wood.dds. A name without a dot is returned unchanged.
std::string QV3DSFileReader::L3DS_FixTMap(const std::string& name) const {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return name;
    }
    // Takes at most three characters, so the extension needs no zero byte after its third.
    const size_t extension = strnlen(QV.textureExtension, 3);
    return name.substr(0, dot + 1) + std::string(QV.textureExtension, extension);
}

QVTexture* QV3DSFileReader::MapTexture(const std::string& name) const {
    const std::string fixed = L3DS_FixTMap(name);
    // The path check is made on the name with its new extension, as that is the one passed to
    // LoadTexture. Testing Refused keeps a name from a failed read from being looked up.
    if (options & 4 || Refused() || !plat::IsSafeRelativePath(fixed)) {
        return nullptr;
    }
    return QV.LoadTexture(fixed);
}

void QV3DSFileReader::L3DS_parse_vertices(const QV_3DSCHUNKHEADER&) {
    const int32_t count = read_uword();
    // Face corners point into the first array, so replacing it would leave them pointing at the
    // old one.
    if (segment->vertices) {
        Refuse("a second vertex list in one mesh");
        return;
    }
    if (!Fits(count, 12, "more vertices than their chunk holds")) {
        return;
    }
    segment->vertices = AllocArray<QV_VERTEX>(count);
    segment->vertexData = AllocArray<QV_VERTEX_DATA>(count);
    if (!segment->vertices || !segment->vertexData) {
        Refuse("no memory for the vertices");
        return;
    }
    // Set only once both arrays exist, so a nonzero count implies that both are there.
    segment->vertexCount = count;
    for (int32_t v = 0; v < count; ++v) {
        QV_VERTEX& vertex = segment->vertices[v];
        // Stored as read, still in the file's axes and units; Engine is not applied here.
        vertex.x = read_float();
        vertex.y = read_float();
        vertex.z = read_float();
        // Vertex v is paired with data record v, which is what lets L3DS_parse_texverts write
        // coordinates by vertex number.
        vertex.data = &segment->vertexData[v];
    }
}

void QV3DSFileReader::L3DS_parse_faces(const QV_3DSCHUNKHEADER& chunk) {
    const int32_t count = read_uword();
    if (segment->faces) {
        Refuse("a second face list in one mesh");
        return;
    }
    // A face record is four 16-bit words: three corners and a flag word.
    if (!Fits(count, 8, "more faces than their chunk holds")) {
        return;
    }
    segment->faces = AllocArray<QV_FACE>(count);
    if (!segment->faces) {
        Refuse("no memory for the faces");
        return;
    }
    segment->faceCount = count;
    for (int32_t f = 0; f < count && !Refused(); ++f) {
        QV_FACE& face = segment->faces[f];
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t index = read_uword();
            // The vertex list must come before the faces: until then vertexCount does not cover
            // any corner. With 10 vertices, 0 to 9 pass and 10 is refused.
            if (index >= segment->vertexCount) {
                Refuse("a face corner outside the vertex list");
                return;
            }
            face.vertexNumbers[k] = index;
            face.corners[k] = &segment->vertices[index];
        }
        face.extra = read_uword();
        face.flags = static_cast<uint8_t>((face.extra & 4 ? QV_FACE_EDGE_12 : 0) |
                                          (face.extra & 2 ? QV_FACE_EDGE_01 : 0) |
                                          (face.extra & 1 ? QV_FACE_EDGE_20 : 0));
    }
    static constexpr Route kRoutes[] = {{0x4130, &QV3DSFileReader::L3DS_parse_material},
                                        {0x4150, &QV3DSFileReader::L3DS_parse_smoothing}};
    // The material groups and smoothing chunks follow the face records directly, so Walk has to
    // start where the loop above left the cursor.
    Walk(chunk, kRoutes);
}

void QV3DSFileReader::L3DS_parse_smoothing(const QV_3DSCHUNKHEADER&) {
    // The chunk has no count of its own; it holds one 32-bit value per face, so faceCount must be
    // set already.
    if (!Fits(segment->faceCount, 4, "fewer smoothing groups than faces")) {
        return;
    }
    std::vector<uint32_t>& groups = smoothingGroups[segment];
    groups.resize(static_cast<size_t>(segment->faceCount));
    for (uint32_t& group : groups) {
        group = static_cast<uint32_t>(read_dword());
    }
}

void QV3DSFileReader::L3DS_ApplySmoothing() {
    for (const auto& entry : smoothingGroups) {
        const std::vector<uint32_t>& groups = entry.second;
        // Two faces stay smooth when their masks share a bit: 3 and 2 share one, 1 and 2 do not. A
        // face with mask 0 shares with none, not even another 0. The lambda's arguments are face
        // numbers, used as indices into groups.
        const bool split = foreign::SplitUnsmoothed(entry.first, [&groups](int32_t a, int32_t b) {
            return (groups[static_cast<size_t>(a)] & groups[static_cast<size_t>(b)]) != 0;
        });
        if (!split) {
            Refuse("no memory for the smoothed vertices");
            return;
        }
    }
}

void QV3DSFileReader::L3DS_parse_material(const QV_3DSCHUNKHEADER&) {
    const std::string name = read_name();
    // Found by name among the engine's materials, so the material's entry has to be read before
    // the mesh that uses it.
    auto* found = static_cast<QVMaterial*>(QV.ResourceList(QV_RESOURCE_MATERIAL).Find(name));
    const int32_t count = read_uword();
    if (!Fits(count, 2, "more grouped faces than their chunk holds")) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t f = read_uword();
        if (f >= segment->faceCount) {
            Refuse("a material group naming a face outside the face list");
            return;
        }
        // A face listed in several groups keeps the material of the last one.
        segment->faces[f].frontMaterial = found;
        segment->faces[f].backMaterial = found;
    }
}

void QV3DSFileReader::L3DS_parse_texverts(const QV_3DSCHUNKHEADER&) {
    const int32_t count = read_uword();
    if (!Fits(count, 8, "more texture coordinates than their chunk holds")) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const float u = read_float();
        const float v = read_float();
        // The list may be longer than the vertex list; the surplus is read but not stored, so
        // nothing is written past vertexData. Coordinates that come before the vertices are
        // dropped the same way.
        if (i < segment->vertexCount) {
            segment->vertexData[i].u = u;
            // Flips the vertical direction: 0.25 becomes 0.75.
            segment->vertexData[i].v = 1.0f - v;
        }
    }
}

void QV3DSFileReader::L3DS_parse_matrix(const QV_3DSCHUNKHEADER&) {
    // Starts as the identity because the file gives only three columns of each row; the fourth
    // keeps 0, 0, 0, 1. Row 3 holds the translation.
    D3DXMATRIX mesh = matrix::Translation(0.0f, 0.0f, 0.0f);
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            mesh.m[row][column] = read_float();
        }
    }
    meshMatrices[segment] = mesh;
    // A matrix that cannot be inverted, such as one with a zero axis, leaves the segment with the
    // identity, while meshMatrices still holds what the file gave.
    if (!matrix::Inverse(mesh, segment->matrix)) {
        segment->matrix = matrix::Translation(0.0f, 0.0f, 0.0f);
    }
}

// Needs the faces' materials and the vertices' coordinates in place. Results are kept per face
// corner because faces sharing a vertex may use textures of different scale. With u = 0.5 and
// scaleU = 2 the corner gets 255. Faces without a texture are left alone.
void QV3DSFileReader::L3DS_FixTextureScaleD3D() {
    for (int32_t f = 0; segment->vertexData && f < segment->faceCount; ++f) {
        QV_FACE& face = segment->faces[f];
        const QVTexture* texture = face.frontMaterial ? face.frontMaterial->textures[0] : nullptr;
        if (!texture) {
            continue;
        }
        for (int32_t k = 0; k < 3; ++k) {
            face.u[k] = face.corners[k]->data->u * 255.0f * texture->scaleU;
            face.v[k] = face.corners[k]->data->v * 255.0f * texture->scaleV;
        }
    }
}

void QV3DSFileReader::L3DS_parse_camera(const QV_3DSCHUNKHEADER&) {
    float values[6];
    for (float& value : values) {
        value = read_float() * scale;
    }
    // Two more floats belong to the record; they are read and dropped.
    read_float();
    read_float();
    if (Refused()) {
        return;
    }
    auto* made = static_cast<QVCamera*>(QV.CreateResource(objectName, QV_RESOURCE_CAMERA));
    if (!made) {
        return;
    }
    made->SetPosition(D3DXVECTOR3(values[0], values[1], values[2]));
    made->SetTarget(D3DXVECTOR3(values[3], values[4], values[5]));
    made->SetMode(QV_CAMERA_TARGET);
    // Replaced only after a camera was really made. The keyframer's camera nodes fill this one, so
    // they must come after it.
    camera = made;
}

} // namespace Quorvane
