// The world frame: the camera, the terrain's update, the animated level
// values, the quad-tree visibility and the entity queues, the reflection of
// effect water, the scene pass (environment, lights, terrain, the host's
// post-draw, entities, the editor's pointers, water, the wash below the
// water), the two alpha passes around the fog switch, the lens flare, the
// host's HUD and the frame's end. Every step runs inside its profiling label.
#include "engine/core/CBench.h"
#include "engine/core/QVEngine.h"
#include "engine/render/QVLensFlare.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cmath>

namespace Quorvane {
namespace {

bool DeviceFogs() {
    return QV.capabilities.fogTable || QV.capabilities.fogVertex;
}

// The fog flag of the triangle set-up, and the device's fog state with it.
void SetFogActive(int32_t on) {
    QV.fog.enabled = on;
    if (DeviceFogs() && QV.renderStateCache[D3DRS_FOGENABLE] != static_cast<DWORD>(on)) {
        QV.SetRenderState(D3DRS_FOGENABLE, static_cast<DWORD>(on));
    }
}

// Keeps a scroll offset within (-1, 1), sign kept.
float Scrolled(float offset, float speed, float elapsed) {
    return std::fmod(offset + speed * elapsed, 1.0f);
}

} // namespace

void QVGameEngine::DrawWorld(float elapsed, bool entitiesOnly) {
    CBench all("DrawWorld,--ALL--");
    if (camera) {
        camera->SetActive();
    }
    if (terrain && outdoorMode == 1 && !entitiesOnly) {
        CBench step("DrawWorld,TerrainUpdate");
        terrain->Update();
    }
    AdvanceLevelValues(elapsed);
    const int32_t pipeline = QV.settings.pipelineMode;
    clearedNodeCount = 0;
    visibleNodeCount = 0;
    {
        CBench step("DrawWorld,Quad-Queue");
        QV.NewFrame();
        if (terrain && terrain->quadTreeRoot) {
            DetermineQuadTreeVisibility(terrain->quadTreeRoot);
        }
        ClearRenderQueues();
        QueueEntities();
    }
    if (ReflectionWanted(entitiesOnly)) {
        RenderReflection();
    }
    {
        CBench step("DrawWorld,DrawScene");
        DrawScene(elapsed, entitiesOnly);
    }
    {
        CBench step("DrawWorld,RenderAlpha1");
        SetFogActive(1);
        if (QV.device) {
            QV.device->SetPixelShader(nullptr);
        }
        QV.RenderAlphaPolys(1);
    }
    {
        CBench step("DrawWorld,RenderAlpha2");
        QV.SetD3DPipeline(pipeline);
        SetFogActive(0);
        QV.RenderAlphaPolys(1);
    }
    QVLensFlare* flare = projectSettings.settings.lensFlare;
    if (flare && outdoorMode) {
        flare->Render(elapsed);
    }
    if (hudFunction) {
        CBench step("DrawWorld,HUDFunc");
        hudFunction();
    }
    CBench step("DrawWorld,RenderFrame");
    QV.RenderFrame();
}

void QVGameEngine::AdvanceLevelValues(float elapsed) {
    QV_GameEngineSettings& s = projectSettings.settings;
    s.waterScrollU = Scrolled(s.waterScrollU, s.waterSpeedU, elapsed);
    s.waterScrollV = Scrolled(s.waterScrollV, s.waterSpeedV, elapsed);
    s.skyScrollU = Scrolled(s.skyScrollU, s.skySpeedU, elapsed);
    s.skyScrollV = Scrolled(s.skyScrollV, s.skySpeedV, elapsed);
    s.wavePhaseX += s.physicsValues[4] * elapsed;
    s.wavePhaseZ += s.physicsValues[5] * elapsed;
    QV.bspEngine.shaderClock += elapsed;
}

void QVGameEngine::ClearToFogColour() {
    const uint8_t* fog = projectSettings.settings.fogColour;
    QV.graphics.SetColor(QVGraphics::MakeColor(fog[0], fog[1], fog[2]));
    if (QV.activeViewport) {
        QV.activeViewport->Clear();
    }
}

void QVGameEngine::DrawScene(float elapsed, bool entitiesOnly) {
    (void)elapsed;
    CBench all("DrawScene,--ALL--");
    if (outdoorMode && !entitiesOnly) {
        CBench step("DrawScene,DrawEnv");
        DrawEnvironment();
    } else {
        ClearToFogColour();
    }
    {
        CBench step("DrawScene,MidStuff");
        QVLensFlare* flare = projectSettings.settings.lensFlare;
        if (flare && outdoorMode) {
            flare->GetSkyColor();
        }
        SetFogging();
        SetSceneLights();
    }
    if (outdoorMode && terrain && !entitiesOnly) {
        CBench step("DrawScene,TerrainTrans");
        terrain->Transform();
    }
    SetFogging();
    if (postDrawFunction) {
        CBench step("DrawScene,PostDraw");
        postDrawFunction();
    }
    {
        CBench step("DrawScene,RenderEntity");
        RenderEntityQueues();
    }
    if (showPointers && pointerEntity) {
        if (pointerBrushSize > 0) {
            DrawPointersBrush(pointerBrushSize);
        } else {
            DrawPointers();
        }
    }
    if (!EffectWaterShown() && outdoorMode && !entitiesOnly) {
        CBench step("DrawScene,DrawWater");
        DrawWater();
    }
    {
        CBench step("DrawScene,DrawWorldWater");
        if (!entitiesOnly) {
            DrawWorldWater();
        }
    }
    if (WashWanted(entitiesOnly)) {
        DrawWash();
    }
}

// The shader surface or the projected reflection takes the plain plane's
// place where the device projects textures.
bool QVGameEngine::EffectWaterShown() const {
    const QV_GameEngineSettings& s = projectSettings.settings;
    return (s.reflectiveWater || s.bumpWater) && QV.capabilities.projectedTextures != 0;
}

// The sun is the first light; a list without one draws without the sun.
void QVGameEngine::SetSceneLights() {
    QV.sceneLights.Clear();
    if (lights.GetCount() > 0) {
        D3DXVECTOR3 direction = -sunDirection;
        D3DXVec3Normalize(&direction, &direction);
        lights.GetLight(0)->SetDirection(direction);
    }
    lights.Transform();
}

long QVGameEngine::SetScreenSpaceMatrix(long stage) {
    if ((stage != 0 && stage != 1) || !QV.device) {
        return E_FAIL;
    }
    D3DXMATRIX bias;
    bias._11 = 0.5f;
    bias._22 = -0.5f;
    bias._41 = 0.5f;
    bias._42 = 0.5f;
    bias._43 = 1.0f;
    bias._44 = 1.0f;
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &QV.projectionTransform, &bias);
    const auto state = static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage);
    return FAILED(QV.device->SetTransform(state, &product)) ? E_FAIL : 0;
}

} // namespace Quorvane
