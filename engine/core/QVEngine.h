// The engine hub: one instance, the exported global QV, through which every
// part of the engine and the host reach the device, the resource lists, the
// log, the timer, the variables, the maths, the file system and the allocator.
#pragma once

#include "engine/core/QVCapabilities.h"
#include "engine/core/QVDeviceStates.h"
#include "engine/core/QVDeviceTables.h"
#include "engine/core/QVEngineResource.h"
#include "engine/core/QVEventHandlers.h"
#include "engine/core/QVGraphics.h"
#include "engine/core/QVLog.h"
#include "engine/core/QVMath.h"
#include "engine/core/QVRenderTarget.h"
#include "engine/core/QVSegmentBuffer.h"
#include "engine/core/QVSettings.h"
#include "engine/core/QVString.h"
#include "engine/core/QVTimer.h"
#include "engine/core/QVVars.h"
#include "engine/core/QVVertex.h"
#include "engine/core/audio/QVMedia.h"
#include "engine/core/files/QVFileSystem.h"
#include "engine/core/gui/QVConsole.h"
#include "engine/core/gui/QVGUI.h"
#include "engine/core/input/QVHostLink.h"
#include "engine/core/input/QVInput.h"
#include "engine/render/HDR/QV_HDR.h"
#include "engine/render/QVFontEngine.h"
#include "engine/render/QVMaterialEffect.h"
#include "engine/render/QVRenderRecords.h"
#include "engine/render/QVRenderStyle.h"
#include "engine/render/QVShader.h"
#include "engine/render/QVVertexShader.h"
#include "engine/scene/QVDeformedMesh.h"
#include "engine/scene/QVLight.h"
#include "engine/scene/QVParticleEngine.h"
#include "engine/scene/QVProjectedShadow.h"
#include "engine/scene/QVSelectionTest.h"
#include "engine/scene/QVShadowMapEngine.h"
#include "engine/scene/QVShadowVolume.h"
#include "engine/scene/QVShapeBuilder.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/collision/QVCollision.h"
#include "engine/world/gameengine/QVGameEngine.h"
#include "platform/d3dx9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

namespace Quorvane {

// Log levels of LogMessage; any other value is logged as FATAL.
enum QVLogLevel : int32_t {
    QV_LOG_INFO = 1,
    QV_LOG_WARNING = 2,
    QV_LOG_ERROR = 3,
    QV_LOG_FATAL = 4,
};

using QVErrorHandler = void (*)(const char* text, const char* caption);
// Answers the device entry, the second adapter record and the selected device.
using QVDeviceSelectionCallback = void (*)(int32_t* deviceIndex, int32_t* selectionValue,
                                           int32_t* selectedDevice);

// The text logged when an engine allocation fails.
inline constexpr const char* kAllocationFailureText =
    "ERROR: Memory Allocation Error - Try Reducing your map & uniform settings in the options";

class QVPixelShader;
class QVMaterial;
class QVFont;
class QVXFont;
class QVObject;
class QVEntity;
class QVCharacter;
class QVCharacterEntity;

// The world matrices a segment buffer is drawn with; one draw without them.
struct QVDrawInstances {
    const D3DXMATRIX* matrices = nullptr;
    int32_t count = 0;
    int32_t Passes() const { return matrices ? count : 1; }
};

inline constexpr int32_t kRenderMethods = 256;
// Room a parsed vertex declaration needs: 64 elements and the end marker.
inline constexpr int32_t kMaxDeclElements = 65;

// The entries of QVEngine::worldMatrix.
inline constexpr int32_t kCameraMatrix = 0;
inline constexpr int32_t kViewMatrix = 1;
inline constexpr int32_t kProjectionScale = 2;

// Set when a present first finds the device lost; cleared after a reset.
extern bool deviceLost;

// The sprite effect's parameter names, in the order of its handles.
inline constexpr int32_t kSpriteEffectHandles = 15;

// The data folder appended to the file-system root for the engine's shaders.
struct QVWorldLink {
    std::string dataPath;
};

struct QVStreamCacheEntry {
    IDirect3DVertexBuffer9* buffer;
    int32_t stride;
};

class QVEngine {
public:
    QVEngine();
    // The scene list only refers to lights that other lists own.
    ~QVEngine() { sceneLights.Clear(); }
    QVEngine(const QVEngine&) = delete;
    QVEngine& operator=(const QVEngine&) = delete;

