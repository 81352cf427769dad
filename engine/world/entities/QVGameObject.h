// A game object: the scripted type of a placeable thing of a level. An object
// script fills it (meshes for five levels of detail, collision values, flags,
// default transform, physics mode, named variables); game functions install
// the six handlers that give its instances behaviour.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

class QVEntity;
class QVObject;
class QVGameEntity;
class QVCharacter;

// The hit information handed to collide handlers.
struct OM_HITINFO {
    int32_t type;   // 1 the receiver moved, 2 it was hit
    float fraction; // part of the move done before the contact
    D3DXVECTOR3 normal;
    D3DXVECTOR3 position; // where the moving entity stopped
};

// Variable kinds of object scripts and the bytes each takes.
enum QVTokenType : uint8_t {
    QV_TOKEN_INTEGER = 1,
    QV_TOKEN_FLOAT = 2,
    QV_TOKEN_STRING = 3,
    QV_TOKEN_NODE = 4,
};
inline constexpr int32_t kTokenTextSize = 128;
inline constexpr int32_t kTokenNodeSize = 64;
inline constexpr int32_t kTokenNameSize = 32;
int32_t TokenSize(int32_t type);

// One declared variable: its kind, its place in an instance's variable block
// and its name.
struct ScriptToken {
    uint8_t type;
    int32_t offset;
    char name[kTokenNameSize];
};

// Handler-presence bits of a game object.
enum QVHandlerFlag : uint32_t {
    QV_HANDLER_SPAWN = 0x01,
    QV_HANDLER_DESTROY = 0x02,
    QV_HANDLER_TICK = 0x04,
    QV_HANDLER_DRAW = 0x08,
    QV_HANDLER_COLLIDE = 0x10,
    QV_HANDLER_TRIGGER = 0x20,
    QV_HANDLER_HITINFO = 0x400,
};

// Object flags the loader adds itself.
inline constexpr uint16_t kObjectCharacter = 0x200;
inline constexpr uint16_t kObjectBsp = 0x400;
inline constexpr int32_t kLodLevels = 5;
inline constexpr int32_t kObjectNameLength = 15;

using QVEntityHandler = void (*)(QVGameEntity* entity);
using QVTickHandler = void (*)(QVGameEntity* entity, float time);
using QVCollideHandler = void (*)(QVGameEntity* entity, QVGameEntity* other, OM_HITINFO* hit);
using QVTriggerHandler = void (*)(QVGameEntity* entity, QVGameEntity* source,
                                  const std::string& event);

class QVGameObject : public QVEngineResource {
public:
    QVGameObject();
    // Deletes the meshes, the icon sprite and entity and the level resource
    // through the hub.
    ~QVGameObject() override;

    // Each calls its handler only when the matching presence bit is set.
    void Spawn(QVGameEntity* entity);
    void Destroy(QVGameEntity* entity);
    void Tick(QVGameEntity* entity, float time);
    void Draw(QVGameEntity* entity);
    void Collide(QVGameEntity* entity, QVGameEntity* other, OM_HITINFO* hit);
    void Trigger(QVGameEntity* entity, QVGameEntity* source, const std::string& event);
    // The first variable of exactly that name, or -1.
    long FindToken(const char* variable) const;
    // Loads a ".OCT" collision file into LOD object 0; other names are left.
    void LoadCollisionData();

    QVEntityHandler spawnHandler = nullptr;
    QVEntityHandler destroyHandler = nullptr;
    QVTickHandler tickHandler = nullptr;
    QVEntityHandler drawHandler = nullptr;
    QVCollideHandler collideHandler = nullptr;
    QVTriggerHandler triggerHandler = nullptr;
    float animationSpeed = 1.0f;
    QVEngineResource* levelResource = nullptr;
    // The BSP of the object named by collisionFile, when it has one.
    QVEngineResource* collisionBsp = nullptr;
    // "COLLISION:": an oct-tree file (".OCT") or another object's name.
    char collisionFile[32] = {};
    int32_t variableCount = 0;
    std::vector<ScriptToken> variables;
    int32_t variableSize = 0;
    float collisionBottom = 0.0f;
    float collisionRadius = 0.0f;
    float collisionTop = 0.0f;
    D3DXVECTOR3 deltaRotation;
    uint16_t flags = 0x80;
    uint32_t handlerFlags = 0;
    float hoverHeight = 0.0f;
    QVEntity* iconEntity = nullptr;
    char iconFile[60] = {};
    QVObject* iconSprite = nullptr;
    int32_t instanceBase = 0;
    uint8_t loaded = 0;
    D3DXVECTOR3 defaultPosition;
    float lodBias = 0.0f;
    uint8_t lodMode = 0;
    char lodMeshFiles[kLodLevels][32] = {};
    std::string scriptFile;
    std::string packageName;
    int32_t physicsMode = 0;
    D3DXVECTOR3 rotation;
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    char shadowFile[32] = {};
    QVObject* shadowMesh = nullptr;
    QVObject* lodObjects[kLodLevels] = {};
    uint8_t visibility = 0;
    // The character type of a character package's object (owned by the hub).
    QVCharacter* characterType = nullptr;
    // The instances queued for drawing this frame.
    std::vector<QVGameEntity*> renderQueue;
};

} // namespace Quorvane
