// Particle systems: templates of particle types and emitter types with the
// materials, sprite objects and entities particles are drawn with. The
// particle engine copies a template into a pool slot when an effect starts;
// the same records then hold the live particle or emitter.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane {

// Declares the records for particles and emitters and the particle system that holds their
// templates. Setters fill a template and raise bits in its flags word. Both records also carry
// running state, such as timers, position and list links, since a template is copied whole into a
// pool slot. A particle system owns its type records but only refers to the materials, objects and
// entities they are drawn with. An emitter template points to the particle type it emits, so it
// depends on the system that owns that type.
class QVEntity;
class QVMaterial;
class QVObject;
class QVParticleSystem;
class QVCharacterEntity;
class QVParticle;
class QVEmitter;

using QVParticleProc = void (*)(QVParticle*);
using QVEmitterProc = void (*)(QVEmitter*);

// Single bits, so that a particle can combine them in its flags word; a new flag needs a bit not
// yet taken.
enum QVParticleFlag : uint32_t {
    QV_PARTICLE_MOVEMENT = 0x1,
    QV_PARTICLE_GRAVITY = 0x2,
    QV_PARTICLE_ALPHA = 0x4,
    QV_PARTICLE_ONE_UPDATE = 0x8,
    QV_PARTICLE_TIMED = 0x10,
    QV_PARTICLE_ANIMATED = 0x20,
    QV_PARTICLE_LOOPS = 0x40,
    QV_PARTICLE_SCALING = 0x80,
    QV_PARTICLE_DRAG = 0x100,
    QV_PARTICLE_COLLISION = 0x200,
    QV_PARTICLE_COLOR_CYCLE = 0x400,
};

// A separate set from the particle flags: the same bit can mean something else, as 0x2 is rotation
// here and gravity there.
enum QVEmitterFlag : uint32_t {
    QV_EMITTER_MOVEMENT = 0x1,
    QV_EMITTER_ROTATION = 0x2,
    QV_EMITTER_GRAVITY = 0x4,
    QV_EMITTER_COLLISION = 0x8,
    QV_EMITTER_RANDOM_DISTANCE = 0x80,
    QV_EMITTER_RANDOM_VELOCITY = 0x100,
    QV_EMITTER_SINGLE_BURST = 0x200,
    QV_EMITTER_TIMED = 0x400,
    QV_EMITTER_BOUNCE = 0x800,
    QV_EMITTER_SPRAY = 0x1000,
};

// Sizes the four key arrays and is also the limit SetColor checks, so the two stay in step when it
// changes.
inline constexpr int32_t kColorKeys = 8;

class QVParticle {
public:
    // Any nonzero value switches movement on; 0 leaves the flag as it is and does not switch it
    // off.
    void SetMovement(int32_t on);
    void SetGravity(float value);
    void SetDrag(float value);
    void SetAlpha(float start, float rate);
    // Only raises the color cycle flag. The colors themselves come from SetColor, which does not
    // raise it.
    void SetColorCycle(int32_t unused);
    // Key 0 to 7; other keys change nothing.
    void SetColor(int32_t key, uint8_t red, uint8_t green, uint8_t blue, float time);
    // 2 or more: lives that many time units; less: one update.
    void SetTimeLimit(int32_t n);
    void SetAnimation(uint16_t first, uint16_t last, float delay, int32_t loop);
    void SetScale(float start, float rate);
    // Sets the entity alone; drawProc has to be set separately, as the script reader does.
    void SetEntity(QVEntity* drawnBy) { entity = drawnBy; }
    void SetCollisionProc(QVParticleProc procedure);

    float alphaRate = 0.0f;
    QVParticleProc collisionProc = nullptr;
    uint8_t blueKeys[kColorKeys] = {};
    uint8_t greenKeys[kColorKeys] = {};
    uint8_t redKeys[kColorKeys] = {};
    float keyTimes[kColorKeys] = {};
    float alpha = 0.0f;
    // An index into the objects of particleSystem, not a frame inside one object.
    uint16_t frame = 0;
    float scale = 1.0f;
    float drag = 0.0f;
    QVParticleProc drawProc = nullptr;
    uint16_t lastFrame = 0;
    QVEntity* entity = nullptr;
    uint32_t flags = 0;
    float gravity = 0.0f;
    uint16_t index = 0;
    float startAlpha = 0.0f;
    float startScale = 1.0f;
    float reserved[3] = {};
    // Signed and wider than index, so it can hold every slot number and also -1, the value the
    // engine's list heads start with.
    int32_t next = 0;
    D3DXVECTOR3 position;
    // Stays 0 unless SetTimeLimit gets 2 or more; the flags tell whether a limit applies.
    int16_t timeLimit = 0;
    float frameDelay = 0.0f;
    int32_t reservedWord = 0;
    // ParticleDraw finds the animation frames through this pointer; while it is null, the entity
    // keeps its current object.
    QVParticleSystem* particleSystem = nullptr;
    int32_t previous = 0;
    float scaleRate = 0.0f;
    uint16_t firstFrame = 0;
    float remainingLife = 0.0f;
    float frameTimer = 0.0f;
    D3DXVECTOR3 velocity;
};