    // --- Log and errors ---
    // Formats the message, labels it with its level ("QV: (INFO) ...") and adds
    // it to the log. A FATAL line ends nothing.
    void LogMessage(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void RegisterErrorHandler(QVErrorHandler handler) { errorHandler = handler; }
    // An unrecoverable condition: the registered handler decides, else a box
    // whose Abort shuts the engine down and ends the process; Retry and Ignore
    // return to the caller.
    void FatalError(const char* text, const char* caption);
    // The name of a DirectX result code, "Unknown" for codes it does not know.
    const char* GetErrorString(int32_t result) const;
    // The diagnostic line of a failed device call, when the verbose log is on.
    void LogDeviceError(const char* file, int line, HRESULT result);

    // --- Start-up, device and frame ---
    void SetWindow(HWND window) { hWnd = window; }
    void Initialize();
    // 1; -1 when the full-screen mode is not in the mode table; 0 when there
    // is no Direct3D object or the device could not be made.
    int32_t SetMode(int32_t width, int32_t height);
    void SetDefaultRenderState();
    void NewFrame();
    void RenderFrame() { RenderFrame(0); }
    void RenderFrame(int32_t first);
    void Flip();
    void Shutdown();
    void ResetSpriteFX();
    void RegisterDeviceSelectionCallback(QVDeviceSelectionCallback callback) {
        deviceSelectionCallback = callback;
    }
    void SetMultisampling(int32_t on) { SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, on); }
    void SetD3DPipeline(int32_t mode);
    void SetAmbientLight(float red, float green, float blue);

    // --- Adapters, modes and capabilities ---
    void EnumerateMonitors();
    int32_t FindDepthStencilFormat(int32_t adapter, D3DDEVTYPE type, int32_t colorBits,
                                   int32_t stencil, D3DFORMAT adapterFormat, D3DFORMAT* depth);
    void SetRenderTarget(QVSurface* surface);
    void SetMonitor(int32_t monitor);
    void GetDeviceStates(IDirect3DDevice9* target);
    static int32_t GetModeBitDepth(D3DFORMAT format);
    // The enumeration steps of start-up and device creation.
    int32_t InitD3D();
    void DetectD3D();
    void EnumerateAdapters();
    void EnumerateDrivers(int32_t adapter) { EnumerateDevices(adapter); }
    void EnumerateDevices(int32_t adapter);
    void EnumerateDisplayModes();
    void SortModes();
    void AddVideoMode(int32_t id, int32_t width, int32_t height, uint8_t bits, D3DFORMAT format);
    void D3D_EnumTextureFormats();
    void D3D_EnumTextureFormatsCallback(D3DFORMAT format);
    void FindMultisampleFormat(int32_t adapter, D3DDEVTYPE type, D3DFORMAT format, int32_t windowed,
                               int32_t* multiSampleType, int32_t* quality);

