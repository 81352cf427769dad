// Drawing the environment each frame: the fog-coloured clear, the sky dome
// and the cloud plane around the camera without depth or fog, and the water
// plane or shader surface moved under the camera.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/gameengine/QVWorldMethods.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// A level's alpha as a material byte; values outside 0..255 are clamped.
uint8_t AlphaByte(float alpha) {
    // Written as a negated test so that a NaN also gives 0; 300 becomes 255 below.
    if (!(alpha > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(alpha, 255.0f));
}

// The engine's ambient array holds blue first while SetAmbientLight takes red first, so entries 0
// and 2 change places.
void RestoreAmbient(const float (&bgr)[4]) {
    QV.SetAmbientLight(bgr[2], bgr[1], bgr[0]);
}

void SetAmbientBytes(const uint8_t* rgb) {
    QV.SetAmbientLight(rgb[0], rgb[1], rgb[2]);
}

// Below the water a reflection pass mirrors heights in its surface.
float MirroredHeight(float cameraY, float height, float waterHeight) {
    return QV.settings.mirrored ? cameraY - 2.0f * (height - waterHeight) : height;
}

} // namespace

// Leaves the sky's ambient set; DrawEnvironment puts the scene's own back once both parts are
// drawn.
void QVGameEngine::DrawSkyEntity(QVEntity* entity, const uint8_t* ambient) {
    SetAmbientBytes(ambient);
    entity->Transform();
    entity->Render();
}

void QVGameEngine::DrawEnvironment() {
    float ambient[4];
    // Copied before DrawSkyEntity replaces the ambient light.
    std::copy(std::begin(QV.ambientLight), std::end(QV.ambientLight), ambient);
    ClearToFogColour();
    QV_GameEngineSettings& s = projectSettings.settings;
    const QVCamera* view = QV.activeCamera;
    // The clear has already run, so a level without a sky still starts on the fog colour.
    // Returning before the state changes leaves nothing to restore.
    if ((!s.skyDomeEntity && !s.skyPlaneEntity) || !view) {
        return;
    }
    const D3DXVECTOR3 eye = view->position;
    QV.fog.SetState(0);
    // The sky ignores depth and writes none, so that whatever is drawn later covers it however
    // near the dome really is.
    QV.SetRenderState(D3DRS_ZENABLE, 0);
    QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    if (s.skyDomeEntity) {
        // With the eye at 30 and the water at 10, a mirrored pass puts the dome at 30 - 2 * 20 =
        // -10, as far below the surface as the eye is above it.
        const float y = MirroredHeight(eye.y, eye.y, s.waterHeight);
        s.skyDomeEntity->SetPosition(D3DXVECTOR3(eye.x, y, eye.z));
        DrawSkyEntity(s.skyDomeEntity, s.skyCubeColour);
        QV.RenderAlphaPolys(1);
        SetFogging();
    }
    if (s.skyPlaneEntity) {
        const float y = MirroredHeight(eye.y, eye.y + s.skyPlaneHeight, s.waterHeight);
        s.skyPlaneEntity->SetPosition(D3DXVECTOR3(eye.x, y, eye.z));
        DrawSkyEntity(s.skyPlaneEntity, s.skyLayerColour);
    }
    QV.RenderAlphaPolys(1);
    ClearStage0TextureTransform();
    // The depth states go back before the scene is drawn; left off, its entities would cover one
    // another in drawing order.
    QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    QV.SetRenderState(D3DRS_ZENABLE, 1);
    RestoreAmbient(ambient);
}

void QVGameEngine::SetWaterMatrix() {
    if (const QVCamera* view = QV.activeCamera) {
        // The plane travels with the camera, so the camera's x and z go into the texture
        // transform.
        SetStage0TextureTransform(1.0f, -view->position.x, -view->position.z);
    }
}

void QVGameEngine::DrawWater() {
    QV_GameEngineSettings& s = projectSettings.settings;
    const QVCamera* view = QV.activeCamera;
    if (!view) {
        return;
    }
    const D3DXVECTOR3 under(view->position.x, s.waterHeight, view->position.z);
    if (s.water.entity) {
        s.water.entity->SetPosition(under);
        if (waterMaterial) {
            waterMaterial->SetAlpha(AlphaByte(s.waterAlpha));
        }
        s.water.Render();
        if (QV.device) {
            // Unbinds the water's pixel shader so that later drawing does not run through it.
            QV.device->SetPixelShader(nullptr);
        }
        QV.SetDefaultRenderState();
    } else if (s.waterEntity) {
        if (waterMaterial && waterMaterial->effect) {
            SetWaterMatrix();
        }
        if (waterMaterial) {
            waterMaterial->SetAlpha(AlphaByte(s.waterAlpha));
        }
        s.waterEntity->SetPosition(under);
        s.waterEntity->Transform();
        s.waterEntity->Render();
        RestoreAmbient(QV.ambientLight);
    }
    ClearStage0TextureTransform();
}

void QVGameEngine::DrawWorldWater() {
    QV.SetD3DPipeline(1);
    SetFogging();
    QV_GameEngineSettings& s = projectSettings.settings;
    const bool surface = s.reflectiveWater && s.water.entity && outdoorMode;
    const bool projected = s.bumpWater && s.waterObject && outdoorMode;
    const QVCamera* view = QV.activeCamera;
    if ((!surface && !projected) || !QV.capabilities.projectedTextures || !view) {
        return;
    }
    if (view->position.y < s.waterHeight) {
        const float alpha = s.waterAlpha;
        // DrawWater reads its alpha from the settings, so the level's value is replaced for this
        // one call and put back. This makes the surface opaque from below.
        s.waterAlpha = 255.0f;
        QV.SetRenderState(D3DRS_ZWRITEENABLE, 0);
        DrawWater();
        QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
        s.waterAlpha = alpha;
        return;
    }
    if (projected && !surface) {
        // The projected reflection is looked up by screen position; the shader surface goes
        // without this step. DrawWater clears the stage's transform when it ends.
        SetScreenSpaceMatrix(0);
        QV.SetD3DPipeline(1);
    }
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    DrawWater();
    QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

} // namespace Quorvane
