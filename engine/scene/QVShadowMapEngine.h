// The sun's shadows with parallel-split shadow maps: the active camera's view
// range is cut into depth slices; for each slice, farthest first, a shadow map
// is drawn from the light with a projection fitted to that slice, and the
// receivers are drawn again into the slice's share of the depth range,
// sampling that map. The shading is the effect "ShadowMap.fx"; the engine
// chooses its techniques and feeds its parameters.
#pragma once

#include "engine/core/QVColor.h"
#include "engine/core/QVViewport.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

class ID3DXEffect;

namespace Quorvane {

class QVMaterialEffect;
class QVCamera;
class QVTexture;
class QVPixelShader;

using QVShadowPassCallback = void (*)();

// The render-method tags of the shadow-map passes.
inline constexpr int32_t kShadowGreyscaleTag = 237;
inline constexpr int32_t kShadowMapTag = 238;
inline constexpr int32_t kShadowMapBlendTag = 239;
// The most splits a level may ask for.
inline constexpr int32_t kMaxShadowSplits = 16;

class QVShadowMapEngine {
public:
    QVShadowMapEngine() = default;
    ~QVShadowMapEngine() = default;
    QVShadowMapEngine(const QVShadowMapEngine&) = delete;
    QVShadowMapEngine& operator=(const QVShadowMapEngine&) = delete;

    // Loads "ShadowMap.fx" from "Maps\Shaders" below the current folder (the
    // working directory stays as it is) and makes the map, its camera and
    // viewport. A size outside 1 .. the device's largest texture, or an
    // effect that does not build, leaves the engine uninitialised (logged).
    void Initialize(long mapWidth, long mapHeight, int noHardware);
    void Close();
    // All splits of this frame; nothing while uninitialised.
    void Render();
    bool Initialized() const { return effect != nullptr; }

    void SetLightPosition(D3DXVECTOR3 p) { lightPosition = p; }
    void SetLightTarget(D3DXVECTOR3 t) { lightTarget = t; }
    void SetFOV(float degrees);
    void SetZBias(float bias) { zBias = bias; }
    void SetLightRange(float nearZ, float farZ) {
        lightNear = nearZ;
        lightFar = farZ;
    }
    void SetAmbient(QVColor colour);
    void SetSplitScheme(long scheme) { splitScheme = static_cast<int32_t>(scheme); }
    // Clamped to 1 .. kMaxShadowSplits; NaN gives 4.
    void SetSplitCount(float count);
    void SetStage(long value) { stage = static_cast<int32_t>(value); }
    void SetCasterCallback(QVShadowPassCallback f) { casterCallback = f; }
    void SetReceiverCallback(QVShadowPassCallback f) { receiverCallback = f; }
    IDirect3DTexture9* GetDepthTexture() const;
    // A debugging aid of the float-texture path: shows the map over the
    // top-left quarter of the viewport. Nothing else calls it.
    void DisplayEndResult();

    void StartTechnique_MeshShadow() { StartTechnique("RenderShadowMap", CasterVariant()); }
    void StartTechnique_TweenShadow() { StartTechnique("TweenRenderShadowMap", CasterVariant()); }
    void StartTechnique_SkinShadow() { StartTechnique("SkinRenderShadowMap", CasterVariant()); }
    void StartTechnique_MeshRender() { StartTechnique("Shadowed", ReceiverVariant(), "_1Tex"); }
    void StartTechnique_TweenRender() {
        StartTechnique("TweenShadowed", ReceiverVariant(), "_1Tex");
    }
    void StartTechnique_SkinRender() { StartTechnique("SkinShadowed", ReceiverVariant(), "_1Tex"); }
    void StartTechnique_TerrainRender() { StartTechnique("Shadowed", ReceiverVariant(), "_NoTex"); }

    static void LightFunc_GREYSCALE();
    static void LightFunc_SHADOWMAP();
    static void LightFunc_SHADOWMAPBLEND();

    // The steps of Render, open to the checks of their maths.
    void CalculateSplitDistances();
    static void CalculateFrustumCorners(D3DXVECTOR3* corners, const D3DXVECTOR3& eye,
                                        const D3DXVECTOR3& target, const D3DXVECTOR3& up,
                                        float nearZ, float farZ, float fov, float aspect,
                                        float scale);
    static void CalculateViewProj(D3DXMATRIX& view, D3DXMATRIX& proj, D3DXVECTOR3 eye,
                                  D3DXVECTOR3 target, D3DXVECTOR3 up, float fov, float nearZ,
                                  float farZ, float aspect);
    // False, with the light matrices left alone, when the corners give a crop
    // of no width or height.
    bool CalculateLightForFrustum(const D3DXVECTOR3* corners);
    // The matrix that takes world points to shadow-map texels of this split.
    D3DXMATRIX ShadowMapMatrix() const;

    int32_t width = 0;
    int32_t height = 0;
    D3DXVECTOR3 lightPosition;
    D3DXVECTOR3 lightTarget;
    float zBias = 0.0f;
    int32_t splitScheme = 1;
    int32_t splitCount = 4;
    float splitLambda = 0.64f;
    float splitPower = 1.5f;
    float splitDistances[kMaxShadowSplits + 1] = {};
    uint8_t hardwareShadowMaps = 0;
    uint8_t slopeScaleSupported = 0;
    float slopeScaleDepthBias = 2.5f;
    float depthBias = 0.00039f;
    QVMaterialEffect* effect = nullptr;
    ID3DXEffect* effectInterface = nullptr;
    float lightNear = 1000.0f;
    float lightFitFar = 0.0f;
    float lightFar = 3590.0f;
    float fovDegrees = 90.0f;
    float fovRadians = 1.5707964f;
    D3DXVECTOR4 lightDirection;
    D3DXVECTOR4 lightColor{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXVECTOR4 ambient{0.5f, 0.5f, 0.5f, 1.0f};
    int32_t stage = 0;
    QVShadowPassCallback casterCallback = nullptr;
    QVShadowPassCallback receiverCallback = nullptr;
    D3DXMATRIX cameraView;
    D3DXMATRIX cameraProjection;
    D3DXMATRIX lightView;
    D3DXMATRIX lightProjection;
    QVCamera* shadowCamera = nullptr;
    QVViewport* savedViewport = nullptr;
    IDirect3DSurface9* savedDepthStencil = nullptr;
    QVViewport viewport;
    QVTexture* shadowTexture = nullptr;
    IDirect3DVertexBuffer9* displayQuad = nullptr;
    QVPixelShader* displayShader = nullptr;
    // Set while the receivers of a split are drawn.
    int32_t receiverPass = 0;

private:
    const char* CasterVariant() const {
        return hardwareShadowMaps && slopeScaleSupported ? "SSDB" : "";
    }
    const char* ReceiverVariant() const { return hardwareShadowMaps ? "HWDS" : ""; }
    void StartTechnique(const char* base, const char* variant, const char* suffix = "");
    bool MakeTargets();
    // The display aid's quad and shader, made without hardware shadow maps.
    void CreateFullVB();
    void MakeVertexBuffers();
    void Make_ShowShadowMapPS();
    void ReleaseDisplay();
    void RenderSplit(int32_t split, float aspect);
    void EnableRendering();
    void DisableRendering();
    void RenderScene(D3DXMATRIX& view, D3DXMATRIX& proj, int casterPass);
    void RenderFrustum(const D3DXVECTOR3* corners, const D3DXMATRIX& view, const D3DXMATRIX& proj);
    void DrawPass(QVShadowPassCallback method, D3DXMATRIX& view, D3DXMATRIX& proj, int casterPass);
};

} // namespace Quorvane