class QVEmitter {
public:
    // Starts the three matrices as identity, so an emitter that never gets SetRotation has no turn
    // in them.
    QVEmitter();

    void SetMovement(bool on);
    void SetGravity(float value);
    void SetCollisionProc(QVEmitterProc procedure);
    void SetSpawnProc(QVEmitterProc procedure) { spawnProc = procedure; }
    // Adds the given bits to the shared flags word unchecked, so they must be QVEmitterFlag
    // values.
    void SetCollisionAction(uint32_t bits) { flags |= bits; }
    void SetRandomDistance(float value);
    void SetRandomVelocity(float value);
    void SetTimeLimit(int32_t n);
    void SetBounceParameters(D3DXVECTOR3 vector, int16_t count);
    void SetDelay(int16_t d);
    void SetNumParticles(uint16_t n) { particlesPerEmission = n; }
    // Particle type k of the active particle system; none when k is not one.
    void SetParticleType(int32_t k);
    void SetRotation(const D3DXMATRIX& base, const D3DXMATRIX& step, D3DXVECTOR3 distance);
    void SetSpray(D3DXVECTOR3 angles, float spread, float speed);

    D3DXMATRIX stepRotation;
    // Together with characterEntity and boneOffset this is plain data without a setter, so code
    // that uses it writes the fields directly.
    int32_t bone = 0;
    int16_t bounceCounter = 0;
    D3DXVECTOR3 bounceVector;
    QVCharacterEntity* characterEntity = nullptr;
    QVEmitterProc collisionProc = nullptr;
    D3DXMATRIX rotation;
    D3DXVECTOR3 rotationDistance;
    uint32_t flags = 0;
    float gravity = 0.0f;
    uint16_t index = 0;
    D3DXVECTOR3 previousLocation;
    int32_t next = -1;
    D3DXVECTOR3 location;
    int16_t bounceCount = 0;
    float randomDistance = 0.0f;
    float randomVelocity = 0.0f;
    int16_t timeLimit = 0;
    // The default equals the lowest value SetDelay can store.
    float delay = 1.0f;
    uint16_t particlesPerEmission = 1;
    D3DXVECTOR3 boneOffset;
    D3DXVECTOR3 baseLocation;
    QVParticleSystem* particleSystem = nullptr;
    // Not owned: it points into a particle system's type list and is invalid once that system is
    // destroyed.
    QVParticle* particleType = nullptr;
    int32_t previous = -1;
    D3DXMATRIX orientation;
    QVEmitterProc spawnProc = nullptr;
    D3DXVECTOR3 sprayAngles;
    float spraySpread = 0.0f;
    float spraySpeed = 0.0f;
    float remainingTime = 0.0f;
    float emissionTimer = 0.0f;
    D3DXVECTOR3 velocity;
};

// Deletes its particle and emitter types when destroyed, so nothing else may delete them. Objects
// and entities are addressed by position, so entries should be appended and not reordered.
class QVParticleSystem : public QVEngineResource {
public:
    QVParticleSystem() = default;
    ~QVParticleSystem() override;

    QVParticle* AllocateParticleType();
    QVEmitter* AllocateEmitterType();
    void AddMaterial(QVMaterial* material) { materials.push_back(material); }
    void AddObject(QVObject* object) { objects.push_back(object); }
    void AddEntity(QVEntity* entity) { entities.push_back(entity); }
    // The type at that index, or null.
    QVParticle* ParticleType(int32_t k) const;
    QVEmitter* EmitterType(int32_t k) const;

    std::vector<QVEmitter*> emitterTypes;
    // Can contain null, because the script reader appends a missing entity to keep the numbering;
    // ParticleDraw returns early for a particle without one.
    std::vector<QVEntity*> entities;
    std::vector<QVMaterial*> materials;
    // Holds sprites and loaded models in one numbering, and may contain null as well.
    std::vector<QVObject*> objects;
    std::vector<QVParticle*> particleTypes;
};

// Draws a particle with its type's entity: the animation frame's object, the
// particle's alpha, then Transform and Render.
void ParticleDraw(QVParticle* particle);

} // namespace Quorvane
