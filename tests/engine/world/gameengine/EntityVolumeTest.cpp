// Stencil shadow volumes of the level's entities on the memory device: made
// at level load and for new instances when the object casts them and volumes
// are on, with their options from the entity's flags, and rebuilt from the
// sun when a casting, selected or wrapped entity is drawn.
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVShadowVolume.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "tests/engine/world/gameengine/LevelFixture.h"
#include "tests/engine/world/gameengine/WorldFixture.h"

#include <tuple>

namespace {

using namespace leveltest;

// Checks when a level entity owns a stencil shadow volume, with which options, and when drawing
// builds it again. The first fixture writes a level of three objects that differ in their shadow
// flags, and loads it with volumes on or off. The second works on the demo level, turning its
// house object into a caster and drawing single entities. Both depend on the engine-wide
// shadowVolumes switch, which has to be set before a level is loaded or an instance added, since
// the volumes are made at that moment.
class EntityVolumeLevelTest : public LevelTest {
protected:
    void TearDown() override {
        // The switch lives in the global engine and would carry over into the next test.
        QV.gameEngine.shadowVolumes = 0;
        LevelTest::TearDown();
    }
    // Three objects of the two-triangle model: a dynamic caster, a static
    // caster without silhouette and one that casts nothing; one entity each.
    std::string CasterLevel() {
        const chartest::Bytes model = PairModel(folder.path() + "/pair.saved");
        chartest::Library lib;
        lib.Text("caster.vd", "NAME: Caster\nLODMESH1: pair.qvo\n"
                              "FLAGS: STENCIL_SHADOW SHADOW_DYNAMIC\n")
            .Text("post.vd", "NAME: Post\nLODMESH1: pair.qvo\n"
                             "FLAGS: STENCIL_SHADOW NO_SILHOUETTE SHADOW_STATIC\n")
            .Text("plain.vd", "NAME: Plain\nLODMESH1: pair.qvo\nFLAGS: SHADOW_DYNAMIC\n")
            .Add("pair.qvo", model);
        // An ASSERT cannot be used here because the function returns a value, so a failed save is
        // reported and the helper goes on.
        EXPECT_TRUE(lib.Save(folder.path() + "/casters.lib"));
        LevelBytes level;
        level.Chunk(0x1001, LevelBytes::Word(64)).Chunk(0x2500, Packages({"casters.lib"}));
        // The level gives each entity its flags and visibility byte.
        const std::tuple<const char*, uint16_t, uint8_t> entities[] = {
            {"Caster", QV_GE_SHADOW_DYNAMIC, 0x05},
            {"Post", QV_GE_SHADOW_STATIC, 0x0D},
            {"Plain", QV_GE_SHADOW_DYNAMIC, 0x01}};
        for (const auto& [object, flags, visibility] : entities) {
            // The chunks 0x3012 and 0x3019 are appended directly after their entity. The 16-bit
            // flags go out low byte first, followed by a zero word.
            Entity(level, object, D3DXVECTOR3(100, 0, 200), D3DXVECTOR3(0, 0, 0), 1.0f, 1)
                .Chunk(0x3012,
                       std::string{static_cast<char>(flags), static_cast<char>(flags >> 8)} +
                           LevelBytes::Word(0))
                .Chunk(0x3019, std::string(1, static_cast<char>(visibility)));
        }
        return Library(level.End(), 40);
    }
    // Searches by object name and returns the first match, so once a second Caster has been added
    // it still finds the one from the level.
    static QVGameEntity* Named(const std::string& object) {
        for (QVGameEntity* entity : GameEntities()) {
            if (entity->objectName == object) {
                return entity;
            }
        }
        return nullptr;
    }
};

TEST_F(EntityVolumeLevelTest, CastingEntitiesGetVolumesBuiltWhereTheyStand) {
    Start();
    // Placed meshes are transformed for their volumes.
    QV.gameEngine.viewport.Open(0, 0, 799, 599);
    QV.gameEngine.viewport.SetActive();
    ActiveCamera(D3DXVECTOR3(256, 400, 0));
    // Switch and length are set before loading because the volumes are built during LoadLevel and
    // take their extrusion from this length.
    QV.gameEngine.shadowVolumes = 1;
    QV.gameEngine.shadowVolumeLength = 3.0f;
    QV.gameEngine.LoadLevel(CasterLevel());
    struct Case {
        const char* object;
        int32_t options;
    };
    // The dynamic caster is expected as a morphing volume, the static one as a static volume over
    // all edges. Boxed and far cap are common to both.
    for (const Case& c : {Case{"Caster", QV_VOLUME_MORPH | QV_VOLUME_BOXED | QV_VOLUME_FAR_CAP},
                          Case{"Post", QV_VOLUME_STATIC | QV_VOLUME_ALL_EDGES | QV_VOLUME_BOXED |
                                           QV_VOLUME_FAR_CAP}}) {
        QVGameEntity* entity = Named(c.object);
        ASSERT_NE(entity, nullptr) << c.object;
        const QVShadowVolume* volume = entity->shadowVolume.get();
        ASSERT_NE(volume, nullptr) << c.object;
        EXPECT_EQ(volume->flags, c.options) << c.object;
        EXPECT_EQ(volume->entity, entity->sceneEntity);
        EXPECT_EQ(volume->extrusion, 3.0f);
        ASSERT_EQ(volume->bufferCount, 2) << "one per segment's buffer";
        // Built with the placed matrices.
        EXPECT_EQ(volume->buffers[0].matrix._41, 100.0f) << c.object;
        EXPECT_EQ(volume->buffers[0].matrix._43, 200.0f) << c.object;
        // The static volume holds a vertex buffer, while the dynamic one has none.
        EXPECT_EQ((volume->buffers[0].vertexBuffer != nullptr),
                  (c.options & QV_VOLUME_STATIC) != 0);
    }
    EXPECT_EQ(Named("Plain")->shadowVolume, nullptr);

    D3DXVECTOR3 at(300, 0, 50);
    QVGameEntity* added = QV.gameEngine.AddInstanceByName("Caster", &at);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->shadowVolume, nullptr);
    EXPECT_EQ(added->shadowVolume->buffers[0].matrix._41, 300.0f);
    QV.gameEngine.FreeLevel(); // the volumes go with their entities (checked by the sanitiser)
}

