// One frame of split shadow maps: the split distances, each split's frustum
// corners and the light projection cropped to them, the caster pass into the
// map and the receiver pass into the split's slice of the depth range.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterialEffect.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVShadowMapEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane {
namespace {

// Draws the view in depth splits that share one shadow map, so a split's casters and receivers
// must both be drawn before the next split overwrites the map. Render computes the distances, then
// runs RenderSplit from the farthest split to the nearest. There the split's corners shape the
// light matrices, EnableRendering and DisableRendering bracket the caster pass, and the receiver
// pass samples the result through ShadowMapMatrix. The passes work by changing the active camera's
// clip planes and the engine's render methods, so their save and restore steps must stay paired.
constexpr float kCornerScale = 1.1f;
constexpr float kLargest = std::numeric_limits<float>::max();

// The twelve triangles of a frustum's box over its eight corners.
constexpr uint32_t kFrustumIndices[36] = {3, 0, 1, 3, 1, 2, 0, 4, 1, 4, 5, 1, 2, 1, 5, 2, 5, 6,
                                          3, 2, 7, 7, 2, 6, 0, 3, 4, 3, 7, 4, 4, 7, 5, 7, 6, 5};

void Bind(HRESULT result, const char* caption) {
    if (FAILED(result)) {
        QV.FatalError(QV.GetErrorString(result), caption);
    }
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

// Fills splitDistances[0] to splitDistances[count]; split i covers entries i to i + 1. Schemes
// other than 0 and 1 keep the inner entries as they are and get just the two ends. Scheme 0
// divides by the near distance, which must be above zero.
void QVShadowMapEngine::CalculateSplitDistances() {
    // The member itself is clamped, since Render's loop and the depth slices read it later.
    splitCount = std::clamp(splitCount, 1, kMaxShadowSplits);
    const int32_t count = splitCount;
    const float n = QV.activeCamera->nearClip;
    const float f = QV.activeCamera->farClip;
    if (splitScheme == 0) {
        splitLambda = std::clamp(splitLambda, 0.0f, 1.0f);
    } else if (splitScheme == 1) {
        splitPower = std::clamp(splitPower, 0.0f, 3.0f);
    }
    for (int32_t i = 1; i < count && (splitScheme == 0 || splitScheme == 1); ++i) {
        const float ratio = static_cast<float>(i) / static_cast<float>(count);
        if (splitScheme == 0) {
            // Blends logarithmic and even spacing. For planes 1 and 100, two splits and a lambda
            // of 0.5, the halves are 0.5 * 10 = 5 and 0.5 * 50.5 = 25.25, so the border lies at
            // 30.25.
            const double logarithmic =
                splitLambda * n * std::pow(f / n, static_cast<double>(ratio));
            const double linear = (1.0f - splitLambda) * (n + (f - n) * ratio);
            splitDistances[i] = static_cast<float>(logarithmic + linear);
        } else {
            // A splitPower of 0 gives even spacing and larger values draw the borders towards the
            // eye: with planes 1 and 100, ratio 0.5 and power 1, the border is 1 + 99 * 0.25 =
            // 25.75.
            const double power = std::pow(static_cast<double>(ratio), splitPower + 1.0);
            splitDistances[i] = static_cast<float>(n + (f - n) * power);
        }
    }
    splitDistances[0] = n;
    splitDistances[count] = f;
}

// Writes the near plane's corners to 0-3 and the far plane's to 4-7, both in the order bottom
// left, top left, top right, bottom right. kFrustumIndices relies on this layout. The up vector
// must not be parallel to the view direction.
void QVShadowMapEngine::CalculateFrustumCorners(D3DXVECTOR3* corners, const D3DXVECTOR3& eye,
                                                const D3DXVECTOR3& target, const D3DXVECTOR3& up,
                                                float nearZ, float farZ, float fov, float aspect,
                                                float scale) {
    D3DXVECTOR3 z = target - eye;
    D3DXVec3Normalize(&z, &z);
    D3DXVECTOR3 x;
    D3DXVec3Cross(&x, &up, &z);
    D3DXVec3Normalize(&x, &x);
    D3DXVECTOR3 y;
    D3DXVec3Cross(&y, &z, &x);
    // fov is the full vertical angle, so this is half the height at distance 1. At 90 degrees it
    // is 1, and a plane at 10 is 10 high either side of the axis.
    const float t = std::tan(fov / 2.0f);
    const float planes[2] = {nearZ, farZ};
    for (int32_t p = 0; p < 2; ++p) {
        const float h = t * planes[p];
        const float w = h * aspect;
        const D3DXVECTOR3 c = eye + z * planes[p];
        D3DXVECTOR3* out = corners + p * 4;
        out[0] = c - x * w - y * h;
        out[1] = c - x * w + y * h;
        out[2] = c + x * w + y * h;
        out[3] = c + x * w - y * h;
    }
    if (scale == 1.0f) {
        return;
    }
    D3DXVECTOR3 mean;
    for (int32_t i = 0; i < 8; ++i) {
        mean += corners[i];
    }
    mean = mean / 8.0f;
    for (int32_t i = 0; i < 8; ++i) {
        corners[i] += (corners[i] - mean) * (scale - 1.0f);
    }
}

void QVShadowMapEngine::CalculateViewProj(D3DXMATRIX& view, D3DXMATRIX& proj, D3DXVECTOR3 eye,
                                          D3DXVECTOR3 target, D3DXVECTOR3 up, float fov,
                                          float nearZ, float farZ, float aspect) {
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXMatrixPerspectiveFovLH(&proj, fov, aspect, nearZ, farZ);
}

// Measures the corners with the light's full range, then rebuilds the projection with a tighter
// far plane and a crop. The extents stay valid because x and y do not depend on the near and far
// planes. On false, lightView and lightProjection keep their old values.
bool QVShadowMapEngine::CalculateLightForFrustum(const D3DXVECTOR3* corners) {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMATRIX projection;
    CalculateViewProj(view, projection, lightPosition, lightTarget, up, fovRadians, lightNear,
                      lightFar, 1.0f);
    const D3DXMATRIX m = view * projection;
    float minX = kLargest, maxX = -kLargest, minY = kLargest, maxY = -kLargest, maxZ = 0.0f;
    for (int32_t i = 0; i < 8; ++i) {
        D3DXVECTOR4 p;
        D3DXVec3Transform(&p, &corners[i], &m);
        const float x = p.x / p.w;
        const float y = p.y / p.w;
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
        // z is left undivided, unlike x and y, because the far plane below is derived from it as a
        // distance.
        maxZ = p.z > maxZ ? p.z : maxZ;
    }
    minX = std::clamp(minX, -1.0f, 1.0f);
    maxX = std::clamp(maxX, -1.0f, 1.0f);
    minY = std::clamp(minY, -1.0f, 1.0f);
    maxY = std::clamp(maxY, -1.0f, 1.0f);
    // Corners wholly to one side of the light's view clamp to the same edge and leave no area to
    // crop to. Written as a negated test, it also rejects NaN.
    if (!(maxX - minX > 0.0f) || !(maxY - minY > 0.0f) || !std::isfinite(maxZ)) {
        return false;
    }
    // Undivided z is the distance past the near plane, slightly enlarged. With planes 1 and 101, a
    // corner at depth 51 gives 1.01 * 50 = 50.5, so the far plane becomes 1 + 50.5 + 1.5 = 53,
    // beyond the corner.
    lightFitFar = lightNear + maxZ + 1.5f;
    CalculateViewProj(lightView, projection, lightPosition, lightTarget, up, fovRadians, lightNear,
                      lightFitFar, 1.0f);
    // For x from 0 to 0.5, sx is 4 and the offset below is -1, so that range fills -1 to 1.
    const float sx = 2.0f / (maxX - minX);
    const float sy = 2.0f / (maxY - minY);
    const D3DXMATRIX crop(sx, 0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                          -0.5f * (minX + maxX) * sx, -0.5f * (minY + maxY) * sy, 0.0f, 1.0f);
    lightProjection = projection * crop;
    // Scaling both depth terms makes z before the divide by w run linearly from 0 at the near
    // plane to 1 at lightFitFar.
    lightProjection._33 /= lightFitFar;
    lightProjection._43 /= lightFitFar;
    return true;
}

D3DXMATRIX QVShadowMapEngine::ShadowMapMatrix() const {
    // Clip space maps to texture coordinates with y flipped. The extra half texel matches Direct3D
    // 9 sampling: x = -1 lands on 0.5 / width, the centre of the first texel. One width serves
    // both axes, so the map has to be square.
    const float b = 0.5f + 0.5f / static_cast<float>(width);
    const D3DXMATRIX texels(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                            b, b, 0.0f, 1.0f);
    return lightView * lightProjection * texels;
}

void QVShadowMapEngine::Render() {
    QVCamera* camera = QV.activeCamera;
    const D3DPRESENT_PARAMETERS& back = QV.adapters[QV.monitorIndex].presentParameters;
    if (!effectInterface || !camera || back.BackBufferHeight == 0) {
        return;
    }
    const D3DXVECTOR4 toTarget(lightTarget.x - lightPosition.x, lightTarget.y - lightPosition.y,
                               lightTarget.z - lightPosition.z, 0.0f);
    D3DXVec4Normalize(&lightDirection, &toTarget);
    // RenderSplit overwrites the camera's clip planes, so they are kept here and put back after
    // the loop.
    const float nearClip = camera->nearClip;
    const float farClip = camera->farClip;
    const float aspect =
        static_cast<float>(back.BackBufferWidth) / static_cast<float>(back.BackBufferHeight);
    // Must run before the loop, while the camera still holds its full range.
    CalculateSplitDistances();
    for (int32_t i = splitCount - 1; i >= 0; --i) {
        RenderSplit(i, aspect);
    }
    camera->nearClip = nearClip;
    camera->farClip = farClip;
    camera->SetActive();
}

void QVShadowMapEngine::RenderSplit(int32_t split, float aspect) {
    QVCamera& camera = *QV.activeCamera;
    D3DXVECTOR3 corners[8];
    CalculateFrustumCorners(corners, camera.position, camera.target, camera.up,
                            splitDistances[split], splitDistances[split + 1], camera.fieldOfView,
                            aspect, kCornerScale);
    // This exit comes before EnableRendering, so no target needs restoring. The split is then
    // drawn in neither pass.
    if (!CalculateLightForFrustum(corners)) {
        return;
    }
    EnableRendering();
    QV.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.0f, 0);
    effectInterface->SetTechnique("FrustumToShadowMap");
    RenderFrustum(corners, lightView, lightProjection);
    effectInterface->SetFloat("g_fDepthBias", depthBias);
    effectInterface->SetFloat("g_fSlopeScaleDepthBias", slopeScaleDepthBias);
    DrawPass(LightFunc_GREYSCALE, lightView, lightProjection, 1);
    // Direct3D 9 cannot sample a texture that is still the render target, so the map is released
    // before the receivers read it.
    DisableRendering();
    const D3DXMATRIX shadowMatrix = ShadowMapMatrix();
    effectInterface->SetMatrix("g_mShadowMap", &shadowMatrix);
    if (QVViewport* active = QV.activeViewport) {
        // Depth values from splits with different clip planes cannot be compared, so the splits
        // get separate slices of the range: with four splits, split 2 uses 0.5 to 0.75.
        const float slices = static_cast<float>(splitCount);
        active->SetZRange(static_cast<float>(split) / slices,
                          static_cast<float>(split + 1) / slices);
        active->SetActive();
    }
    camera.nearClip = splitDistances[split];
    camera.farClip = splitDistances[split + 1];
    camera.SetActive();
    // Read after SetActive, so that the matrices are those of the narrowed camera.
    cameraView = QV.viewTransform;
    cameraProjection = QV.projectionTransform;
    receiverPass = 1;
    DrawPass(LightFunc_SHADOWMAP, cameraView, cameraProjection, 0);
    receiverPass = 0;
    if (QV.renderStateCache[D3DRS_DEPTHBIAS] != 0) {
        QV.SetRenderState(D3DRS_DEPTHBIAS, 0);
    }
    // Clears the stage so that the map does not stay bound as an input while the next split draws
    // into it. The mask keeps the index within 0 to 15.
    if (QV.currentTexture[stage & 15]) {
        QV.SetTexture(stage & 15, nullptr);
    }
}

// Both passes go through here: the engine's render methods and effect are swapped around
// RenderScene. The overrides are cleared afterwards, not returned to earlier values, so an outer
// override would be lost.
void QVShadowMapEngine::DrawPass(QVShadowPassCallback method, D3DXMATRIX& view, D3DXMATRIX& proj,
                                 int casterPass) {
    QV.SaveRenderMethods();
    QV.ChangeRenderMethods(method);
    QV.SetEffectOverride(effect);
    QV.SetTechniqueOverride(1);
    RenderScene(view, proj, casterPass);
    QV.SetEffectOverride(nullptr);
    QV.SetTechniqueOverride(0);
    QV.RestoreRenderMethods();
}

void QVShadowMapEngine::RenderScene(D3DXMATRIX& view, D3DXMATRIX& proj, int casterPass) {
    const D3DXMATRIX viewProj = view * proj;
    // The camera's planes are computed from the pass's own matrices, so in the caster pass they
    // follow the light and not the viewer.
    if (QV.activeCamera) {
        QV.activeCamera->CalculatePlanes(1, &view, &proj);
    }
    effectInterface->SetMatrix("g_mViewProj", &viewProj);
    effectInterface->SetVector("g_vLightDir", &lightDirection);
    effectInterface->SetVector("g_vLightColor", &lightColor);
    effectInterface->SetVector("g_vAmbient", &ambient);
    effectInterface->SetFloat("g_fShadowMapSize", static_cast<float>(width));
    if (!casterPass) {
        // The receiver pass ends here and keeps fog and selection as they are; the rest applies to
        // casters.
        if (receiverCallback) {
            receiverCallback();
        }
        return;
    }
    const bool deviceFogs = QV.capabilities.fogTable || QV.capabilities.fogVertex;
    // Fog would tint what is written to the map, so both the engine's flag and the device state
    // are turned off around the callback.
    const int32_t fog = QV.fog.enabled;
    QV.fog.enabled = 0;
    if (deviceFogs && QV.renderStateCache[D3DRS_FOGENABLE]) {
        QV.SetRenderState(D3DRS_FOGENABLE, 0);
    }
    const bool picking = QV.selection.active != 0;
    QV.selection.SetTest(0);
    if (casterCallback) {
        casterCallback();
    }
    if (picking) {
        QV.selection.SetTest(1);
    }
    QV.fog.enabled = fog;
    // The device state is set from the saved flag, not from its own earlier value, so the two
    // agree afterwards.
    if (deviceFogs && QV.renderStateCache[D3DRS_FOGENABLE] != static_cast<DWORD>(fog)) {
        QV.SetRenderState(D3DRS_FOGENABLE, static_cast<DWORD>(fog));
    }
}

// Draws with the technique the caller has set. The corners are already in world space, hence the
// identity world matrix.
void QVShadowMapEngine::RenderFrustum(const D3DXVECTOR3* corners, const D3DXMATRIX& view,
                                      const D3DXMATRIX& proj) {
    const D3DXMATRIX viewProj = view * proj;
    const D3DXMATRIX world = Identity();
    effectInterface->SetMatrix("g_mViewProj", &viewProj);
    effectInterface->SetMatrix("g_mWorld", &world);
    UINT passes = 0;
    // End may follow only a successful Begin, so a failure leaves at once.
    if (FAILED(effectInterface->Begin(&passes, 0))) {
        return;
    }
    for (UINT pass = 0; pass < passes; ++pass) {
        effectInterface->BeginPass(pass);
        QV.device->SetFVF(D3DFVF_XYZ);
        QV.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 8, 12, kFrustumIndices,
                                          D3DFMT_INDEX32, corners, sizeof(D3DXVECTOR3));
        effectInterface->EndPass();
    }
    effectInterface->End();
}

