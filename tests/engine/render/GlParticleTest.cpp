// Particles on the OpenGL device: each live particle is drawn as its type's
// textured sprite where it stands.
#include "GlPipelineFixture.h"

#include "engine/core/QVViewport.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVParticleEngine.h"

namespace {

using namespace Quorvane;

// Spawns two particles of one type at opposite sides of the world's origin and checks that red
// shows left and right on the screen but not between. SetUp gives the hub a viewport, an active
// camera and a pool of four particles, and RedSpark builds the sprite and the type. Creating,
// updating and the alpha pass must run in that order before the pixels are read.
constexpr D3DCOLOR kGlParticleOpaqueRed = 0xFFFF0000;

class GlParticleTest : public GlHubPipelineTest {
protected:
    void SetUp() override {
        // A failed ASSERT only leaves the function it stands in; this wrapper stops SetUp too,
        // before it goes on without a device.
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        QV.attachmentMatrix = QV.sceneMatrix = Identity();
        // The corners are inclusive, so the last column and row are kSize - 1.
        view.Open(0, 0, kSize - 1, kSize - 1);
        QV.activeViewport = &view;
        auto* camera = static_cast<QVCamera*>(QV.CreateResource("eye", QV_RESOURCE_CAMERA));
        // The camera looks along positive z at the origin, so world x of -60 falls left of the
        // centre and 60 right of it.
        camera->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -100.0f));
        camera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera->SetActive();
        QV.particleEngine.AllocParticles(4);
    }
    void TearDown() override {
        // Particles and the active system go first, because the loop below deletes the system and
        // the sprite they were made from.
        QV.particleEngine.FreeParticles();
        QV.particleEngine.activeParticleSystem = nullptr;
        for (const QV_RESOURCE_TYPE kind :
             {QV_RESOURCE_PARTICLESYSTEM, QV_RESOURCE_ENTITY, QV_RESOURCE_OBJECT,
              QV_RESOURCE_MATERIAL, QV_RESOURCE_TEXTURE, QV_RESOURCE_CAMERA}) {
            QV.DeleteAllResource(kind);
        }
        // The view is a member of this fixture, so the hub must not keep pointing at it.
        QV.activeViewport = nullptr;
        GlHubPipelineTest::TearDown();
    }
    static D3DXMATRIX Identity() {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }

    // A particle type drawn by a sprite of an opaque red 4x4 picture.
    QVParticle* RedSpark(QVParticleSystem* system) {
        QVTexture* texture = SolidTexture("red", kGlParticleOpaqueRed);
        auto* material = static_cast<QVMaterial*>(QV.CreateResource("red", QV_RESOURCE_MATERIAL));
        material->SetRenderMethod(10);
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(255);
        material->SetTexture(0, texture);
        QVEntity* entity = QV.CreateEntity(QV.AllocSprite(material), "particle");
        entity->particleMaterial = material;
        system->AddEntity(entity);
        QVParticle* type = system->AllocateParticleType();
        type->SetEntity(entity);
        type->drawProc = ParticleDraw;
        type->SetScale(4.0f, 0.0f);
        return type;
    }

    QVViewport view;
};

TEST_F(GlParticleTest, ParticlesShowAsTexturedSpritesWhereTheyStand) {
    auto* system =
        static_cast<QVParticleSystem*>(QV.CreateResource("sparks", QV_RESOURCE_PARTICLESYSTEM));
    QV.particleEngine.SetActiveParticleSystem(system);
    QVParticle* spark = RedSpark(system);
    QV.particleEngine.CreateParticle(spark, D3DXVECTOR3(-60, 0, 0), {});
    QV.particleEngine.CreateParticle(spark, D3DXVECTOR3(60, 0, 0), {});
    QV.particleEngine.UpdateParticles(1.0f);
    QV.RenderAlphaPolys(1);
    const std::vector<uint32_t> pixels = Pixels();
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + x]; };
    // Columns below 28 count as left, above 36 as right, and the nine columns 28..36 as the
    // middle, which must hold no red.
    int left = 0, right = 0, middle = 0;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            if (!Near(at(x, y), 0xFF0000)) {
                continue;
            }
            (x < 28 ? left : x > 36 ? right : middle) += 1;
        }
    }
    // Two small sprites, not a filled screen.
    EXPECT_GT(left, 4);
    // 400 pixels would be a block of 20 by 20.
    EXPECT_LT(left, 400);
    EXPECT_GT(right, 4);
    EXPECT_LT(right, 400);
    EXPECT_EQ(middle, 0);
    // The middle count sees only red, so the centre is also compared with the background itself.
    EXPECT_TRUE(Near(at(32, 32), kBackground)) << std::hex << at(32, 32);
}

} // namespace