    // --- State caches: the device is called only when the value changes ---
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void SetSamplerState(int32_t sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    void SetTexture(int32_t stage, IDirect3DBaseTexture9* texture);
    void SetStreamSource(int32_t stream, IDirect3DVertexBuffer9* buffer, int32_t stride);

    // --- Filtering, scissor, palette and screenshots ---
    void TexFilterMode(int32_t minMode, int32_t magMode);
    float GetMaxAnisotropy() const;
    void SetMaxAnisotropy(float level);
    void SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetScissorState(int32_t on);
    uint8_t ClosestColor(uint8_t a, uint8_t b, uint8_t c, const uint8_t (*palette)[3]);
    void DumpScreenshot(const char* prefix);

    // --- Buffers ---
    // Managed-pool buffers; null for more than 65535 vertices without 32-bit
    // indices. A device failure is fatal.
    IDirect3DVertexBuffer9* MakeVertexBuffer(int32_t fvf, int32_t stride, int32_t count,
                                             int32_t software);
    IDirect3DIndexBuffer9* MakeIndexBuffer(int32_t count, int32_t software);
    // The vertex format flags named by a text of "D3DFVF_..." lines, with the
    // vertex size; 0x52 and 28 for an empty text.
    long ParseFVF(const char* text, long* size);
    // Reads a vertex-declaration text ("DX_STREAM" form, or the older
    // register form after a message box) into elements, which hold room for
    // kMaxDeclElements. The written elements always end with the end marker;
    // a text of more elements than that is refused (false, only the end
    // marker written). An empty text leaves the elements alone.
    bool ParseVertexDecl(const char* text, D3DVERTEXELEMENT9* elements);
    // The built-in declaration of position, normal, colour and 1..8
    // coordinate sets by the id's low four bits; null for any other.
    static const D3DVERTEXELEMENT9* GetVertexShaderDecl(long id);
    // Registers straight to the device, without staging.
    void SetVertexShaderConstant(long reg, const float* data, long count);

    // --- Resources ---
    void* CreateResource(const std::string& name, QV_RESOURCE_TYPE kind);
    QVEngineResource* FindResource(const std::string& name, QV_RESOURCE_TYPE kind);
    // The list that holds the resources of a kind, in registry order.
    const QVResourceList& ResourceList(QV_RESOURCE_TYPE kind) const;
    void DeleteResource(QVEngineResource* resource);
    void DeleteAllResource(QV_RESOURCE_TYPE kind);
    // One-level render-target textures with their own depth surfaces, in the
    // display format or a given one, or null when the format is not accepted
    // or the texture cannot be made.
    QVTexture* CreateRenderTexture(int32_t width, int32_t height, const std::string& name);
    QVTexture* CreateRenderTextureFormat(int32_t width, int32_t height, const std::string& name,
                                         D3DFORMAT format);
    // Shadow-map targets: A8R8G8B8 with a D24S8 depth texture, or R32F with a
    // D24S8 depth surface (for the pixel-shader path).
    QVTexture* CreateShadowMapTexture(int32_t width, int32_t height, const std::string& name);
    QVTexture* CreateShadowMapPSTexture(int32_t width, int32_t height, const std::string& name);
    // A cube render target of edge `size` with a size x height depth surface.
    QVTexture* CreateCubeMapTexture(int32_t size, int32_t height, const std::string& name);
    // A volume texture read through the engine's file system; null when the
    // name is refused or the file cannot be read.
    QVTexture* LoadVolumeTexture(const std::string& name);
    // A surface wrapper (null when memory runs out); deleting it leaves its
    // Direct3D surface alone.
    QVSurface* CreateSurface(long width, long height, D3DFORMAT format);
    void DeleteSurface(QVSurface* surface);
    // A font resource of that name loaded from the font archive of that name;
    // returned even when the archive gave nothing.
    QVFont* LoadFont(const std::string& archive);
    // A new system-font resource named after the face, also when one of that
    // name exists; its font object is empty (logged) when it cannot be made.
    QVXFont* CreateXFont(long height, long width, unsigned long weight, unsigned long mipLevels,
                         int italic, unsigned long charSet, long outputPrecision, long quality,
                         long pitchAndFamily, const char* faceName);
    // The material effect registered under that name, or one compiled from
    // the file of that name (opened through the engine's files; names that
    // could leave the data folders are refused); null when it does not build.
    QVMaterialEffect* LoadMaterialEffect(const std::string& name);

    // --- Matrices, transforms, clip planes and tessellation ---
    static void MatrixIdentity(D3DXMATRIX* m);
    static void MatrixTranslate(D3DXMATRIX* m, const D3DXVECTOR3* v);
    static void MatrixScale(D3DXMATRIX* m, const D3DXVECTOR3* v);
    // Angles in degrees: yaw about y, pitch about x, roll about z.
    static void MatrixRotate(D3DXMATRIX* m, const D3DXVECTOR3* degrees);
    // out = b × a.
    static void MatrixMultiply(const D3DXMATRIX* a, const D3DXMATRIX* b, D3DXMATRIX* out);
    static void MatrixTranspose(const D3DXMATRIX* source, D3DXMATRIX* destination);
    // A singular source leaves the destination alone.
    static void MatrixInvert(const D3DXMATRIX* source, D3DXMATRIX* destination);
    static void MatrixOrthonormalize(D3DXMATRIX*) {}
    void SetWorldTransform(const D3DXMATRIX* m);
    void SetViewTransform(const D3DXMATRIX* m);
    void SetProjectionTransform(const D3DXMATRIX* m);
    // With `transform`, the world-space plane is carried into clip space.
    void SetClipPlane(int32_t index, const float* plane, int32_t transform);
    void EnableClipPlane(int32_t index, int32_t on);
    void SetTessellationParameters(int32_t segments, int32_t positionDegree, int32_t normalDegree);

    // --- Buffers, streams, vertex processing and segment drawing ---
    void* LockVertexBuffer(IDirect3DVertexBuffer9* buffer);
    void* LockIndexBuffer(IDirect3DIndexBuffer9* buffer, int32_t bytes);
    void UnlockVertexBuffer(IDirect3DVertexBuffer9* buffer);
    void UnlockIndexBuffer(IDirect3DIndexBuffer9* buffer);
    void FreeVertexBuffer(IDirect3DVertexBuffer9* buffer);
    void FreeIndexBuffer(IDirect3DIndexBuffer9* buffer);
    void InitializeStreams();
    // Binds every cached stream again.
    void RestoreStreams();
    // 0 when a vertex shader is wanted on a device without vertex shaders.
    int32_t SetVertexProcessing(int32_t usesShader, int32_t forceSoftware);
    void SetD3DMaterial(const QVMaterial* material);
    void SetMatrixPalette(const QV_MATRIXPALETTE* palette);
    // S and T of tangent-space vertices (60 bytes each) from their triangles.
    void CreateBasisVectors(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices);
    // 1 when a segment was drawn through an effect or a vertex shader.
    int32_t DrawSegmentBuffer(const QV_SEGMENTBUFFER* buffer);
    int32_t DrawSegmentBufferWithInstances(const QV_SEGMENTBUFFER* buffer,
                                           const D3DXMATRIX* matrices, int32_t count);

    // --- Textures and the overrides of segment drawing ---
    // The image kind of a file name by its extension (0 when unknown).
    static int32_t GetImageType(const std::string& name);
    // The texture resource of that name, loaded once; null when the picture
    // cannot be read (a fatal error when the fail switch is on).
    QVTexture* LoadTexture(const std::string& name);
    QVTexture* AddTexture(const std::string& name, QVSurface* surface);
    QVTexture* AddTexture32(const std::string& name, uint8_t* pixels, int32_t width,
                            int32_t height);
    QVTexture* AddTextureFloat(const std::string& name, Imath::half* pixels, int32_t width,
                               int32_t height);
    QVTexture* AddTextureDDS(const std::string& name, IDirect3DTexture9* texture, int32_t width,
                             int32_t height);
    void SetTextureFormat(int32_t format) { textureFormat = format; }
    void SetVertexShaderOverride(QVVertexShader* shader) { vertexShaderOverride = shader; }
    void SetPixelShaderOverride(QVPixelShader* shader) { pixelShaderOverride = shader; }
    void SetEffectOverride(QVMaterialEffect* effect) { effectOverride = effect; }
    void SetTechniqueOverride(int32_t on) { techniqueOverride = on; }
    // A null buffer switches instancing off.
    void SetHardwareInstancing(int32_t count, IDirect3DVertexBuffer9* buffer, int32_t stride);
    void SaveRenderMethods();
    void ChangeRenderMethods(QVRenderMethod method);
    void RestoreRenderMethods();
    // The device part of a slot's render method, for a draw from buffers.
    void RunRenderMethodSetup(int32_t method);
    void SetPixelShaderConstant(int32_t first, const float* values, int32_t count);
    static QV_VERTEX* GetVertexPointer(QV_VERTEX* vertices, int32_t index) {
        return vertices + index;
    }
    static int32_t GetVertexNumber(const QV_VERTEX* vertices, const QV_VERTEX* vertex) {
        return static_cast<int32_t>(vertex - vertices);
    }

    // --- Software pipeline and alpha list ---
    // Clips, lights and draws (or queues) the packed faces of one segment;
    // true when a face wholly inside the view was drawn.
    bool AddElement(QV_FACE* faces, QV_VERTEX* vertices, QV_VERTEX_DATA* data, long count);
    // Clip a triangle against the view planes from `plane` down (32 = all
    // six), cull the pieces and draw or queue them.
    void ClipAndRenderTri(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c, long plane);
    void ClipAndRenderTriStaged(QV_VERTEX_DATA_STAGED* a, QV_VERTEX_DATA_STAGED* b,
                                QV_VERTEX_DATA_STAGED* c, long plane);
    void ClipAndRenderTriStagedPass(QV_VERTEX_DATA_STAGED* a, QV_VERTEX_DATA_STAGED* b,
                                    QV_VERTEX_DATA_STAGED* c, long plane, long pass);
    // The wire-frame path: the triangle decides whether it faces the viewer,
    // then its visible edges are clipped and drawn as lines.
    void ClipAndRenderWire(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c, long plane);
    void TestWireCulling(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, QV_VERTEX_DATA* c, long plane);
    void ClipAndRenderLine(QV_VERTEX_DATA* a, QV_VERTEX_DATA* b, long plane);
    // The point where the edge from `in` to `out` crosses the plane.
    void IntersectD3D(long plane, const QV_VERTEX_DATA* in, const QV_VERTEX_DATA* out,
                      QV_VERTEX_DATA* result);
    void IntersectStagedD3D(long plane, const QV_VERTEX_DATA_STAGED* in,
                            const QV_VERTEX_DATA_STAGED* out, QV_VERTEX_DATA_STAGED* result);
    // result = b × weights[0] + a × weights[1].
    void IntersectClip(const float* weights, const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                       QV_VERTEX_DATA* result);
    // A copy of the source with its clip flags cleared, projected to the screen.
    void ClipProjectD3D(QV_VERTEX_DATA* destination, const QV_VERTEX_DATA* source);
    void ClipProjectStagedD3D(QV_VERTEX_DATA_STAGED* destination,
                              const QV_VERTEX_DATA_STAGED* source);
    // The three staged vertices from the current corners and the current
    // face's extra texture layers.
    void ConvertToStaged();
    // Appends one triangle to the vertex batch.
    void Graphics_LoadTriangle(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                               const QV_VERTEX_DATA* c);
    // Multi-layer triangles, drawn at once: from vertex records and the
    // current face's layers, or from staged vertices; the pass forms draw one
    // layer, the one numbered by the pass.
    void Graphics_LoadTriangleStaged(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                                     const QV_VERTEX_DATA* c);
    void Graphics_LoadTriangleStored(const QV_VERTEX_DATA_STAGED* a, const QV_VERTEX_DATA_STAGED* b,
                                     const QV_VERTEX_DATA_STAGED* c);
    void Graphics_LoadTriangleStagedPass(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b,
                                         const QV_VERTEX_DATA* c, long pass);
    void Graphics_LoadTriangleStoredPass(const QV_VERTEX_DATA_STAGED* a,
                                         const QV_VERTEX_DATA_STAGED* b,
                                         const QV_VERTEX_DATA_STAGED* c, long pass);
    // The fog factor and colour of a vertex at camera depth z, in its specular.
    void AddFogVertex(D3DTLVERTEX_1* vertex, float z);
    // Grows the alpha list by 100 triangles, keeping what it holds.
    void ExpandPolys();
    // The colour the scene lights give a face or a vertex, into litColour.
    void CalcFaceLightingD3D(const QV_FACE* face);
    long CalcVertexLighting(const QV_VERTEX* vertex, const QV_VERTEX_DATA* data);
    // Draws the queued translucent triangles, farthest first; a non-zero
    // `clear` empties the queue afterwards.
    void RenderAlphaPolys(int32_t clear);
    // The four alpha buffers with room for 100 triangles, zero-filled (false
    // and logged when one cannot be had); freeing them empties the list.
    bool AllocateAlphaBuffers();
    void FreeAlphaBuffers();
    // Makes the face's material and slot current and gives the material its
    // layer count; false for slot 0 and (logged) slots outside the table.
    bool MakeMaterialCurrent(QVMaterial* material);
    // Orders the queued triangles farthest first when sorting is on.
    void SortAlphaPolys();
    // Fills alphaOrder with 0 .. count - 1 ordered by descending value.
    void QuickSort(const float* values, unsigned count);

    // --- Render methods ---
    // Fills the render-method table; only the first call in a process acts.
    void InitializeRenderMethods();
    // Fills the built-in render styles "Default", "Add" and "Subtract".
    void InitializeDefaultRenderStyle();
    // Slots outside 0..255 are ignored; the pass count stays.
    void RegisterRenderMethod(int32_t slot, QVRenderMethod method, long alpha);
    void RegisterPixelShaderRenderMethod(QVPixelShaderRenderMethod method) {
        pixelShaderRenderMethod = method;
    }
    void SetFillMode(long mode);
    // Binds a texture to a stage through the cache; a material's textures to
    // the stages, remembering it as the last material.
    void SelectTexture(long stage, QVTexture* texture);
    void SelectTextureStages(QVMaterial* material);
    static void LightFunc_WIRE();
    static void LightFunc_RENDERSTYLE();
    static void LightFunc_FLAT();
    static void LightFunc_CGOURAUD();
    static void LightFunc_GOURAUD();
    static void LightFunc_DECAL();
    static void LightFunc_XDECAL();
    static void LightFunc_SPRITEFX();
    static void LightFunc_TREES();
    static void LightFunc_IMPOSTOR();
    static void LightFunc_CLOUDRENDER();
    static void LightFunc_CFLATTEXT();
    static void LightFunc_XCFLATTEXT();
    static void LightFunc_FLATTEXT();
    static void LightFunc_XFLATTEXT();
    static void LightFunc_CGOURAUDTEXT();
    static void LightFunc_XCGOURAUDTEXT();
    static void LightFunc_GOURAUDTEXT();
    static void LightFunc_XGOURAUDTEXT();
    static void LightFunc_TRANSTEXT();
    static void LightFunc_XTRANSTEXT();
    static void LightFunc_XLIGHTMAPA();
    static void LightFunc_LIGHTMAPA();
    static void LightFunc_LIGHTMAPM();
    static void LightFunc_TRANSGOUR();
    static void LightFunc_TRANSGOURTEX();
    static void LightFunc_RGBGOUR();
    static void LightFunc_RGBTEX();
    static void LightFunc_RGBGOUR_DYN();
    static void LightFunc_RGBTEX_DYN();
    static void LightFunc_WATER_SPECIAL();
    // The multi-layer methods of slots 96 and up, and their variants
    // without a slot (two-pass and fx).
    static void LightFunc_GOURTEX_BUMP_ADD();
    static void LightFunc_GOURTEX_BUMP_MOD();
    static void LightFunc_GOURTEX_BUMP_MOD2X();
    static void LightFunc_GOURTEX_BUMP_MOD4X();
    static void LightFunc_RGBTEX_BUMP_ADD();
    static void LightFunc_RGBTEX_BUMP_MOD();
    static void LightFunc_RGBTEX_BUMP_MOD2X();
    static void LightFunc_RGBTEX_BUMP_MOD4X();
    static void LightFunc_TRANSTEX_BUMP_ADD();
    static void LightFunc_LIGHTMAP_ADD_BUMP_ADD();
    static void LightFunc_RIPPLE_BUMP();
    static void LightFunc_GOURTEX_SpecularADD();
    static void LightFunc_RGBTEX_SpecularADD();
    static void LightFunc_GOURAUD_SpecularADD();
    static void LightFunc_GOURTEX_MODULATE();
    static void LightFunc_RGBTEX_MODULATE();
    static void LightFunc_TEX_MODULATE();
    static void LightFunc_TEX_BUMP_MOD();
    static void LightFunc_TEX_BUMP_DOT3_MOD();
    static void LightFunc_TEX_BLEND();
    static void LightFunc_XTRANSGOURTEX();
    static void LightFunc_GOURTEX_SpecularADD2pass();
    static void LightFunc_RGBTEX_SpecularADD2pass();
    static void LightFunc_GOURAUD_SpecularADD2pass();
    static void LightFunc_GOURTEX_MODULATE2pass();
    static void LightFunc_RGBTEX_MODULATE2pass();
    static void LightFunc_TEX_MODULATE2pass();
    static void LightFunc_GOURAUD_SpecularADDfx();
    static void LightFunc_GOURTEX_MODULATEfx();
    static void LightFunc_RGBTEX_MODULATEfx();
    static void RenderMethodPixelShader(long flag);

    // --- Sprites and entities ---
    // A one-segment object of two faces sized from the material's texture,
    // with coordinates inset by the low bound (AllocSprite) or exactly 0..1.
    QVObject* AllocSprite(QVMaterial* material);
    QVObject* AllocSpriteExact(QVMaterial* material);
    // Half sizes and corner coordinates (top left, top right, bottom right,
    // bottom left) from the caller.
    QVObject* AllocSpriteUV(QVMaterial* material, float halfWidth, float halfHeight,
                            const float* uv);
    // An entity resource of that name showing the object; null when no
    // resource was made.
    QVEntity* CreateEntity(QVObject* object, const std::string& name);

    // --- Engine model files ---
    // The object of a model file with its textures, materials, shaders and
    // scene camera; null when the file cannot be read, is not a model file or
    // is refused as malformed (one ERROR line). Flag 1 skips the materials,
    // flag 4 the textures.
    QVObject* LoadQVO(const std::string& name, long flags);

    // --- Foreign model files ---
    // A 3D Studio mesh file, a LightWave object (version 2) and a LightWave
    // scene as engine objects, positions times `scale`; null, with one ERROR
    // line and nothing of the load left registered, for a malformed file.
    // Option 1 makes no 3D Studio materials; option 4 loads no 3D Studio maps
    // and no old-style LightWave surface images.
    QVObject* Load3DS(const std::string& name, float scale, long options);
    QVObject* LoadLWO(const std::string& name, float scale, long options);
    QVObject* LoadLWS(const std::string& name, float scale, long options);
    // 1 when the file was written whole; 0, with any earlier file of that
    // name left as it was, when it could not be. Flag 4 writes vertices and
    // faces only, flag 2 buffers only; any flag writes every registered
    // material and texture.
    long SaveQVO(const std::string& name, QVObject* object, long flags);

    // --- Characters ---
    // The character type of that name, read from its library once; null when
    // its script cannot be read or a fatal error stopped the load.
    QVCharacter* LoadCharacterType(const std::string& name);
    // A placed instance of a loaded type; null when there is none or the
    // instance could not be made.
    QVCharacterEntity* CreateCharacterEntity(const std::string& entityName,
                                             const std::string& typeName);

    // --- Small services ---
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }
    // A zero-filled block, or null (logged) when it cannot be had.
    void* malloc(int32_t size);
    void free(void* block);
    int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned style);

