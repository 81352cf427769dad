// Particle and emitter templates, their setters, the particle system's lists
// and the particle draw procedure.
#include "engine/scene/QVParticleSystem.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVParticleEngine.h"
#include "engine/scene/QVSceneMath.h"

namespace Quorvane {

// Fills in particle and emitter templates, manages the lists of a particle system and draws single
// particles. Most setters store a value and switch on the flag bit that marks it as in use; no
// setter clears a bit, so a template only gains behavior. The system creates and deletes its
// types, while the materials, objects and entities in its lists are merely referenced.
// ParticleDraw uses the object list as animation frames: it puts the current frame into the
// particle's entity before rendering it.
void QVParticle::SetMovement(int32_t on) {
    if (on) {
        flags |= QV_PARTICLE_MOVEMENT;
    }
}

void QVParticle::SetGravity(float value) {
    flags |= QV_PARTICLE_GRAVITY;
    gravity = value;
}

void QVParticle::SetDrag(float value) {
    flags |= QV_PARTICLE_DRAG;
    drag = value;
}

void QVParticle::SetAlpha(float start, float rate) {
    flags |= QV_PARTICLE_ALPHA;
    startAlpha = start;
    alphaRate = rate;
}

void QVParticle::SetColorCycle(int32_t /*unused*/) {
    flags |= QV_PARTICLE_COLOR_CYCLE;
}

// An entry is one index across four parallel arrays, so color and time are written together or not
// at all.
void QVParticle::SetColor(int32_t key, uint8_t red, uint8_t green, uint8_t blue, float time) {
    if (key < 0 || key >= kColorKeys) {
        return;
    }
    redKeys[key] = red;
    greenKeys[key] = green;
    blueKeys[key] = blue;
    keyTimes[key] = time;
}

// Sets one of two flags: 2 gives a timed particle with limit 2, while 1, 0 or a negative number
// asks for a single update and leaves timeLimit alone. The limit is stored in 16 bits, so n must
// not exceed 32767.
void QVParticle::SetTimeLimit(int32_t n) {
    if (n >= 2) {
        timeLimit = static_cast<int16_t>(n);
        flags |= QV_PARTICLE_TIMED;
    } else {
        flags |= QV_PARTICLE_ONE_UPDATE;
    }
}

void QVParticle::SetAnimation(uint16_t first, uint16_t last, float delay, int32_t loop) {
    flags |= QV_PARTICLE_ANIMATED;
    firstFrame = first;
    lastFrame = last;
    // The delay is reduced to a whole number that fits 16 bits, then kept as a float.
    frameDelay = static_cast<float>(static_cast<int16_t>(scene::Truncate(delay)));
    if (loop) {
        flags |= QV_PARTICLE_LOOPS;
    }
}

void QVParticle::SetScale(float start, float rate) {
    flags |= QV_PARTICLE_SCALING;
    startScale = start;
    scaleRate = rate;
}

void QVParticle::SetCollisionProc(QVParticleProc procedure) {
    flags |= QV_PARTICLE_COLLISION;
    collisionProc = procedure;
}

QVEmitter::QVEmitter()
    : stepRotation(scene::Identity()), rotation(scene::Identity()), orientation(scene::Identity()) {
}

void QVEmitter::SetMovement(bool on) {
    if (on) {
        flags |= QV_EMITTER_MOVEMENT;
    }
}

void QVEmitter::SetGravity(float value) {
    flags |= QV_EMITTER_GRAVITY;
    gravity = value;
}

void QVEmitter::SetCollisionProc(QVEmitterProc procedure) {
    flags |= QV_EMITTER_COLLISION;
    collisionProc = procedure;
}

void QVEmitter::SetRandomDistance(float value) {
    flags |= QV_EMITTER_RANDOM_DISTANCE;
    randomDistance = value;
}

void QVEmitter::SetRandomVelocity(float value) {
    flags |= QV_EMITTER_RANDOM_VELOCITY;
    randomVelocity = value;
}

// Works like the particle's limit: from 2 up the emitter is timed, below that it is marked for a
// single burst and timeLimit keeps its old value.
void QVEmitter::SetTimeLimit(int32_t n) {
    if (n >= 2) {
        timeLimit = static_cast<int16_t>(n);
        flags |= QV_EMITTER_TIMED;
    } else {
        flags |= QV_EMITTER_SINGLE_BURST;
    }
}

void QVEmitter::SetBounceParameters(D3DXVECTOR3 vector, int16_t count) {
    flags |= QV_EMITTER_BOUNCE;
    bounceVector = vector;
    bounceCount = count;
}

void QVEmitter::SetDelay(int16_t d) {
    // Keeps the delay at 1 or more: 0 and -5 both give 1, and 4 gives 4.
    delay = d < 1 ? 1.0f : static_cast<float>(d);
}

void QVEmitter::SetParticleType(int32_t k) {
    const QVParticleSystem* active = QV.particleEngine.activeParticleSystem;
    // An index that names no type, or a missing active system, leaves the earlier particle type in
    // place instead of clearing it.
    if (active && active->ParticleType(k)) {
        particleType = active->ParticleType(k);
    }
}

void QVEmitter::SetRotation(const D3DXMATRIX& base, const D3DXMATRIX& step, D3DXVECTOR3 distance) {
    flags |= QV_EMITTER_ROTATION;
    rotation = base;
    stepRotation = step;
    rotationDistance = distance;
}

void QVEmitter::SetSpray(D3DXVECTOR3 angles, float spread, float speed) {
    flags |= QV_EMITTER_SPRAY;
    sprayAngles = angles;
    spraySpread = spread;
    spraySpeed = speed;
}

QVParticleSystem::~QVParticleSystem() {
    // Clearing these lists drops only the pointers; the system does not own what they point to.
    // The types below come from the Allocate methods and are deleted here, so pointers to them end
    // with the system.
    entities.clear();
    materials.clear();
    objects.clear();
    for (QVEmitter* e : emitterTypes) {
        delete e;
    }
    for (QVParticle* p : particleTypes) {
        delete p;
    }
}

QVParticle* QVParticleSystem::AllocateParticleType() {
    // The list holds pointers, so the returned address stays valid when later types make the list
    // grow.
    particleTypes.push_back(new QVParticle);
    return particleTypes.back();
}

QVEmitter* QVParticleSystem::AllocateEmitterType() {
    emitterTypes.push_back(new QVEmitter);
    return emitterTypes.back();
}

QVParticle* QVParticleSystem::ParticleType(int32_t k) const {
    return k >= 0 && static_cast<size_t>(k) < particleTypes.size()
               ? particleTypes[static_cast<size_t>(k)]
               : nullptr;
}

QVEmitter* QVParticleSystem::EmitterType(int32_t k) const {
    return k >= 0 && static_cast<size_t>(k) < emitterTypes.size()
               ? emitterTypes[static_cast<size_t>(k)]
               : nullptr;
}

void ParticleDraw(QVParticle* particle) {
    QVEntity* entity = particle->entity;
    if (!entity) {
        return;
    }
    const QVParticleSystem* system = particle->particleSystem;
    // The frame is an index into the system's object list and is used only if it is in range, not
    // null and has as many segments as the entity has records. With four objects, frame 3 can pass
    // and frame 4 cannot. Otherwise the entity is drawn with the object it already holds.
    if ((particle->flags & QV_PARTICLE_ANIMATED) && system &&
        particle->frame < system->objects.size() && system->objects[particle->frame] &&
        system->objects[particle->frame]->GetNumSegments() == entity->SegmentRecords()) {
        QVObject* frame = system->objects[particle->frame];
        entity->object = frame;
        if (particle->flags & QV_PARTICLE_ALPHA) {
            const QVSegment* first = frame->GetSegment(0);
            if (first && first->faces && first->faceCount > 0 && first->faces[0].frontMaterial) {
                // Alpha is written into the material of the frame's first face, not into the
                // particle's own data. It must therefore happen before Render, and other particles
                // using that material overwrite it in turn.
                first->faces[0].frontMaterial->diffuse[3] = particle->alpha;
            }
        }
    }
    entity->Transform();
    entity->Render();
}

} // namespace Quorvane
