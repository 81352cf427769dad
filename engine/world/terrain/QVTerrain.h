// The heightfield terrain: a wrapping grid of 16-bit heights, the height
// query every figure of a battle stands on, and a square window of patches
// around the camera drawn through the splat shader, culled by a patch tree.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/world/gameengine/QVQuadTreeNode.h"
#include "engine/world/terrain/QVSplatTexture.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"
#include "platform/d3dx9/Effect.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVMaterial;
class QVTerrainDecal;

inline constexpr int32_t kTerrainVertexFormat = 530;
inline constexpr int32_t kTerrainVertexStride = 40;
inline constexpr int32_t kTerrainMaterials = 257;
// Flag: lights set before drawing, normals follow edits, splat patch size.
inline constexpr int32_t kTerrainSplat = 0x20;

struct QV_TERRAIN_VERTEX {
    float x, y, z;
    float nx, ny, nz;
    float u0, v0; // column and row
    float u1, v1; // column and row over the grid's size
};

struct QV_TERRAIN_PATCH {
    uint8_t hasData = 0;
    int16_t tile = -1;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    int32_t fvf = kTerrainVertexFormat;
    int32_t stride = kTerrainVertexStride;
    uint16_t indexCount = 0;
    uint16_t vertexCount = 0;
    float box[6] = {}; // min x, y, z, max x, y, z
    int32_t dirty = 0;
    // The wrapped grid range the patch was built from, inclusive.
    int32_t row0 = 0, column0 = 0, row1 = -1, column1 = -1;
};

class QVTerrain : public QVEngineResource {
public:
    QVTerrain();
    ~QVTerrain() override;

    void OnLostDevice() override;
    void OnResetDevice() override;

    // The view radius is kept within 1..1024, the cell size at least 1.
    void Initialize(long viewRadius, long flags, long cellSize, long heightScale);
    // Loads the heights from the first byte of each texel (× 256); an empty
    // name keeps the heights and rebuilds normals, tiles and patch boxes.
    void LoadTerrain(const std::string& imageName);
    // Per frame: places the window at the camera, building it again when the
    // camera crossed a step, else only its dirty patches.
    void Update();
    // 1: the patch boxes are refreshed at the next Update; 0: the whole
    // window is rebuilt there.
    void Modify(int flag);

    // Wrapped coordinates; 0 without heights.
    unsigned short GetHeightmap(long row, long column) const;
    void PutHeightmap(long row, long column, unsigned short value);
    // The interpolated ground height; touches no shared state, so workers may
    // call it while nothing edits the heights.
    float GetHeight(float x, float z) const;
    void WrapHeightfieldCoordinate(long* row, long* column) const;
    void PointCoordinateFix(D3DXVECTOR3* point) const;

    void SetNormal(long column, long row, D3DXVECTOR3 normal);
    D3DXVECTOR3 GetNormal(long column, long row) const;
    void CalculateTiles();

    // Int32 width, int32 height, then the heights, little-endian.
    void SaveHeightmap(const std::string& name) const;
    // False, the terrain unchanged, unless the file holds a positive width
    // and height and all their heights.
    bool LoadHeightmap(const std::string& name);

    void SetMaterial(long index, QVMaterial* material);
    void LoadSplatTextures();
    void Transform();
    void TransformWithEffect();
    void UpdateVertices();

    // --- Decals, kept in descending bias ---
    QVTerrainDecal* AddDecal(const std::string& name, QVMaterial* material, float bias);
    void UpdateDecals(float elapsed);
    void RenderDecals();
    short GetNumDecalsInGroup(long group) const;
    QVTerrainDecal* GetOldestDecalInGroup(long group) const;
    const std::list<std::unique_ptr<QVTerrainDecal>>& Decals() const { return decals_; }