    // --- Fields ---
    D3DXHANDLE spriteEffectHandles[kSpriteEffectHandles] = {};
    uint8_t spriteEffectOn = 0;
    QVMaterialEffect* spriteEffect = nullptr;
    QVMonitor monitors[kMaxMonitors] = {};
    int32_t monitorCount = 0;
    HWND hWnd = nullptr;
    // Shared with input and sound through their host link.
    HINSTANCE& hInstance = HostLink().hInstance;
    int32_t& appActive = HostLink().appActive;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    QVRenderTarget backBuffer;
    D3DVIEWPORT9 viewport = {};
    D3DMATERIAL9 d3dMaterial = {};
    QVSurface* renderTarget = nullptr;
    RECT presentDestRect = {};
    RECT presentSourceRect = {};
    QVAdapter adapters[kMaxAdapters] = {};
    int32_t adapterCount = 0;
    int32_t monitorIndex = 0;
    int32_t deviceIndex = 0;
    int32_t selectionValue = 0;
    QVCurrentMode currentMode = {};
    QVVideoMode modeTable[kMaxModes + 1] = {};
    QVDevice devices[kMaxDevices] = {};
    int32_t deviceCount = 0;
    int32_t selectedDevice = 0;
    QVErrorHandler errorHandler = nullptr;
    // What the render methods set last: [0] the identity of the material
    // whose textures they selected (0 = none), [1] the state id of the method
    // whose device states are in force (-1 = none). Drawing outside them
    // resets both.
    int32_t renderMethodCache[2] = {0, 0};
    QVViewport* activeViewport = nullptr;
    int32_t frameStamp = 0;
    float constantZ = 0.0f;
    QVTextureFormat textureFormats[kMaxTextureFormats] = {};
    int32_t textureFormatCount = 0;
    int32_t defaultFormats[kDefaultFormatSlots] = {};
    DWORD renderStateCache[512] = {};
    DWORD textureStageCache[16][64] = {};
    DWORD samplerStateCache[16][64] = {};
    IDirect3DBaseTexture9* currentTexture[16] = {};
    int32_t lightEnableCache[16] = {};
    D3DXMATRIX attachmentMatrix;
    D3DXMATRIX sceneMatrix;
    D3DRENDERSTRUCT* alphaElements = nullptr;
    int32_t drawCallCount = 0;
    int32_t alphaElementCount = 0;
    int32_t textureFormat = 0;
    // Mip levels of loaded textures: -1 chooses them from the size.
    int32_t mipLevels = -1;
    // The lights acting on the current frame; they belong to other lists.
    QVLightList sceneLights;
    QVInput input;
    float ambientLight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    QVCamera*& activeCamera = HostLink().activeCamera;
    // The active camera's matrix block (QVCamera::SetActive): the camera
    // matrix of the software pipeline (view × projection scale), the view
    // matrix, and the projection scale diag(w, w × aspect, 1, 1).
    D3DXMATRIX worldMatrix[3];
    QVDeviceSelectionCallback deviceSelectionCallback;
    QVStreamCacheEntry streamCache[16] = {};
    int32_t batchTriangles = 0;
    QVMaterial* batchMaterial = nullptr;
    QVResourceList resourceLists[kResourceKinds];
    QVResourceList& gameObjects = resourceLists[20];
    QVResourceList& gameEntities = resourceLists[21];
    QVTimer timer;
    float profileTimes[9] = {};
    QVString string;
    QVGraphics graphics;
    QVFontEngine fontEngine;
    QVFog fog;
    // Picks entities while they are transformed; room for 100 after Initialize.
    QVSelectionTest selection;
    // Builds the water's grid; shared by anyone who makes meshes in code.
    QVShapeBuilder shapeBuilder;
    uint32_t fogColor[3] = {0, 0, 0};
    QVCapabilities capabilities;
    QVConfig config;
    QVSettings settings;
    QVVars vars;
    QVEventHandlers eventHandlers;
    QVMath math;
    QVFileSystem fileSystem;
    // The live particles and emitters; pools sized per level.
    QVParticleEngine particleEngine;
    QVMedia media;
    QVLog log;
    QVGUI gui;
    QVConsole console;
    QVWorldLink world;
    // The game-level layer; its render-staging function sees every triangle
    // queued for the alpha pass, its end-render function runs after the alpha
    // pass and before the scene ends.
    QVGameEngine gameEngine;
    // BSP levels: their shader table, drawing state and dynamic lights.
    QVBspEngine bspEngine;
    // The swept-ellipsoid collision of moving entities against mesh triangles.
    QVCollision collision;
    // High-dynamic-range post-processing for hosts that switch it on.
    QVHighDynamicRange hdr;
    // The sun's split shadow maps for levels that turn them on.
    QVShadowMapEngine shadowMapEngine;
    // The light mode, overlay and stencil passes of shadow volumes.
    QVShadowEngine shadowEngine;
    // The colours, callbacks and render methods of projected shadows.
    QVProjectedShadowEngine projectedShadowEngine;
    int32_t refCount = 0;
    int32_t softwareVertexProcessing = 0;
    uint8_t* alphaPass = nullptr;
    int32_t* alphaOrder = nullptr;
    float* alphaDepth = nullptr;
    int32_t alphaCapacity = 0;
    int32_t occlusionQueries = 0;
    int32_t stencilDepth = 0;
    D3DSTENCILOP stencilDecrement = D3DSTENCILOP_DECR;
    D3DSTENCILOP stencilIncrement = D3DSTENCILOP_INCR;
    // Put in front of every name LoadTexture opens; nothing sets it.
    const char* texturePath = nullptr;
    // Put after the dot of 3D Studio map names (three characters); nothing
    // sets it.
    char textureExtension[5] = {};
    uint8_t palette[256][3] = {};
    QVVertexShader* vertexShaderOverride = nullptr;
    QVPixelShader* pixelShaderOverride = nullptr;
    QVMaterialEffect* effectOverride = nullptr;
    int32_t techniqueOverride = 0;
    int32_t instanceCount = 0;
    IDirect3DVertexBuffer9* instanceBuffer = nullptr;
    int32_t instanceStride = 0;
    D3DXMATRIX worldTransform;
    D3DXMATRIX viewTransform;
    D3DXMATRIX projectionTransform;
    D3DXMATRIX viewProjection;
    int32_t clipPlaneEnabled[6] = {};
    // The render pipeline's state as segment drawing keeps it: the material
    // made current, its pass, the flag that skips one pass's drawing, and the
    // render method drawn last.
    QVMaterial* currentMaterial = nullptr;
    // The shaders' staging registers: every constant is assembled here before
    // it is sent; matrix palettes leave their bone rows in the vertex array.
    float vertexShaderConstants[kShaderRegisters][4] = {};
    float pixelShaderConstants[kShaderRegisters][4] = {};
    // Nothing in the engine gives it a meaning yet.
    float segmentLocation[3] = {};
    // While a skinned character is drawn: its weights with the bind matrices
    // and the bones entity whose segment world matrices make the palette.
    QV_DEFORMED_MESH* deformedMesh = nullptr;
    QVEntity* skinningBones = nullptr;
    int32_t renderPass = 0;
    int32_t skipDraw = 0;
    int32_t lastRenderMethod = 0;
    // The extra texture layers of the segment being drawn, published to the
    // software pipeline by the entity.
    int32_t extraLayerCount = 0;
    QV_FACE_LAYER* const* extraLayerTable = nullptr;

