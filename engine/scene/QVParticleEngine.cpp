// The pools of live particles and emitters and their updates.
#include "engine/scene/QVParticleEngine.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"

#include <algorithm>

namespace Quorvane {
namespace {

// Creates the records and links them all into the free list. For n = 3 the next links are 1, 2, -1
// and the previous links -1, 0, 1. A pool that already has records is left as it is, so it cannot
// be enlarged without emptying it first.
template <typename Record>
void Fill(std::vector<Record*>* pool, std::vector<uint8_t>* live, int32_t n, int32_t* freeHead,
          int32_t* activeHead) {
    if (n < 1 || !pool->empty()) {
        return;
    }
    // Slots are kept as uint16_t in the records, which limits how many can be told apart.
    n = std::min(n, kMaxPoolRecords);
    for (int32_t i = 0; i < n; ++i) {
        auto* r = new Record;
        r->previous = i - 1;
        r->next = i + 1 < n ? i + 1 : -1;
        pool->push_back(r);
    }
    // The live flags stand apart from the records because Start overwrites a whole record with its
    // template.
    live->assign(static_cast<size_t>(n), 0);
    *freeHead = 0;
    *activeHead = -1;
}

// Deletes live and free records alike; pointers and slot numbers handed out earlier are void
// afterwards.
template <typename Record>
void Empty(std::vector<Record*>* pool, std::vector<uint8_t>* live, int32_t* freeHead,
           int32_t* activeHead) {
    for (Record* r : *pool) {
        delete r;
    }
    pool->clear();
    live->clear();
    *freeHead = *activeHead = -1;
}

// Takes the first free slot, copies the template into it and puts it at the
// front of the active list; -1 when the pool is exhausted.
template <typename Record>
int32_t Start(std::vector<Record*>& pool, std::vector<uint8_t>& live, const Record& type,
              int32_t* freeHead, int32_t* activeHead) {
    const int32_t s = *freeHead;
    if (s < 0) {
        return -1;
    }
    Record& r = *pool[static_cast<size_t>(s)];
    *freeHead = r.next;
    if (*freeHead >= 0) {
        pool[static_cast<size_t>(*freeHead)]->previous = -1;
    }
    if (*activeHead >= 0) {
        pool[static_cast<size_t>(*activeHead)]->previous = s;
    }
    // The assignment also overwrites the links and the index with the template's. The next free
    // slot therefore has to be read before it, and links and index set after it.
    r = type;
    r.previous = -1;
    r.next = *activeHead;
    // The record must know its own slot, since the update loops remove it by that number.
    r.index = static_cast<uint16_t>(s);
    *activeHead = s;
    live[static_cast<size_t>(s)] = 1;
    return s;
}

template <typename Record>
void End(std::vector<Record*>& pool, std::vector<uint8_t>& live, int32_t s, int32_t* freeHead,
         int32_t* activeHead) {
    // Slots that are out of range or already free are ignored. Removing one twice would otherwise
    // link it into the free list twice and hand it out to two users.
    if (s < 0 || static_cast<size_t>(s) >= pool.size() || !live[static_cast<size_t>(s)]) {
        return;
    }
    Record& r = *pool[static_cast<size_t>(s)];
    // Closes the gap in the active list: with 5, 2, 7 active, ending 2 links 5 to 7 and 7 back to
    // 5.
    if (r.previous >= 0) {
        pool[static_cast<size_t>(r.previous)]->next = r.next;
    }
    if (r.next >= 0) {
        pool[static_cast<size_t>(r.next)]->previous = r.previous;
    }
    if (*activeHead == s) {
        *activeHead = r.next;
    }
    r.previous = -1;
    if (*freeHead >= 0) {
        pool[static_cast<size_t>(*freeHead)]->previous = s;
    }
    // The slot goes to the front of the free list, so it is the next one to be reused.
    r.next = *freeHead;
    *freeHead = s;
    live[static_cast<size_t>(s)] = 0;
}

// Time units between emissions; a record set to none emits once a unit.
float Delay(const QVEmitter& e) {
    // The result is always above zero, which the emission loop depends on: it ends only because
    // each emission takes this much off the timer.
    return e.delay > 0.0f ? e.delay : 1.0f;
}

// v turned by the upper three rows of m.
D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    // The fourth row, the translation, is left out: a velocity is to be turned, not moved.
    return D3DXVECTOR3(v.x * m._11 + v.y * m._21 + v.z * m._31,
                       v.x * m._12 + v.y * m._22 + v.z * m._32,
                       v.x * m._13 + v.y * m._23 + v.z * m._33);
}

// A component of the spray's sideways speed: -spread .. spread.
float SprayComponent(float spread) {
    const int value = QV.math.GetRand();
    // Maps 0 to -spread and 32767 to +spread; with a spread of 3 that is -3 to 3.
    return static_cast<float>(value) / 32767.0f * 2.0f * spread - spread;
}

void SetColour(QVMaterial* m, float red, float green, float blue) {
    if (m) {
        // The material holds blue first and red third. The fourth value, alpha, is left for
        // UpdateParticle.
        m->diffuse[2] = red;
        m->diffuse[1] = green;
        m->diffuse[0] = blue;
    }
}

// The colour cycle at remaining life r: keys fall in time, key 0 first.
void CycleColour(const QVParticle& p, QVMaterial* m) {
    const float r = p.remainingLife;
    if (r <= 0.0f) {
        SetColour(m, 0.0f, 0.0f, 0.0f);
        return;
    }
    int32_t i = 0;
    // Stops at the first key whose time lies below r. With key times 10, 6, 2 and r = 7 that is
    // key 1, and the colour lies between keys 0 and 1.
    while (i < kColorKeys - 1 && !(p.keyTimes[i] < r)) {
        ++i;
    }
    // More life is left than key 0 asks for, and there is no earlier key to mix with.
    if (i == 0) {
        SetColour(m, p.redKeys[0], p.greenKeys[0], p.blueKeys[0]);
        return;
    }
    const float span = p.keyTimes[i - 1] - p.keyTimes[i];
    // The share of the earlier key: for r = 7 between 10 and 6 it is 1 / 4, so key 1 counts three
    // quarters. Two keys at the same time would divide by zero and use the later key alone.
    const float f = span != 0.0f ? (r - p.keyTimes[i]) / span : 0.0f;
    const auto mix = [&](const uint8_t* keys) { return keys[i - 1] * f + keys[i] * (1.0f - f); };
    SetColour(m, mix(p.redKeys), mix(p.greenKeys), mix(p.blueKeys));
}

} // namespace

