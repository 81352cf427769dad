// The reflection pass into the water's render target, drawn with the world
// mirrored in the water plane before the frame's scene: the environment, the
// level's objects and the host's own figures. And the wash overlay tinting
// the whole view while the camera is below the water.
#include "engine/core/QVEngine.h"
#include "engine/core/QVRenderTarget.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/gameengine/QVWorldMethods.h"

namespace Quorvane {
namespace {

// Draws the mirrored scene into the water's render target and tints the view below the water.
// RenderReflection brackets its drawing with StartReflection and EndReflection, which share the
// mirror settings, the target and the saved aspect ratio; when the start fails, nothing is drawn
// or restored. With the camera under water the mirror is off and the objects are left out.
// DrawWash is separate and lays one coloured overlay over the active viewport.
constexpr int32_t kTextureStages = 8;
constexpr DWORD kAllColourChannels = 0xF;
constexpr int32_t kClearDepthAndTarget = 1 | 2;
constexpr DWORD kClipPlane0 = 1;

// Scale and offset describe the same mapping as WaterMirror, y to scale × y + offset; 1 and 0
// leave heights unchanged.
void SetMirror(float scale, uint8_t on, float offset) {
    QV.settings.mirrorScale = scale;
    QV.settings.mirrored = on;
    QV.settings.mirrorOffset = offset;
}

// The mirror in the plane y = height: y becomes 2 × height − y.
D3DXMATRIX WaterMirror(float height) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // With the water at 100, a point at 130 goes to 70 and one at 100 stays put.
    m._22 = -1.0f;
    m._42 = 2.0f * height;
    return m;
}

void ResetDeviceForReflection() {
    QV.SetDefaultRenderState();
    QV.SetRenderState(D3DRS_COLORWRITEENABLE, kAllColourChannels);
    for (int32_t stage = 0; stage < kTextureStages; ++stage) {
        QV.SetTexture(stage, nullptr);
    }
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    QV.SetRenderState(D3DRS_COLORVERTEX, 0);
    QV.SetRenderState(D3DRS_LIGHTING, 1);
    // This call goes straight to the device, so StartReflection checks for one before coming here.
    QV.device->SetPixelShader(nullptr);
}

} // namespace

bool QVGameEngine::StartReflection() {
    QVCamera* view = QV.activeCamera;
    if (!reflectionTarget || !reflectionTarget->texture || !view || !QV.device) {
        QV.LogMessage(QV_LOG_WARNING, "StartReflection: no reflection target or camera");
        return false;
    }
    ResetDeviceForReflection();
    const float waterHeight = projectSettings.settings.waterHeight;
    // A camera exactly at the water height counts as above it and gets the mirror.
    if (view->position.y < waterHeight) {
        SetMirror(1.0f, 0, 0.0f);
    } else {
        SetMirror(-1.0f, 1, 2.0f * waterHeight);
    }
    // The back buffer must be saved before the target becomes active, or EndReflection would have
    // nothing to return to.
    QVRenderTarget::SaveBackBuffer();
    reflectionTarget->SetActive();
    // Kept for EndReflection, which gives it back to the active camera.
    reflectionValue = view->aspectRatio;
    view->SetActive();
    QV.graphics.SetColor(QVGraphics::MakeColor(0, 0, 0));
    reflectionTarget->viewport.ClearWithFlags(kClearDepthAndTarget);
    return true;
}

void QVGameEngine::EndReflection() {
    SetMirror(1.0f, 0, 0.0f);
    ClearStage0TextureTransform();
    if (reflectionTarget) {
        reflectionTarget->RestoreBackBuffer();
    }
    viewport.SetActive();
    if (QVCamera* view = QV.activeCamera) {
        view->SetAspectRatio(reflectionValue);
    }
}

void QVGameEngine::RenderReflection() {
    if (!StartReflection()) {
        return;
    }
    const int32_t stencil = QV.config.stencilWanted;
    // Stencil use is off for this pass only; the wanted value returns before EndReflection.
    QV.config.stencilWanted = 0;
    if (outdoorMode) {
        DrawEnvironment();
    } else {
        ClearToFogColour();
    }
    if (QV.settings.mirrored) {
        DrawMirroredObjects();
    }
    // The clip plane is enabled just around the alpha polygons and must be off again before the
    // main scene.
    QV.SetRenderState(D3DRS_CLIPPLANEENABLE, kClipPlane0);
    QV.RenderAlphaPolys(1);
    QV.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    QV.config.stencilWanted = stencil;
    EndReflection();
}

void QVGameEngine::DrawMirroredObjects() {
    const D3DXMATRIX scene = QV.sceneMatrix;
    // The mirror stands on the right, so with row vectors it acts after the scene matrix. Lights,
    // queues and the host's callback all run under the mirrored matrix, which is why the old one
    // is put back last.
    QV.sceneMatrix = scene * WaterMirror(projectSettings.settings.waterHeight);
    SetSceneLights();
    RenderEntityQueues();
    if (reflectionFunction) {
        reflectionFunction();
    }
    QV.sceneMatrix = scene;
}

bool QVGameEngine::ReflectionWanted(bool entitiesOnly) const {
    return reflectionTarget && outdoorMode && !entitiesOnly && EffectWaterShown();
}

bool QVGameEngine::WashWanted(bool entitiesOnly) const {
    const QV_GameEngineSettings& s = projectSettings.settings;
    const QVCamera* view = QV.activeCamera;
    const bool water = s.waterEntity || s.water.entity;
    return water && outdoorMode && !entitiesOnly && view && view->position.y < s.waterHeight;
}

void QVGameEngine::DrawWash() {
    const QVCamera* view = QV.activeCamera;
    const QVViewport* screen = QV.activeViewport;
    if (!washEntity || !washMaterial || !view || !screen) {
        return;
    }
    const int32_t pipeline = QV.settings.pipelineMode;
    QV.SetD3DPipeline(0);
    const uint8_t* wash = projectSettings.settings.washColour;
    washMaterial->SetColor(wash[0], wash[1], wash[2]);
    // The corners are inclusive, so a screen 800 wide runs from 0 to 799. The depth lies one unit
    // beyond the near plane, which would otherwise cut the overlay.
    washEntity->ShowOverlay(0, 0, static_cast<long>(screen->width) - 1,
                            static_cast<long>(screen->height) - 1, view->nearClip + 1.0f);
    QV.SetD3DPipeline(pipeline);
}

} // namespace Quorvane
