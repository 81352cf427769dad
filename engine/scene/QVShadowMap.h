// One shadow map of a spotlight-like light camera, as an engine resource: the
// casters are drawn into a depth texture, and the receivers are drawn again
// with the map projected onto them (and, optionally, a spotlight texture).
// It also fills a light view-projection for a directional light over the eye
// view from eye-space boxes of casters and receivers, in four ways.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/core/QVShadowGeometry.h"
#include "engine/core/QVViewport.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

class QVCamera;
class QVEntity;
class QVObject;
class QVTexture;

// The caster method has a tag of its own, so that no Gouraud draw after it
// takes its states for the Gouraud ones.
inline constexpr int32_t kShadowMapGreyscaleTag = -5;
inline constexpr int32_t kShadowMapReceiverTag = 203;

class QVShadowMap : public QVEngineResource {
public:
    QVShadowMap() = default;
    ~QVShadowMap() override;
    QVShadowMap(const QVShadowMap&) = delete;
    QVShadowMap& operator=(const QVShadowMap&) = delete;

    void Initialize(long mapWidth, long mapHeight, const std::string& spotlight);
    // The casters into the map from the light camera.
    void Render();
    // The receivers with the map (and the spotlight) projected onto them.
    void DrawShadowPass();

    void SetColor(unsigned char red, unsigned char green, unsigned char blue);
    void SetLightPosition(D3DXVECTOR3 p) { lightPosition = p; }
    void SetLightTarget(D3DXVECTOR3 t) { lightTarget = t; }
    void SetFOV(float degrees);
    void SetZBias(float bias) { zBias = bias; }
    void SetCasterCallback(void (*f)()) { casterCallback = f; }
    void SetReceiverCallback(void (*f)()) { receiverCallback = f; }
    static void SetFrustumMatrix(D3DXMATRIX* out, float left, float right, float top, float bottom,
                                 float nearZ, float farZ);
    void ComputeVirtualCameraParameters();
    // Left-handed perspective with a jitter of the view window; E_INVALIDARG,
    // with `out` unwritten, for a depth range or field of view too small.
    static HRESULT SetAdjustedProjectionMatrix(D3DXMATRIX* out, float fov, float aspectRatio,
                                               float nearZ, float farZ, float jitterX,
                                               float jitterY, float viewportWidth,
                                               float viewportHeight);
    // The texture transforms of the map (and spotlight) while the light
    // camera is active; a refused projection leaves them as they were.
    HRESULT SetProjectionMatrix();
    // Each builder fills lightViewProj; a degenerate result (a zero light
    // direction, say) is logged and leaves it as it was. The light-space and
    // trapezoidal builders take the orthographic fit while the light and view
    // directions are parallel.
    void BuildOrthoShadowProjectionMatrix();
    void BuildPSMProjectionMatrix();
    void BuildLSPSMProjectionMatrix();
    void BuildTSMProjectionMatrix();

    static void LightFunc_GREYSCALE();
    static void LightFunc_SHADOWMAP();
    static void LightFunc_SHADOWMAP_SPOT();

    void (*casterCallback)() = nullptr;
    float shadowColor[3] = {};
    uint32_t ambientColor = 0;
    float fovRadians = 0.0f;
    int32_t height = 0;
    QVCamera* shadowCamera = nullptr;
    D3DXVECTOR3 lightPosition;
    D3DXVECTOR3 lightTarget;
    D3DXMATRIX lightView;
    void (*receiverCallback)() = nullptr;
    IDirect3DSurface9* savedDepthStencil = nullptr;
    QVTexture* shadowTexture = nullptr;
    QVViewport viewport;
    QVEntity* spotlightEntity = nullptr;
    std::string spotlightTextureName;
    QVObject* spotlightSprite = nullptr;
    QVTexture* spotlightTexture = nullptr;
    D3DXMATRIX eyeView;
    QVViewport* savedViewport = nullptr;
    int32_t width = 0;
    float zBias = 0.0f;
    uint8_t unitCubeClip = 1;
    uint8_t slideBack = 1;
    uint8_t shadowTestInverted = 0;
    float aspect = 0.0f;
    float zNear = 0.0f;
    float zFar = 0.0f;
    float ppNear = 0.0f;
    float ppFar = 0.0f;
    float slideBackDistance = 0.0f;
    float nOpt = 0.0f;
    float cosGamma = 0.0f;
    float minInfinityZ = 1.5f;
    float nOptWeight = 1.0f;
    float tsmDelta = 0.52f;
    D3DXMATRIX eyeViewMatrix = Identity();
    D3DXMATRIX eyeProjection = Identity();
    D3DXMATRIX lightViewProj;
    D3DXMATRIX textureViewProj;
    D3DXMATRIX textureMatrix;
    std::vector<BoundingBox> casterBoxes;
    std::vector<BoundingBox> receiverBoxes;
    D3DXVECTOR3 lightDirection{0.0f, 0.0f, 1.0f};

private:
    static D3DXMATRIX Identity();
    void InitializeSpotlightMaterial();
    void BindTargets(IDirect3DSurface9* target, IDirect3DSurface9* depth);
    D3DXVECTOR3 EyeLightDirection() const;
    // lightViewProj = eye view x transform, when that is finite.
    bool StoreLightViewProj(const D3DXMATRIX& transform);
    // The transform followed by a crop of x and y to the receivers.
    D3DXMATRIX CropToReceivers(const D3DXMATRIX& transform) const;
    // The virtual eye camera of the perspective builder (view and projection).
    D3DXMATRIX VirtualCamera(D3DXMATRIX* view);
    D3DXMATRIX PostPerspectiveOrtho(const D3DXVECTOR3& direction);
    D3DXMATRIX PostPerspectiveBehind(const D3DXVECTOR3& light, const D3DXMATRIX& toPostPerspective);
    D3DXMATRIX PostPerspectiveInFront(const D3DXVECTOR3& light,
                                      const D3DXMATRIX& toPostPerspective);
    void ReceiverCone(const D3DXVECTOR3& light, const D3DXMATRIX& toPostPerspective,
                      ShadowCone* cone) const;
    // The eye-space light direction l with the axis x across l and the view
    // and z = l x x; false while they are parallel.
    bool LightSpaceAxes(D3DXVECTOR3* x, D3DXVECTOR3* l, D3DXVECTOR3* z) const;
    static D3DXMATRIX Basis(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c);
    // The chain that takes the light's post-projection space, with the eye
    // frustum's corners in it, onto the map; false for a degenerate frustum
    // or focus distance.
    bool TrapezoidToSquare(std::vector<D3DXVECTOR3> corners, D3DXMATRIX* out) const;
};

} // namespace Quorvane