QVParticleEngine::~QVParticleEngine() {
    FreeEmitters();
    FreeParticles();
}

void QVParticleEngine::AllocParticles(int32_t n) {
    Fill(&particlePool, &particleLive_, n, &freeParticleHead, &activeParticleHead);
    for (size_t i = 0; i < particlePool.size(); ++i) {
        // Gives each record its slot number even before first use; emitters get theirs only from
        // Start.
        particlePool[i]->index = static_cast<uint16_t>(i);
    }
}

void QVParticleEngine::AllocEmitters(int32_t n) {
    Fill(&emitterPool, &emitterLive_, n, &freeEmitterHead, &activeEmitterHead);
}

void QVParticleEngine::FreeParticles() {
    Empty(&particlePool, &particleLive_, &freeParticleHead, &activeParticleHead);
}

void QVParticleEngine::FreeEmitters() {
    Empty(&emitterPool, &emitterLive_, &freeEmitterHead, &activeEmitterHead);
}

// CreateEmitter looks up its types in this system, and animated particles store it. After the
// error for a null system the previous one stays in place.
void QVParticleEngine::SetActiveParticleSystem(QVParticleSystem* system) {
    if (!system) {
        QV.FatalError("Particle System not initialized in SetActiveParticleSystem", " ");
        return;
    }
    activeParticleSystem = system;
}

// type is a template that is copied whole, so it can be reused at once. When the pool is exhausted
// the particle is dropped without notice.
void QVParticleEngine::CreateParticle(const QVParticle* type, D3DXVECTOR3 position,
                                      D3DXVECTOR3 velocity) {
    if (!type) {
        return;
    }
    const int32_t s =
        Start(particlePool, particleLive_, *type, &freeParticleHead, &activeParticleHead);
    if (s < 0) {
        return;
    }
    QVParticle& p = *particlePool[static_cast<size_t>(s)];
    // These come after Start, because its copy of the template would overwrite them.
    p.position = position;
    p.velocity = velocity;
    p.alpha = p.startAlpha;
    p.scale = p.startScale;
    p.remainingLife = static_cast<float>(p.timeLimit);
    if (p.flags & QV_PARTICLE_ANIMATED) {
        p.frame = p.firstFrame;
        p.particleSystem = activeParticleSystem;
        p.frameTimer = 0.0f;
    }
}

void QVParticleEngine::RemoveParticle(uint16_t slot) {
    End(particlePool, particleLive_, slot, &freeParticleHead, &activeParticleHead);
}

void QVParticleEngine::UpdateParticles(float dt) {
    for (int32_t s = activeParticleHead; s >= 0;) {
        QVParticle* p = particlePool[static_cast<size_t>(s)];
        // Read before the update: a particle that dies is moved to the free list and its next link
        // then leads there. Particles started during the pass enter at the front and wait for the
        // next one.
        const int32_t next = p->next;
        UpdateParticle(p, dt);
        s = next;
    }
}

