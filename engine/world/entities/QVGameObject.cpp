/*
 * Passes events of an entity to the handlers installed on its type, and frees the resources that
 * type holds. The six event methods share one gate: a presence bit and a handler pointer must both
 * be set, otherwise the event is silently dropped. Variables are found by name as an index into
 * the declared list, whose entries carry the kind that TokenSize turns into bytes. Collision data
 * goes into the first detail mesh, which therefore has to be loaded beforehand.
 */
#include "engine/world/entities/QVGameObject.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"

#include <cstring>

namespace Quorvane {

int32_t TokenSize(int32_t type) {
    switch (type) {
    case QV_TOKEN_INTEGER:
    case QV_TOKEN_FLOAT:
        return 4;
    case QV_TOKEN_STRING:
        return kTokenTextSize;
    case QV_TOKEN_NODE:
        return kTokenNodeSize;
    // An unknown kind takes no room in the variable block.
    default:
        return 0;
    }
}

QVGameObject::QVGameObject() = default;

QVGameObject::~QVGameObject() {
    // The collision BSP and the character type are not deleted here, because they belong to
    // another object and to the hub.
    QV.DeleteResource(levelResource);
    QV.DeleteResource(shadowMesh);
    QV.DeleteResource(iconSprite);
    QV.DeleteResource(iconEntity);
    for (QVObject* mesh : lodObjects) {
        QV.DeleteResource(mesh);
    }
}

void QVGameObject::Spawn(QVGameEntity* entity) {
    if ((handlerFlags & QV_HANDLER_SPAWN) && spawnHandler) {
        spawnHandler(entity);
    }
}

void QVGameObject::Destroy(QVGameEntity* entity) {
    if ((handlerFlags & QV_HANDLER_DESTROY) && destroyHandler) {
        destroyHandler(entity);
    }
}

void QVGameObject::Tick(QVGameEntity* entity, float time) {
    if ((handlerFlags & QV_HANDLER_TICK) && tickHandler) {
        tickHandler(entity, time);
    }
}

void QVGameObject::Draw(QVGameEntity* entity) {
    if ((handlerFlags & QV_HANDLER_DRAW) && drawHandler) {
        drawHandler(entity);
    }
}

void QVGameObject::Collide(QVGameEntity* entity, QVGameEntity* other, OM_HITINFO* hit) {
    if ((handlerFlags & QV_HANDLER_COLLIDE) && collideHandler) {
        collideHandler(entity, other, hit);
    }
}

void QVGameObject::Trigger(QVGameEntity* entity, QVGameEntity* source, const std::string& event) {
    if ((handlerFlags & QV_HANDLER_TRIGGER) && triggerHandler) {
        triggerHandler(entity, source, event);
    }
}

long QVGameObject::FindToken(const char* variable) const {
    // Both limits are checked, so a count larger than the filled list cannot run past its end.
    for (int32_t i = 0; i < variableCount && i < static_cast<int32_t>(variables.size()); ++i) {
        // The compare is case-sensitive and stops after 32 characters, so a name that fills its
        // whole array needs no terminator.
        if (std::strncmp(variables[static_cast<size_t>(i)].name, variable, kTokenNameSize) == 0) {
            return i;
        }
    }
    return -1;
}

// A collision file named ".OCT" or ".oct" gives LOD mesh 0 its oct-tree;
// other collision names are BSP objects, linked by the package loader.
void QVGameObject::LoadCollisionData() {
    const size_t length = strnlen(collisionFile, sizeof(collisionFile));
    // With fewer than four characters the extension pointer below would start before the array.
    if (length < 4 || !lodObjects[0]) {
        return;
    }
    const char* extension = collisionFile + length - 4;
    if (std::strcmp(extension, ".OCT") == 0 || std::strcmp(extension, ".oct") == 0) {
        lodObjects[0]->LoadOctTree(std::string(collisionFile, length));
    }
}

} // namespace Quorvane
