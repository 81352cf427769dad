// A segment: one self-contained piece of a mesh object with its vertices,
// faces, extra texture layers, bounding volumes, keyframe tracks, lights,
// hierarchy links, pivot and base matrix. The segment owns its arrays, which
// come zero-filled from the engine allocator (QVEngine::malloc).
#pragma once

#include "engine/core/QVKeyframe.h"
#include "engine/core/QVVertex.h"
#include "engine/scene/QVBoundingBox.h"
#include "engine/scene/QVLight.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <string>

namespace Quorvane {

// Segment flags; model files may carry other bits, which are kept as they are.
enum QVSegmentFlag : uint32_t {
    QV_SEGMENT_CHILD = 0x002,      // linked under a parent
    QV_SEGMENT_REFLECTIVE = 0x020, // the transform also turns the normals
    QV_SEGMENT_NEVER_CULLED = 0x080,
    QV_SEGMENT_SPRITE = 0x100,    // placed by the sprite transform
    QV_SEGMENT_LOOPING = 0x200,   // keyframe time wraps around
    QV_SEGMENT_CONVERTED = 0x800, // Direct3D buffers exist
};

// A sprite segment holds its centre (vertex 0) and four corners, and two
// faces over the corners: (2, 1, 3) and (3, 1, 4).
inline constexpr int32_t kSpriteVertices = 5;
inline constexpr int32_t kSpriteFaces = 2;

class QVSegment {
public:
    QVSegment();
    ~QVSegment();
    QVSegment(const QVSegment&) = delete;
    QVSegment& operator=(const QVSegment&) = delete;

    // Box and sphere from the vertices; nothing changes without vertices.
    void CalculateBoundingBox();
    // The screen rectangle (whole pixels) and depth range of the transformed
    // box corners in front of the eye; (999999, ...) and (-999999, ...) when
    // none is.
    void GetBBox(D3DXVECTOR3* min, D3DXVECTOR3* max) const;
    // Runs of faces sharing a front material; a leading run without one is
    // not counted.
    int32_t GetNumberOfMaterials() const;
    // Groups the faces by front material (creation order, faces without one
    // first); the layer records move with their faces.
    void SortMaterials();
    void AddRef() { ++referenceCount; }
    void DecRef() { --referenceCount; }

    QVBoundingBox boundingBox;
    QVBoundingSphere boundingSphere;
    // The world-space sphere written by the entity transform.
    QVBoundingSphere worldSphere;
    QVSegment* firstChild = nullptr;
    QV_FACE* faces = nullptr;
    uint32_t flags = 0;
    QVKeyframeSet keyframes;
    D3DXMATRIX matrix;
    // The node number the foreign model readers link parents by.
    int32_t level = 0;
    std::string name;
    QVSegment* nextSibling = nullptr;
    int32_t faceCount = 0;
    int32_t layerCount = 0;
    int32_t vertexCount = 0;
    QVSegment* parent = nullptr;
    D3DXVECTOR3 pivot;
    QVLightList lights;
    // The segment's position in its object.
    int32_t index = 0;
    // Each null or faceCount records of one extra texture layer.
    QV_FACE_LAYER* layers[kMaxExtraLayers] = {};
    QV_VERTEX_DATA* vertexData = nullptr;
    QV_VERTEX* vertices = nullptr;
    int32_t referenceCount = 0;
};

} // namespace Quorvane