    // The render-method table: per slot the function (null = none), whether
    // its triangles wait for the alpha pass, and its pass count.
    QVRenderMethod renderMethods[kRenderMethods] = {};
    // The copy that a pass borrowing the whole table puts back.
    QVRenderMethod savedRenderMethods[kRenderMethods] = {};
    int32_t renderMethodAlpha[kRenderMethods] = {};
    int32_t renderMethodPasses[kRenderMethods] = {};
    QVPixelShaderRenderMethod pixelShaderRenderMethod = nullptr;
    int32_t renderMethodsReady = 0;
    // The built-in render styles; every render method after the render-style
    // method brings the default back.
    QVRenderStyle defaultRenderStyle;
    QVRenderStyle addRenderStyle;
    QVRenderStyle subtractRenderStyle;
    // The software pipeline's face in work: the face, its corners and their
    // records, its render method and texture layers, this face's coordinates
    // of each extra layer, and the staged corners of multi-layer materials.
    QV_FACE* currentFace = nullptr;
    QV_VERTEX* currentVertices[3] = {};
    QV_VERTEX_DATA* currentData[3] = {};
    int32_t currentRenderMethod = 0;
    int32_t currentLayerCount = 1;
    const QV_FACE_LAYER* currentFaceLayers[kMaxExtraLayers] = {};
    QV_VERTEX_DATA_STAGED stagedVertices[3] = {};
    // Set while a render method is to set the device (the face is drawn now or
    // a queued triangle is drawn), and on the first pass of a face, when the
    // method computes the corners' colours. renderPass is the pass number.
    int32_t drawNow = 0;
    int32_t lightNow = 0;
    int32_t passCount = 1;
    int32_t wireVisible = 0;
    // The lighting result (red, green, blue) and whether the face is lit from
    // its front only.
    float litColour[3] = {};
    int32_t singleSidedFace = 0;
    // Faces accepted by the software pipeline.
    int32_t triangleCount = 0;
    // Pre-transformed vertices: the immediate triangles of the pipeline and
    // the batches of the alpha pass.
    D3DTLVERTEX_1 batchVertices[kBatchTriangles * 3] = {};

private:
    friend class QVEventHandlers;

