// Mesh objects made in code: step by step (an object, segments of known face
// and vertex counts, their vertices, then their faces one by one) or as one of
// five ready-made primitives, each a single segment "MAINSEG" with a material
// of its own. What it makes are engine resources; the builder owns nothing.
#pragma once

#include "engine/core/QVVertex.h"

#include <cstdint>
#include <string>

namespace Quorvane {

class QVMaterial;
class QVObject;
class QVSegment;
class QVTexture;

// Projections of GenerateUV.
enum QVProjection : int32_t {
    QV_PROJECT_PLANAR = 0,
    QV_PROJECT_CYLINDRICAL = 1,
    QV_PROJECT_SPHERICAL = 2,
};

class QVShapeBuilder {
public:
    QVObject* BeginObject(const std::string& name, int32_t unused);
    void BeginSegment(const std::string& name, int32_t faces, int32_t vertices);
    void SetSegmentFlags(int32_t flags);
    void SetVertex(float x, float y, float z);
    void SetFaceFrontMaterial(QVMaterial* material) { frontMaterial = material; }
    void SetFaceBackMaterial(QVMaterial* material) { backMaterial = material; }
    void SetFaceFlags(int32_t flags) { faceFlags = static_cast<uint8_t>(flags); }
    void BeginFace() {}
    void SetFaceVertices(int32_t a, int32_t b, int32_t c);
    void SetFaceUV(float u0, float v0, float u1, float v1, float u2, float v2);
    // Each value's four bytes become the corner's colour word.
    void SetFaceShades(float a, float b, float c);
    void EndFace();
    void EndSegment() { ++segmentCount; }
    // Boxes and normals; no conversion.
    void EndObject();

    // The box, cone, cylinder and sphere are converted to Direct3D buffers;
    // the grid is not.
    QVObject* BuildCube(const std::string& name, QVTexture* texture, float sx, float sy, float sz);
    QVObject* BuildCone(const std::string& name, QVTexture* texture, float height, float radius,
                        float offset, int32_t sides);
    QVObject* BuildCylinder(const std::string& name, QVTexture* texture, float height, float radius,
                            float offset, int32_t sides);
    QVObject* BuildSphere(const std::string& name, QVTexture* texture, float radius, int32_t rings,
                          int32_t segments);
    QVObject* BuildGrid(const std::string& name, QVTexture* texture, int32_t pointsX,
                        int32_t pointsZ, float sizeX, float sizeZ, float tilesU, float tilesV);

    // Texture coordinates of a point by the projection settings.
    void GenerateUV(float x, float y, float z, float* u, float* v) const;
    static void xyztoh(float x, float y, float z, float* heading);
    static void xyztohp(float x, float y, float z, float* heading, float* pitch);
    static float fract(float x);

    float tiling = 1.0f;
    float projectionCentre[3] = {};
    float projectionSize[3] = {};
    float tilesU = 0.0f;
    float tilesV = 0.0f;
    int32_t projectionType = QV_PROJECT_PLANAR;
    int32_t projectionAxis = 0;
    QVObject* object = nullptr;
    QVSegment* segment = nullptr;
    int32_t segmentCount = 0;
    QV_FACE* faceCursor = nullptr;
    QV_VERTEX* vertexCursor = nullptr;
    QV_VERTEX_DATA* dataCursor = nullptr;
    QVMaterial* frontMaterial = nullptr;
    QVMaterial* backMaterial = nullptr;
    uint8_t faceFlags = 0;
    float scaleU = 0.0f;
    float scaleV = 0.0f;

private:
    // The common start of every primitive: its material and the object with
    // one empty segment "MAINSEG" of those counts.
    void BeginPrimitive(const std::string& material, QVTexture* texture, int32_t method,
                        const char* objectName, int32_t faces, int32_t vertices);
    // Normals and boxes; `convert` adds the Direct3D buffers.
    QVObject* EndPrimitive(bool convert);
    // A whole face at the cursor: corners, coordinates, white or black
    // corners, the builder's flags and materials.
    void Face(int32_t a, int32_t b, int32_t c, const float* uv, uint32_t colour);
    void UpdateScales();
};

} // namespace Quorvane
