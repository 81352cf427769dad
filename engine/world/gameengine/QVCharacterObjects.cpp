// Character objects: the character type a ".CHR" package brings, the
// character entity drawn for each entity of a character object, and the wrap
// of a character around the camera.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"

#include <filesystem>

namespace Quorvane {
namespace {

// The file name without folder and extension.
std::string BaseName(const std::string& file) {
    // Only the last extension goes: "models/hero.CHR" gives "hero", and "hero.v2.CHR" gives
    // "hero.v2".
    return std::filesystem::path(file).stem().string();
}

// Starts motion 0 and points the first mesh entity back at its game entity.
void StartCharacter(QVCharacterEntity* character, QVGameEntity* entity) {
    character->animateEnabled = 1;
    // The motion has to be started before Animate, which then advances it by one step.
    character->InitiateMotion(0, 0, 1, 1.0f);
    character->Animate(1.0f);
    // Only mesh entity 0 carries the link back to the game entity, so code that starts from
    // another mesh of the character will not find it there.
    if (QVEntity* first = character->MeshEntity(0)) {
        first->flags |= kOwnedByGameEntity;
        first->gameEntity = entity;
    }
}

} // namespace

void QVGameEngine::LoadCharacterPackage(const std::string& file) {
    QVFileSystem& files = QV.fileSystem;
    const std::string saved = files.GetCurrentFolder();
    // The path is resolved while the old folder is still current; after the switch a relative name
    // would be looked up in the wrong place. The type is then loaded by its bare name from the
    // package's folder.
    const std::filesystem::path folder = std::filesystem::path(files.Resolve(file)).parent_path();
    files.SetCurrentFolder(folder.string());
    const std::string type = BaseName(file);
    QV.LoadCharacterType(type);
    files.SetCurrentFolder(saved);
    auto* character = static_cast<QVCharacter*>(QV.FindResource(type, QV_RESOURCE_CHARACTER));
    if (!character) {
        QV.LogMessage(QV_LOG_ERROR, "Package %s: cannot load its character type", file.c_str());
    }
    // A failed load stores null here, so the object does not keep an earlier type.
    if (currentObject) {
        currentObject->characterType = character;
    }
}

QVCharacterEntity* QVGameEngine::MakeCharacterEntity(QVGameEntity* entity,
                                                     const QVGameObject* object) {
    // The type name comes from the file of detail level 0, without folder and extension, which
    // matches the name LoadCharacterPackage loads a type under.
    QVCharacterEntity* character =
        QV.CreateCharacterEntity("chr", BaseName(object->lodMeshFiles[0]));
    if (!character) {
        QV.LogMessage(QV_LOG_ERROR, "Entity %s: no character type %s", entity->name.c_str(),
                      object->lodMeshFiles[0]);
    }
    entity->characterEntity = character;
    return character;
}

// Here the entity's stored transform is handed to the character. If no character can be made, the
// entity's object is left unset as well.
void QVGameEngine::PlaceCharacterEntity(QVGameEntity* entity, QVGameObject* object) {
    QVCharacterEntity* character = MakeCharacterEntity(entity, object);
    if (!character) {
        return;
    }
    entity->object = object;
    StartCharacter(character, entity);
    character->SetRotation(entity->rotation);
    character->Move(entity->position);
    character->SetScale(entity->scale);
    MakeShadowVolume(entity);
}

// Works the other way round from PlaceCharacterEntity: the character stands unturned on `ground`,
// while the entity notes `where` as its position, and the two points may differ. The entity's
// object is not set here.
void QVGameEngine::AddCharacterInstance(QVGameEntity* entity, QVGameObject* object,
                                        D3DXVECTOR3 ground, D3DXVECTOR3 where) {
    QVCharacterEntity* character = MakeCharacterEntity(entity, object);
    if (!character) {
        return;
    }
    character->SetRotation(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    character->SetPosition(ground);
    character->SetScale(entity->scale);
    entity->position = where;
    entity->rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    StartCharacter(character, entity);
    MakeShadowVolume(entity);
}

// In the level tool a stopped character starts its first motion again.
void QVGameEngine::AnimateCharacter(QVCharacterEntity* character, float elapsed) {
    character->animateEnabled = 1;
    // Outside the level tool a stopped character stays stopped, although Animate is still called.
    if (editorMode && character->currentMotion == kMotionStopped) {
        character->InitiateMotion(0, 0, 1, 1.0f);
    }
    character->Animate(elapsed);
}

void QVGameEngine::CharacterCoordinateFix(QVCharacterEntity* character) {
    // The first mesh entity decides whether to wrap, but the whole character is moved, so its
    // meshes stay together. A null character or one without meshes is left alone.
    QVEntity* first = character ? character->MeshEntity(0) : nullptr;
    if (!first) {
        return;
    }
    D3DXVECTOR3 at = first->transform.position;
    // The position is written only when the wrap changed it.
    if (WrapNearCamera(at)) {
        character->SetPosition(at);
    }
}

} // namespace Quorvane
