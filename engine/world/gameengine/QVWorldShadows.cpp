// The world's shadow mapping: the shadow-map engine set up from the level's
// shadow settings, the light placed around the camera, and the two scene
// passes the engine calls back: the casters into the map, and the receivers
// (entities, then the terrain blended with the map, water and the alpha
// polygons) drawn with the shadowed techniques.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterialEffect.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <bit>
#include <cmath>

namespace Quorvane {
namespace {

// Horizontal distance from the camera to the light; the height is set apart from it.
constexpr float kLightDistance = 1000.0f;

// The words of the level's shadow settings, first word 0.
enum ShadowWord : int32_t {
    kShadowMapping = 0,
    kMapSize = 1,
    kAmbient = 2,
    kParameterA = 3,
    kParameterB = 4,
    kCameraFov = 5,
    kLightHeight = 6,
    kTargetHeight = 7,
    kLightAngle = 8,
    kSplitCount = 9,
    kSplitMode = 10,
    kSplitWeight = 11,
};

// The settings are stored as 32-bit integers, and some hold the bits of a float: 0x3F800000 reads
// as 1.0. A numeric cast would give a wrong value here.
float Word(const int32_t* words, ShadowWord w) {
    return std::bit_cast<float>(words[w]);
}

void FogOff() {
    QV.fog.enabled = 0;
    if ((QV.capabilities.fogTable || QV.capabilities.fogVertex) &&
        QV.renderStateCache[D3DRS_FOGENABLE]) {
        QV.SetRenderState(D3DRS_FOGENABLE, 0);
    }
}

// The animation kind of a character object's type: 2 tweened, 3 skinned.
int32_t CharacterKind(QVGameEntity* entity) {
    auto* character = static_cast<QVCharacterEntity*>(entity->characterEntity);
    if (!character || !character->characterType) {
        return -1;
    }
    const QV_CHARACTER_MESHLAYER* layer = character->characterType->Layer(0);
    // Layer 0 decides for the whole character. The -1 matches neither animation kind, so
    // DrawShadowQueues falls back to the plain mesh technique.
    return layer ? layer->motionData.kind : -1;
}

void BackToHardwarePipeline() {
    if (QV.settings.pipelineMode != 1) {
        // Zero and -1 make the light functions see a new material and method, so their states are
        // set again after the switch of pipeline.
        QV.renderMethodCache[0] = 0;
        QV.renderMethodCache[1] = -1;
        QV.SetD3DPipeline(1);
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }
}

} // namespace

void QVGameEngine::InitializeShadowMapEngine() {
    QV.fileSystem.GoStartPath();
    const int32_t* words = projectSettings.shadowMapSettings;
    QVShadowMapEngine& maps = QV.shadowMapEngine;
    maps.Initialize(words[kMapSize], words[kMapSize], 0);
    // After a failed start no callbacks are installed, and the other methods find out through
    // Initialized().
    if (!maps.Initialized()) {
        return;
    }
    casterCallback = DrawShadowCasters;
    receiverCallback = DrawShadowReceivers;
    maps.SetCasterCallback(casterCallback);
    maps.SetReceiverCallback(receiverCallback);
    const float ambient = Word(words, kAmbient);
    maps.SetAmbient(QVColor(ambient, ambient, ambient, 1.0f));
    maps.SetLightRange(Word(words, kParameterA), Word(words, kParameterB));
    maps.SetFOV(Word(words, kCameraFov));
    // The split count is kept as float bits, unlike the map size and split mode, which are plain
    // integers.
    maps.SetSplitCount(Word(words, kSplitCount));
    maps.splitLambda = maps.splitPower = Word(words, kSplitWeight);
    maps.SetSplitScheme(words[kSplitMode]);
}

void QVGameEngine::PrepareLevelShadows() {
    QV.shadowEngine.SetLightMode(0);
    QV.shadowEngine.CreateShadowOverlay();
    QV.shadowEngine.SetLightMode(1);
    if (projectSettings.shadowMapSettings[kShadowMapping] && !QV.shadowMapEngine.Initialized()) {
        InitializeShadowMapEngine();
    }
}

void QVGameEngine::FreeLevelShadows() {
    QV.shadowEngine.Close(); // its entity would go with the level's entities
    if (QV.shadowMapEngine.Initialized()) {
        CloseShadowMapEngine();
    }
}

void QVGameEngine::CloseShadowMapEngine() {
    QV.shadowMapEngine.Close();
}

// The setting is stored even if the engine then fails to start, so calling this again with a
// non-zero value tries once more.
void QVGameEngine::SetShadowMapping(long on) {
    projectSettings.shadowMapSettings[kShadowMapping] = static_cast<int32_t>(on);
    const bool ready = QV.shadowMapEngine.Initialized();
    if (on && !ready) {
        InitializeShadowMapEngine();
    } else if (!on && ready) {
        CloseShadowMapEngine();
    }
}

// The light moves with the camera, so its offset from the eye depends on the settings alone. The
// angle is in degrees from +z towards +x: 0 puts the light 1000 units along z, 90 puts it 1000
// units along x.
void QVGameEngine::PlaceShadowLight() {
    const QVCamera* eye = QV.activeCamera;
    if (!eye) {
        return;
    }
    const int32_t* words = projectSettings.shadowMapSettings;
    const float a = Word(words, kLightAngle) * 3.1415927f / 180.0f;
    const D3DXVECTOR3& c = eye->position;
    QV.shadowMapEngine.SetLightPosition(D3DXVECTOR3(c.x + kLightDistance * std::sin(a),
                                                    c.y + Word(words, kLightHeight),
                                                    c.z + kLightDistance * std::cos(a)));
    QV.shadowMapEngine.SetLightTarget(D3DXVECTOR3(c.x, c.y + Word(words, kTargetHeight), c.z));
}

void QVGameEngine::DrawSceneShadowMapped(float elapsed) {
    (void)elapsed;
    // Must come before Render, which draws both passes from the light position and target set
    // here.
    PlaceShadowLight();
    FogOff();
    QV.SetD3DPipeline(1);
    if (outdoorMode) {
        DrawEnvironment();
    } else {
        ClearToFogColour();
    }
    SetFogging();
    SetSceneLights();
    if (QV.shadowMapEngine.Initialized()) {
        QV.shadowMapEngine.Render();
    }
    // The receiver pass turns fog off after the terrain, so it is set up again for the host's
    // post-draw.
    SetFogging();
    if (postDrawFunction) {
        postDrawFunction();
    }
}

// Serves both passes, so casters and receivers come from the same queues and differ in technique
// alone. BSP objects take part in neither.
void QVGameEngine::DrawShadowQueues(bool casters) {
    QVGameEngine& world = QV.gameEngine;
    QVShadowMapEngine& maps = QV.shadowMapEngine;
    ID3DXEffect* effect = maps.effectInterface;
    for (QVGameObject* object : GameObjects()) {
        if (object->flags & kObjectBsp) {
            continue;
        }
        if (object->flags & kObjectCharacter) {
            for (QVGameEntity* entity : object->renderQueue) {
                auto* character = static_cast<QVCharacterEntity*>(entity->characterEntity);
                if (!character) {
                    continue;
                }
                const int32_t kind = CharacterKind(entity);
                // The technique is chosen per entity because characters in one queue may differ in
                // animation kind. A tweened one also needs its own blend factor before it is
                // drawn.
                if (kind == QV_ANIMATION_MRP) {
                    casters ? maps.StartTechnique_TweenShadow() : maps.StartTechnique_TweenRender();
                    effect->SetFloat("fTweenFactor", character->morphWeights[0]);
                } else if (kind == QV_ANIMATION_ANB) {
                    casters ? maps.StartTechnique_SkinShadow() : maps.StartTechnique_SkinRender();
                } else {
                    casters ? maps.StartTechnique_MeshShadow() : maps.StartTechnique_MeshRender();
                }
                world.RenderCharacterNode(entity);
            }
            continue;
        }
        if (object->renderQueue.empty()) {
            continue;
        }
        casters ? maps.StartTechnique_MeshShadow() : maps.StartTechnique_MeshRender();
        for (QVGameEntity* entity : object->renderQueue) {
            // An entity without a scene entity is drawn just when its object has an icon entity.
            if (entity->sceneEntity || object->iconEntity) {
                world.RenderMeshNode(entity);
            }
        }
    }
}

void QVGameEngine::ResetQueueDrawing() {
    savedPipeline = QV.settings.pipelineMode;
    currentPipeline = savedPipeline;
    const QV_GameEngineSettings& s = projectSettings.settings;
    // View size in cells times cell size gives world units: 64 cells of 100 make 6400.
    visibilityRange = static_cast<float>(s.terrainViewSize) * static_cast<float>(s.cellSize);
}

// A static callback, so it reaches the world through QV. The effect override and render methods
// are undone at the end, or the shadow technique would carry over into later drawing.
void QVGameEngine::DrawShadowCasters() {
    QVGameEngine& world = QV.gameEngine;
    FogOff();
    world.ResetQueueDrawing();
    world.DrawShadowQueues(true);
    QV.SetEffectOverride(nullptr);
    QV.RestoreRenderMethods();
    BackToHardwarePipeline();
}

void QVGameEngine::DrawShadowReceivers() {
    QVGameEngine& world = QV.gameEngine;
    QVShadowMapEngine& maps = QV.shadowMapEngine;
    maps.receiverPass = 1;
    maps.SetStage(1); // the receivers' own texture stays at stage 0
    world.SetFogging();
    world.ResetQueueDrawing();
    world.DrawShadowQueues(false);
    BackToHardwarePipeline();
    if (world.outdoorMode && world.terrain) {
        // The terrain is drawn twice: first with its own methods, followed by the decals, then
        // through the shadow effect, which blends the map over that result. The restored methods
        // are needed for the first pass, the override for the second.
        QV.RestoreRenderMethods();
        world.terrain->Transform();
        world.terrain->RenderDecals();
        QV.ChangeRenderMethods(QVShadowMapEngine::LightFunc_SHADOWMAPBLEND);
        QV.SetEffectOverride(maps.effect);
        maps.StartTechnique_TerrainRender();
        world.terrain->TransformWithEffect();
        QV.RestoreRenderMethods();
        FogOff();
    }
    // Water and alpha polygons below are drawn without the shadow effect, so override, methods and
    // pixel shader are cleared first.
    QV.SetEffectOverride(nullptr);
    QV.RestoreRenderMethods();
    if (QV.device) {
        QV.device->SetPixelShader(nullptr);
    }
    QV.defaultRenderStyle.SetActive();
    const QV_GameEngineSettings& s = world.projectSettings.settings;
    // The same condition as EffectWaterShown, which decides on the plain water plane in DrawScene;
    // change both together.
    const bool effectWater =
        (s.reflectiveWater || s.bumpWater) && QV.capabilities.projectedTextures != 0;
    if (!effectWater && world.outdoorMode) {
        world.DrawWater();
    }
    world.DrawWorldWater();
    // Comes last so that the transparent polygons blend over the finished scene and water.
    QV.RenderAlphaPolys(1);
}

} // namespace Quorvane
