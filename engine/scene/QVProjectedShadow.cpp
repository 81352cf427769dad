// One projected shadow: its render texture and camera, fading by distance from
// the eye, the caster pass into the texture and the receiver pass with the
// texture projected from the eye's space.
#include "engine/scene/QVProjectedShadow.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVShadowMap.h"

#include <algorithm>

namespace Quorvane {
namespace {

// Draws a caster into a small texture from a camera placed along the light, then has the receivers
// drawn with that picture projected onto them. GenerateShadow aims the camera, works out the fade,
// runs the caster callback and keeps the resulting view in shadowView. DrawReceivers builds the
// texture transform from that view, so generation has to come first. Eye position, eye view and
// callbacks come from the shared engine object, whose static current names the shadow at work for
// the render methods.
constexpr float kCameraFov = 1.5707964f;
constexpr float kProjectionFov = 1.57075f;
constexpr float kFarClip = 65535.0f;

// Copies one byte into the four channels: 0x7F becomes 0x7F7F7F7F, so the texture factor made from
// it scales red, green and blue alike.
uint32_t Repeated(uint8_t a) {
    return 0x01010101u * a;
}

} // namespace

QVProjectedShadow::~QVProjectedShadow() {
    // The render methods read through current, so a destroyed shadow must not stay there.
    if (QVProjectedShadowEngine::current == this) {
        QVProjectedShadowEngine::current = nullptr;
    }
    if (camera) {
        QV.DeleteResource(camera);
        camera = nullptr;
    }
    DeleteRenderTarget(renderTarget);
    renderTarget = nullptr;
    shadowTexture = nullptr;
}

void QVProjectedShadow::Initialize(long textureWidth, long textureHeight) {
    width = static_cast<int32_t>(textureWidth);
    height = static_cast<int32_t>(textureHeight);
    renderTarget = new QVRenderTarget(0, width, height, "RTBuffer", D3DFMT_R5G6B5, 0);
    shadowTexture = renderTarget->texture;
    camera = static_cast<QVCamera*>(QV.CreateResource("ProjectedShadowCamera", QV_RESOURCE_CAMERA));
    if (camera) {
        camera->SetPosition(D3DXVECTOR3(0.0f, 20.0f, 0.0f));
        camera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera->SetMode(QV_CAMERA_TARGET);
        camera->SetNearClip(1.0f);
        camera->SetFarClip(kFarClip);
        camera->SetFieldOfView(kCameraFov);
        camera->SetAspectRatio(1.0f);
    }
    alpha = 0xFFFFFFFF;
    // The receivers use this matrix, built once here, and not the camera's own; a later change to
    // the camera's lens would have to be repeated in it.
    QVShadowMap::SetAdjustedProjectionMatrix(&shadowProjection, kProjectionFov, 1.0f, 1.0f,
                                             kFarClip, 0.0f, 0.0f, static_cast<float>(width),
                                             static_cast<float>(height));
    fadeNear = 0.0f;
    fadeFar = kFarClip;
    fading = 0;
}

void QVProjectedShadow::SetCamera(D3DXVECTOR3 position, D3DXVECTOR3 target) {
    cameraPosition = position;
    cameraTarget = target;
    if (camera) {
        camera->SetPosition(position);
        camera->SetTarget(target);
    }
}

void QVProjectedShadow::SetAlpha(unsigned char a) {
    alpha = Repeated(a);
}

void QVProjectedShadow::SetFadeDistances(float nearDistance, float farDistance) {
    fadeNear = nearDistance;
    fadeFar = farDistance;
    fading = 1;
    // Distances 100 and 300 give 1/200 = 0.005. Equal or reversed distances give 0, which avoids
    // dividing by zero and leaves no gradual ramp.
    fadeScale = farDistance - nearDistance > 0.0f ? 1.0f / (farDistance - nearDistance) : 0.0f;
}

float QVProjectedShadow::GetDistanceFromCamera() const {
    if (!entityPosition) {
        return 0.0f;
    }
    const D3DXVECTOR3 d = *entityPosition - QV.projectedShadowEngine.eyePosition;
    return D3DXVec3Length(&d);
}

// With distances 100 and 300 and the caster 200 away, f is 0.5 and the byte 127. While fading is
// on this overwrites what SetAlpha was given, and the stored distance is what FadedOut tests in
// both passes.
void QVProjectedShadow::AdjustFading() {
    if (!fading) {
        return;
    }
    cameraDistance = GetDistanceFromCamera();
    float f = 0.0f;
    if (cameraDistance > fadeFar) {
        f = 1.0f;
    } else if (cameraDistance > fadeNear) {
        f = std::min((cameraDistance - fadeNear) * fadeScale, 1.0f);
    }
    SetAlpha(static_cast<uint8_t>((1.0f - f) * 255.0f));
}

void QVProjectedShadow::GenerateShadow() {
    QVProjectedShadowEngine& engine = QV.projectedShadowEngine;
    QVProjectedShadowEngine::current = this;
    if (entityPosition) {
        // The light vector sets the camera's distance as well as its direction: a caster at (10,
        // 0, 5) with light (5, -20, 0) puts the camera at (5, 20, 5).
        SetCamera(*entityPosition - lightVector, *entityPosition);
        AdjustFading();
    }
    if (FadedOut() || !camera || !renderTarget || !shadowTexture) {
        return;
    }
    // The first shadow to get this far saves the back buffer; a later one would save a shadow
    // texture in its place. EndCasters restores it through this pointer.
    if (!engine.activeRenderTarget) {
        QVRenderTarget::SaveBackBuffer();
        engine.activeRenderTarget = renderTarget;
    }
    renderTarget->SetActive();
    camera->SetActive();
    renderTarget->viewport.Clear();
    QV.ChangeRenderMethods(QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW_GREYSCALE);
    if (engine.casterCallback) {
        engine.casterCallback(this);
    }
    // The caster was pictured around its own position. Aiming at the point on the same vertical at
    // receiverHeight makes shadowView project that picture around the ground there.
    if (entity) {
        const D3DXVECTOR3 ground(cameraTarget.x, receiverHeight, cameraTarget.z);
        camera->SetPosition(ground - lightVector);
        camera->SetTarget(ground);
        camera->SetActive();
    }
    shadowView = QV.viewTransform;
    QV.SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    QV.SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    QV.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    QV.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    QV.RenderAlphaPolys(1);
    QV.RestoreRenderMethods();
    if (engine.spotlightEntity && QV.activeCamera) {
        engine.spotlightEntity->ShowOverlay(0, 0, width, height, QV.activeCamera->nearClip + 1.0f);
        QV.RenderAlphaPolys(1);
    }
}

void QVProjectedShadow::DrawReceivers() {
    if (FadedOut()) {
        return;
    }
    SetProjectionMatrix();
    QVProjectedShadowEngine::current = this;
    // Each shadow binds its own texture, also for the material drawn last.
    QV.renderMethodCache[0] = 0;
    if (QV.projectedShadowEngine.receiverCallback) {
        QV.projectedShadowEngine.receiverCallback(this);
    }
}

HRESULT QVProjectedShadow::SetProjectionMatrix() {
    const QVProjectedShadowEngine& engine = QV.projectedShadowEngine;
    D3DXMATRIX eyeInverse = engine.eyeView;
    matrix::Inverse(engine.eyeView, eyeInverse);
    // Reads left to right for row vectors: eye space to world, world to shadow camera, through its
    // projection, then into texture coordinates.
    const D3DXMATRIX m = eyeInverse * shadowView * shadowProjection * engine.textureBias;
    if (!QV.device || FAILED(QV.device->SetTransform(D3DTS_TEXTURE0, &m))) {
        return E_FAIL;
    }
    return S_OK;
}

void QVProjectedShadow::SetFrustumMatrix(D3DXMATRIX* out, float left, float right, float top,
                                         float bottom, float nearZ, float farZ) {
    QVShadowMap::SetFrustumMatrix(out, left, right, top, bottom, nearZ, farZ);
}

} // namespace Quorvane
