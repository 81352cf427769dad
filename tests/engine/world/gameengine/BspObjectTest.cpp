// BSP objects in a level: the package's level placed for each entity of its
// object and for new instances, the collision level another object borrows,
// and both following their entity's moves and the wrap around the camera.
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/engine/world/bsp/BspFixture.h"
#include "tests/engine/world/gameengine/LevelFixture.h"

namespace {

using namespace leveltest;

// Builds small packages and a level in memory, loads them through the game engine, and checks that
// each placed BSP level keeps step with the game entity that owns it. The helpers run as a chain:
// RoomLevel saves the packages, then writes a level that names them and holds one room and one
// crate, and a test loads the result. The room owns a placed level through bspEntity, while the
// crate borrows the room's level through collisionBspEntity. Tests then move, turn, wrap or
// duplicate the entity and compare the BSP entity's position and rotation with it. The BSP engine
// has to be initialised before a level is loaded.
class BspObjectTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        BspEngine().Initialize(1024, 65535);
    }
    // The base teardown runs first, so whatever it releases still finds the BSP engine open.
    void TearDown() override {
        LevelTest::TearDown();
        BspEngine().Close();
    }
    // "room.pbs": the object "Room" whose level is the box room; "crate.lib":
    // a mesh object "Crate" colliding with the room's level.
    void Packages() {
        // The box room is read from its version 46 image and written out again by QVBsp, so
        // BSP.DAT holds the bytes the class itself produces and not the fixture's image. The
        // ASSERT macros return from this function alone, which is why it is void.
        QVBsp room;
        const std::string image = bsptest::BoxRoom().Image();
        ASSERT_TRUE(
            room.ReadVersion46(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
        const std::string data = room.BSPDataBytes();
        chartest::Library rooms;
        rooms.Text("room.vd", "NAME: Room\nLODMESH1: room.pbs\nFLAGS: SHADOW_STATIC\n")
            .Add("BSP.DAT", chartest::Bytes(data.begin(), data.end()));
        ASSERT_TRUE(rooms.Save(folder.path() + "/room.pbs"));
        chartest::Library crates;
        // COLLISION names the object Room and not a file, so the crate can find its collision
        // level just when the room's package is loaded too.
        crates.Text("crate.vd", "NAME: Crate\nLODMESH1: pair.qvo\nCOLLISION: Room\n")
            .Add("pair.qvo", PairModel(folder.path() + "/pair.saved"));
        ASSERT_TRUE(crates.Save(folder.path() + "/crate.lib"));
    }
    // A level of cell size 64 (a world of 512) with a room and a crate.
    std::string RoomLevel() {
        Packages();
        LevelBytes level;
        level.Chunk(0x1001, LevelBytes::Word(64))
            .Chunk(0x2500, ::Packages({"room.pbs", "crate.lib"}));
        // The last argument decides the height: the room, with 1, is expected on the terrain,
        // while the crate, with 0, keeps its given height of 5.
        Entity(level, "Room", D3DXVECTOR3(100, 0, 200), D3DXVECTOR3(0, 90, 0), 2.0f, 1);
        Entity(level, "Crate", D3DXVECTOR3(30, 5, 40), D3DXVECTOR3(0, 0, 0), 1.0f, 0);
        return Library(level.End(), 40);
    }
    // The cast is unchecked but keeps null as null, so callers can assert on the result.
    static QVBspEntity* Placed(const QVGameEntity* entity) {
        return static_cast<QVBspEntity*>(entity->bspEntity);
    }
};

TEST_F(BspObjectTest, ALevelsBspObjectIsPlacedAsItsEntityAndCarriesItsCollisionLevel) {
    Start();
    QV.gameEngine.LoadLevel(RoomLevel());
    const QVGameObject* object = FindGameObject("Room");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->levelResource, nullptr);
    // Masking and comparing with the whole constant requires all of its bits, however many it has.
    EXPECT_EQ(object->flags & kObjectBsp, kObjectBsp);
    // The entities come in the order the level lists them, so index 0 is the room and index 1 the
    // crate.
    ASSERT_EQ(GameEntities().size(), 2u);
    QVGameEntity* room = GameEntities()[0];
    QVBspEntity* placed = Placed(room);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->name, "level");
    EXPECT_EQ(placed->level, object->levelResource);
    EXPECT_EQ(room->object, object);
    EXPECT_TRUE(room->IsBSP());
    // The expected height is asked of the terrain itself, so the test holds whatever ground the
    // level gets.
    const float ground = QV.gameEngine.terrain->GetHeight(100, 200);
    EXPECT_EQ(placed->position, D3DXVECTOR3(100, ground, 200)) << "put on the ground";
    EXPECT_EQ(room->position, placed->position);
    EXPECT_EQ(placed->rotation, D3DXVECTOR3(0, 90, 0));
    EXPECT_EQ(placed->scale, 2.0f);
    EXPECT_NE(room->currentNode, nullptr);

    QVGameEntity* crate = GameEntities()[1];
    auto* collision = static_cast<QVBspEntity*>(crate->collisionBspEntity);
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->name, "CLevel");
    EXPECT_EQ(collision->level, object->levelResource);
    EXPECT_EQ(collision->position, D3DXVECTOR3(30, 5, 40));
    // From (30, 5, 40) the step of (10, 0, -5) gives (40, 5, 35); the height stays 5 because
    // nothing pulls this entity to the ground.
    crate->Move(D3DXVECTOR3(10, 0, -5), false);
    EXPECT_EQ(collision->position, D3DXVECTOR3(40, 5, 35)) << "the collision level follows";
    crate->Rotate(D3DXVECTOR3(0, 30, 0));
    EXPECT_EQ(collision->rotation, D3DXVECTOR3(0, 30, 0));
    EXPECT_TRUE(LogLines("not placed").empty());

    QV.gameEngine.FreeLevel();
    // Both the room's own BSP entity and the crate's borrowed collision entity must be gone, or
    // the count stays above 0.
    EXPECT_EQ(QV.ResourceList(QV_RESOURCE_BSPENTITY).GetNumResources(), 0);
}

