// Sprite objects and entities are not built yet: each entry says so in the
// log and makes nothing.
#include "engine/core/QVEngine.h"

namespace Quorvane {

QVObject* QVEngine::AllocSprite(QVMaterial*) {
    LogMessage(QV_LOG_ERROR, "AllocSprite: sprite objects are not available");
    return nullptr;
}

QVObject* QVEngine::AllocSpriteExact(QVMaterial*) {
    LogMessage(QV_LOG_ERROR, "AllocSpriteExact: sprite objects are not available");
    return nullptr;
}

QVObject* QVEngine::AllocSpriteUV(QVMaterial*, float, float, const float*) {
    LogMessage(QV_LOG_ERROR, "AllocSpriteUV: sprite objects are not available");
    return nullptr;
}

QVEntity* QVEngine::CreateEntity(QVObject*, const std::string&) {
    LogMessage(QV_LOG_ERROR, "CreateEntity: entities are not available");
    return nullptr;
}

} // namespace Quorvane