TEST_F(EntityVolumeLevelTest, WithVolumesOffNoEntityGetsOne) {
    Start();
    ActiveCamera(D3DXVECTOR3(256, 400, 0));
    QV.gameEngine.LoadLevel(CasterLevel());
    D3DXVECTOR3 at(300, 0, 50);
    QV.gameEngine.AddInstanceByName("Caster", &at);
    // Three entities from the level and the added instance make four, so the loop covers both ways
    // an entity is made.
    ASSERT_EQ(GameEntities().size(), 4u);
    for (QVGameEntity* entity : GameEntities()) {
        EXPECT_EQ(entity->shadowVolume, nullptr) << entity->name;
    }
}

TEST_F(EntityVolumeLevelTest, ACastingCharacterGetsAVolumeOfItsFirstMeshEntity) {
    Start();
    QV.gameEngine.viewport.Open(0, 0, 799, 599);
    QV.gameEngine.viewport.SetActive();
    ActiveCamera(D3DXVECTOR3(256, 400, 0));
    // One rotation key at time 0 with no turn: the character needs an animation to load, but its
    // pose must not matter here.
    const chartest::Track still{{{0, chartest::QuarterTurnsZ(0)}}, {}, {}};
    chartest::Library lib;
    lib.Text("ghost.vd", "NAME: Ghost\nLODMESH1: Ghost.chr\nFLAGS: STENCIL_SHADOW SHADOW_DYNAMIC\n")
        .Text("Ghost.scr", "NUM_LAYERS 1\nLAYER_ACTIVE 1\nANIMATION_TYPE ANM\n"
                           "MESH_FILE pair.qvo\nMOT_FILE still.mot\nANIM_FILE still.anm\n\n")
        .Text("still.mot", "NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME STILL\nMOTION_FRAMES 0 1\n\n")
        .Add("still.anm", chartest::KeyframeFile({{"still", 1, {still}}}, false))
        .Add("pair.qvo", PairModel(folder.path() + "/pair.saved"));
    ASSERT_TRUE(lib.Save(folder.path() + "/Ghost.chr"));
    // The level lists the package but places no entity, so the ghost below comes from
    // AddInstanceByName alone.
    LevelBytes level;
    level.Chunk(0x1001, LevelBytes::Word(64)).Chunk(0x2500, Packages({"Ghost.chr"}));
    QV.gameEngine.shadowVolumes = 1;
    QV.gameEngine.LoadLevel(Library(level.End(), 40));
    D3DXVECTOR3 at(300, 0, 50);
    QVGameEntity* ghost = QV.gameEngine.AddInstanceByName("Ghost", &at);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->characterEntity, nullptr);
    ASSERT_NE(ghost->shadowVolume, nullptr);
    // A character's volume is built from its mesh entity 0, where a plain mesh uses sceneEntity.
    EXPECT_EQ(ghost->shadowVolume->entity, ghost->characterEntity->MeshEntity(0));
    EXPECT_EQ(ghost->shadowVolume->bufferCount, 2);
}