    float timeOfDay = 0.0f;
    float weatherVisibility = 0.0f;
    int32_t noWrap = 0;
    int32_t fixedPosition = 0;
    int32_t flags = 0;
    int32_t gridHeight = 0;
    std::vector<uint16_t> heights;
    float heightScale = 0.0f;
    float texCoordMin = 0.0f;
    float texCoordMax = 0.0f;
    int32_t materialMode = 1;
    float worldSizeX = 0.0f;
    float worldSizeZ = 0.0f;
    std::vector<int8_t> normals;
    int32_t splatCount = 0;
    float textureScale = 0.008f;
    int32_t viewRadius = 0;
    float windowOffsetX = 0.0f;
    float windowOffsetZ = 0.0f;
    QV_SPLAT_TEXTURE splatTextures[kSplatTextures] = {};
    int32_t tileSize = 0;
    float tileScale = 0.0f;
    int32_t gridWidth = 0;
    int32_t cellSize = 0;
    int32_t centreColumn = 0;
    int32_t centreRow = 0;
    int32_t lastCentreColumn = -1;
    int32_t lastCentreRow = -1;
    int32_t builtPatchCount = 0;
    int32_t drawnPatchCount = 0;
    int32_t patchSize = 8;
    int32_t step = 1;
    QVMaterial* materials[kTerrainMaterials] = {};
    float normalScale = 16.0f;
    int32_t modified = 0;
    QV_QUADTREE_NODE* patchRoot = nullptr;
    QV_QUADTREE_NODE* quadTreeRoot = nullptr;
    int32_t patchesPerSide = 0;
    float originX = 0.0f;
    float originZ = 0.0f;
    std::vector<QV_TERRAIN_PATCH> patches;
    std::vector<uint16_t> indexScratch;
    ID3DXEffect* effect = nullptr;
    D3DXHANDLE technique = nullptr;
    D3DXHANDLE worldViewProjectionHandle = nullptr;
    D3DXHANDLE texScaleHandle = nullptr;
    D3DXHANDLE numTexHandle = nullptr;
    D3DXHANDLE timeOfDayHandle = nullptr;
    D3DXHANDLE weatherHandle = nullptr;
    D3DXHANDLE worldHandle = nullptr;
    D3DXHANDLE inverseViewHandle = nullptr;
    D3DXHANDLE sunHandle = nullptr;
    IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
    D3DXMATRIX worldView;

private:
    // The window around grid point (column, row) cut into patches: calls
    // `patch` with each patch's index, its world start (column, row) and its
    // grid range.
    template <class PatchFunction>
    void ForEachWindowPatch(long column, long row, PatchFunction patch) const;
    void InitializeVertexBuffers();
    void FreeVertexBuffers();
    void ConvertToTnL(long mode, long column, long row);
    void ConvertPatchSplat(QV_TERRAIN_PATCH* patch, float columnWorld, float rowWorld, long column0,
                           long row0, long column1, long row1);
    void BuildStrip(QV_TERRAIN_PATCH* patch, int32_t columns, int32_t rows);
    void UpdateQuadTreeHeights(QV_QUADTREE_NODE* node);
    QV_QUADTREE_NODE* AllocQuadTreeNode(long x0, long z0, long x1, long z1);
    void SubDivideNode(QV_QUADTREE_NODE* node);
    void BuildQuadTree();
    void RecurseDeleteQuadTree(QV_QUADTREE_NODE* node);
    void FreeQuadTree();
    void SetLighting();
    void DrawPatchSplatPS(QV_TERRAIN_PATCH* patch);
    void RecurseQuadTree(QV_QUADTREE_NODE* node);
    void ClearQuadTree(QV_QUADTREE_NODE* node);
    void RecurseUpdateQuadTree(QV_QUADTREE_NODE* node);
    void RenderTnLTerrain(bool throughOverride = false);
    void DrawPatches(ID3DXEffect* through);
    void CalculateNormal(long column, long row);
    void MarkPatchDirty(long row, long column);
    void FindDirtyPatches(long row, long column);
    void ReleaseEffect();
    float HeightAt(long row, long column) const;
    bool ReadHeightmap(const unsigned char* data, int64_t size);
    size_t GridIndex(long row, long column) const;

    std::list<std::unique_ptr<QVTerrainDecal>> decals_;
};

} // namespace Quorvane
