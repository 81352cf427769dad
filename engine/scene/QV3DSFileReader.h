// Reads a 3D Studio mesh file (nested little-endian chunks) into one engine
// object: a segment per triangle mesh, smoothed by its smoothing groups,
// materials with their texture and reflection maps, a segment holding each
// light, the keyframer's node hierarchy and tracks, and cameras.
// Positions move from the file's right-handed Z-up world into the engine's
// left-handed Y-up space. The file is outside input: every read stays inside
// its chunk, counts and indices are checked, and a malformed file is refused
// (one ERROR line) with what the load registered deleted again.
#pragma once

#include "engine/scene/QVForeignModel.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace Quorvane {

class QVCamera;
class QVLight;
class QVMaterial;
class QVObject;
class QVSegment;
class QVTexture;
struct QVKeyframe;

struct QV_3DSCHUNKHEADER {
    int64_t start;
    int64_t end;
    uint32_t length;
    uint16_t id;
};

class QV3DSFileReader : private QVForeignInput {
public:
    QV3DSFileReader(const std::string& fileName, float scale, int32_t options);
    QV3DSFileReader(const QV3DSFileReader&) = delete;
    QV3DSFileReader& operator=(const QV3DSFileReader&) = delete;

    // The whole load; null when the file is missing, empty, not a 3D Studio
    // file or refused.
    QVObject* Load();

private:
    using Handler = void (QV3DSFileReader::*)(const QV_3DSCHUNKHEADER&);
    struct Route {
        uint16_t id;
        Handler handler;
    };

    // False, refusing the file, for a header shorter than itself or one that
    // ends past `parentEnd`.
    bool L3DS_BeginChunk(QV_3DSCHUNKHEADER* header, int64_t parentEnd);
    // Hands each child from the cursor to the chunk's end to its route.
    void Walk(const QV_3DSCHUNKHEADER& chunk, std::span<const Route> routes);
    void L3DS_Parse(const QV_3DSCHUNKHEADER& main);
    void L3DS_parse_meshdata(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_material_entry(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_material_name(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_diffuse(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_colour_float(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_colour_bytes(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_texture(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_texture_name(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_reflection(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_reflection_name(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_object(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_trimesh(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_vertices(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_faces(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_material(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_texverts(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_matrix(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_camera(const QV_3DSCHUNKHEADER& chunk);
    // Each face's 32-bit smoothing groups.
    void L3DS_parse_smoothing(const QV_3DSCHUNKHEADER& chunk);
    // A light: a segment of the object's name without geometry holding it,
    // at its place; its colour, spot cone and switch from its children.
    void L3DS_parse_light(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_light_colour_float(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_light_colour_bytes(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_spotlight(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_light_off(const QV_3DSCHUNKHEADER& chunk);
    // Faces share vertices (and normals) only where they share a smoothing
    // group; meshes without groups keep every vertex shared.
    void L3DS_ApplySmoothing();
    void L3DS_parse_kfdata(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_kfhdr(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_obj_node(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_node_id(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_node_hdr(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_instance(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_pivot(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_cam_node(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_camtarget_node(const QV_3DSCHUNKHEADER& chunk);
    // The key count of a track whose keys take at least `valueBytes` each
    // after their header; -1 (refused) when they cannot fit the chunk.
    int32_t L3DS_parse_track_hdr(int32_t valueBytes);
    void L3DS_parse_key_hdr(QVKeyframe* key);
    void L3DS_parse_pos_track(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_rot_track(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_scl_track(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_camsrc_track(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_camdst_track(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_camfov_track(const QV_3DSCHUNKHEADER& chunk);
    void L3DS_parse_camroll_track(const QV_3DSCHUNKHEADER& chunk);
    // The camera key that a field-of-view, roll or target track key i writes:
    // key i when the track has as many keys as the camera, else a new one.
    QVKeyframe* CameraKey(int32_t count, int32_t i) const;

    std::string L3DS_FixTMap(const std::string& name) const;
    // The texture of a map name, or null with option 4, for names that
    // leave the file system's root, or when the picture cannot be read.
    QVTexture* MapTexture(const std::string& name) const;
    void L3DS_FixTextureScaleD3D();
    void L3DS_BuildSegmentList();
    QVSegment* L3DS_FindLevel(int32_t level) const;
    // Appends the segment to the parent's child chain unless that would make
    // a loop or link it twice (logged and skipped).
    void Link(QVSegment* child, QVSegment* parent) const;
    void L3DS_WorldToLocal();
    // Swaps y and z and scales.
    D3DXVECTOR3 Engine(float x, float y, float z) const;

    int16_t read_word();
    uint16_t read_uword() { return static_cast<uint16_t>(read_word()); }
    int32_t read_dword();
    float read_float();
    // A name from the cursor: refused without its zero byte within 256 bytes
    // and the chunk.
    std::string read_string();
    std::string read_name() { return foreign::CleanupName(read_string(), kNameLimit); }
    // Refuses the file unless `count` records of `size` bytes fit the chunk.
    bool Fits(int64_t count, int64_t size, const char* what);

    static constexpr size_t kNameLimit = 254;

    QVCamera* camera = nullptr;
    int32_t options;
    std::string fileName;
    float scale;
    int32_t meshCount = 0;
    int32_t lastFrame = -1;
    QVObject* object = nullptr;
    QVMaterial* material = nullptr;
    QVSegment* segment = nullptr;
    std::string objectName;
    int32_t nodeNumber = -1;
    // The mesh matrix of each mesh; the segment's own matrix is its inverse.
    std::map<const QVSegment*, D3DXMATRIX> meshMatrices;
    // The smoothing groups of the faces of each mesh that gives them.
    std::map<QVSegment*, std::vector<uint32_t>> smoothingGroups;
    // The light being read.
    QVLight* light = nullptr;
};

} // namespace Quorvane
