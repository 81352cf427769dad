// A BSP level's data: the lumps of a compiled version-46 level file, taken
// from such a file or from the engine's "BSP.DAT", which keeps them in the
// same record layouts with a count in front of each. Both inputs come from
// outside: every count and every index is checked before a level is taken,
// and a level that fails a check is refused whole.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/world/bsp/QVBspFormat.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVMaterial;
class QVSurface;
class QVTexture;

// Vertices of every drawing buffer: position, normal (both with the level's
// y and z exchanged, so that y is up), a white diffuse colour, texture and
// lightmap coordinates.
inline constexpr int32_t kBspVertexFormat = 0x252;
inline constexpr int32_t kBspVertexSize = 44;
// A shared buffer takes faces up to this many vertices.
inline constexpr int32_t kBspBufferVertices = 65534;
inline constexpr int32_t kMaxPatchSide = 17;
// The render methods of shader faces and of bump-mapped lightmapped faces.
inline constexpr int32_t kShaderPassMethod = 199;
inline constexpr int32_t kBumpLightmapMethod = 249;

// The render-method functions of those two slots: they set the device up
// for the current shader pass, or for a bump-mapped lightmapped material.
void ShaderPassCallback();
void BumpLightmapCallback();
// The device has a 32-bit texture format: pass maps and lightmaps load in it.
bool Has32BitTextures();
// A pass's wave (kind 3 sine, 4 sawtooth, 5 inverse sawtooth, 6 square, 7
// triangle) at time t in seconds, as a colour value 0..255.
long EvaluateShaderWave(long kind, const QVBSP_SHADERPASS& pass, float t);
// Stage 0's colour from the pass's rgbGen: the vertex colour, white, or the
// wave's value in every channel of the texture factor.
void ApplyShaderRgbGen(const QVBSP_SHADERPASS& pass, float t);
// The dot product of two three-float vectors.
float Dot(const float* a, const float* b);

// A vertex buffer with its 16-bit index buffer: a link of the chain of shared
// buffers that hold the plain faces, or the tessellated mesh of one patch.
struct BSPmeshbuffer_t {
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    int32_t vertexFormat = 0;
    int32_t vertexSize = 0;
    BSPmeshbuffer_t* next = nullptr;
};

// What drawing keeps of one face.
struct BSPfacedata_t {
    uint8_t visited = 0;
    QVMaterial* material = nullptr;
    int16_t shader = -7;
    int32_t firstIndex = 0;
    int32_t firstVertex = 0;
    int32_t triangles = 0;
    BSPmeshbuffer_t* buffer = nullptr;
};

// One 128 x 128 lightmap: its loaded texels (blue, green, red, alpha) and the
// working copy that dynamic lights are painted into, with the state of its
// texture.
struct BSP_LIGHTMAP {
    std::vector<uint8_t> loaded;
    std::vector<uint8_t> working;
    uint8_t dirty = 0;
    uint8_t litThisFrame = 0;
    uint8_t locked = 0;
    int32_t pitch = 0;
    uint8_t* texels = nullptr;
};

// One point of a patch's tessellation grid, in level axes.
struct CURVEPOINTS {
    float position[3];
    float normal[3];
    float texture[2];
    float lightmap[2];
};

class QVBsp : public QVEngineResource {
public:
    QVBsp();
    // Releases the drawing buffers; textures and materials stay with the
    // engine's lists.
    ~QVBsp() override;
    QVBsp(const QVBsp&) = delete;
    QVBsp& operator=(const QVBsp&) = delete;

