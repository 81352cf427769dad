// The battle frame's land render and the engine's map-object test: the sun
// light placed for the view, the engine's world frame drawn (entities only
// while the plain view is on), the AI tile grid's debug view when asked for.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVLight.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/entities/QVGameObject.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"

namespace {

// Game ticks per second, and the sixtieths of a second the engine counts in.
constexpr float kTicksPerSecond = 360.0f;
constexpr float kEngineFramesPerSecond = 60.0f;
constexpr float kSunDistance = 1000.0f;

} // namespace

bool DrawObjectFilter(Quorvane::QVGameEntity* entity) {
    const bool drawable =
        entity && entity->sceneEntity && entity->object && entity->object->lodObjects[0];
    return DrawObjectAllowed(TheMap, drawable, entity ? entity->position : D3DXVECTOR3{});
}

void RenderLand(int32_t frameTicks) {
    Quorvane::QVGameEngine& engine = QV.gameEngine;
    if (TheMap.sunLight) {
        TheMap.sunLight->SetPosition(engine.sunDirection * kSunDistance);
    }
    engine.lights.Transform();
    engine.DrawWorld(static_cast<float>(frameTicks) / kTicksPerSecond * kEngineFramesPerSecond,
                     TheMap.plainView != 0);
    if (DebugDrawTiles != 0 && TheMap.aiGrid) {
        TheMap.aiGrid->DebugDraw();
    }
    if (TheMap.camera) {
        TheMap.camera->SetActive();
    }
}
