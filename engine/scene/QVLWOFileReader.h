// Reads a LightWave object file (an IFF form of type "LWO2", big-endian) into
// one engine object with a segment per layer ("lwo" until a layer names it):
// its points and polygons, pivot and parent layer; the surfaces as materials
// with their sidedness and smoothing angle, image blocks as textures with
// coordinates from their projection, and UV maps. The space is the engine's own, so positions
// are only scaled. The file is outside input: reads stay inside their chunk,
// counts and indices are checked, and a malformed file is refused (one ERROR
// line) with what the load registered deleted again.
#pragma once

#include "engine/scene/QVForeignModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quorvane {

class QVMaterial;
class QVObject;
class QVSegment;
class QVTexture;

struct LWOChunk {
    int64_t start;
    uint32_t type;
    uint32_t length;
    int64_t end;
};

class QVLWOFileReader : private QVForeignInput {
public:
    QVLWOFileReader(const std::string& fileName, float scale, int32_t options);
    QVLWOFileReader(const QVLWOFileReader&) = delete;
    QVLWOFileReader& operator=(const QVLWOFileReader&) = delete;

    // The whole load; null when the file is missing, empty, no IFF form or
    // refused.
    QVObject* Load();

    static constexpr int32_t kMaxTags = 256;
    static constexpr int32_t kMaxClips = 256;

private:
    void Parse();
    // A layer: the first one takes the segment made for the object, each
    // later one a segment of its own.
    void ParseLayer(const LWOChunk& chunk);
    // Parent layers are linked once every layer is read.
    void LinkLayers();
    // Faces of a surface with a smoothing angle share vertices only with
    // faces of that surface within the angle; others keep them shared.
    void ApplySmoothing();
    // Per face, the corners' coordinates by the planar projection along the
    // axis the face's normal leans to most.
    void CubicUV(QVSegment* segment, const QVTexture* texture, const QVMaterial* material) const;
    // False, refusing the file, for a (sub-)chunk that runs past `parentEnd`.
    bool BeginChunk(LWOChunk* chunk, int64_t parentEnd);
    bool BeginSubchunk(LWOChunk* chunk, int64_t parentEnd);
    bool Begin(LWOChunk* chunk, int64_t parentEnd, int32_t lengthBytes);
    void ParseVertices(const LWOChunk& chunk);
    void ParseMaterialnames(const LWOChunk& chunk);
    // The faces a polygon list makes; -1 (refused) when it is malformed.
    int64_t CountFaces(const LWOChunk& chunk);
    void ParseFaces(const LWOChunk& chunk);
    // Triangles a polygon of n corners makes; fans from its first corner.
    static int32_t PolygonFaces(int32_t n) { return n < 2 ? 0 : n == 2 ? 1 : n - 2; }
    void MakeFaces(const std::vector<int32_t>& corners, int32_t* cursor);
    void ParsePtags(const LWOChunk& chunk);
    void ParseClips(const LWOChunk& chunk);
    void ParseVmap(const LWOChunk& chunk);
    void ParseMaterial(const LWOChunk& chunk);
    void ParseSurfaceImage(QVMaterial* material);
    void ParseBlok(const LWOChunk& block, QVMaterial* material);
    void ParseTmap(const LWOChunk& chunk);
    void ParseImag(QVMaterial* material);
    void SetTexture(QVTexture* texture, QVMaterial* material);
    void GenerateUV(float x, float y, float z, float* u, float* v) const;
    // The coordinates of that projection (0 planar, 1 cylindrical, 2
    // spherical) on that axis; other projections leave them.
    void ProjectUV(int32_t kind, int32_t onAxis, float x, float y, float z, float* u,
                   float* v) const;
    static void FixTextureScaleHardware(QVSegment* segment, const QVTexture* texture,
                                        const QVMaterial* material);
    int32_t FindClip(int32_t index) const;
    // Drops the segment's vertices and the faces made over them.
    void DropGeometry();

    uint32_t ReadTag();
    uint16_t ReadWord();
    uint32_t ReadDword();
    float ReadFloat();
    // A string of at most 80 bytes with its zero byte and pad; refused
    // without its zero byte.
    std::string ReadString();
    uint32_t GetVX();

    QVObject* object = nullptr;
    std::string fileName;
    uint32_t indexSize = 2;
    float scale;
    int32_t clipCount = 0;
    int32_t options;
    QVSegment* segment = nullptr;
    QVMaterial* materials[kMaxTags] = {};
    int32_t materialCount = 0;
    char clipNames[kMaxClips][256] = {};
    int32_t clipIds[kMaxClips] = {};
    int32_t luminous = 0;
    float mapCentre[3] = {};
    float mapSize[3] = {1.0f, 1.0f, 1.0f};
    float widthTiling = 1.0f;
    float heightTiling = 1.0f;
    int32_t projection = 0;
    int32_t axis = 0;
    // The faces each polygon of the last polygon list made: first, count.
    std::vector<std::pair<int32_t, int32_t>> polygonFaces;
    // Whether the current segment was given by a layer chunk.
    bool layerRead = false;
    // Layer numbers to their segments, and each segment's parent number.
    std::map<int32_t, QVSegment*> layers;
    std::vector<std::pair<QVSegment*, int32_t>> layerParents;
    // The smoothing angle (radians) of each surface that gives one.
    std::map<const QVMaterial*, float> smoothingAngles;
    // For each segment, the polygon each face came from.
    std::map<const QVSegment*, std::vector<int32_t>> facePolygons;
};

} // namespace Quorvane