// Applies the effects chosen by the flags and then removes, draws or ages the particle. Death is
// only noted along the way, so the steps in between still run, and a dying particle is removed
// before it would be drawn.
void QVParticleEngine::UpdateParticle(QVParticle* p, float dt) {
    QVMaterial* m = p->entity ? p->entity->particleMaterial : nullptr;
    bool dead = false;
    if (p->flags & QV_PARTICLE_GRAVITY) {
        // Done before the movement, so the new speed already counts: from rest with gravity -10
        // and dt 0.5 the speed becomes -5 and the particle moves by -2.5.
        p->velocity.y += p->gravity * dt;
    }
    if (p->flags & QV_PARTICLE_DRAG) {
        const float k = p->drag * dt;
        p->velocity.x *= k;
        p->velocity.z *= k;
    }
    if (p->flags & QV_PARTICLE_MOVEMENT) {
        p->position += p->velocity * dt;
    }
    if (p->flags & QV_PARTICLE_SCALING) {
        p->scale += p->scaleRate * dt;
        dead = p->scale <= 0.0f;
    }
    // A negative delay counts as none: the frame loop would never end.
    if ((p->flags & QV_PARTICLE_ANIMATED) && p->frameDelay > 0.0f) {
        p->frameTimer += dt;
        // A long step can advance several frames: with 5 on the timer and a delay of 2 it takes
        // two and keeps 1. Passing the last frame restarts the animation, or ends the particle if
        // it does not loop.
        while (p->frameTimer >= p->frameDelay) {
            ++p->frame;
            p->frameTimer -= p->frameDelay;
            if (p->frame > p->lastFrame) {
                p->frame = p->firstFrame;
                dead = dead || !(p->flags & QV_PARTICLE_LOOPS);
            }
        }
    }
    if ((p->flags & QV_PARTICLE_COLLISION) && p->collisionProc) {
        // Called with the position already moved but before alpha and colour are updated.
        p->collisionProc(p);
    }
    if (p->flags & QV_PARTICLE_ALPHA) {
        p->alpha += p->alphaRate * dt;
        if (m) {
            m->diffuse[3] = p->alpha;
        }
        dead = dead || p->alpha <= 0.0f;
    }
    if (p->flags & QV_PARTICLE_COLOR_CYCLE) {
        CycleColour(*p, m);
    } else {
        // White on the same 0 to 255 scale as the colour keys, which are bytes.
        SetColour(m, 255.0f, 255.0f, 255.0f);
    }
    if (dead) {
        RemoveParticle(p->index);
        return;
    }
    if (p->entity) {
        // The entity is set up immediately before drawProc, so several particles can use one
        // entity in turn.
        p->entity->SetPosition(p->position);
        p->entity->SetScale(D3DXVECTOR3(p->scale, p->scale, p->scale));
        if (p->drawProc) {
            p->drawProc(p);
        }
    }
    // Such a particle has been drawn once by now and goes whatever its time limit says.
    if (p->flags & QV_PARTICLE_ONE_UPDATE) {
        RemoveParticle(p->index);
    } else if (p->flags & QV_PARTICLE_TIMED) {
        // Life is taken off after the colour cycle, so the first update sees the full time limit.
        // Particles without the timed flag do not age here.
        p->remainingLife -= dt;
        if (p->remainingLife <= 0.0f) {
            RemoveParticle(p->index);
        }
    }
}

// type is a number within the active particle system. Returns the slot, or -1 if there is no
// active system, no such type or no free slot.
int32_t QVParticleEngine::CreateEmitter(int32_t type, D3DXVECTOR3 position, D3DXVECTOR3 velocity,
                                        const D3DXMATRIX& orientation) {
    const QVEmitter* t = activeParticleSystem ? activeParticleSystem->EmitterType(type) : nullptr;
    if (!t) {
        return -1;
    }
    const int32_t s = Start(emitterPool, emitterLive_, *t, &freeEmitterHead, &activeEmitterHead);
    if (s < 0) {
        return -1;
    }
    QVEmitter& e = *emitterPool[static_cast<size_t>(s)];
    // All three locations start together, and like the settings below they must follow Start's
    // copy of the template.
    e.baseLocation = e.previousLocation = e.location = position;
    e.velocity = velocity;
    e.orientation = orientation;
    e.remainingTime = static_cast<float>(e.timeLimit);
    e.bounceCounter = e.bounceCount;
    e.emissionTimer = 0.0f;
    e.particleSystem = activeParticleSystem;
    // The emitter starts unattached; it follows a bone only once both the bone and the character
    // entity are set.
    e.bone = -1;
    e.characterEntity = nullptr;
    return s;
}