    int32_t GetDXVersion(uint32_t* version, char* text, int32_t size);
    bool FillPresentParameters(int32_t width, int32_t height);
    bool CreateDevice();
    void AfterDeviceCreated(int32_t width, int32_t height);
    void RestoreAfterReset();
    bool ResetLostDevice();
    void ReleaseEngineResources();
    void ResetEngineResources();
    void ActivateDefaultRenderStyle();
    // The alpha pass from the `first` queued triangle in drawing order.
    void DrawAlphaTriangles(int32_t first);
    void DrawAlphaRecord(const D3DRENDERSTRUCT& record, uint8_t extraLayers);
    void FlushAlphaBatch(const D3DRENDERSTRUCT& record, bool spriteEffectBegun);
    void SetSpriteEffectParams(const D3DRENDERSTRUCT& record);
    // One face of AddElement; true when it lay wholly inside and was drawn.
    bool AddFace(QV_FACE* face);
    void DrawInsideFace();
    void DrawWireEdges();
    void CallRenderMethod();
    // Queues the triangle for the alpha pass; the depth key goes first.
    void WriteDepthKey(float z0, float z1, float z2);
    void StoreTriangle(const QV_VERTEX_DATA* a, const QV_VERTEX_DATA* b, const QV_VERTEX_DATA* c);
    void StoreTriangleStaged(const QV_VERTEX_DATA_STAGED* a, const QV_VERTEX_DATA_STAGED* b,
                             const QV_VERTEX_DATA_STAGED* c);
    D3DRENDERSTRUCT* NextAlphaRecord();
    void FinishAlphaRecord(D3DRENDERSTRUCT* record);
    // Draws the batch's last triangle (or its first edge) at once.
    void DrawLoadedTriangle(D3DPRIMITIVETYPE type);
    void UnbindTextures();
    void FindDefaultTextureFormats();
    void PlaceInstance(const D3DXMATRIX* matrix);
    void BindSecondStream(const QVVertexBuffer* buffer);
    void LoadMatrixPalette(const QVVertexBuffer* buffer);
    void DrawWithEffect(QVMaterialEffect* effect, QVVertexBuffer* buffers,
                        IDirect3DVertexDeclaration9* declaration, const D3DXMATRIX* instance);
    int32_t DrawEffectSegment(const QV_MATERIALBUFFER& segment, QVMaterialEffect* effect,
                              const QVDrawInstances& instances);
    void DrawBuffer(QVVertexBuffer* vb, QVVertexShader* shader, const QVDrawInstances& instances);
    // The shader's constants by its kind, the shader, its declaration and
    // the buffer's palette.
    void SetSegmentVertexShader(QVVertexShader* shader, const QVVertexBuffer* buffer);
    void SetSegmentPixelShader(QVMaterial* material, bool vertexShaderInUse);
    QVMaterial* NextInChain(QVMaterial* material);
    int32_t DrawChainSegment(const QV_MATERIALBUFFER& segment, const QVDrawInstances& instances);
    int32_t DrawSegments(const QV_SEGMENTBUFFER* buffer, const QVDrawInstances& instances);
};

} // namespace Quorvane

extern Quorvane::QVEngine QV;
