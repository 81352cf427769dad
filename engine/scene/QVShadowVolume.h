// Stencil shadow volumes. A volume belongs to one caster: per Direct3D vertex
// buffer of the caster's mesh it keeps the triangle neighbours (found once)
// and the geometry built for a light on the processor: the triangles facing
// away from the light, their copies pushed away from it, and side faces along
// the silhouette. QVShadowEngine counts the volumes into the stencil buffer
// (depth-fail) and darkens the stencilled pixels with a screen overlay.
#pragma once

#include "engine/scene/QVBoundingBox.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <vector>

namespace Quorvane {

class QVEntity;
class QVObject;
class QVMaterial;
class QVCharacterEntity;
class QVVertexBuffer;

// Option bits of a volume.
enum QVShadowVolumeFlag : int32_t {
    QV_VOLUME_STATIC = 0x01,
    QV_VOLUME_MORPH = 0x02,
    QV_VOLUME_ALL_EDGES = 0x04,
    QV_VOLUME_BOXED = 0x08,
    QV_VOLUME_FAR_CAP = 0x10,
};

// A marked triangle yields at most 24 vertices: both caps and three sides.
inline constexpr int32_t kVolumeVerticesPerIndex = 8;
inline constexpr int32_t kNoNeighbour = -1;

// The neighbours across the edges 0-1, 1-2 and 2-0, and whether the triangle
// faced away from the light at the last build.
struct QV_VOLUMEADJACENCY {
    int32_t neighbour[3] = {kNoNeighbour, kNoNeighbour, kNoNeighbour};
    int32_t marked = 0;
};

struct QV_VOLUMEBUFFER {
    // Without the static bit, or when the buffer could not be had.
    std::vector<D3DXVECTOR3> vertices;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    std::vector<QV_VOLUMEADJACENCY> adjacency;
    int32_t vertexCount = 0;
    int32_t triangleCount = 0;
    D3DXMATRIX matrix;
    QVBoundingBox box;
};

namespace volume {

// Neighbour of each edge: the first other triangle, in index order, whose three
// indices differ and that holds both of the edge's indices.
std::vector<QV_VOLUMEADJACENCY> FindNeighbours(const uint32_t* indices, int32_t triangleCount);
// The same by trying every triangle against every other.
std::vector<QV_VOLUMEADJACENCY> FindNeighboursSlowly(const uint32_t* indices,
                                                     int32_t triangleCount);

// What one build reads: positions (the first three floats of each vertex at
// the stride), indices, the light in the buffer's space and the options.
struct BuildInput {
    const uint8_t* vertices = nullptr;
    int32_t stride = 12;
    int32_t vertexCount = 0;
    const uint32_t* indices = nullptr;
    int32_t triangleCount = 0;
    D3DXVECTOR3 light;
    float extrusion = 0.0f;
    int32_t lightMode = 1;
    int32_t flags = 0;
};

// Marks the triangles and writes the volume; returns the vertex count. The
// box takes in every written corner when the boxed bit is set.
int32_t Build(const BuildInput& in, QV_VOLUMEADJACENCY* adjacency, D3DXVECTOR3* out,
              QVBoundingBox* box);

} // namespace volume

class QVShadowVolume {
public:
    QVShadowVolume() = default;
    ~QVShadowVolume();
    QVShadowVolume(const QVShadowVolume&) = delete;
    QVShadowVolume& operator=(const QVShadowVolume&) = delete;

    void InitializeEntityVolume(QVEntity* caster, long options, float reach);
    // Keyframed, unanimated and skinned characters get a mesh volume of their
    // first layer's entity; morph characters a volume built from the morphed
    // positions of their first layer.
    void InitializeCharacterVolume(QVCharacterEntity* character, long options, float reach);
    void BuildVolume(D3DXVECTOR3 light);
    void Render();

    QVEntity* entity = nullptr;
    QVCharacterEntity* characterEntity = nullptr;
    int32_t flags = 0;
    int32_t bufferCount = 0;
    float extrusion = 0.0f;
    std::vector<QV_VOLUMEBUFFER> buffers;

private:
    void BuildMeshVolume(D3DXVECTOR3 light, bool fromStatic);
    void BuildDynamicMRPVolume(D3DXVECTOR3 light);
    // The morphed positions of the first layer's segments into the vertex
    // buffers kept in the first frame of each morph set.
    void ConvertMRPToVBuf();
    // `positions` is the vertex data (at `indices`' stride and count) when it
    // is not `indices`' own.
    void BuildBuffer(QV_VOLUMEBUFFER& target, QVVertexBuffer* indices,
                     IDirect3DVertexBuffer9* positions, const D3DXMATRIX& world,
                     const D3DXVECTOR3& light, bool fromStatic);
    bool Outside(const QV_VOLUMEBUFFER& buffer) const;
};

class QVShadowEngine {
public:
    void Initialize();
    void Close();
    void SetLightMode(long mode) { lightMode = static_cast<int32_t>(mode); }
    long GetLightMode() const { return lightMode; }
    void CreateShadowOverlay();
    void SetShadowColor(unsigned char red, unsigned char green, unsigned char blue,
                        unsigned char alpha);
    // A display that can have a depth buffer with 4 or more stencil bits.
    bool ValidateStencilBuffer() const;
    // The stencil passes; drawVolumes renders every volume.
    void RenderVolumes(void (*drawVolumes)());
    // Darkens every pixel whose stencil value is 1 or more.
    void DrawShadow();

    QVEntity* overlayEntity = nullptr;
    QVObject* overlaySprite = nullptr;
    int32_t lightMode = 0;
    QVMaterial* overlayMaterial = nullptr;
};

} // namespace Quorvane
