// Game functions: named initialisers that give game objects of the same name
// their handlers, the nine built into the engine, events between entities,
// sounds at entities and player entities.
#include "engine/core/QVEngine.h"
#include "engine/core/audio/QVSound.h"
#include "engine/core/audio/QVSoundFile.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"

#include <cstring>

namespace Quorvane {
namespace {

// The entity's variable block when it holds at least `bytes`, else null.
uint8_t* Block(QVGameEntity* entity, size_t bytes) {
    // Handlers read fixed offsets without further checks, so each must ask here for a size that
    // covers its highest offset. The result points into the entity's own storage, so writes
    // through it persist.
    if (!entity || entity->variableStorage.size() < bytes) {
        return nullptr;
    }
    return entity->variableStorage.data();
}

int32_t Int(const uint8_t* block, size_t offset) {
    int32_t value = 0;
    // Copying the bytes avoids alignment and aliasing trouble, since the block is plain bytes and
    // a value may start at any offset.
    std::memcpy(&value, block + offset, 4);
    return value;
}

void PutInt(uint8_t* block, size_t offset, int32_t value) {
    std::memcpy(block + offset, &value, 4);
}

float Float(const uint8_t* block, size_t offset) {
    float value = 0.0f;
    std::memcpy(&value, block + offset, 4);
    return value;
}

std::string BlockText(const uint8_t* block, size_t offset) {
    const auto* text = reinterpret_cast<const char*>(block + offset);
    // The length is capped, so text without a terminator is cut off instead of being read past its
    // field. A zero first byte gives an empty string.
    return std::string(text, strnlen(text, kTokenTextSize - 1));
}

QVGameEntity* FindEntity(const std::string& name) {
    // An empty name means that no target is set, so it gives null without a search.
    return name.empty() ? nullptr
                        : static_cast<QVGameEntity*>(QV.gameEntities.FindCaseSensitive(name));
}

// The block holds the count at 0, the limit at 4, a fire-once switch at 136 and a spent mark at
// 140. With a limit of 3, the first two events raise the count to 1 and 2; the third reaches 3,
// sets it back to 0 and raises the event named by the entity's target name.
void CounterTrigger(QVGameEntity* self, QVGameEntity*, const std::string&) {
    uint8_t* block = Block(self, 144);
    if (!block || Int(block, 140)) {
        return;
    }
    PutInt(block, 0, Int(block, 0) + 1);
    if (Int(block, 0) >= Int(block, 4)) {
        // The count and the spent mark are written before the event goes out, because TriggerEvent
        // calls handlers directly and may reach this same counter again before it returns.
        PutInt(block, 0, 0);
        if (Int(block, 136)) {
            PutInt(block, 140, 1);
        }
        QV.gameEngine.TriggerEvent(self, self->targetName);
    }
}

void TeleportSpawn(QVGameEntity* self) {
    if (const uint8_t* block = Block(self, 132); block && BlockText(block, 0).empty()) {
        self->flags &= QV_GE_SOLID;
    }
}

// Places the other entity beyond the target in its direction of horizontal travel, at 1.1 times
// this teleporter's radius. With radius 50 and velocity (3, 9, 4) the direction is (0.6, 0, 0.8)
// and the distance 55, so it lands 33 along x and 44 along z from the target.
void TeleportCollide(QVGameEntity* self, QVGameEntity* other, OM_HITINFO*) {
    const uint8_t* block = Block(self, 132);
    const QVGameEntity* target = block ? FindEntity(BlockText(block, 0)) : nullptr;
    if (!target || !other) {
        return;
    }
    D3DXVECTOR3 d(other->velocity.x, 0.0f, other->velocity.z);
    // A zero vector has no direction to normalise. An entity without horizontal speed keeps d at
    // zero and lands directly at the target's x and z.
    if (D3DXVec3Length(&d) > 0.0f) {
        D3DXVec3Normalize(&d, &d);
    }
    const float r = self->cylinder.radius * 1.1f;
    // Subtracting the cylinder's bottom lifts an entity whose cylinder reaches below its position:
    // a bottom of -20 puts it 22 above the target.
    other->SetPosition(D3DXVECTOR3(target->position.x + r * d.x,
                                   target->position.y - other->cylinder.bottom * 1.1f,
                                   target->position.z + r * d.z));
}

void TeleportTrigger(QVGameEntity* self, QVGameEntity* source, const std::string&) {
    const uint8_t* block = Block(self, 132);
    const QVGameEntity* target = block ? FindEntity(BlockText(block, 0)) : nullptr;
    // The integer at 128 switches teleporting by event on. The entity that raised the event is
    // moved, exactly onto the target and without the offset used on collision.
    if (target && source && Int(block, 128)) {
        source->SetPosition(target->position);
    }
}

void JumpPadCollide(QVGameEntity* self, QVGameEntity* other, OM_HITINFO*) {
    if (const uint8_t* block = Block(self, 12); block && other) {
        // The velocity is replaced, not added to, so repeated contact does not build up speed.
        other->velocity = D3DXVECTOR3(Float(block, 0), Float(block, 4), Float(block, 8));
    }
}

void AmmoCollide(QVGameEntity* self, QVGameEntity* other, OM_HITINFO*) {
    const uint8_t* block = Block(self, 8);
    if (!block || !other || !other->player) {
        return;
    }
    const int32_t kind = Int(block, 0);
    // The kind comes from the entity's variables and is used as an array index, so values outside
    // 0 to 31 are ignored.
    if (kind >= 0 && kind < 32) {
        other->player->ammunition[kind] += Int(block, 4);
    }
}

void ArmorCollide(QVGameEntity* self, QVGameEntity* other, OM_HITINFO*) {
    if (const uint8_t* block = Block(self, 8); block && other && other->player) {
        other->player->values[2] += Int(block, 4);
    }
}

void AmbientSoundSpawn(QVGameEntity* self) {
    // The block holds volume, near distance and far distance as floats at 0, 4 and 8, then the
    // sound name at 12. The sound is always started as a loop.
    if (const uint8_t* block = Block(self, 140)) {
        QV.gameEngine.MakeSound(self, BlockText(block, 12), Float(block, 4), Float(block, 8),
                                Float(block, 0), true);
    }
}

// In the level tool, a magenta line from the camera to its target, both
// moved into the terrain window.
void CameraDraw(QVGameEntity* self) {
    const uint8_t* block = Block(self, 132);
    QVGameEngine& engine = QV.gameEngine;
    if (!block || !engine.editorMode || Int(block, 0) == 0) {
        return;
    }
    const QVGameEntity* target = FindEntity(BlockText(block, 4));
    if (!target) {
        return;
    }
    // The terrain fix changes the points it is given, so it works on copies and both entities stay
    // where they are.
    D3DXVECTOR3 from = self->position;
    D3DXVECTOR3 to = target->position;
    if (engine.terrain) {
        engine.terrain->PointCoordinateFix(&from);
        engine.terrain->PointCoordinateFix(&to);
    }
    QV.graphics.SetColor(0xFF00FFFF);
    QV.graphics.Line3D(&from, &to);
}

void LevelChangeCollide(QVGameEntity* self, QVGameEntity* other, OM_HITINFO*) {
    const uint8_t* block = Block(self, 128);
    // Only the player entity numbered 1 can ask for a level change. The handler just records the
    // target and sets the pending mark; it loads nothing itself.
    if (block && other && other->player && other->uniqueNumber == 1) {
        QV.gameEngine.levelChangeTarget = BlockText(block, 0);
        QV.gameEngine.levelChangePending = 1;
    }
}

void PathDraw(QVGameEntity*) {}

// An initialiser that installs the handlers named by the presence bits, with
// those bits, and nothing else.
template <uint32_t Bits, QVEntityHandler Spawn, QVCollideHandler Collide, QVTriggerHandler Trigger,
          QVEntityHandler Draw>
void Install(QVGameObject* object) {
    // Handlers whose bit is absent are left untouched, so the null template arguments never
    // overwrite a handler that another initialiser has installed.
    if constexpr ((Bits & QV_HANDLER_SPAWN) != 0) {
        object->spawnHandler = Spawn;
    }
    if constexpr ((Bits & QV_HANDLER_COLLIDE) != 0) {
        object->collideHandler = Collide;
    }
    if constexpr ((Bits & QV_HANDLER_TRIGGER) != 0) {
        object->triggerHandler = Trigger;
    }
    if constexpr ((Bits & QV_HANDLER_DRAW) != 0) {
        object->drawHandler = Draw;
    }
    // The bits are added to those already set. They must agree with the handlers, since
    // TriggerEvent tests the bit and not the handler before it calls Trigger.
    object->handlerFlags |= Bits;
}

constexpr uint32_t kSpawn = QV_HANDLER_SPAWN;
constexpr uint32_t kCollide = QV_HANDLER_COLLIDE;
constexpr uint32_t kTrigger = QV_HANDLER_TRIGGER;
constexpr uint32_t kDraw = QV_HANDLER_DRAW;

} // namespace

void QVGameEngine::RegisterObjectInitFunction(const std::string& name,
                                              void (*initialiser)(QVGameObject*)) {
    // Names are not checked for duplicates. Entries under one name are all kept, in order of
    // registration.
    auto function = std::make_unique<VD_GAMEFUNCTION>();
    function->name = name;
    function->initialiser = initialiser;
    objectInitFunctions.push_back(std::move(function));
}

void QVGameEngine::ResetObjectInitFunctions() {
    // Objects that were already initialised keep their handlers, which are stored in the objects
    // and not in this list.
    objectInitFunctions.clear();
}

void QVGameEngine::RegisterEnginePackage() {
    // This only fills the list; objects get their handlers when InitializeGameFunctions runs, so
    // registration has to come first.
    RegisterObjectInitFunction("Counter",
                               Install<kTrigger, nullptr, nullptr, CounterTrigger, nullptr>);
    RegisterObjectInitFunction("Path", Install<kDraw, nullptr, nullptr, nullptr, PathDraw>);
    RegisterObjectInitFunction("Teleport", Install<kSpawn | kCollide | kTrigger, TeleportSpawn,
                                                   TeleportCollide, TeleportTrigger, nullptr>);
    RegisterObjectInitFunction("JumpPad",
                               Install<kCollide, nullptr, JumpPadCollide, nullptr, nullptr>);
    RegisterObjectInitFunction("Ammo", Install<kCollide, nullptr, AmmoCollide, nullptr, nullptr>);
    RegisterObjectInitFunction("Armor", Install<kCollide, nullptr, ArmorCollide, nullptr, nullptr>);
    RegisterObjectInitFunction("AmbientSound",
                               Install<kSpawn, AmbientSoundSpawn, nullptr, nullptr, nullptr>);
    RegisterObjectInitFunction("Camera", Install<kDraw, nullptr, nullptr, nullptr, CameraDraw>);
    RegisterObjectInitFunction("LevelChange",
                               Install<kCollide, nullptr, LevelChangeCollide, nullptr, nullptr>);
}

void QVGameEngine::InitializeGameFunctions() {
    for (QVGameObject* object : GameObjects()) {
        for (const auto& function : objectInitFunctions) {
            // The search goes on after a match, so every initialiser of that name runs, and a
            // later one replaces an earlier one's handler of the same kind.
            if (object->name == function->name && function->initialiser) {
                function->initialiser(object);
            }
        }
    }
}

void QVGameEngine::TriggerEvent(QVGameEntity* source, const std::string& event) {
    for (QVGameEntity* entity : GameEntities()) {
        // The comparison is bounded by the size of the name field. The length test then rejects an
        // event too long for the field, which could otherwise match on its leading characters
        // alone. The source is not excluded, and an empty event matches entities whose event name
        // is empty.
        if (entity->object && (entity->object->handlerFlags & QV_HANDLER_TRIGGER) &&
            std::strncmp(entity->eventName, event.c_str(), sizeof(entity->eventName)) == 0 &&
            event.size() < sizeof(entity->eventName)) {
            entity->object->Trigger(entity, source, event);
        }
    }
}

void QVGameEngine::MakeSound(QVGameEntity* entity, const std::string& sound, float nearDistance,
                             float farDistance, float volume, bool loop) {
    QVSoundFile* file = QV.media.soundEngine.FindSoundFile(sound);
    if (!file || !entity) {
        return;
    }
    QVSound* playing = QV.media.soundEngine.Initialize3DSound(file, loop ? 1 : 0);
    if (!playing) {
        return;
    }
    // The scene entity is kept as the attachment, so that its game entity
    // lets go of the sound when it is deleted.
    QVEntity* followed = entity->sceneEntity;
    // An entity without a scene entity of its own may be shown as a character, whose first mesh
    // then carries the sound.
    if (!followed && entity->characterEntity) {
        followed = entity->characterEntity->MeshEntity(0);
    }
    // Without 3D sound or an entity to follow, the sound still plays, but the distances and the
    // volume passed in are not applied.
    if (QV.media.soundEngine.enable3D && followed) {
        playing->Attach(&followed->transform.position, followed);
        playing->SetDistance(nearDistance, farDistance);
        playing->SetVolume(volume);
    }
    playing->Play();
}

QVGameEntity* QVGameEngine::CreateGamePlayer(const std::string& objectName, D3DXVECTOR3 position) {
    QVGameObject* object = FindGameObject(objectName);
    if (!object) {
        if (QV.settings.verboseLog) {
            QV.LogMessage(QV_LOG_WARNING, "VD_CreateGamePlayer - Object not found");
        }
        return nullptr;
    }
    QVGameEntity* entity = AddInstance(object, &position);
    if (!entity) {
        return nullptr;
    }
    // The player record is what marks an entity as a player: the ammunition, armour and level
    // change handlers ignore entities without one.
    entity->player = static_cast<PLAYERINFO*>(QV.malloc(sizeof(PLAYERINFO)));
    entity->flags |= QV_GE_SLIDE | QV_GE_SOLID;
    // These values replace whatever cylinder the new instance had. With the bottom at 0,
    // TeleportCollide puts a player exactly at the target's height.
    entity->cylinder.radius = 64.0f;
    entity->cylinder.top = 32.0f;
    entity->cylinder.bottom = 0.0f;
    return entity;
}

} // namespace Quorvane
