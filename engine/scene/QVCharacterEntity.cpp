// A character entity's layers and motions: creation of the per-layer
// entities, placement forwarded to the mesh entities, starting and queueing
// motions, and advancing the frame with the motion's events.
#include "engine/scene/QVCharacterEntity.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {

// Returns null when the type is unknown or the entity cannot be created or initialized. An entity
// that fails halfway is deleted again, so no half-built character stays registered.
QVCharacterEntity* QVEngine::CreateCharacterEntity(const std::string& entityName,
                                                   const std::string& typeName) {
    auto* type = static_cast<QVCharacter*>(FindResource(typeName, QV_RESOURCE_CHARACTER));
    if (!type) {
        return nullptr;
    }
    auto* entity =
        static_cast<QVCharacterEntity*>(CreateResource(entityName, QV_RESOURCE_CHARACTERENTITY));
    if (entity && !entity->InitializeCharacterData(type)) {
        DeleteResource(entity);
        return nullptr;
    }
    return entity;
}

// Pointers held elsewhere are dropped before the mesh entities go, because sounds are recognised
// by those entities and point into their transforms.
QVCharacterEntity::~QVCharacterEntity() {
    queue.clear();
    // Emitters and sounds that follow this character let go of it.
    for (QVEmitter* e : QV.particleEngine.emitterPool) {
        if (e->characterEntity == this) {
            e->characterEntity = nullptr;
            // With no character and bone -1, EmitterBoneLocation returns early and the emitter
            // stays where it is.
            e->bone = -1;
        }
    }
    for (QVSound* sound : QV.media.soundEngine.sounds) {
        if (std::find(meshEntities.begin(), meshEntities.end(), sound->attachData) !=
            meshEntities.end()) {
            sound->attachData = nullptr;
            sound->attachedPosition = nullptr;
        }
    }
    for (QVEntity* e : meshEntities) {
        QV.DeleteResource(e);
    }
    for (QVEntity* e : bonesEntities) {
        QV.DeleteResource(e);
    }
    // Cleared only when it points at one of this character's skeletons; another character's stays
    // published.
    if (QV.skinningBones && std::find(bonesEntities.begin(), bonesEntities.end(),
                                      QV.skinningBones) != bonesEntities.end()) {
        QV.skinningBones = nullptr;
    }
}

QV_CHARACTER_MESHLAYER* QVCharacterEntity::Layer(int32_t i) const {
    return characterType ? characterType->Layer(i) : nullptr;
}

// The motion kind decides, not whether the layer has weights or bones.
bool QVCharacterEntity::Skinned(int32_t i) const {
    const QV_CHARACTER_MESHLAYER* layer = Layer(i);
    return layer && layer->motionData.kind == QV_ANIMATION_ANB;
}

QVEntity* QVCharacterEntity::MeshEntity(int32_t i) const {
    return i >= 0 && i < LayerCount() ? meshEntities[static_cast<size_t>(i)] : nullptr;
}

// The list is empty unless layer 0 is skinned, and layers without a skeleton hold null, so callers
// must test the result.
QVEntity* QVCharacterEntity::BonesEntity(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < bonesEntities.size()
               ? bonesEntities[static_cast<size_t>(i)]
               : nullptr;
}

