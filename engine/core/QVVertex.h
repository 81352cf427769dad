// Mesh records: a vertex of a mesh, the per-frame data that the transform,
// clip and lighting steps write for it, a face with its material and corner
// values, and the per-face coordinates of an extra texture layer.
#pragma once

#include <bit>
#include <cstdint>

namespace Quorvane {

class QVMaterial;
struct QV_VERTEX_DATA;

struct QV_VERTEX {
    float x, y, z;    // object space
    float nx, ny, nz; // normal
    QV_VERTEX_DATA* data;
    float cnx, cny, cnz; // camera-space normal
};

struct QV_VERTEX_DATA {
    float screenX, screenY; // pixels; secondary projection goes to u, v
    float cameraZ;
    float red, green, blue;
    int16_t litStamp;
    uint16_t clipFlags;
    float alpha;
    float reciprocalZ;
    float u, v;
    float w; // carried with u and v: the reciprocal depth again
    float cameraX;
    uint32_t reserved;
    float cameraY;
};

// A vertex record with the coordinates of eight texture layers: pair 0 is the
// vertex's own u, v, pairs 1..7 come from the extra layers. Used when the
// material draws more than one layer.
struct QV_VERTEX_DATA_STAGED : QV_VERTEX_DATA {
    float layers[8][2];
};

// One triangle of a mesh segment.
struct QV_FACE {
    QVMaterial* frontMaterial;
    // Readers set it equal to the front material; the water method reads it
    // as a word that makes the face opaque when not zero.
    QVMaterial* backMaterial;
    QV_VERTEX* corners[3];
    float u[3];
    float v[3];
    // Per corner: a packed colour 0x00BBGGRR or a float brightness, as the
    // render method reads it.
    uint32_t colour[3];
    float normal[3];
    uint8_t flags;
    uint16_t extra;
    int32_t vertexNumbers[3];

    float CornerBrightness(int32_t corner) const { return std::bit_cast<float>(colour[corner]); }
};

// Face flags.
enum QVFaceFlag : uint8_t {
    QV_FACE_MADE = 0x02,
    QV_FACE_DOUBLE_SIDED = 0x04,
    QV_FACE_EDGE_01 = 0x08,
    QV_FACE_EDGE_12 = 0x10,
    QV_FACE_EDGE_20 = 0x40,
};

// The coordinates of one extra texture layer for one face: u of the three
// corners, then v of the three corners.
struct QV_FACE_LAYER {
    float u[3];
    float v[3];
};

// The extra texture layers a segment may carry beside its faces' own.
inline constexpr int32_t kMaxExtraLayers = 15;

// The lighting stamp of a vertex that was transformed and not lit yet.
inline constexpr int16_t kTransformedStamp = static_cast<int16_t>(0xFBFF);

// Clip flags of QV_VERTEX_DATA::clipFlags.
enum QVClipFlag : uint16_t {
    QV_CLIP_FAR = 1,
    QV_CLIP_BELOW = 2,
    QV_CLIP_ABOVE = 4,
    QV_CLIP_LEFT = 8,
    QV_CLIP_RIGHT = 16,
    QV_CLIP_NEAR = 32,
    QV_CLIP_MADE = 128, // made by clipping, not projected yet
};

} // namespace Quorvane
