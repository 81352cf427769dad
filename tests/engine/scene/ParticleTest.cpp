// Particle pools, particle and emitter updates, and the particle-type script.
#include "tests/engine/scene/CharacterFixture.h"

#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"

namespace scenetest {
namespace {

// Gives each test an empty particle system made active in the engine. Tests add types to it and
// size the pools themselves, because slot numbers and refusals depend on the pool size.
class ParticleTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // The base SetUp has to run first, since the resource is created through the global QV.
        system =
            static_cast<QVParticleSystem*>(QV.CreateResource("sparks", QV_RESOURCE_PARTICLESYSTEM));
        engine.SetActiveParticleSystem(system);
    }

    // The particles' positions in the order of the active list.
    std::vector<int32_t> Live() const {
        std::vector<int32_t> slots;
        // A negative index ends the list. New particles are linked in at the head, so the newest
        // slot comes first.
        for (int32_t s = engine.activeParticleHead; s >= 0; s = engine.Particle(s)->next) {
            slots.push_back(s);
        }
        return slots;
    }

    QVParticleEngine& engine = QV.particleEngine;
    QVParticleSystem* system = nullptr;
};

// Two slots serve three requests: slots 0 and 1 are taken, the third request finds the free list
// at -1 and is dropped. Freeing slot 0 makes it the next one handed out, and it then leads the
// active list.
TEST_F(ParticleTest, FullPoolRefusesAndReusesFreedSlots) {
    engine.AllocParticles(2);
    QVParticle* type = system->AllocateParticleType();
    type->SetTimeLimit(1);
    for (int i = 0; i < 3; ++i) {
        engine.CreateParticle(type, D3DXVECTOR3(static_cast<float>(i), 0, 0), {});
    }
    EXPECT_EQ(Live(), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(engine.freeParticleHead, -1);
    engine.RemoveParticle(0);
    engine.CreateParticle(type, D3DXVECTOR3(7, 0, 0), {});
    EXPECT_EQ(Live(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(engine.Particle(0)->position.x, 7.0f);
    // One update ends particles of time limit 1.
    engine.UpdateParticles(1.0f);
    EXPECT_EQ(engine.LiveParticles(), 0);
}

// With slot 0 in use the free list runs 1, 2, -1. Removing a slot that is already free, or a
// number outside the pool, must not relink it.
TEST_F(ParticleTest, RemovingFreeOrOutsideSlotsChangesNothing) {
    engine.AllocParticles(3);
    QVParticle* type = system->AllocateParticleType();
    engine.CreateParticle(type, {}, {});
    engine.RemoveParticle(1);
    engine.RemoveParticle(2);
    engine.RemoveParticle(500);
    EXPECT_EQ(Live(), std::vector<int32_t>{0});
    EXPECT_EQ(engine.freeParticleHead, 1);
    engine.RemoveParticle(0);
    // A second removal that relinked slot 0 would make it point at itself; its next index staying
    // 1 rules that out.
    engine.RemoveParticle(0);
    EXPECT_EQ(engine.LiveParticles(), 0);
    EXPECT_EQ(engine.Particle(0)->next, 1);
    EXPECT_EQ(engine.Particle(2)->next, -1);
}

// Zero and negative counts leave a pool empty, and 70000 is cut to 65535. A later, smaller request
// does not shrink the pool, and a null type creates no particle.
TEST_F(ParticleTest, PoolCountsAreBounded) {
    engine.AllocParticles(0);
    engine.AllocEmitters(-3);
    EXPECT_TRUE(engine.particlePool.empty());
    EXPECT_TRUE(engine.emitterPool.empty());
    engine.AllocParticles(70000);
    EXPECT_EQ(engine.particlePool.size(), 65535u);
    engine.AllocParticles(5);
    EXPECT_EQ(engine.particlePool.size(), 65535u);
    engine.CreateParticle(nullptr, {}, {});
    EXPECT_EQ(engine.LiveParticles(), 0);
}

TEST_F(ParticleTest, MovementGravityAndDrag) {
    engine.AllocParticles(4);
    QVParticle* type = system->AllocateParticleType();
    type->SetMovement(1);
    type->SetGravity(-10.0f);
    engine.CreateParticle(type, {}, {});
    engine.UpdateParticles(0.5f);
    // Velocity is updated before position: -10 * 0.5 gives a speed of -5, and -5 * 0.5 moves the
    // particle to -2.5. The other order would leave it at 0 after this first update.
    EXPECT_FLOAT_EQ(engine.Particle(0)->position.y, -2.5f);

    QVParticle* dragged = system->AllocateParticleType();
    dragged->SetDrag(0.5f);
    engine.CreateParticle(dragged, {}, D3DXVECTOR3(4, 4, 4));
    engine.UpdateParticles(2.0f);
    // The expected values fit a factor of drag times elapsed time on x and z: 0.5 * 2 keeps 4, and
    // 0.5 * 1 in the next update gives 2. The y component is not dragged.
    EXPECT_EQ(engine.Particle(1)->velocity, D3DXVECTOR3(4, 4, 4));
    engine.UpdateParticles(1.0f);
    EXPECT_EQ(engine.Particle(1)->velocity, D3DXVECTOR3(2, 4, 2));
}

TEST_F(ParticleTest, ColourKeysFadeWithRemainingLife) {
    engine.AllocParticles(1);
    QVMaterial* material = Material("spark", 69);
    QVEntity* entity = QV.CreateEntity(QV.AllocSprite(material), "particle");
    entity->particleMaterial = material;
    QVParticle* type = system->AllocateParticleType();
    type->SetEntity(entity);
    type->SetColorCycle(0);
    type->SetTimeLimit(10);
    // Key times are in remaining life, so key 0 at 10 is the start and key 1 at 0 the end. Key 8
    // must have no effect on the result.
    type->SetColor(0, 200, 100, 0, 10.0f);
    type->SetColor(1, 0, 50, 100, 0.0f);
    type->SetColor(8, 1, 1, 1, 99.0f);
    engine.CreateParticle(type, {}, {});
    engine.Particle(0)->remainingLife = 5.0f;
    engine.UpdateParticles(1.0f);
    // Halfway between the keys, red is 100, green 75 and blue 50, stored in diffuse as blue,
    // green, red. The colour is taken at life 5, before the update lowers it to 4.
    EXPECT_FLOAT_EQ(material->diffuse[2], 100.0f);
    EXPECT_FLOAT_EQ(material->diffuse[1], 75.0f);
    EXPECT_FLOAT_EQ(material->diffuse[0], 50.0f);
    EXPECT_FLOAT_EQ(engine.Particle(0)->remainingLife, 4.0f);
}

TEST_F(ParticleTest, AnimationFramesLoopOrEnd) {
    engine.AllocParticles(2);
    QVParticle* looping = system->AllocateParticleType();
    looping->SetAnimation(2, 4, 1.0f, 1);
    QVParticle* once = system->AllocateParticleType();
    once->SetAnimation(0, 1, 1.0f, 0);
    engine.CreateParticle(looping, {}, {});
    engine.CreateParticle(once, {}, {});
    // At one frame per unit of time, 2.5 makes two steps. The looping particle goes from frame 2
    // to 4, while the other runs past its last frame 1 and is removed. One more step wraps the
    // first back to 2.
    engine.UpdateParticles(2.5f);
    EXPECT_EQ(engine.Particle(0)->frame, 4);
    EXPECT_EQ(engine.Particle(1)->frame, 0);
    EXPECT_EQ(engine.LiveParticles(), 1);
    engine.UpdateParticles(1.0f);
    EXPECT_EQ(engine.Particle(0)->frame, 2);
    // A negative delay counts as none.
    looping->frameDelay = -1.0f;
    engine.CreateParticle(looping, {}, {});
    engine.UpdateParticles(5.0f);
    // The newest particle heads the active list, so this finds it without knowing its slot.
    EXPECT_EQ(engine.Particle(engine.activeParticleHead)->frame, 2);
}

TEST_F(ParticleTest, EmitterEmitsPerDelayAndSingleBurstsGo) {
    engine.AllocParticles(16);
    engine.AllocEmitters(2);
    QVParticle* type = system->AllocateParticleType();
    QVEmitter* steady = system->AllocateEmitterType();
    steady->particleType = type;
    QVEmitter* burst = system->AllocateEmitterType();
    burst->particleType = type;
    burst->SetNumParticles(4);
    burst->SetTimeLimit(1);
    // The first argument picks the emitter type by its order in the active system: 0 is steady, 1
    // is burst.
    const int32_t slot = engine.CreateEmitter(0, D3DXVECTOR3(1, 2, 3), {}, scene::Identity());
    ASSERT_EQ(slot, 0);
    // With a delay of 1, an update of 3.5 emits three times and carries 0.5 over to the next
    // update.
    engine.UpdateEmitters(3.5f);
    EXPECT_EQ(engine.LiveParticles(), 3);
    EXPECT_FLOAT_EQ(engine.Emitter(slot)->emissionTimer, 0.5f);
    EXPECT_EQ(engine.Particle(0)->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(engine.CreateEmitter(1, {}, {}, scene::Identity()), 1);
    // Both emitter slots are taken by now, so creation answers -1.
    EXPECT_EQ(engine.CreateEmitter(0, {}, {}, scene::Identity()), -1);
    EXPECT_EQ(engine.CreateEmitter(9, {}, {}, scene::Identity()), -1);
    engine.UpdateEmitters(1.0f);
    // The steady emitter reaches 0.5 + 1.0 and emits once more, and the burst gives its 4
    // particles at once. Its time limit of 1 then removes it, leaving one emitter.
    EXPECT_EQ(engine.LiveParticles(), 3 + 1 + 4);
    EXPECT_EQ(engine.LiveEmitters(), 1);
}

TEST_F(ParticleTest, ParticleScriptKeywords) {
    Library lib = Skinned("k");
    // Some lines are wrong on purpose: colour key 8, material 5, particle type 7 and the delays 0
    // and -4. The checks below show that loading goes on and that valid values survive them.
    lib.Text("sparks.par",
             "PARTICLE_NUMBER 0\nMAX_EMITTER_TYPES 2\nPARTICLE_MATERIAL_ENTITY 0\n"
             "PARTICLE_MATERIAL_METHOD 70\nPARTICLE_MATERIAL_TEXTURE spark.tga\n"
             "PARTICLE_NUMBER 0\nPARTICLE_ALPHA 255 -10\nPARTICLE_TIME_LIMIT 2\n"
             "PARTICLE_COLOR 8 1 2 3 4\nPARTICLE_COLOR 1 10 20 30 4.5\nPARTICLE_MATERIAL 5\n"
             "PARTICLE_MATERIAL 0\nPARTICLE_NUMBER 1\nPARTICLE_TIME_LIMIT 1\n"
             "EMITTER_NUMBER 0\nEMITTER_DELAY 0\nEMITTER_BOUNCE 0.5 3\n"
             "EMITTER_PARTICLE_TYPE 1\nEMITTER_PARTICLE_TYPE 7\nEMITTER_ROTATION_DISTANCE 1 0 0\n"
             "EMITTER_NUMBER 1\nEMITTER_DELAY -4\nEMITTER_SPRAY 0 90 0 2 3\n\n");
    QVCharacter* type = Load(lib, "k");
    ASSERT_NE(type, nullptr) << (Fatals().empty() ? "" : Fatals()[0].first);
    QVParticleSystem* sparks = type->Layer(0)->particleSystem;
    ASSERT_NE(sparks, nullptr);
    // Loading makes the script's system the active one in place of the fixture's.
    EXPECT_EQ(engine.activeParticleSystem, sparks);
    ASSERT_EQ(sparks->particleTypes.size(), 2u);
    ASSERT_EQ(sparks->entities.size(), 1u);
    EXPECT_EQ(sparks->materials[0]->renderMethod, 70);
    const QVParticle& first = *sparks->particleTypes[0];
    EXPECT_EQ(first.startAlpha, 255.0f);
    EXPECT_EQ(first.alphaRate, -10.0f);
    EXPECT_EQ(first.timeLimit, 2);
    EXPECT_EQ(first.flags, QV_PARTICLE_ALPHA | QV_PARTICLE_TIMED);
    EXPECT_EQ(first.redKeys[1], 10);
    EXPECT_EQ(first.keyTimes[1], 4.5f);
    EXPECT_EQ(first.entity, sparks->entities[0]);
    EXPECT_EQ(first.entity->particleMaterial, sparks->materials[0]);
    // A time limit of 1 sets its own flag instead of the timed flag that the limit of 2 sets
    // above.
    EXPECT_EQ(sparks->particleTypes[1]->flags, QV_PARTICLE_ONE_UPDATE);
    const QVEmitter& e = *sparks->emitterTypes[0];
    EXPECT_EQ(e.delay, 1.0f);
    // The bounce factor goes into y only; x and z stay 1.
    EXPECT_EQ(e.bounceVector, D3DXVECTOR3(1.0f, 0.5f, 1.0f));
    EXPECT_EQ(e.bounceCount, 3);
    // The later request for type 7 left the earlier choice of type 1 in place.
    EXPECT_EQ(e.particleType, sparks->particleTypes[1]);
    // The base and angular matrices were never given: zero.
    EXPECT_EQ(e.rotation._11, 0.0f);
    EXPECT_EQ(sparks->emitterTypes[1]->delay, 1.0f);
    EXPECT_EQ(sparks->emitterTypes[1]->spraySpeed, 3.0f);
}

TEST_F(ParticleTest, ScriptWhoseSystemLineIsLastIsRefused) {
    Library lib = Skinned("k");
    lib.Text("sparks.par", "PARTICLE_NUMBER 0\nMAX_EMITTER_TYPES 1");
    EXPECT_EQ(Load(lib, "k"), nullptr);
    EXPECT_TRUE(Fatal("Particle System file parsed incorrectly.  Try adding a blank line to the "
                      "end."));
}

TEST_F(ParticleTest, DrawnParticlesPlaceTheirEntity) {
    engine.AllocParticles(2);
    QVMaterial* material = Material("spark", 69);
    QVEntity* entity = QV.CreateEntity(QV.AllocSprite(material), "particle");
    entity->particleMaterial = material;
    QVParticle* type = system->AllocateParticleType();
    type->SetEntity(entity);
    // The draw procedure carries the particle's position, scale and alpha over to the entity and
    // its material, which belong to the type and not to the particle.
    type->drawProc = ParticleDraw;
    type->SetScale(2.0f, 0.0f);
    type->SetAlpha(100.0f, -10.0f);
    engine.CreateParticle(type, D3DXVECTOR3(3, 4, 5), {});
    engine.UpdateParticles(1.0f);
    EXPECT_EQ(entity->transform.position, D3DXVECTOR3(3, 4, 5));
    EXPECT_EQ(entity->transform.scale, D3DXVECTOR3(2, 2, 2));
    // The alpha rate is applied before drawing: 100 - 10 * 1 gives 90.
    EXPECT_FLOAT_EQ(material->diffuse[3], 90.0f);
    EXPECT_EQ(engine.LiveParticles(), 1);
}

} // namespace
} // namespace scenetest
