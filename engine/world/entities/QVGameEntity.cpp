/*
 * Builds and tears down a placed entity, switches its level of detail, moves it and gives access
 * to its script variables. A transform change goes to exactly one drawn element: the BSP level if
 * BspLevel finds one, otherwise the character or the current scene entity. AdjustPhysics follows
 * each such change, and the separate collision level is carried along after it. The variables live
 * in one byte block, and each getter and setter reaches it through VariableSlot, which checks kind
 * and bounds.
 */
#include "engine/world/entities/QVGameEntity.h"

#include "engine/core/QVEngine.h"
#include "engine/core/audio/QVSound.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVShadowVolume.h"
#include "engine/world/bsp/QVBspEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {

QVGameEntity::QVGameEntity() = default;

// Sounds hold raw pointers into the scene entities, so those attached to this entity are detached
// before the entities are deleted; otherwise they would keep dangling pointers.
QVGameEntity::~QVGameEntity() {
    shadowVolume.reset(); // before the meshes it was made from
    for (QVSound* sound : QV.media.soundEngine.sounds) {
        const auto* attached = static_cast<const QVEntity*>(sound->attachData);
        // The null test also keeps an unattached sound from matching an empty slot of lodEntities.
        if (attached &&
            (attached == sceneEntity || std::find(std::begin(lodEntities), std::end(lodEntities),
                                                  attached) != std::end(lodEntities))) {
            sound->attachData = nullptr;
            sound->attachedPosition = nullptr;
        }
    }
    QV.DeleteResource(characterEntity);
    QV.DeleteResource(bspEntity);
    QV.DeleteResource(collisionBspEntity);
    QV.free(player);
    // Once SwitchLOD has filled slot 0, sceneEntity is one of the array's entries, so deleting it
    // separately as well would free it twice. Without slot 0 it is the sole scene entity.
    if (lodEntities[0]) {
        for (QVEntity* lod : lodEntities) {
            QV.DeleteResource(lod);
        }
    } else {
        QV.DeleteResource(sceneEntity);
    }
    // The entity leaves the node's list first, because the list is chained through the cell
    // deleted next.
    UnlinkFromNode();
    delete cell_;
}

// The handler runs before the mark is set, and the mark is set even without an object. Nothing is
// freed here.
void QVGameEntity::Destroy() {
    if (object) {
        object->Destroy(this);
    }
    flags |= QV_GE_DESTROYED;
}

// Picks the level by counting the thresholds passed whose object exists. With thresholds 10, 20,
// 30 and 40, all objects present and a biased distance of 25, index becomes 2. A positive lodBias
// therefore switches to a higher index sooner.
void QVGameEntity::SwitchLOD(float distance) {
    if (!object) {
        return;
    }
    const float d = lodBias + distance;
    int32_t index = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (d > QV.gameEngine.lodDistance[i] && object->lodObjects[i + 1]) {
            ++index;
        }
    }
    if (!sceneEntity || !object->lodObjects[index]) {
        return;
    }
    // The first scene entity becomes level 0, so it can be returned to later and the destructor
    // knows that the array owns it.
    if (!lodEntities[0]) {
        lodEntities[0] = sceneEntity;
    }
    if (!lodEntities[index]) {
        // Levels are created on first use and then kept. If creation fails, the current
        // sceneEntity stays drawn.
        QVEntity* made = QV.CreateEntity(object->lodObjects[index], object->name);
        if (!made) {
            return;
        }
        made->flags |= kOwnedByGameEntity;
        made->SetPosition(position);
        made->SetRotation(rotation);
        made->SetScale(scale);
        made->gameEntity = this;
        lodEntities[index] = made;
    }
    sceneEntity = lodEntities[index];
    // The comparisons limit the setter calls to those parts of the transform that differ.
    if (QV.gameEngine.editorMode) {
        QVTransformation& t = sceneEntity->transform;
        if (t.position != position) {
            sceneEntity->SetPosition(position);
        }
        if (t.rotation != rotation) {
            sceneEntity->SetRotation(rotation);
        }
        if (t.scale != scale) {
            sceneEntity->SetScale(scale);
        }
    }
}

QVRenderElement* QVGameEntity::Element() const {
    if (characterEntity) {
        return characterEntity;
    }
    return BspLevel() ? nullptr : sceneEntity;
}