    // Takes the lumps of a version-46 file image; false (ERROR logged) when
    // the version is not 46, a lump lies outside the image or a check fails.
    bool ReadVersion46(const uint8_t* image, size_t size);
    // The level data from its project library ("BSP.DAT" and, when there,
    // "SHADERS.DAT"); false, the level left empty, when it is missing or
    // refused.
    bool Load(const std::string& libraryName);
    // "BSP.DAT": false when the file cannot be made.
    bool WriteBSPData(const std::string& fileName) const;
    std::string BSPDataBytes() const;
    // Reads "BSP.DAT" bytes; false (ERROR logged, level left empty) when a
    // count is not held by the bytes or a check fails.
    bool ReadBSPData(const uint8_t* bytes, size_t size);
    // The name of the first check the level fails, or null when it is sound.
    const char* CheckLevel() const;
    void Clear();
    // The texture of every BSP texture found (shader map or image beside
    // the level) and copied into "leveltex"; textureShaders filled.
    void ConvertTextures();
    // Every lightmap brightened by the BSP engine's lightmap scale, saved as
    // "<id>lm<n>.tga" and put into the current library.
    void ConvertLightmaps();
    // A 128 x 128 top-left TGA of the lightmap's texels, each value
    // multiplied by scale (at most 255), blue first; the texels are
    // converted in place.
    static void SaveLightmap(const std::string& fileName, uint8_t* lightmap, long scale);

    // Lump views with their record counts.
    const BSPplane_t* GetPlanes(long* n) const { return View(planes, n); }
    const BSPnode_t* GetNodes(long* n) const { return View(nodes, n); }
    const BSPleaf_t* GetLeaves(long* n) const { return View(leaves, n); }
    const int32_t* GetLFaces(long* n) const { return View(leafFaces, n); }
    const BSPtexture_t* GetTextures(long* n) const { return View(textures, n); }
    const BSPvert_t* GetVerts(long* n) const { return View(verts, n); }
    const BSPbrush_t* GetBrushes(long* n) const { return View(brushes, n); }
    const int32_t* GetLBrushes(long* n) const { return View(leafBrushes, n); }
    const BSPbrushside_t* GetBrushSides(long* n) const { return View(brushSides, n); }
    const BSPface_t* GetFaces(long* n) const { return View(faces, n); }
    const int32_t* GetElems(long* n) const { return View(indices, n); }
    // The visibility data in whole 12-byte units.
    const uint8_t* GetVis(long* n) const;
    const uint8_t* GetLightmaps(long* n) const;

    char id[4] = {};
    std::vector<BSPplane_t> planes;
    std::vector<BSPnode_t> nodes;
    std::vector<BSPleaf_t> leaves;
    std::vector<int32_t> leafFaces;
    std::vector<BSPtexture_t> textures;
    std::vector<BSPvert_t> verts;
    std::vector<BSPbrush_t> brushes;
    std::vector<int32_t> leafBrushes;
    std::vector<BSPbrushside_t> brushSides;
    std::vector<BSPface_t> faces;
    std::vector<int32_t> indices;
    // Zero-padded to whole units.
    std::vector<uint8_t> visibility;
    // 128 x 128 red-green-blue texels each.
    std::vector<uint8_t> lightmaps;
    int32_t lightmapCount = 0;
    // Per texture its shader-table entry, or -7 for none; filled when the
    // level is loaded.
    std::vector<int32_t> textureShaders;

    // --- Drawing preparation ---
    // The lightmaps "<id>lm<n>.tga" of the current library as textures with
    // their texel copies (a missing one stays empty); false (ERROR logged)
    // when an image is not 128 x 128.
    bool LoadLightmaps();
    // Per texture its shader's first map or its image from "leveltex".
    void LoadTextures();
    // One material per face, the plain faces in shared buffers, every patch
    // tessellated into a buffer of its own.
    void PrepareBSPData();
    // Frees the buffers, face records, lightmap copies and texture lists.
    void FreeDrawing();
    // The grid size (u, v) of a patch of patchSize (w, h) control points.
    static void FindPatchSize(const long* patchSize, const D3DXVECTOR3* controlPoints,
                              long* gridSize);
    // The halvings (0 to 3) a quadratic span needs to lie within 20 units.
    static long FindPatchLevelSize(const D3DXVECTOR3* span);
    // Fills the grid between its control points by halving the spans.
    static void BezierCreateSurfaceCoord(const int* patchSize, const int* gridSize,
                                         CURVEPOINTS* grid);
    static void BezierCreateSurfaceTexCoord(const int* patchSize, const int* gridSize,
                                            CURVEPOINTS* grid);

