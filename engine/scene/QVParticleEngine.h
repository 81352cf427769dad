// The particle engine: fixed pools of live particles and emitters, each kept
// as a free list and an active list through the records' slot numbers.
// Starting an effect copies a template of the active particle system into a
// free slot; updates walk the active lists; a full pool refuses new effects.
#pragma once

#include "engine/scene/QVParticleSystem.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <vector>

namespace Quorvane {

// A pool holds at most this many records (slot numbers are 16 bits).
inline constexpr int32_t kMaxPoolRecords = 65535;

class QVParticleEngine {
public:
    QVParticleEngine() = default;
    ~QVParticleEngine();
    QVParticleEngine(const QVParticleEngine&) = delete;
    QVParticleEngine& operator=(const QVParticleEngine&) = delete;

    // Fill an empty pool with n free records (capped at kMaxPoolRecords);
    // a count below 1 or a pool already filled does nothing.
    void AllocParticles(int32_t n);
    void AllocEmitters(int32_t n);
    void FreeParticles();
    void FreeEmitters();
    void SetActiveParticleSystem(QVParticleSystem* system);

    // Starts a particle of that type; nothing without a type or a free slot.
    void CreateParticle(const QVParticle* type, D3DXVECTOR3 position, D3DXVECTOR3 velocity);
    // Ends a live record; a free or outside slot does nothing.
    void RemoveParticle(uint16_t slot);
    void UpdateParticles(float dt);
    // The slot of the new live emitter of the active system's type k, or -1
    // (no active system, no such type or no free slot).
    int32_t CreateEmitter(int32_t type, D3DXVECTOR3 position, D3DXVECTOR3 velocity,
                          const D3DXMATRIX& orientation);
    void RemoveEmitter(uint16_t slot);
    void UpdateEmitters(float dt);
    void EmitterBoneLocation(QVEmitter* emitter);

    QVEmitter* Emitter(int32_t slot) const;
    QVParticle* Particle(int32_t slot) const;
    int32_t LiveParticles() const;
    int32_t LiveEmitters() const;

    QVParticleSystem* activeParticleSystem = nullptr;
    std::vector<QVEmitter*> emitterPool;
    std::vector<QVParticle*> particlePool;
    int32_t freeParticleHead = -1;
    int32_t freeEmitterHead = -1;
    int32_t activeParticleHead = -1;
    int32_t activeEmitterHead = -1;

private:
    // Per slot: whether the record is on the active list.
    std::vector<uint8_t> particleLive_;
    std::vector<uint8_t> emitterLive_;

    void UpdateParticle(QVParticle* p, float dt);
    bool Emit(QVEmitter* e);
};

} // namespace Quorvane