void QVShadowMapEngine::EnableRendering() {
    savedViewport = QV.activeViewport;
    // Takes a reference that DisableRendering releases, so calls to the two must alternate; a
    // second call here would lose the first surface.
    QV.device->GetDepthStencilSurface(&savedDepthStencil);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    shadowTexture->texture->GetSurfaceLevel(0, &target);
    if (hardwareShadowMaps && shadowTexture->depthTexture) {
        shadowTexture->depthTexture->GetSurfaceLevel(0, &depth);
    } else if (shadowTexture->depthSurface) {
        depth = shadowTexture->depthSurface;
        // GetSurfaceLevel adds a reference in the other branch, so this one adds its own to match
        // the shared Release below. If neither branch applies, depth stays null and the map is
        // drawn without a depth buffer.
        depth->AddRef();
    }
    Bind(QV.device->SetRenderTarget(0, target), "Cannot set render target");
    Bind(QV.device->SetDepthStencilSurface(depth), "Cannot set ZBuffer");
    if (target) {
        target->Release();
    }
    if (depth) {
        depth->Release();
    }
    // SetRenderTarget resets the device's viewport to the whole surface, so the map's own viewport
    // has to be set after it.
    viewport.SetActive();
}

// Binds the engine's back buffer, not whichever target was set before EnableRendering; the depth
// surface is the one saved there.
void QVShadowMapEngine::DisableRendering() {
    if (savedViewport) {
        savedViewport->SetActive();
    }
    Bind(QV.device->SetRenderTarget(0, QV.backBuffer.surface.surface), "Cannot set render target");
    Bind(QV.device->SetDepthStencilSurface(savedDepthStencil), "Cannot set ZBuffer");
    // Gives back the reference from EnableRendering and clears the pointer, so a repeated call
    // does not release it twice.
    if (savedDepthStencil) {
        savedDepthStencil->Release();
        savedDepthStencil = nullptr;
    }
}

} // namespace Quorvane
