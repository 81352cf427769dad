// Software skinning and the particle update against bare loops of the same
// arithmetic on flat arrays (the baselines): the ratios of the paired times
// are what the engine's records and bookkeeping cost.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVParticleEngine.h"
#include "engine/scene/QVSceneMath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Quorvane;

// Skin holds one set of mesh, bones and influences, built on first use and shared by both skinning
// benchmarks. The engine reads it through linked records, from segment to vertex to influence; the
// bare loop first copies the same numbers into flat arrays, outside the timed part. The particle
// pair likewise starts from the same positions and velocities and uses the same step. The
// benchmarks report items per second, vertices or particles, so the two sides of a pair compare
// directly.
constexpr int32_t kVertices = 5000;
// This is both the number of bones and the influences per vertex. The weight of 0.25 below depends
// on it: four of them add up to 1.
constexpr int32_t kInfluences = 4;
constexpr int32_t kParticles = 10000;

// A mesh of 5000 vertices, each moved by four of four bones.
struct Skin {
    Skin() {
        QV.log.logSwitch = 0;
        mesh = static_cast<QVObject*>(QV.CreateResource("bench-skin", QV_RESOURCE_OBJECT));
        QVSegment* segment = mesh->AddSegment("skin");
        segment->vertexCount = kVertices;
        segment->vertices = AllocArray<QV_VERTEX>(kVertices);
        bonesObject = static_cast<QVObject*>(QV.CreateResource("bench-bones", QV_RESOURCE_OBJECT));
        // The bones become segments before the entity is created from the object, because the
        // entity's segmentTransforms are indexed by bone below.
        for (int32_t b = 0; b < kInfluences; ++b) {
            bonesObject->AddSegment("bone" + std::to_string(b));
        }
        bones = QV.CreateEntity(bonesObject, "bench-bones");
        for (int32_t b = 0; b < kInfluences; ++b) {
            // Matrices act on row vectors here, so the product turns first and then moves. Bone 2,
            // for example, has a first angle of 20 and a shift of 2 along x. The copy in matrices
            // gives the bare loop the same numbers.
            matrices[b] = scene::YawPitchRoll(D3DXVECTOR3(10.0f * b, 5.0f, 0)) *
                          scene::Translation(D3DXVECTOR3(1.0f * b, 0, 0));
            bones->segmentTransforms[b].worldMatrix = matrices[b];
        }
        // Both vectors get their full size before addresses are taken below; growing influences
        // later could move its storage and leave the pointers in vertices dangling.
        influences.resize(kVertices * kInfluences);
        vertices.resize(kVertices);
        for (int32_t v = 0; v < kVertices; ++v) {
            for (int32_t i = 0; i < kInfluences; ++i) {
                // Vertex 10 with influence 2 lands at index 42: bone 2, offset (1, 2, 2), weight
                // 0.25.
                influences[v * kInfluences + i] = {i, {0.1f * v, 1.0f * i, 2.0f}, 0.25f};
            }
            vertices[v] = {kInfluences, &influences[v * kInfluences]};
        }
        // This points at the object's own segmentWeights, so a copied Skin would still refer to
        // the first one; the single static instance avoids that.
        weights = {1, &segmentWeights, 0, nullptr};
    }
    QVObject* mesh = nullptr;
    QVObject* bonesObject = nullptr;
    QVEntity* bones = nullptr;
    D3DXMATRIX matrices[kInfluences];
    std::vector<QV_INFLUENCE> influences;
    std::vector<QV_VERTEX_INFO> vertices;
    QV_SEGMENT_WEIGHTS segmentWeights{kVertices, nullptr};
    QV_DEFORMED_MESH weights{};
};

Skin& TheSkin() {
    static Skin skin;
    // The constructor leaves this pointer null, so skinning has to get its data through this
    // function.
    skin.segmentWeights.vertices = skin.vertices.data();
    return skin;
}