// Sizes the arrays, builds the entities layer by layer, then starts motion 0 and poses it. It must
// run once per entity, since layerActive is appended to without being cleared. After a failure the
// entity may only be deleted: it has fewer active flags than layers, and Render and Animate index
// both alike.
bool QVCharacterEntity::InitializeCharacterData(QVCharacter* type) {
    currentMotion = kMotionStopped;
    characterType = type;
    const int32_t layers = type->LayerCount();
    // Filled with null first, because this size is LayerCount() and MakeLayerEntities writes by
    // index.
    meshEntities.assign(static_cast<size_t>(layers), nullptr);
    const bool skinned = Skinned(0) && Layer(0)->bones;
    // Layer 0's skeleton alone sets the size of the bone arrays. If layer 0 is not skinned,
    // bonesEntities stays empty and MakeLayerEntities refuses any later skinned layer.
    if (skinned) {
        const auto bones = static_cast<size_t>(Layer(0)->bones->GetNumSegments());
        bonesEntities.assign(static_cast<size_t>(layers), nullptr);
        storedRotations.assign(bones, QVQuaternion(1.0f, 0.0f, 0.0f, 0.0f));
        storedPositions.assign(bones, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        storedScales.assign(bones, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
        userMatrices.assign(bones, scene::Identity());
        boneMatrices.assign(bones, scene::Identity());
    }
    for (int32_t i = 0; i < layers; ++i) {
        if (!MakeLayerEntities(i)) {
            return false;
        }
        layerActive.push_back(Layer(i)->active);
    }
    userMatricesEnabled = 0;
    animateEnabled = 1;
    type->ResetBoundKeyframes();
    SetMotion(0);
    speed = 1.0f;
    loopMode = 1;
    StorePose();
    // Zero elapsed time poses the first frame without moving on. The event window is empty too, so
    // no sound or emitter starts here.
    Animate(0.0f);
    return true;
}

// Creates the mesh entity for layer i and, for a skinned layer, its bones, then sets them up by
// motion kind.
bool QVCharacterEntity::MakeLayerEntities(int32_t i) {
    QV_CHARACTER_MESHLAYER* layer = Layer(i);
    QVEntity* mesh = layer->mesh ? QV.CreateEntity(layer->mesh, "Character") : nullptr;
    // Stored before the checks, so that the destructor finds the mesh even if a later step fails.
    meshEntities[static_cast<size_t>(i)] = mesh;
    if (!mesh) {
        QV.FatalError("Cannot create entity.  Object was probably not loaded",
                      "InitializeCharacterData");
        return false;
    }
    // The segments of a skinned mesh are set to a neutral place and the type's rotation, since the
    // movement comes from the bones.
    if (layer->motionData.kind == QV_ANIMATION_ANB) {
        const D3DXMATRIX rest = scene::YawPitchRoll(characterType->rotation);
        for (int32_t s = 0; s < mesh->SegmentRecords(); ++s) {
            QVTransformation& t = mesh->segmentTransforms[s];
            t.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            t.scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
            t.rotationMatrix = rest;
        }
        QVEntity* bones = layer->bones ? QV.CreateEntity(layer->bones, "Character") : nullptr;
        if (!bones || bonesEntities.empty()) {
            // These bones are in no list yet, so the destructor would not reach them.
            QV.DeleteResource(bones);
            QV.FatalError("Cannot create bones entity.  Bones Object was probably not loaded",
                          "InitializeCharacterData");
            return false;
        }
        bonesEntities[static_cast<size_t>(i)] = bones;
        mesh->SetScale(characterType->scale);
    } else if (layer->motionData.kind == QV_ANIMATION_ATTACHED) {
        mesh->SetScale(characterType->scale);
        const QVSegment* bone =
            Layer(0)->bones ? Layer(0)->bones->FindSegment(layer->attachBone) : nullptr;
        if (!bone) {
            QV.FatalError("Cannot find requested bone", layer->attachBone.c_str());
            return false;
        }
        // Looked up by name once, because CarryAttachedLayer needs the index at every Animate. It
        // is written to the type's layer, which all entities of the type share.
        layer->attachBoneIndex = bone->index;
        if (mesh->SegmentRecords() > 0) {
            mesh->segmentTransforms[0].position = layer->meshLocationOffset;
            mesh->segmentFlags[0] |= QV_SEGMENT_CHANGED;
        }
    } else {
        mesh->SetScale(characterType->scale);
        mesh->Rotate(characterType->rotation);
    }
    return true;
}

// Moves inactive layers as well, so a layer switched on later is already in place. The other
// placement methods do the same.
void QVCharacterEntity::Move(D3DXVECTOR3 d) {
    for (QVEntity* e : meshEntities) {
        e->Move(d);
    }
}

void QVCharacterEntity::Rotate(D3DXVECTOR3 degrees) {
    for (QVEntity* e : meshEntities) {
        e->Rotate(degrees);
    }
}

void QVCharacterEntity::SetRotation(D3DXVECTOR3 degrees) {
    for (QVEntity* e : meshEntities) {
        e->SetRotation(degrees);
    }
}

void QVCharacterEntity::Scale(D3DXVECTOR3 s) {
    for (QVEntity* e : meshEntities) {
        e->Scale(s);
    }
}

void QVCharacterEntity::SetScale(D3DXVECTOR3 s) {
    for (QVEntity* e : meshEntities) {
        e->SetScale(s);
    }
}

// Each layer keeps its own offset from p: p = (10, 0, 0) with an offset of (0, 1, 0) puts that
// mesh at (10, 1, 0).
void QVCharacterEntity::SetPosition(D3DXVECTOR3 p) {
    for (int32_t i = 0; i < LayerCount(); ++i) {
        meshEntities[static_cast<size_t>(i)]->SetPosition(p + Layer(i)->meshLocationOffset);
    }
}

// Gives the place of layer 0's mesh, with that layer's offset still in it. Without layers, out is
// left untouched.
void QVCharacterEntity::GetPosition(D3DXVECTOR3* out) const {
    if (MeshEntity(0)) {
        *out = MeshEntity(0)->transform.position;
    }
}

void QVCharacterEntity::GetMatrix(D3DXMATRIX* out) const {
    if (MeshEntity(0)) {
        *out = MeshEntity(0)->transform.rotationMatrix;
    }
}

// An index outside the bones is ignored, and a character whose layer 0 is not skinned has none.
// The matrix counts from the next SkinBones, while user matrices are enabled.
void QVCharacterEntity::SetUserMatrix(int32_t index, const D3DXMATRIX& m) {
    if (index >= 0 && index < BoneCount()) {
        userMatrices[static_cast<size_t>(index)] = m;
    }
}

// The check for negative numbers matters because currentMotion can be -1 or -2. The motion belongs
// to the type's list, so a change to it, such as a new endFrame, is seen by every entity of that
// type.
QV_CHARACTER_MOTION* QVCharacterEntity::Motion(int32_t layer, int32_t m) const {
    const QV_CHARACTER_MESHLAYER* l = Layer(layer);
    if (!l || !l->motionList || m < 0 || static_cast<size_t>(m) >= l->motionList->motions.size()) {
        return nullptr;
    }
    return l->motionList->motions[static_cast<size_t>(m)].get();
}

// Layer 0 sets the count; other layers may have fewer motions, and Motion then gives null for
// them.
int32_t QVCharacterEntity::MotionCount() const {
    const QV_CHARACTER_MESHLAYER* l = Layer(0);
    return l && l->motionList ? static_cast<int32_t>(l->motionList->motions.size()) : 0;
}

// A number out of range becomes motion 0. Starting at once does not empty the queue, so entries
// already waiting still follow. A queued motion waits for the current one to end, which never
// happens while loopMode is 1.
void QVCharacterEntity::InitiateMotion(int32_t motion, QVAnimationMode mode, int32_t loop,
                                       float motionSpeedFactor) {
    if (motion < 0 || motion >= MotionCount()) {
        motion = 0;
    }
    if (mode == 0) {
        SetMotion(motion);
        loopMode = loop;
        speed = motionSpeedFactor;
    } else {
        queue.push_back({motion, motionSpeedFactor, loop});
    }
}

// Keyframes are bound through the type, which several entities can share, so they are bound again
// before each pose.
void QVCharacterEntity::BindSet(int32_t layer, QVEntity* entity, int32_t set) {
    characterType->InitializeKeyframes(layer, entity, set);
}

// Starts motion m from its first frame on all active layers. Too high a number falls back to 0, a
// negative one changes nothing. Speed, loop mode and queue are left to the caller.
void QVCharacterEntity::SetMotion(int32_t m) {
    if (MotionCount() == 0) {
        QV.FatalError("Character has no motions", "SetMotion");
        return;
    }
    if (m >= MotionCount()) {
        m = 0;
    }
    if (m < 0) {
        return;
    }
    previousMotion = currentMotion;
    currentMotion = m;
    motionSpeed.x = motionSpeed.z = 0.0f;
    const QV_CHARACTER_MOTION* first = Motion(0, m);
    // Morph frames are numbered across the whole list, so a motion starting at 30 begins at frame
    // 30; the other kinds count from 0.
    frame = Layer(0)->motionData.kind == QV_ANIMATION_MRP ? static_cast<float>(first->startFrame)
                                                          : 0.0f;
    for (int32_t i = 0; i < LayerCount(); ++i) {
        QV_CHARACTER_MOTION* motion = layerActive[static_cast<size_t>(i)] ? Motion(i, m) : nullptr;
        if (!motion) {
            continue;
        }
        // Arms the hold that AdvanceMotion applies at blockFrame.
        if (motion->blockFlag == 1) {
            blockState = 1;
        }
        const int32_t kind = Layer(i)->motionData.kind;
        // Only these two kinds play keyframes. Morphed and attached layers get no target and are
        // skipped below.
        QVEntity* target = kind == QV_ANIMATION_ANM   ? MeshEntity(i)
                           : kind == QV_ANIMATION_ANB ? BonesEntity(i)
                                                      : nullptr;
        const int32_t set = target ? characterType->FindKeyframeSet(motion->name, i) : -1;
        if (set < 0) {
            continue;
        }
        BindSet(i, target, set);
        for (int32_t s = 0; s < target->SegmentRecords(); ++s) {
            QVTransformation& t = target->segmentTransforms[s];
            t.positionKeyHint = t.rotationKeyHint = t.scaleKeyHint = 0;
        }
        // This length tells AdvanceMotion when the motion is over.
        motion->endFrame = target->object->animationLength;
    }
    StorePose();
}

// AnimateStore gets bare pointers without a length, so a skeleton with more segments than the
// arrays is left out.
void QVCharacterEntity::StorePose() {
    QVEntity* bones = BonesEntity(0);
    if (Skinned(0) && blending && bones && !storedRotations.empty() &&
        static_cast<size_t>(bones->SegmentRecords()) <= storedRotations.size()) {
        bones->AnimateStore(frame, storedRotations.data(), storedPositions.data(),
                            storedScales.data());
    }
}

// Fires events, poses the layers, then moves the frame on, so events and pose both see the frame
// as it was before this step. A new entity with motion -1 does nothing.
void QVCharacterEntity::Animate(float elapsed) {
    // Under physics the bones are taken as they stand: only the matrices are renewed, and the
    // frame does not move.
    if (physicsDriven) {
        for (int32_t i = 0; i < LayerCount(); ++i) {
            if (layerActive[static_cast<size_t>(i)] && animateEnabled && Skinned(i)) {
                SkinBones(i);
            }
        }
        return;
    }
    if (currentMotion == kMotionStopped) {
        AnimateStopped();
        return;
    }
    if (currentMotion < 0) {
        return;
    }
    // An elapsed time of 2 at speed 1.5 moves 3 frames.
    const float f = elapsed * speed;
    for (int32_t i = 0; i < LayerCount(); ++i) {
        if (layerActive[static_cast<size_t>(i)] &&
            Layer(i)->motionData.kind != QV_ANIMATION_ATTACHED) {
            PlayAnimationEvents(i, f);
        }
    }
    // The frame belongs to the whole character and must move once per call, not once per layer.
    // The last active layer that has the motion decides its end.
    QV_CHARACTER_MOTION* motion = nullptr;
    for (int32_t i = 0; i < LayerCount(); ++i) {
        if (!layerActive[static_cast<size_t>(i)]) {
            continue;
        }
        // Switching animation off freezes the pose only; events still fire and the frame still
        // moves.
        if (animateEnabled) {
            AnimateLayer(i, f);
        }
        if (Motion(i, currentMotion)) {
            motion = Motion(i, currentMotion);
        }
    }
    if (motion) {
        AdvanceMotion(motion, f);
    }
}

// Holds a skinned character in its last pose. AdvanceMotion left the frame at the end and the
// finished motion in previousMotion, which is bound here because currentMotion is only the stopped
// mark.
void QVCharacterEntity::AnimateStopped() {
    if (!Skinned(0)) {
        return;
    }
    for (int32_t i = 0; i < LayerCount(); ++i) {
        QVEntity* bones = BonesEntity(i);
        if (layerActive[static_cast<size_t>(i)] && animateEnabled && bones) {
            BindSet(i, bones, previousMotion);
            bones->Animate(frame);
            SkinBones(i);
        }
    }
}

void QVCharacterEntity::AnimateLayer(int32_t i, float /*f*/) {
    switch (Layer(i)->motionData.kind) {
    case QV_ANIMATION_ANM: {
        QVEntity* mesh = MeshEntity(i);
        BindSet(i, mesh, currentMotion);
        if (QV_CHARACTER_MOTION* first = Motion(0, currentMotion)) {
            first->endFrame = mesh->object->animationLength;
        }
        mesh->Animate(frame);
        break;
    }
    case QV_ANIMATION_MRP:
        // Only picks frames and weights; the vertices are blended when the layer is drawn.
        ComputeMorph(i);
        break;
    case QV_ANIMATION_ANB: {
        QVEntity* bones = BonesEntity(i);
        if (!bones) {
            break;
        }
        BindSet(i, bones, currentMotion);
        // The arrays are sized for layer 0, so a layer with more bones is animated without
        // blending.
        const bool stored = !storedRotations.empty() &&
                            static_cast<size_t>(bones->SegmentRecords()) <= storedRotations.size();
        // With blendFrames 5, frame 2 gives a weight of 0.4, and from frame 5 on the blend is
        // over. A blendFrames of 0 never gets here for frames from 0 up, so nothing is divided by
        // zero.
        if (blending && stored && frame < static_cast<float>(blendFrames)) {
            bones->AnimateBlend(frame, storedRotations.data(), storedPositions.data(),
                                storedScales.data(), frame / static_cast<float>(blendFrames));
        } else if (blending && stored) {
            bones->AnimateStore(frame, storedRotations.data(), storedPositions.data(),
                                storedScales.data());
        } else {
            bones->Animate(frame);
        }
        // Must follow the animation, since the matrices come from the new pose.
        SkinBones(i);
        break;
    }
    case QV_ANIMATION_ATTACHED:
        CarryAttachedLayer(i);
        break;
    default:
        break;
    }
}

// Moves the frame without posing or firing events, and takes the end from layer 0's motion.
void QVCharacterEntity::Advance(float f) {
    if (QV_CHARACTER_MOTION* motion = Motion(0, currentMotion)) {
        AdvanceMotion(motion, f);
    }
}

void QVCharacterEntity::AdvanceMotion(QV_CHARACTER_MOTION* motion, float f) {
    frame += f;
    // With blockFrame 12, a step to 12.5 is pulled back to 12 on every call until blockState is
    // cleared.
    if (motion->blockFlag == 1 && frame > static_cast<float>(motion->blockFrame) && blockState) {
        frame = static_cast<float>(motion->blockFrame);
    }
    const auto end = static_cast<float>(motion->endFrame);
    // Landing exactly on the end is not yet finished: with an end of 30, 30 stays and 30.5 ends
    // the motion.
    if (frame <= end) {
        motionFinished = 0;
        return;
    }
    motionFinished = 1;
    // Tested before the queue, so a looping motion keeps queued ones waiting.
    if (loopMode == 1) {
        // An empty motion starts again instead of dividing by nothing.
        frame = end > 0.0f ? std::fmod(frame, end) : 0.0f;
        // Puts the remainder back into the motion's own range: with start 20 and end 40, frame 41
        // leaves 1 and becomes 21.
        if (Layer(0)->motionData.kind == QV_ANIMATION_MRP) {
            frame += static_cast<float>(motion->startFrame);
        }
    } else if (queue.empty()) {
        // Stays on the last frame and keeps the motion's number for AnimateStopped.
        frame = end;
        previousMotion = currentMotion;
        currentMotion = kMotionStopped;
    } else {
        // Copied, because pop_front destroys the entry. SetMotion then sets the frame to the new
        // motion's start, so any overshoot is dropped.
        const QV_ANIMATION_QUEUE_ENTRY next = queue.front();
        queue.pop_front();
        previousMotion = currentMotion;
        currentMotion = next.motion;
        speed = next.speed;
        loopMode = next.loopMode;
        SetMotion(currentMotion);
    }
}

} // namespace Quorvane