TEST_F(BspObjectTest, AnInstanceStandsOnTheGroundAndFollowsMovesAndTheWrap) {
    Start();
    QV.gameEngine.LoadLevel(RoomLevel());
    D3DXVECTOR3 at(300, 70, 50);
    // The level already holds an entity of this object, and the new one is named Room1.
    QVGameEntity* added = QV.gameEngine.AddInstanceByName("Room", &at);
    ASSERT_NE(added, nullptr);
    QVBspEntity* placed = Placed(added);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(added->name, "Room1");
    EXPECT_EQ(placed->position, D3DXVECTOR3(300, 70, 50)) << "physics 0: the given height";
    EXPECT_EQ(placed->rotation, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(added->position, placed->position);

    // The object's physics mode is none; the ground mode puts moves on the
    // terrain, the float mode on the water.
    added->physicsMode = 1;
    // The given height of 500 is dropped: in mode 1 the terrain height at x 120, z 80 replaces it.
    added->SetPosition(D3DXVECTOR3(120, 500, 80));
    EXPECT_EQ(placed->position, D3DXVECTOR3(120, QV.gameEngine.terrain->GetHeight(120, 80), 80));
    QV.gameEngine.projectSettings.settings.waterHeight = 3.0f;
    added->physicsMode = 3;
    // The move adds 10 to x, 120 to 130, and mode 3 sets y to the water height of 3.
    added->Move(D3DXVECTOR3(10, 0, 0), false);
    EXPECT_EQ(placed->position, D3DXVECTOR3(130, 3, 80));
    EXPECT_EQ(added->position, placed->position);
    added->physicsMode = 0;
    added->SetRotation(D3DXVECTOR3(0, 45, 0));
    EXPECT_EQ(placed->rotation, D3DXVECTOR3(0, 45, 0));
    // Mode 2 takes the whole rotation from the slope, so the yaw of 45 set just before is lost as
    // well.
    added->physicsMode = 2;
    added->AdjustPhysics();
    EXPECT_EQ(placed->rotation, D3DXVECTOR3(0, 0, 0)) << "flat ground: no slope, no yaw kept";

    // A world of 512 wraps an entity 400 right of the camera to 112 left.
    ActiveCamera(D3DXVECTOR3(0, 100, 0));
    added->physicsMode = 0;
    // Half the world is 256, so 400 lies too far from the camera at 0 and becomes 400 - 512 =
    // -112. The height of 10 survives because physics is back to 0.
    added->SetPosition(D3DXVECTOR3(400, 10, 0));
    EXPECT_TRUE(added->CoordinateFix());
    EXPECT_EQ(placed->position.x, -112.0f);
    EXPECT_EQ(added->position.x, -112.0f);
}

TEST_F(BspObjectTest, TheLevelToolDuplicatesMovesAndTurnsPlacedLevels) {
    Start();
    QV.gameEngine.LoadLevel(RoomLevel());
    QVGameEntity* room = GameEntities()[0];
    room->flags |= QV_GE_SELECTED;
    QV.gameEngine.DuplicateSelectedEntities();
    ASSERT_EQ(GameEntities().size(), 3u);
    // The selection passes from the original to the copy, so the later move and turn act on the
    // copy alone.
    QVGameEntity* copy = QV.gameEngine.GetFirstSelectedEntity();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, room);
    ASSERT_NE(Placed(copy), nullptr);
    EXPECT_NE(Placed(copy), Placed(room));
    EXPECT_EQ(Placed(copy)->position, Placed(room)->position);
    EXPECT_EQ(Placed(copy)->rotation, D3DXVECTOR3(0, 90, 0));
    EXPECT_EQ(Placed(copy)->scale, 2.0f);

    // Without physics the copy keeps its height, so the move can be compared as exactly 50 along
    // x.
    copy->physicsMode = 0;
    const D3DXVECTOR3 before = copy->position;
    QV.gameEngine.MoveSelectedEntities(D3DXVECTOR3(50, 0, 0));
    EXPECT_EQ(Placed(copy)->position, before + D3DXVECTOR3(50, 0, 0));
    EXPECT_EQ(copy->position, Placed(copy)->position);
    // The turn is added to the rotation taken over from the room: 90 + 30 = 120. The room staying
    // at 90 shows that the two placed levels are independent.
    QV.gameEngine.RotateSelectedEntities(D3DXVECTOR3(0, 30, 0));
    EXPECT_EQ(Placed(copy)->rotation, D3DXVECTOR3(0, 120, 0));
    EXPECT_EQ(Placed(room)->rotation, D3DXVECTOR3(0, 90, 0));
}

TEST_F(BspObjectTest, AnObjectWithoutItsLevelLeavesItsEntitiesWithoutObject) {
    Start();
    chartest::Library rooms;
    // The object names room.pbs as its mesh, but this package has no BSP.DAT. The entity is still
    // created, with neither object nor BSP entity, and one log line reports it.
    rooms.Text("room.vd", "NAME: Room\nLODMESH1: room.pbs\n");
    ASSERT_TRUE(rooms.Save(folder.path() + "/room.pbs"));
    LevelBytes level;
    level.Chunk(0x2500, ::Packages({"room.pbs"}));
    Entity(level, "Room", D3DXVECTOR3(10, 0, 10), D3DXVECTOR3(0, 0, 0), 1.0f, 0);
    QV.gameEngine.LoadLevel(Library(level.End()));
    ASSERT_EQ(GameEntities().size(), 1u);
    EXPECT_EQ(GameEntities()[0]->object, nullptr);
    EXPECT_EQ(GameEntities()[0]->bspEntity, nullptr);
    EXPECT_EQ(LogLines("has no BSP level").size(), 1u);
}

} // namespace