void QVParticleEngine::RemoveEmitter(uint16_t slot) {
    End(emitterPool, emitterLive_, slot, &freeEmitterHead, &activeEmitterHead);
}

void QVParticleEngine::UpdateEmitters(float dt) {
    for (int32_t s = activeEmitterHead; s >= 0;) {
        QVEmitter* e = emitterPool[static_cast<size_t>(s)];
        const int32_t next = e->next;
        // Advanced here at the top, so that the continue below and a removal at the end both leave
        // the walk on the right emitter.
        s = next;
        if (e->flags & QV_EMITTER_GRAVITY) {
            e->velocity.y += e->gravity * dt;
        }
        if (e->flags & QV_EMITTER_MOVEMENT) {
            e->previousLocation = e->location;
            if (e->bone >= 0 && e->characterEntity) {
                EmitterBoneLocation(e);
            } else {
                e->baseLocation += e->velocity;
                e->location = e->baseLocation;
            }
        }
        if ((e->flags & QV_EMITTER_COLLISION) && e->collisionProc) {
            e->collisionProc(e);
            // The callback may have removed the emitter. Its record still exists, but going on
            // would emit from a freed slot.
            if (!emitterLive_[e->index]) {
                continue;
            }
        }
        e->emissionTimer += dt;
        bool remove = false;
        // Makes up for long steps: with 5 on the timer and a delay of 2 it emits twice and carries
        // 1 over. A single burst stops after the first emission.
        while (e->emissionTimer >= Delay(*e) && !remove) {
            remove = Emit(e);
        }
        // The time limit is charged after emitting, so an emitter still emits in the update in
        // which it expires.
        if (!remove && (e->flags & QV_EMITTER_TIMED)) {
            e->remainingTime -= dt;
            remove = e->remainingTime <= 0.0f;
        }
        if (remove) {
            RemoveEmitter(e->index);
        }
    }
}

// One emission; true when the emitter is to go (single burst).
bool QVParticleEngine::Emit(QVEmitter* e) {
    if (e->flags & QV_EMITTER_ROTATION) {
        // The turn accumulates from emission to emission, and the offset is always taken from
        // baseLocation, so the emitter circles that point without drifting away.
        e->rotation = e->stepRotation * e->rotation;
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &e->rotationDistance, &e->rotation);
        e->location = e->baseLocation + turned;
    }
    e->emissionTimer -= Delay(*e);
    for (uint16_t i = 0; i < e->particlesPerEmission; ++i) {
        // Start and velocity are made anew for each particle, so the random parts differ within
        // one emission.
        D3DXVECTOR3 start = e->location;
        if (e->flags & QV_EMITTER_RANDOM_DISTANCE) {
            start += QV.math.GetRandomVector() * e->randomDistance;
        }
        D3DXVECTOR3 velocity(0.0f, 0.0f, 0.0f);
        // Random velocity takes precedence over spray; with neither flag the particle starts at
        // rest.
        if (e->flags & QV_EMITTER_RANDOM_VELOCITY) {
            velocity = QV.math.GetRandomVector() * e->randomVelocity;
        } else if (e->flags & QV_EMITTER_SPRAY) {
            const float a = SprayComponent(e->spraySpread);
            const float b = SprayComponent(e->spraySpread);
            // The spray runs along z in the emitter's own axes, with random sideways speed in x
            // and y, before the orientation turns it.
            const D3DXVECTOR3 spray(a, b, e->spraySpeed);
            velocity = Rotated(spray, e->orientation);
        }
        if (e->particleSystem) {
            // CreateParticle stores the active system in animated particles, so the emitter's own
            // must be in place first. It stays active after the emission.
            activeParticleSystem = e->particleSystem;
        }
        CreateParticle(e->particleType, start, velocity);
    }
    return (e->flags & QV_EMITTER_SINGLE_BURST) != 0;
}

// Tests only the range: a free slot also returns its record, with whatever it last held. The same
// holds for Particle.
QVEmitter* QVParticleEngine::Emitter(int32_t slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < emitterPool.size()
               ? emitterPool[static_cast<size_t>(slot)]
               : nullptr;
}

QVParticle* QVParticleEngine::Particle(int32_t slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < particlePool.size()
               ? particlePool[static_cast<size_t>(slot)]
               : nullptr;
}

// Counts the flags over the whole pool, so the cost grows with the pool's size and not with the
// number alive.
int32_t QVParticleEngine::LiveParticles() const {
    return static_cast<int32_t>(std::count(particleLive_.begin(), particleLive_.end(), 1));
}

int32_t QVParticleEngine::LiveEmitters() const {
    return static_cast<int32_t>(std::count(emitterLive_.begin(), emitterLive_.end(), 1));
}

} // namespace Quorvane