QVEntity* QVGameEntity::DrawnEntity() const {
    return characterEntity ? characterEntity->MeshEntity(0) : sceneEntity;
}

// A character takes precedence, so a bspEntity held beside one is ignored here. The cast requires
// that bspEntity holds nothing but a QVBspEntity.
QVBspEntity* QVGameEntity::BspLevel() const {
    return characterEntity ? nullptr : static_cast<QVBspEntity*>(bspEntity);
}

// On false both outputs are left untouched. For a character the transform is read from its first
// mesh entity, not from the character itself.
bool QVGameEntity::ElementTransform(D3DXVECTOR3* where, D3DXVECTOR3* degrees) const {
    if (const QVBspEntity* level = BspLevel()) {
        *where = level->position;
        *degrees = level->rotation;
        return true;
    }
    const QVEntity* drawn = DrawnEntity();
    if (!drawn) {
        return false;
    }
    *where = drawn->transform.position;
    *degrees = drawn->transform.rotation;
    return true;
}

// Reads the entity's own position, so callers run it after AdjustPhysics. Rotation is forwarded
// separately by Rotate and SetRotation.
void QVGameEntity::CarryCollisionBsp() {
    if (auto* collision = static_cast<QVBspEntity*>(collisionBspEntity)) {
        collision->SetPosition(position);
    }
}

// The delta is a local copy that CollisionCheck may change, and the changed one is then applied.
// Without a check, or for a BSP entity, the result stays true.
bool QVGameEntity::Move(D3DXVECTOR3 delta, bool collide) {
    bool result = true;
    if (collide && !IsBSP()) {
        cylinder.centre = position;
        const float r = cylinder.radius;
        // The cylinder as a box, lower corner then upper, with the vertical third: radius 2,
        // bottom 0 and top 5 give -2, -2, 0, 2, 2, 5. MeetBsp reads boxExtent, so it must be
        // filled before the check.
        const float extent[6] = {-r, -r, cylinder.bottom, r, r, cylinder.top};
        std::copy(std::begin(extent), std::end(extent), boxExtent);
        result = CollisionCheck(&delta.x, &delta.y, &delta.z) != 0;
        // The ground is forgotten only when the check found no support and the vertical slide
        // exceeds 1 in either direction; smaller vertical motion keeps it.
        if (result && std::fabs(slideVelocity.y) > 1.0f) {
            groundEntity = nullptr;
        }
    }
    if (QVBspEntity* level = BspLevel()) {
        level->Move(delta);
        AdjustPhysics();
    } else if (QVRenderElement* element = Element()) {
        element->Move(delta);
        AdjustPhysics();
    }
    CarryCollisionBsp();
    GetQuadTreeNode(false);
    return result;
}

void QVGameEntity::SetPosition(D3DXVECTOR3 where) {
    if (QVBspEntity* level = BspLevel()) {
        level->SetPosition(where);
        AdjustPhysics();
        CarryCollisionBsp();
        return;
    }
    QVRenderElement* element = Element();
    if (!element) {
        return;
    }
    element->SetPosition(where);
    AdjustPhysics();
    CarryCollisionBsp();
    // Only a plain scene entity has its tree node looked up again here, whereas Move does so for
    // each kind.
    if (!characterEntity) {
        GetQuadTreeNode(false);
    }
}

void QVGameEntity::Rotate(D3DXVECTOR3 degrees) {
    if (QVBspEntity* level = BspLevel()) {
        level->Rotate(degrees);
        AdjustPhysics();
    } else if (QVRenderElement* element = Element()) {
        element->Rotate(degrees);
        AdjustPhysics();
    }
    // The collision level gets the same turn as the drawn element, or the two would drift apart.
    if (auto* collision = static_cast<QVBspEntity*>(collisionBspEntity)) {
        collision->Rotate(degrees);
    }
}

void QVGameEntity::SetRotation(D3DXVECTOR3 degrees) {
    if (QVBspEntity* level = BspLevel()) {
        level->SetRotation(degrees);
        AdjustPhysics();
    } else if (QVRenderElement* element = Element()) {
        element->SetRotation(degrees);
        AdjustPhysics();
    }
    if (auto* collision = static_cast<QVBspEntity*>(collisionBspEntity)) {
        collision->SetRotation(degrees);
    }
}

