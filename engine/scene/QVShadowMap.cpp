// The single shadow map: set-up, the caster pass into the depth texture, the
// projection of the map onto the receivers and its render methods.
#include "engine/scene/QVShadowMap.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/render/QVLightFuncSteps.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/scene/QVShadowPassStates.h"

#include <cmath>

namespace Quorvane {
namespace {

// The map that the render methods serve.
QVShadowMap* current = nullptr;
constexpr int32_t kSpotlightMethod = 70;
// Equals 2^24 - 1. zBias is divided by it, so the default of -250 shifts the compared depth by
// about -0.0000149.
constexpr float kDepthSteps = 16777215.0f;

// Takes the pointer by reference so that the caller's own copy becomes null and a repeated call
// does nothing.
void Delete(auto*& resource) {
    if (resource) {
        QV.DeleteResource(resource);
        resource = nullptr;
    }
}

// Every call: the plain white material and the map's ambient colour.
void CommonStates() {
    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    if (QV.device) {
        QV.device->SetMaterial(&material);
    }
    QV.SetRenderState(D3DRS_AMBIENT, current ? current->ambientColor : 0);
}

void ReceiverBlock(bool blended) {
    // Slot 1 of the cache names the state block in force. Writing the tag here lets the receiver
    // methods skip the block on later calls until the slot changes.
    ShadowReceiverStates(D3DSHADE_GOURAUD, blended);
    QV.renderMethodCache[1] = kShadowMapReceiverTag;
}

// A missing map or texture gives null, which unbinds the stage instead of failing.
IDirect3DTexture9* DepthOf(const QVShadowMap* map) {
    return map && map->shadowTexture ? map->shadowTexture->depthTexture : nullptr;
}

// On a new material: marks it set up and binds the map's depth to stage 0.
bool BindDepthOnNewMaterial() {
    if (!ShadowMaterialChanged()) {
        return false;
    }
    // Slot 0 remembers the material by its identity, so the bindings are made once for a run of
    // faces sharing it.
    QV.renderMethodCache[0] = QV.currentMaterial->identity;
    QV.SetTexture(0, DepthOf(current));
    return true;
}

} // namespace

D3DXMATRIX QVShadowMap::Identity() {
    return scene::Identity();
}

QVShadowMap::~QVShadowMap() {
    // The render methods are static and reach the map through this pointer; clearing it makes them
    // fall back to null textures and black ambient instead of reading a destroyed map.
    if (current == this) {
        current = nullptr;
    }
    Delete(spotlightEntity);
    Delete(spotlightSprite);
    delete shadowCamera;
}

// Sets default colours and bias, then creates the optional spotlight, the depth texture and the
// light's camera. An empty spotlight name creates no spotlight, and DrawShadowPass then uses the
// plain receiver method.
void QVShadowMap::Initialize(long mapWidth, long mapHeight, const std::string& spotlight) {
    shadowColor[0] = shadowColor[1] = shadowColor[2] = 0.0f;
    ambientColor = 0xFF000000;
    zBias = -250.0f;
    width = static_cast<int32_t>(mapWidth);
    height = static_cast<int32_t>(mapHeight);
    if (!spotlight.empty()) {
        spotlightTextureName = spotlight;
        InitializeSpotlightMaterial();
    }
    // The corners are inclusive: a width of 512 covers columns 0 to 511.
    viewport.Open(0, 0, width - 1, height - 1);
    shadowTexture = QV.CreateShadowMapTexture(width, height, "shadowmap");
    // shadowTexture stays null here, and Render tests for that and returns at once.
    if (!shadowTexture) {
        QV.FatalError(
            "Device does not support rendering to texture which is required by this demo.", " ");
        return;
    }
    // Frees the camera of an earlier call, as this object owns it.
    delete shadowCamera;
    shadowCamera = new QVCamera;
    shadowCamera->SetFieldOfView(fovRadians);
    // Matches the aspect ratio of 1 that SetProjectionMatrix uses for the map.
    shadowCamera->SetAspectRatio(1.0f);
    shadowCamera->SetPosition(D3DXVECTOR3(100.0f, 500.0f, 100.0f));
    shadowCamera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    shadowCamera->SetMode(QV_CAMERA_TARGET);
    // 1.0471976 radians is 60 degrees. It replaces an angle given earlier, so SetFOV takes lasting
    // effect only when called after Initialize.
    fovRadians = 1.0471976f;
    shadowCamera->SetFieldOfView(fovRadians);
}

// Prepares the picture projected by the light. If the material or texture cannot be had,
// spotlightEntity is not set here, and that pointer is what switches the spotlight matrix and
// render method on.
void QVShadowMap::InitializeSpotlightMaterial() {
    QV.SetTextureFormat(0);
    auto* material =
        static_cast<QVMaterial*>(QV.CreateResource(spotlightTextureName, QV_RESOURCE_MATERIAL));
    if (!material) {
        return;
    }
    material->SetRenderMethod(kSpotlightMethod);
    material->SetColor(255.0f, 255.0f, 255.0f);
    QVTexture* texture = QV.LoadTexture(spotlightTextureName);
    if (!texture) {
        return;
    }
    material->SetTexture(0, texture);
    material->SetAlpha(255);
    spotlightSprite = QV.AllocSprite(material);
    spotlightEntity = spotlightSprite ? QV.CreateEntity(spotlightSprite, "spotlight") : nullptr;
    spotlightTexture = texture;
}

void QVShadowMap::SetColor(unsigned char red, unsigned char green, unsigned char blue) {
    // The bytes are stored blue first, while ambientColor is packed as alpha, red, green, blue:
    // 16, 32, 48 gives 0xFF102030.
    shadowColor[0] = blue;
    shadowColor[1] = green;
    shadowColor[2] = red;
    ambientColor =
        0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
}

void QVShadowMap::SetFOV(float degrees) {
    fovRadians = scene::Radians(degrees);
    if (shadowCamera) {
        shadowCamera->SetFieldOfView(fovRadians);
    }
}

// Fills a perspective projection for row vectors, looking along +z. Depth runs from 0 at nearZ to
// 1 at farZ after the division by w, which _34 copies from z. left and right, top and bottom, and
// nearZ and farZ must differ, or a division by zero follows.
void QVShadowMap::SetFrustumMatrix(D3DXMATRIX* out, float left, float right, float top,
                                   float bottom, float nearZ, float farZ) {
    *out = D3DXMATRIX();
    out->_11 = 2.0f * nearZ / (right - left);
    out->_22 = 2.0f * nearZ / (top - bottom);
    out->_31 = (left + right) / (right - left);
    out->_32 = (top + bottom) / (top - bottom);
    out->_33 = farZ / (farZ - nearZ);
    out->_34 = 1.0f;
    out->_43 = -nearZ * farZ / (farZ - nearZ);
}

// Builds the projection from a vertical angle in radians, with an optional shift of the frustum
// window given in pixels.
HRESULT QVShadowMap::SetAdjustedProjectionMatrix(D3DXMATRIX* out, float fov, float aspectRatio,
                                                 float nearZ, float farZ, float jitterX,
                                                 float jitterY, float viewportWidth,
                                                 float viewportHeight) {
    const float s = std::sin(fov / 2.0f);
    // Rejects planes closer than 0.01 and angles too near zero before anything is divided. The
    // negated tests also catch NaN, and the output is not written on failure.
    if (!(std::abs(farZ - nearZ) >= 0.01f) || !(std::abs(s) >= 0.01f)) {
        return E_INVALIDARG;
    }
    // For 60 degrees and nearZ = 1 this is 0.5 / 0.866, or about 0.577: half the window's height
    // on the near plane.
    float top = nearZ * s / std::cos(fov / 2.0f);
    float right = top * aspectRatio;
    float bottom = -top;
    float left = -right;
    // One pixel of jitter equals the window's width on the near plane divided by the viewport
    // width.
    const float dx = -jitterX * (right - left) / viewportWidth;
    const float dy = -jitterY * (top - bottom) / viewportHeight;
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    SetFrustumMatrix(out, left, right, top, bottom, nearZ, farZ);
    return S_OK;
}

// Builds the matrix that takes a point from the eye's camera space back to the world, into the
// light's view, through its projection and onto the map. Render calls it after saving eyeView and
// activating the shadow camera; both view matrices depend on that order.
HRESULT QVShadowMap::SetProjectionMatrix() {
    // Half the range plus half a texel, so that lookups hit texel centres: a width of 512 gives
    // 0.5009765625.
    const float bx = 0.5f + 0.5f / static_cast<float>(width);
    const float by = 0.5f + 0.5f / static_cast<float>(height);
    D3DXMATRIX eyeInverse = Identity();
    matrix::Inverse(eyeView, eyeInverse);
    // Holds the light's view by now, because the shadow camera was activated just before.
    lightView = QV.viewTransform;
    D3DXMATRIX projection;
    if (FAILED(SetAdjustedProjectionMatrix(
            &projection, fovRadians, 1.0f, shadowCamera->nearClip, shadowCamera->farClip, 0.0f,
            0.0f, static_cast<float>(width), static_cast<float>(height)))) {
        return E_INVALIDARG;
    }
    // Maps clip x and y from -1..1 to 0..1 with y turned over. The last row is scaled by w, so
    // after the projective division the bias is a constant shift in depth.
    const D3DXMATRIX texels(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                            bx, by, zBias / kDepthSteps, 1.0f);
    textureViewProj = eyeInverse * lightView * projection;
    textureMatrix = textureViewProj * texels;
    if (FAILED(QV.device->SetTransform(D3DTS_TEXTURE0, &textureMatrix))) {
        return E_FAIL;
    }
    if (spotlightEntity) {
        // The third column drops depth and copies w, because stage 1 uses three coordinates and
        // divides by the third.
        const D3DXMATRIX spot(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, 0.5f, 0.5f, 1.0f, 1.0f);
        const D3DXMATRIX spotMatrix = textureViewProj * spot;
        if (FAILED(QV.device->SetTransform(D3DTS_TEXTURE1, &spotMatrix))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

void QVShadowMap::BindTargets(IDirect3DSurface9* target, IDirect3DSurface9* depth) {
    HRESULT hr = QV.device->SetRenderTarget(0, target);
    if (FAILED(hr)) {
        QV.FatalError(QV.GetErrorString(hr), "Cannot set render target");
    }
    hr = QV.device->SetDepthStencilSurface(depth);
    if (FAILED(hr)) {
        QV.FatalError(QV.GetErrorString(hr), "Cannot set ZBuffer");
    }
}

// Draws the casters from the light into the depth texture and then puts back the render target,
// depth surface and viewport pointer. lightPosition, lightTarget and casterCallback must be set
// beforehand. The resulting texture matrices include the inverse of the eye view found here, so
// the receivers have to be drawn with that same view.
void QVShadowMap::Render() {
    if (!shadowTexture || !shadowCamera || !shadowTexture->texture) {
        return;
    }
    // Must be saved before the shadow camera becomes active and replaces the view transform.
    eyeView = QV.viewTransform;
    savedViewport = QV.activeViewport;
    current = this;
    // The device hands out a counted reference, which is given back at the end of this method.
    QV.device->GetDepthStencilSurface(&savedDepthStencil);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    shadowTexture->texture->GetSurfaceLevel(0, &target);
    if (shadowTexture->depthTexture) {
        shadowTexture->depthTexture->GetSurfaceLevel(0, &depth);
    }
    BindTargets(target, depth);
    // GetSurfaceLevel added a reference to each surface. The device holds its own while they are
    // bound, so these can go now.
    for (IDirect3DSurface9* s : {target, depth}) {
        if (s) {
            s->Release();
        }
    }
    viewport.SetActive();
    QV.SaveRenderMethods();
    // All render methods are redirected to the caster method, so casters are drawn with it
    // whatever their materials ask for.
    QV.ChangeRenderMethods(LightFunc_GREYSCALE);
    shadowCamera->SetPosition(lightPosition);
    shadowCamera->SetTarget(lightTarget);
    shadowCamera->SetActive();
    SetProjectionMatrix();
    // Depth 1 is the farthest value, so texels that no caster covers leave their receivers lit.
    QV.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x00FFFFFF,
                     1.0f, 0);
    // The casters need to leave depth behind, not colour.
    QV.SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    QV.NewFrame();
    if (casterCallback) {
        casterCallback();
    }
    QV.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    QV.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    QV.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    QV.SetRenderState(D3DRS_AMBIENT, 0);
    // 15 is 1 + 2 + 4 + 8, the bits for red, green, blue and alpha.
    QV.SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    // Waiting alpha polygons are drawn before the methods are restored and while the map is still
    // the target.
    QV.RenderAlphaPolys(1);
    QV.RestoreRenderMethods();
    QV.RenderFrame();
    QV.activeViewport = savedViewport;
    BindTargets(QV.backBuffer.surface.surface, savedDepthStencil);
    // Released after rebinding, when the device has its own reference again.
    if (savedDepthStencil) {
        savedDepthStencil->Release();
        savedDepthStencil = nullptr;
    }
}

// Draws the receivers with the map projected onto them. Render has to run first, since it fills
// the depth texture and sets the texture matrices used here.
void QVShadowMap::DrawShadowPass() {
    current = this;
    QV.sceneLights.Clear();
    QV.SetRenderState(D3DRS_AMBIENT, 0);
    QV.SaveRenderMethods();
    // The spotlight method is chosen by the entity, the same test that decides whether
    // SetProjectionMatrix loads a matrix for stage 1.
    QV.ChangeRenderMethods(spotlightEntity ? LightFunc_SHADOWMAP_SPOT : LightFunc_SHADOWMAP);
    if (receiverCallback) {
        receiverCallback();
    }
    QV.RestoreRenderMethods();
}

void QVShadowMap::LightFunc_GREYSCALE() {
    CommonStates();
    // Ambient and material are set on every call, but the state block is skipped when nothing is
    // to be drawn now or the tag shows it is in force.
    if (!QV.drawNow || QV.renderMethodCache[1] == kShadowMapGreyscaleTag) {
        return;
    }
    if (QV.currentMaterial) {
        QV.SelectTextureStages(QV.currentMaterial);
    }
    GreyscaleCasterStates(D3DSHADE_GOURAUD);
    QV.renderMethodCache[1] = kShadowMapGreyscaleTag;
    if (QV.currentMaterial) {
        CullMode();
    }
}

// Works in two layers: texture bindings change with the material, and the stage operations are set
// when slot 1 of the cache holds another tag.
void QVShadowMap::LightFunc_SHADOWMAP() {
    CommonStates();
    if (!QV.drawNow) {
        return;
    }
    if (BindDepthOnNewMaterial()) {
        ClampSampler(0);
        CullMode();
    }
    if (QV.renderMethodCache[1] != kShadowMapReceiverTag) {
        // Colour comes from the depth lookup alone; diffuse enters through alpha.
        SetStageOp(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        SetStageOp(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        QV.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        ReceiverBlock(false);
    }
}

// Adds diffuse light to the depth lookup in stage 0 and multiplies the sum by the spotlight
// picture in stage 1, so the result is dark where the picture is black.
void QVShadowMap::LightFunc_SHADOWMAP_SPOT() {
    CommonStates();
    if (!QV.drawNow) {
        return;
    }
    if (BindDepthOnNewMaterial()) {
        QVTexture* spot = current ? current->spotlightTexture : nullptr;
        QV.SetTexture(1, spot ? spot->texture : nullptr);
        for (int32_t s = 0; s < 2; ++s) {
            // Texture coordinates are generated from the camera-space position, which is why the
            // texture matrices begin with the inverse of the eye view.
            QV.SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
            ClampSampler(s);
        }
        // Stage 0 passes four coordinates and divides by the fourth, keeping depth as the third
        // for the comparison.
        QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
        // Stage 1 divides by the third coordinate, into which the spotlight matrix copied w.
        QV.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS,
                                D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
        CullMode();
    }
    if (QV.renderMethodCache[1] != kShadowMapReceiverTag) {
        SetStageOp(0, D3DTSS_COLOROP, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        SetStageOp(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        SetStageOp(1, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
        QV.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Ends the stage chain, so settings left in later stages have no effect.
        QV.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        ReceiverBlock(true);
    }
}

void QVShadowMap::ComputeVirtualCameraParameters() {
    // Without an active camera the previous range is kept. SetProjectionMatrix takes its clip
    // planes from the shadow camera, not from these fields.
    if (QV.activeCamera) {
        zNear = QV.activeCamera->nearClip;
        zFar = QV.activeCamera->farClip;
    }
    slideBackDistance = 0.0f;
}

} // namespace Quorvane
