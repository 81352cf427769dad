// The hub's game-object and game-entity lists as the world layer walks them:
// copies of the pointers, so that a walk may delete what it passes.
#pragma once

#include "engine/core/QVEngine.h"
#include "engine/world/entities/QVGameEntity.h"

#include <string>
#include <vector>

namespace Quorvane {

template <class T> std::vector<T*> Snapshot(const QVResourceList& list) {
    std::vector<T*> items;
    items.reserve(list.Items().size());
    for (QVEngineResource* resource : list.Items()) {
        items.push_back(static_cast<T*>(resource));
    }
    return items;
}

inline std::vector<QVGameEntity*> GameEntities() {
    return Snapshot<QVGameEntity>(QV.gameEntities);
}

inline std::vector<QVGameObject*> GameObjects() {
    return Snapshot<QVGameObject>(QV.gameObjects);
}

// The game object of exactly that name, or null.
inline QVGameObject* FindGameObject(const std::string& name) {
    return static_cast<QVGameObject*>(QV.gameObjects.FindCaseSensitive(name));
}

} // namespace Quorvane