// Returns a pointer into variableStorage, which is valid only until that vector is resized. An
// unknown name, a wrong kind or a slot outside the block gives null.
uint8_t* QVGameEntity::VariableSlot(const char* variable, uint32_t kindMask, int32_t bytes) const {
    if (!object) {
        return nullptr;
    }
    const long index = object->FindToken(variable);
    if (index < 0) {
        return nullptr;
    }
    const ScriptToken& token = object->variables[static_cast<size_t>(index)];
    // Each token type is one bit of kindMask. The whole slot must fit: in a block of 12 bytes,
    // offset 8 with 4 bytes passes, while offset 10 would end at 14 and fails.
    if (!(kindMask & (1u << token.type)) || token.offset < 0 ||
        static_cast<size_t>(token.offset) + static_cast<size_t>(bytes) > variableStorage.size()) {
        return nullptr;
    }
    return const_cast<uint8_t*>(variableStorage.data()) + token.offset;
}

namespace {
constexpr uint32_t kIntegerKind = 1u << QV_TOKEN_INTEGER;
constexpr uint32_t kFloatKind = 1u << QV_TOKEN_FLOAT;
constexpr uint32_t kStringKind = 1u << QV_TOKEN_STRING;
} // namespace

// Yields 0 when VariableSlot finds nothing. The value is copied with memcpy because an offset in
// the byte block need not be aligned.
long QVGameEntity::GetIntVariable(const std::string& variable) const {
    int32_t value = 0;
    if (const uint8_t* slot = VariableSlot(variable.c_str(), kIntegerKind, 4)) {
        std::memcpy(&value, slot, 4);
    }
    return value;
}

float QVGameEntity::GetFloatVariable(const std::string& variable) const {
    float value = 0.0f;
    if (const uint8_t* slot = VariableSlot(variable.c_str(), kFloatKind, 4)) {
        std::memcpy(&value, slot, 4);
    }
    return value;
}

// Tries the string kind first, then the node kind, each with its own slot size. The length is
// capped at one less than the slot, so text without a terminator cannot run past it. No match
// gives an empty string.
std::string QVGameEntity::GetStringVariable(const std::string& variable) const {
    for (const int32_t kind : {QV_TOKEN_STRING, QV_TOKEN_NODE}) {
        const int32_t bytes = TokenSize(kind);
        if (const uint8_t* slot = VariableSlot(variable.c_str(), 1u << kind, bytes)) {
            const auto* text = reinterpret_cast<const char*>(slot);
            return std::string(text, strnlen(text, static_cast<size_t>(bytes) - 1));
        }
    }
    return {};
}

void QVGameEntity::SetIntVariable(const std::string& variable, long value) {
    if (uint8_t* slot = VariableSlot(variable.c_str(), kIntegerKind, 4)) {
        const auto stored = static_cast<int32_t>(value);
        std::memcpy(slot, &stored, 4);
    }
}

void QVGameEntity::SetFloatVariable(const std::string& variable, float value) {
    if (uint8_t* slot = VariableSlot(variable.c_str(), kFloatKind, 4)) {
        std::memcpy(slot, &value, 4);
    }
}

// Clearing the slot first removes the rest of a longer old text. The copy stops one byte short, so
// a terminating zero remains however long the value is.
void QVGameEntity::SetStringVariable(const std::string& variable, const std::string& value) {
    if (uint8_t* slot = VariableSlot(variable.c_str(), kStringKind, kTokenTextSize)) {
        std::memset(slot, 0, kTokenTextSize);
        std::memcpy(slot, value.data(), std::min<size_t>(value.size(), kTokenTextSize - 1));
    }
}

// Only the object for level 0 is consulted, whichever level is drawn. CollisionCheck uses this to
// choose triangles over the cylinder.
bool QVGameEntity::IsOctTree() const {
    return object && object->lodObjects[0] && object->lodObjects[0]->collisionData;
}

bool QVGameEntity::NodeWasVisible() const {
    const QVEntity* drawn = DrawnEntity();
    return drawn && drawn->visible != 0;
}

} // namespace Quorvane