void BM_DeformMesh(benchmark::State& state) {
    Skin& skin = TheSkin();
    for (auto _ : state) {
        QVCharacter::DeformMesh(skin.mesh, skin.bones, &skin.weights, true);
        benchmark::DoNotOptimize(skin.mesh->GetSegment(0)->vertices);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_DeformMesh);

// The baseline: the same weighted sum of transformed offsets on flat arrays.
void BM_DeformMeshBareLoop(benchmark::State& state) {
    const Skin& skin = TheSkin();
    std::vector<int32_t> bone(kVertices * kInfluences);
    std::vector<float> offset(kVertices * kInfluences * 3), weight(kVertices * kInfluences);
    // One index serves all three arrays, with offsets three floats apart: influence 42 has its
    // offset at 126 to 128.
    for (size_t i = 0; i < bone.size(); ++i) {
        bone[i] = skin.influences[i].bone;
        weight[i] = skin.influences[i].weight;
        for (int32_t k = 0; k < 3; ++k) {
            offset[i * 3 + k] = skin.influences[i].offset[k];
        }
    }
    std::vector<float> out(kVertices * 3);
    for (auto _ : state) {
        for (int32_t v = 0; v < kVertices; ++v) {
            float p[3] = {0, 0, 0};
            for (int32_t i = v * kInfluences; i < (v + 1) * kInfluences; ++i) {
                const D3DXMATRIX& m = skin.matrices[bone[i]];
                const float* o = &offset[i * 3];
                // The offset counts as a row vector with a fourth component of 1, which is why _41
                // to _44 are added unscaled.
                const float x = o[0] * m._11 + o[1] * m._21 + o[2] * m._31 + m._41;
                const float y = o[0] * m._12 + o[1] * m._22 + o[2] * m._32 + m._42;
                const float z = o[0] * m._13 + o[1] * m._23 + o[2] * m._33 + m._43;
                const float w = o[0] * m._14 + o[1] * m._24 + o[2] * m._34 + m._44;
                // For a turn and a shift w is 1, so the division leaves the value alone but keeps
                // its cost in the baseline.
                p[0] += x / w * weight[i];
                p[1] += y / w * weight[i];
                p[2] += z / w * weight[i];
            }
            out[v * 3] = p[0];
            out[v * 3 + 1] = p[1];
            out[v * 3 + 2] = p[2];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_DeformMeshBareLoop);

constexpr float kStep = 0.001f;

void BM_UpdateParticles(benchmark::State& state) {
    QVParticleEngine& engine = QV.particleEngine;
    // The particle pool belongs to the global QV and the library may call this function several
    // times, so each call starts from an empty pool of kParticles.
    engine.FreeParticles();
    engine.AllocParticles(kParticles);
    // A local passed by address to CreateParticle; the particles are freed at the end of the
    // function, before it goes out of scope.
    QVParticle type;
    type.SetMovement(1);
    type.SetGravity(-9.8f);
    type.SetTimeLimit(30000);
    for (int32_t i = 0; i < kParticles; ++i) {
        engine.CreateParticle(&type, D3DXVECTOR3(1.0f * i, 0, 0), D3DXVECTOR3(0, 1, 0));
    }
    for (auto _ : state) {
        engine.UpdateParticles(kStep);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    engine.FreeParticles();
}
BENCHMARK(BM_UpdateParticles);

// The baseline: gravity, movement and the life count on flat arrays.
void BM_UpdateParticlesBareLoop(benchmark::State& state) {
    // Positions and velocities start at zero, so the loop below fills in just the x position and
    // the upward velocity.
    std::vector<float> position(kParticles * 3), velocity(kParticles * 3), life(kParticles, 30000);
    for (int32_t i = 0; i < kParticles; ++i) {
        position[i * 3] = 1.0f * i;
        velocity[i * 3 + 1] = 1.0f;
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < kParticles; ++i) {
            // Velocity changes before position, so the new speed already counts in this step: the
            // first one gives 1 - 0.0098 = 0.9902 and moves y by 0.0009902.
            velocity[i * 3 + 1] += -9.8f * kStep;
            for (int32_t k = 0; k < 3; ++k) {
                position[i * 3 + k] += velocity[i * 3 + k] * kStep;
            }
            life[i] -= kStep;
        }
        benchmark::DoNotOptimize(position.data());
        // Nothing else reads life, so without this the compiler could drop the countdown from the
        // baseline.
        benchmark::DoNotOptimize(life.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_UpdateParticlesBareLoop);

} // namespace
