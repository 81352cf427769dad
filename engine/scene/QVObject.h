// A mesh object: the engine's unit of geometry, a named resource made of
// segments. Readers, builders and the sprite makers fill it; entities place
// and draw it. Its Direct3D buffers (one QV_SEGMENTBUFFER per segment, the
// arrays from the engine allocator and each QVVertexBuffer made with new)
// belong to it and are released with it.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/core/QVSegmentBuffer.h"
#include "engine/scene/QVBoundingBox.h"
#include "engine/scene/QVSegment.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quorvane {

class QVPolytope;
class QVRay;

// SetFaceFlags modes.
enum QVFlagMode : int32_t {
    QV_FLAGS_SET = 0,
    QV_FLAGS_CLEAR = 1,
    QV_FLAGS_REPLACE = 2,
};

class QVObject : public QVEngineResource {
public:
    QVObject() = default;
    ~QVObject() override;

    int32_t GetNumSegments() const { return static_cast<int32_t>(segments.size()); }
    int32_t GetNumFaces() const;
    int32_t GetNumVertices() const;
    // The segment at that position, or null.
    QVSegment* GetSegment(int32_t index) const;
    // A new empty segment at the end; its index is its position.
    QVSegment* AddSegment(const std::string& segmentName);
    // The first segment of that name, compared without regard to case.
    QVSegment* FindSegment(const std::string& segmentName) const;
    void InitializeFaceNormals();
    void InitializeVertexNormals();
    // Every segment's box and sphere, then the object's, and the ground
    // rectangle of the segments' transformed corners.
    void CalculateBoundingBox();
    void TranslateVertices(D3DXVECTOR3 offset);
    // Reverses the winding of every face (corners 0 and 2 exchange places).
    void FlipFaceNormals();
    // Sets, clears or replaces (QVFlagMode) the flags of every face.
    void SetFaceFlags(uint8_t bits, int32_t mode);
    // An independent copy registered under the new name; null when no
    // resource could be made.
    QVObject* Duplicate(const std::string& copyName) const;
    // The distinct texture names of the converted materials, in ascending
    // order; both need Direct3D buffers and report none without them.
    int32_t GetNumTexturesUsed() const;
    std::string GetTextureNum(int32_t n) const;
    // The index (within its segment) of the nearest face hit by the ray among
    // the faces transformed this frame with no clipped corner, or -1.
    int32_t PickTriangle(float* distance, const QVRay& ray) const;
    // The distinct planes of the segment's faces (through the corners'
    // transformed positions, faces without them skipped); null, logged, for
    // an index without a segment. Made with the collision primitives.
    std::unique_ptr<QVPolytope> CreatePolytope(int32_t segmentIndex) const;
    // Releases every Direct3D buffer and the segment-buffer array.
    void FreeD3DPipelineData();

    std::vector<std::unique_ptr<QVSegment>> segments;
    QVBoundingBox boundingBox;
    QVBoundingSphere boundingSphere;
    QV_SEGMENTBUFFER* segmentBuffers = nullptr;
    // -1 without keyframe animation; entities of an object with 0 or more
    // build their keyframe poses when they are made.
    int32_t animationLength = -1;

private:
    std::set<std::string> TextureNames() const;
    void CopySegments(QVObject* copy) const;
    void CopyBuffers(QVObject* copy) const;
};

} // namespace Quorvane
