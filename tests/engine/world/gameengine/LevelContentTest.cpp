// What a level load brings besides terrain and plain objects: character
// packages, music and particle pools, the terrain's page materials, detail
// entities around the camera and the level tool's grid pointers.
#include "engine/core/audio/QVSound.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/engine/world/gameengine/LevelFixture.h"

#include <cmath>
#include <filesystem>

namespace {

using namespace leveltest;

// An entity of the object at (x, 0, z) with the physics mode.
LevelBytes& Entity(LevelBytes& level, const std::string& object, float x, float z,
                   uint32_t physics) {
    // The qualified name picks the fixture's fuller version, with no rotation and a scale of 1.
    // The height is given as 0; the soldier test checks that its entity ends up at the terrain's
    // height.
    return leveltest::Entity(level, object, D3DXVECTOR3(x, 0, z), D3DXVECTOR3(0, 0, 0), 1.0f,
                             physics);
}

// Chunk 0x2600 with the music mode and track.
std::string Music(uint32_t mode, uint32_t track) {
    // The layout is fixed: mode, track, a zero word and a float, then 4 * 128 + 1024 = 1536 zero
    // bytes for the fields that the tests leave empty.
    return LevelBytes::Word(mode) + LevelBytes::Word(track) + LevelBytes::Word(0) + F(1.0f) +
           std::string(4 * 128 + 1024, '\0');
}

class LevelContentTest : public LevelTest {
protected:
    // "Soldier.chr": the object script of "Soldier" and its character type,
    // whose two triangles move through a 30-frame walk.
    void SoldierPackage() {
        // One track for each of the model's two triangles: the first holds still, the second makes
        // a quarter turn about z from frame 0 to frame 30.
        const chartest::Track still{{{0, chartest::QuarterTurnsZ(0)}}, {}, {}};
        const chartest::Track turn{
            {{0, chartest::QuarterTurnsZ(0)}, {30, chartest::QuarterTurnsZ(1)}}, {}, {}};
        chartest::Library lib;
        // The object script asks for ground physics, which is why the test expects soldiers at the
        // terrain's height. The mesh, motion and animation names in Soldier.scr must match the
        // entries added below.
        lib.Text("soldier.vd", "NAME: Soldier\nLODMESH1: Soldier.chr\nPHYSICS: PHYSICS_GROUND\n")
            .Text("Soldier.scr", "NUM_LAYERS 1\nLAYER_ACTIVE 1\nANIMATION_TYPE ANM\n"
                                 "MESH_FILE pair.qvo\nMOT_FILE walk.mot\nANIM_FILE walk.anm\n\n")
            .Text("walk.mot", "NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME WALK\nMOTION_FRAMES 0 30\n\n")
            .Add("walk.anm", chartest::KeyframeFile({{"walk", 30, {still, turn}}}, false))
            .Add("pair.qvo", PairModel(folder.path() + "/pair.saved"));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(lib.Save(folder.path() + "/Soldier.chr"));
    }
};

TEST_F(LevelContentTest, ACharacterPackageGivesItsEntitiesAnimatedCharactersOverThreeLoads) {
    Start();
    SoldierPackage();
    LevelBytes level;
    level.Chunk(0x1001, LevelBytes::Word(64)).Chunk(0x2500, Packages({"Soldier.chr"}));
    const std::string path = Library(Entity(level, "Soldier", 100, 200, 1).End(), 40);
    // The same library is loaded and freed three times, so anything left over from one round would
    // show up in the counts of the next.
    for (int cycle = 0; cycle < 3; ++cycle) {
        QV.gameEngine.LoadLevel(path);
        const QVGameObject* soldier = FindGameObject("Soldier");
        ASSERT_NE(soldier, nullptr);
        EXPECT_EQ(soldier->flags & kObjectCharacter, kObjectCharacter);
        // LODMESH1 names a .chr file, so the object gets a character type and its plain mesh slot
        // stays null.
        EXPECT_EQ(soldier->lodObjects[0], nullptr);
        EXPECT_NE(soldier->characterType, nullptr);
        ASSERT_EQ(GameEntities().size(), 1u);
        QVGameEntity* placed = GameEntities()[0];
        ASSERT_NE(placed->characterEntity, nullptr);
        QVEntity* first = placed->characterEntity->MeshEntity(0);
        ASSERT_NE(first, nullptr);
        // The mesh entity points back to its game entity and carries the flag that marks it as
        // owned by one.
        EXPECT_EQ(first->gameEntity, placed);
        EXPECT_EQ(first->flags & kOwnedByGameEntity, kOwnedByGameEntity);
        EXPECT_EQ(placed->characterEntity->currentMotion, 0);
        EXPECT_FLOAT_EQ(placed->position.y, QV.gameEngine.terrain->GetHeight(100, 200));
        EXPECT_FLOAT_EQ(placed->position.x, 100.0f);
        EXPECT_NE(placed->currentNode, nullptr);

        // An instance made at run time must behave like one from the level: it gets its own
        // character, and the height of 0 asked for is replaced by the terrain's at (300, 50).
        D3DXVECTOR3 at(300, 0, 50);
        QVGameEntity* added = QV.gameEngine.AddInstanceByName("Soldier", &at);
        ASSERT_NE(added, nullptr);
        ASSERT_NE(added->characterEntity, nullptr);
        const QVEntity* addedFirst = added->characterEntity->MeshEntity(0);
        EXPECT_FLOAT_EQ(addedFirst->transform.position.y,
                        QV.gameEngine.terrain->GetHeight(300, 50));
        // Read before the update, since an update of 4 time units must move the animation forward.
        const float before = added->characterEntity->frame;
        QV.gameEngine.UpdateEntities(4.0f);
        EXPECT_GT(added->characterEntity->frame, before);

        // Moving the entity puts it on the ground again and takes its mesh entity along, so both
        // must agree at x = 64.
        added->SetPosition(D3DXVECTOR3(64, 0, 64));
        EXPECT_FLOAT_EQ(added->position.y, QV.gameEngine.terrain->GetHeight(64, 64));
        EXPECT_FLOAT_EQ(addedFirst->transform.position.x, 64.0f);
        QV.gameEngine.FreeLevel();
        // The character entities belong to the level and go with it.
        EXPECT_EQ(QV.ResourceList(QV_RESOURCE_CHARACTERENTITY).GetNumResources(), 0);
    }
    // The character type outlives FreeLevel, and three loads leave one type, not three.
    EXPECT_EQ(QV.ResourceList(QV_RESOURCE_CHARACTER).GetNumResources(), 1);
    EXPECT_TRUE(LogLines("character").empty());
}

TEST_F(LevelContentTest, AMissingCharacterTypeLeavesTheEntityWithoutObject) {
    Start();
    chartest::Library lib;
    // The package names Ghost.chr as its mesh but holds no Ghost.scr to describe a character, so
    // the type cannot load. The entity is still made, without object or character, and the failure
    // is logged once.
    lib.Text("ghost.vd", "NAME: Ghost\nLODMESH1: Ghost.chr\n");
    ASSERT_TRUE(lib.Save(folder.path() + "/Ghost.chr"));
    LevelBytes level;
    level.Chunk(0x2500, Packages({"Ghost.chr"}));
    QV.gameEngine.LoadLevel(Library(Entity(level, "Ghost", 10, 10, 0).End()));
    ASSERT_EQ(GameEntities().size(), 1u);
    EXPECT_EQ(GameEntities()[0]->object, nullptr);
    EXPECT_EQ(GameEntities()[0]->characterEntity, nullptr);
    EXPECT_EQ(LogLines("Ghost.chr: cannot load").size(), 1u);
}

TEST_F(LevelContentTest, MusicAndParticlePoolsComeAndGoWithTheLevel) {
    Start();
    // The pool sizes are set before the load, which makes the pools with them; FreeLevel empties
    // both.
    QV.gameEngine.maxParticles = 50;
    QV.gameEngine.maxEmitters = 5;
    QV.gameEngine.LoadLevel(Library(LevelBytes().Chunk(0x2600, Music(1, 2)).End()));
    EXPECT_EQ(QV.particleEngine.particlePool.size(), 50u);
    EXPECT_EQ(QV.particleEngine.emitterPool.size(), 5u);
    EXPECT_TRUE(QV.media.cdMusic.initialized);
    EXPECT_FLOAT_EQ(QV.media.cdMusic.volume, 0.5f);
    QV.gameEngine.FreeLevel();
    EXPECT_TRUE(QV.particleEngine.particlePool.empty());
    EXPECT_TRUE(QV.particleEngine.emitterPool.empty());

    // The empty track makes sure that the folder "music" exists. The root is moved to the
    // temporary folder so that a load with music mode 3 finds it there and makes it the current
    // folder.
    folder.Write("music/track.mp3", "");
    QV.fileSystem.InitPath(folder.path() + "/");
    QV.gameEngine.LoadLevel(Library(LevelBytes().Chunk(0x2600, Music(3, 0)).End()));
    EXPECT_EQ(std::filesystem::path(QV.fileSystem.GetCurrentFolder()),
              std::filesystem::path(folder.path()) / "music");
}

// Chunk 0x1017 with one detail type of the key showing the model, the count
// of detail entities and the fade distances.
std::string OneDetailType(uint32_t key, const std::string& model, uint32_t count, float fadeEnd,
                          float fadeStart) {
    // The chunk holds 16 slots whatever the number of types in use, so the unused ones are written
    // as zeros. A slot is the key, the number of models, two flag bytes and 16 names of 32 bytes,
    // of which only the first is filled.
    std::string s = LevelBytes::Word(1);
    for (int t = 0; t < 16; ++t) {
        s += LevelBytes::Word(t == 0 ? key : 0) + LevelBytes::Word(t == 0 ? 1 : 0) +
             std::string(2, '\0') + LevelBytes::Text(t == 0 ? model : "", 32) +
             std::string(15 * 32, '\0');
    }
    // The fade end is written before the fade start, the other way round from how the distances
    // follow each other.
    return s + LevelBytes::Word(count) + F(fadeEnd) + F(fadeStart) + LevelBytes::Text("", 128) +
           LevelBytes::Word(0);
}

TEST_F(LevelContentTest, DetailEntitiesStayAroundTheCameraAndFadeOut) {
    Start();
    // The Flag model comes from the built content's object library, so packages are taken from
    // there and not from the temporary folder.
    folderPath = VUX_CONTENT_BUILD_DIR "/Base/Maps/packages";
    std::vector<uint8_t> pixels;
    // 8 by 8 = 64 equal pixels, so the map gives the same key wherever an entity stands.
    for (int i = 0; i < 64; ++i) {
        pixels.insert(pixels.end(), {1, 2, 3, 255});
    }
    const std::string veg = folder.path() + "/vegmap.tga";
    QVImage::SaveTGA(veg.c_str(), false, pixels.data(), 8, 8);
    const std::string info = LevelBytes()
                                 .Chunk(0x1001, LevelBytes::Word(64))
                                 .Chunk(0x1017, OneDetailType(0, "Flag", 2, 100, 50))
                                 .Chunk(0x2500, Packages({"objects.vdl"}))
                                 .End();
    QV.gameEngine.LoadLevel(Library(info, 10, ReadAll(veg)));
    QV_DetailEntitySettings& d = QV.gameEngine.projectSettings.detailEntitySettings;
    ASSERT_EQ(d.detailEntityCount, 2);
    ASSERT_NE(d.detailEntities[0].entity, nullptr);
    // The range comes from the fade end, 100: entities are kept within 100 of the camera along x
    // and along z.
    EXPECT_EQ(d.detailRangeInt, 100);
    EXPECT_EQ(d.detailEntities[0].visible, 0);
    EXPECT_NE(d.detailTypes[0].models[0].material, nullptr);
    ActiveCamera(D3DXVECTOR3(256, 500, 256));

    // The map's pixels hold another key: the entities stay hidden.
    QV.gameEngine.UpdateDetailEntities();
    EXPECT_EQ(d.detailEntities[0].visible, 0);
    const D3DXVECTOR3 first = d.detailEntities[0].entity->transform.position;
    EXPECT_LE(std::fabs(first.x - 256.0f), 100.0f);
    EXPECT_LE(std::fabs(first.z - 256.0f), 100.0f);

    // The key is taken from the map itself, so the type now matches at every spot.
    d.detailTypes[0].key = d.vegMap[0];
    // x = 500 is 244 from the camera at 256, outside the range of 100. One step of twice the range
    // gives 500 - 200 = 300, which is 44 away; z = 300 is already within range and stays.
    d.detailEntities[0].entity->SetPosition(D3DXVECTOR3(500, 0, 300));
    QV.gameEngine.UpdateDetailEntities();
    const DetailEntity& shown = d.detailEntities[0];
    ASSERT_EQ(shown.visible, 1);
    const D3DXVECTOR3 at = shown.entity->transform.position;
    EXPECT_FLOAT_EQ(at.x, 300.0f) << "moved back by one step of 200";
    EXPECT_FLOAT_EQ(at.z, 300.0f);
    EXPECT_FLOAT_EQ(at.y, QV.gameEngine.terrain->GetHeight(300, 300));
    EXPECT_EQ(shown.material, d.detailTypes[0].models[0].material);

    // With the water at -1 the ground at this spot counts as above it, so the type is hidden. The
    // entity is put out of range before each update so that the update has to place it anew.
    d.detailTypes[0].hideAboveWater = 1;
    QV.gameEngine.projectSettings.settings.waterHeight = -1.0f;
    d.detailEntities[0].entity->SetPosition(D3DXVECTOR3(500, 0, 300));
    QV.gameEngine.UpdateDetailEntities();
    EXPECT_EQ(shown.visible, 0);
    d.detailTypes[0].hideAboveWater = 0;
    d.detailEntities[0].entity->SetPosition(D3DXVECTOR3(500, 0, 300));
    QV.gameEngine.UpdateDetailEntities();
    ASSERT_EQ(shown.visible, 1);

    // 75 from the camera: half way between the fade distances.
    QV.activeCamera->SetPosition(at + D3DXVECTOR3(0, 0, -75));
    QV.gameEngine.DrawDetailEntities();
    EXPECT_EQ(static_cast<int>(shown.material->diffuse[3]), 127);
    // At 20 the camera is nearer than the fade start of 50, so the alpha is the full 255.
    QV.activeCamera->SetPosition(at + D3DXVECTOR3(0, 0, -20));
    QV.gameEngine.DrawDetailEntities();
    EXPECT_EQ(static_cast<int>(shown.material->diffuse[3]), 255);
}

TEST_F(LevelContentTest, ADeletedEntityLetsGoOfTheSoundsThatFollowIt) {
    Start();
    // Called for the file it saves, which LoadQVO reads below; the returned bytes are not needed.
    PairModel(folder.path() + "/post.qvo");
    QVGameObject* object = QV.gameEngine.AddObject();
    object->name = "Post";
    object->lodObjects[0] = QV.LoadQVO(folder.path() + "/post.qvo", 0);
    ASSERT_NE(object->lodObjects[0], nullptr);
    D3DXVECTOR3 at(10, 0, 10);
    QVGameEntity* entity = QV.gameEngine.AddInstance(object, &at);
    ASSERT_NE(entity->sceneEntity, nullptr);
    QVSound sound(&QV.media.soundEngine);
    sound.Attach(&entity->sceneEntity->transform.position, entity->sceneEntity);
    // The sound is put into the engine's set by hand, so that the entity's removal finds it there
    // and clears its pointers into the scene entity.
    QV.media.soundEngine.sounds.insert(&sound);
    entity->Destroy();
    // The update carries out the removal that Destroy asked for.
    QV.gameEngine.UpdateEntities(0.0f);
    // The sound is a local variable, so it leaves the set before it goes out of scope; otherwise
    // the engine would keep a pointer to a dead object.
    QV.media.soundEngine.sounds.erase(&sound);
    EXPECT_EQ(sound.attachedPosition, nullptr);
    EXPECT_EQ(sound.attachData, nullptr);
}

} // namespace