// On the demo level: houses made to cast, drawn one by one.
class EntityVolumeDrawTest : public WorldTest {
protected:
    void TearDown() override {
        QV.gameEngine.shadowVolumes = 0;
        WorldTest::TearDown();
    }
    // Changes the shared House object and then adds an instance of it. Two calls change the same
    // object, so the entities can differ just because each took its flags when it was added; later
    // changes to the object do not reach it.
    QVGameEntity* CastingHouse(uint16_t shadowFlag) {
        QVGameObject* house = FindGameObject("House");
        EXPECT_NE(house, nullptr);
        house->visibility |= 0x04;
        // 0xC0 covers the bits 0x40 and 0x80. Clearing both before setting the wanted one keeps a
        // second call with the other flag from leaving the house static and dynamic at once.
        house->flags = static_cast<uint16_t>((house->flags & ~0xC0) | shadowFlag);
        QV.gameEngine.shadowVolumes = 1;
        D3DXVECTOR3 at(6500.0f, 0.0f, 7000.0f);
        QVGameEntity* entity = QV.gameEngine.AddInstanceByName("House", &at);
        EXPECT_NE(entity, nullptr);
        EXPECT_NE(entity->shadowVolume, nullptr);
        // The camera stands 300 above and 600 before the house and looks at it, so that the house
        // is in view for the draws that follow.
        QV.gameEngine.camera->SetPosition(entity->position + D3DXVECTOR3(0.0f, 300.0f, -600.0f));
        QV.gameEngine.camera->SetTarget(entity->position);
        QV.gameEngine.DrawWorld(1.0f, true); // finds the visible quad-tree nodes
        return entity;
    }
    // Draws the entity with its volume's builds marked stale; true when the
    // draw built the volume again.
    static bool Rebuilt(QVGameEntity* entity) {
        // The mark is -1 because a build writes a count of 0 or more; even a volume without any
        // vertices then counts as rebuilt.
        for (QV_VOLUMEBUFFER& b : entity->shadowVolume->buffers) {
            b.vertexCount = -1;
        }
        QV.gameEngine.RenderMeshNode(entity);
        // Confirms that the entity was in range, so a false result means the volume was left alone
        // and not that the entity was skipped.
        EXPECT_TRUE(entity->flags & QV_GE_IN_RANGE);
        return entity->shadowVolume->buffers.front().vertexCount >= 0;
    }
};

TEST_F(EntityVolumeDrawTest, DynamicCastersAreRebuiltWhenDrawnStaticOnesWhenSelected) {
    LoadDemo();
    QVGameEntity* dynamic = CastingHouse(QV_GE_SHADOW_DYNAMIC);
    QVGameEntity* fixed = CastingHouse(QV_GE_SHADOW_STATIC);
    ASSERT_FALSE(dynamic->shadowVolume->buffers.empty());
    EXPECT_TRUE(Rebuilt(dynamic));
    // The static volume keeps its marked count of -1 here, until selection makes the next draw
    // build it.
    EXPECT_FALSE(Rebuilt(fixed));
    fixed->flags |= QV_GE_SELECTED;
    EXPECT_TRUE(Rebuilt(fixed));
    // Volumes switched off: a dynamic caster is no longer rebuilt.
    QV.gameEngine.shadowVolumes = 0;
    EXPECT_FALSE(Rebuilt(dynamic));
    EXPECT_TRUE(LogLines("not rebuilt").empty());
}

TEST_F(EntityVolumeDrawTest, AVolumeMadeFromAnotherMeshIsLeftAlone) {
    LoadDemo();
    QVGameEntity* dynamic = CastingHouse(QV_GE_SHADOW_DYNAMIC);
    // The volume's own source is kept so it can be put back. With it restored the same entity is
    // rebuilt again, which shows that the mismatch alone stopped the build.
    QVEntity* source = dynamic->shadowVolume->entity;
    QVGameEntity* other = CastingHouse(QV_GE_SHADOW_DYNAMIC);
    dynamic->shadowVolume->entity = other->sceneEntity; // as after a change of detail level
    EXPECT_FALSE(Rebuilt(dynamic));
    dynamic->shadowVolume->entity = source;
    EXPECT_TRUE(Rebuilt(dynamic));
}

} // namespace