    // --- Visibility and drawing ---
    void UnmarkFaces();
    // The leaf holding the point (level axes, planes times scale).
    long FindLeaf(const float* point, float scale) const;
    // Lists the face once for drawing.
    void WalkFace(long face);
    // Sorts the listed faces by texture and draws each.
    void DrawFaces();
    void DrawFace(long face);
    // Whether the leaf's cluster is seen from the camera's cluster.
    bool ClusterVisible(int32_t cluster) const;

    // --- Dynamic lights ---
    // The channel tables of 16-bit lightmap textures.
    void InitializeLightMaps();
    void InitializeLightmapLUT(QVSurface* surface);
    void RecurseNodeLighting(long node, long light);
    void RecurseNodeLighting(long node, float reach);
    void RecurseLeafLighting(long leaf, long light);
    long LightInNode(long node, const float* point, float reach) const;
    long LightInLeaf(long leaf, const float* point, float reach) const;
    void DrawDynamicLight(const BSPface_t* face, long light);
    void FinishDrawingLights();
    void CopyLightMap16(long lightmap, long x, long y, long width, long height,
                        const uint8_t* texels);
    void CopyLightMap32(long lightmap, long x, long y, long width, long height,
                        const uint8_t* texels);
    void UnlockAllLightmaps();

    std::vector<BSPfacedata_t> faceData;
    std::vector<BSP_LIGHTMAP> lightmapRecords;
    std::vector<QVTexture*> lightmapTextures;
    std::vector<QVTexture*> textureTextures;
    // The visibility cluster of the camera's leaf at the last render; -3
    // before the first.
    int32_t cameraCluster = -3;
    // 1 when a sky face was skipped at the last render.
    float skyVisible = 0.0f;
    float bumpMatrix[4] = {0.25f, 0.0f, 0.0f, 0.25f};
    // The light being painted, in level units, and its index.
    float lightPosition[3] = {};
    long currentLight = -1;
    uint32_t channelTables[3][256] = {};
    BSPmeshbuffer_t* firstBuffer = nullptr;
    BSPmeshbuffer_t* currentBuffer = nullptr;
    int32_t currentVertexCount = 0;
    int32_t currentIndexCount = 0;

private:
    QVMaterial* MakeMaterial(QVTexture* texture, QVTexture* lightmap);
    QVMaterial* MakeShaderMaterial(long shader, QVTexture* lightmap);
    BSPmeshbuffer_t* AllocVBuffer();
    void CloseVBuffer(long indexCount);
    void NextVBuffer();
    long AddVertex(long vertex);
    // The face's vertices, each its own, into the current shared buffer.
    void PreparePlainFace(long face);
    void PreparePatch(long face);
    // A managed 16-bit index buffer holding the indices; null after the
    // fatal error when the device refuses it.
    IDirect3DIndexBuffer9* MakeIndices(const uint16_t* indices, long count);
    // The texture of a face's lightmap index (lightmap 0 for a negative
    // one, none without lightmaps).
    QVTexture* FaceLightmap(int32_t lightmap) const;

    std::vector<uint16_t> indexStaging_;
    uint8_t* writePosition_ = nullptr;
    std::vector<std::unique_ptr<BSPmeshbuffer_t>> buffers_;

    template <class T> static const T* View(const std::vector<T>& lump, long* n) {
        *n = static_cast<long>(lump.size());
        return lump.data();
    }
};

class QVGameObject;
// A package's level: a BSP resource loaded from the package, made the
// object's level.
void LoadPackageBsp(QVGameObject* object, const std::string& package);

} // namespace Quorvane
