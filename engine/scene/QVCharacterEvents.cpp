// The timed events of a character's motion: sounds played at the character,
// particle emitters started at it or at one of its bones, speed changes.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

namespace Quorvane {

// Fires the events from the current frame up to, but not including, the frame this step will
// reach. At frame 3 with 2 frames to go, events at 3 and 4 fire and one at 5 waits for the next
// call, so none fires twice.
void QVCharacterEntity::PlayAnimationEvents(int32_t layer, float frames) {
    const QV_CHARACTER_MESHLAYER* l = Layer(layer);
    QV_CHARACTER_MOTION* motion = Motion(layer, currentMotion);
    if (!l) {
        return;
    }
    // Selected first, because CreateEmitter is given an emitter type but no particle system.
    QV.particleEngine.SetActiveParticleSystem(l->particleSystem);
    if (!motion) {
        return;
    }
    // After a loop from 29.5 to 0.5, the next window opens at 0, so an event at frame 0 is not
    // lost.
    const float start = motionFinished ? 0.0f : frame;
    for (const auto& event : motion->events) {
        const auto e = static_cast<float>(event->frame);
        if (!(start <= e && e < frame + frames)) {
            continue;
        }
        // One event does one thing: a sound comes before an emitter, an emitter before a speed.
        if (event->sound) {
            FireSound(*event);
        } else if (event->emitter && l->particleSystem) {
            FireEmitter(layer, *event);
        } else if (event->speed) {
            motionSpeed = event->speed->speed;
        }
    }
}

// The sound belongs to layer 0's mesh, whichever layer's motion fired it.
void QVCharacterEntity::FireSound(const QV_CHARACTER_EVENT& event) {
    QVSoundEngine& sounds = QV.media.soundEngine;
    QVSound* sound = sounds.Initialize3DSound(sounds.FindSoundFile(event.sound->name), 0);
    QVEntity* mesh = MeshEntity(0);
    if (!sound) {
        return;
    }
    if (sounds.enable3D && mesh) {
        // Hands over the address of the position, so the mesh must outlive the link; the
        // character's destructor cuts it.
        sound->Attach(&mesh->transform.position, mesh);
        sound->SetDistance(event.sound->minimumDistance, event.sound->maximumDistance);
        sound->SetVolume(1.0f);
    } else {
        sound->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        sound->SetVelocity(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    }
    sound->Play();
}

// Starts the emitter at a place fixed to the mesh, then ties it to its bone if there is one. The
// caller has checked that the event has an emitter and the layer a particle system.
void QVCharacterEntity::FireEmitter(int32_t layer, const QV_CHARACTER_EVENT& event) {
    QV_CHARACTER_EVENT_EMITTER& e = *event.emitter;
    const QVEntity* mesh = MeshEntity(layer);
    const QVObject* bones = Layer(0)->bones;
    const QVSegment* bone = !e.boneName.empty() && bones ? bones->FindSegment(e.boneName) : nullptr;
    e.boneIndex = bone ? bone->index : -1;
    const D3DXMATRIX& r = mesh->transform.rotationMatrix;
    const D3DXVECTOR3& s = mesh->transform.scale;
    // Scaled before turning, so the scale follows the mesh's own axes: (1, 2, 0) at scale 2
    // becomes (2, 4, 0).
    const D3DXVECTOR3 local(e.location.x * s.x, e.location.y * s.y, e.location.z * s.z);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &local, &r);
    const D3DXVECTOR3 location = mesh->transform.position + turned;
    D3DXVECTOR3 velocity;
    // Turned but not scaled, so a larger character does not throw particles faster.
    D3DXVec3TransformCoord(&velocity, &e.velocity, &r);
    D3DXMATRIX orientation = scene::Identity();
    const QVEmitter* type = Layer(layer)->particleSystem->EmitterType(e.type);
    if (type && (type->flags & QV_EMITTER_SPRAY)) {
        orientation = scene::YawPitchRoll(type->sprayAngles) * r;
    }
    QVParticleEngine& engine = QV.particleEngine;
    const int32_t slot = engine.CreateEmitter(e.type, location, velocity, orientation);
    // An emitter said to face the other way, or whose bone is not there,
    // stays where it started.
    if (slot < 0 || !bone || e.opposite) {
        return;
    }
    QVEmitter* live = engine.Emitter(slot);
    // Taken before EmitterBoneLocation moves the base, so it keeps the starting place.
    live->previousLocation = live->baseLocation;
    live->characterEntity = this;
    live->bone = e.boneIndex;
    engine.EmitterBoneLocation(live);
}

// Puts an emitter at its bone on layer 0's skeleton. Without a character, bones or a valid bone
// number it stays where it was.
void QVParticleEngine::EmitterBoneLocation(QVEmitter* emitter) {
    const QVCharacterEntity* character = emitter->characterEntity;
    const QVEntity* bones = character ? character->BonesEntity(0) : nullptr;
    const QVEntity* mesh = character ? character->MeshEntity(0) : nullptr;
    if (!bones || !mesh || emitter->bone < 0 || emitter->bone >= bones->SegmentRecords()) {
        return;
    }
    // Applied from left to right: bone, then the character's rotation, then its position. With no
    // rotation and a bone at rest, an offset of (0, 1, 0) on a mesh at (5, 0, 0) gives (5, 1, 0).
    const D3DXMATRIX m = bones->segmentTransforms[emitter->bone].worldMatrix *
                         mesh->transform.rotationMatrix *
                         scene::Translation(mesh->transform.position);
    D3DXVECTOR3 at;
    D3DXVec3TransformCoord(&at, &emitter->boneOffset, &m);
    emitter->baseLocation = emitter->location = at;
}

} // namespace Quorvane
