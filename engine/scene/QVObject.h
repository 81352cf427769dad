// A mesh object: the engine's unit of geometry, a named resource made of
// segments. Readers, builders and the sprite makers fill it; entities place
// and draw it. Its Direct3D buffers (one QV_SEGMENTBUFFER per segment, the
// arrays from the engine allocator and each QVVertexBuffer made with new)
// belong to it and are released with it.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/core/QVSegmentBuffer.h"
#include "engine/scene/QVBoundingBox.h"
#include "engine/scene/QVDeformedMesh.h"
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
struct QV_COLLISION_DATA;
struct QV_COLLISION_OBJECT;
class QVOctTree;

// The conversion's working vertex: one corner of a face as it goes into a
// Direct3D buffer, with the palette slots of its first four bones.
struct QV_BUILDVERTEX {
    float position[3];
    float normal[3];
    uint32_t diffuse;
    float u[8];
    float v[8];
    int32_t source; // position in the segment's vertex array
    int32_t slots[4];
};

// Room for build vertices in one segment's conversion; buffers are cut at
// kBufferSplit so that their indices fit 16 bits.
inline constexpr int32_t kBuildVertices = 65535;
inline constexpr int32_t kBufferSplit = 65532;
// Bones per palette: slots 0..27 fill the vertex-shader constants from
// kPaletteRegister on, three registers apiece.
inline constexpr int32_t kMaxPaletteBones = 28;
inline constexpr int32_t kPaletteRegister = 12;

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
    // The front material of the first face of the first segment that has
    // one; null when the first segment has none.
    QVMaterial* FirstMaterial() const;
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
    // Releases one segment's buffers, leaving it empty.
    static void FreeSegmentBuffer(QV_SEGMENTBUFFER* buffer);

    // Direct3D buffers for every segment, one chain per run of faces sharing
    // a material, skinned with the engine's current deformed mesh; earlier
    // buffers are released first.
    void ConvertToTnL();
    // The same without vertex sharing or skinning: each corner goes to the
    // slot of its stored vertex number.
    void ConvertToTnLFast();
    void ConvertSegmentToTnL(QVSegment* segment, QV_SEGMENTBUFFER* buffer,
                             const QV_DEFORMED_MESH* mesh);
    void ConvertSegmentToTnLFast(QVSegment* segment, QV_SEGMENTBUFFER* buffer);
    void AddFace(const QVSegment* segment, int32_t face);
    // False when a corner's vertex number lies outside the segment.
    bool AddFaceFast(const QVSegment* segment, int32_t face);
    // The index of an equal build vertex already made, else of the new copy.
    int32_t AddVertex(const QV_BUILDVERTEX& vertex);
    void AddVertexFast(const QV_BUILDVERTEX& vertex, int32_t slot);
    // One vertex buffer from the build vertices and indices, appended to the
    // material buffer's chain.
    void ConvertBufferToDX(QV_MATERIALBUFFER* buffer, int32_t baseVertex);
    // Palette indices + 4 of the first four bones as a Direct3D colour.
    uint32_t MakePackedBoneIndex(const QV_VERTEX_INFO* influences, int32_t buildVertex) const;
    static int32_t CountNewMatrices(const QV_VERTEX_INFO* influences);
    static void AddNewMatrices(const QV_VERTEX_INFO* influences);
    static void ResetMatrixPalette();
    // Reorders every buffer for the vertex cache.
    void Optimize();

    // Mesh collision data: the faces of every segment as one triangle soup
    // with an oct-tree over it, built here or read from an ".OCT" file.
    void CreateCollisionData(long minimumFaces, float minimumSize);
    // Nothing is written without collision data or when the file cannot be
    // made.
    void SaveOctTree(const std::string& fileName) const;
    // Replaces the collision data with the file's; a missing file changes
    // nothing, a malformed one (logged) leaves none.
    void LoadOctTree(const std::string& fileName);
    void FreeCollisionData();

    std::vector<std::unique_ptr<QVSegment>> segments;
    QVBoundingBox boundingBox;
    QVBoundingSphere boundingSphere;
    QV_SEGMENTBUFFER* segmentBuffers = nullptr;
    // -1 without keyframe animation; entities of an object with 0 or more
    // build their keyframe poses when they are made.
    int32_t animationLength = -1;
    QV_COLLISION_DATA* collisionData = nullptr;

private:
    // The packed oct-tree over the soup, its size through `blockBytes`; null
    // when it cannot be allocated.
    static QVOctTree* CreateOctTree(const QV_COLLISION_OBJECT* collision, long minimumFaces,
                                    float minimumSize, int32_t* blockBytes);
    // What one segment's conversion works on.
    struct Conversion {
        int32_t segmentIndex = 0;
        QV_BUILDVERTEX* buildVertices = nullptr;
        uint16_t* indices = nullptr;
        int32_t buildCount = 0;
        int32_t indexCount = 0;
        int32_t setCount = 1;
        int32_t* remap = nullptr;
        int32_t remapCount = 0;
        const QV_VERTEX_INFO* influences = nullptr;
        int32_t influenceCount = 0;
        // The fast conversion's largest vertex number in the current buffer.
        int32_t highestSlot = -1;
    };

    // The corner's build vertex without its palette slots.
    QV_BUILDVERTEX BuildCorner(const QVSegment* segment, int32_t face, int32_t corner) const;
    const QV_VERTEX_INFO* Influences(int32_t vertex) const;
    void ClearRemap();
    // Makes the buffer of what was built and starts the next one empty.
    void Flush(QV_MATERIALBUFFER* buffer, QV_SEGMENTBUFFER* totals, int32_t vertexGrowth);
    std::set<std::string> TextureNames() const;
    void CopySegments(QVObject* copy) const;
    void CopyBuffers(QVObject* copy) const;

    Conversion conversion;
};

} // namespace Quorvane
