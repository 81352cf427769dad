// Colliding moves of game entities without a terrain: cylinders of other
// entities, meshes with oct-trees, sliders and non-sliders, and the hit
// reports to the objects' collide handlers.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/collision/QVOctTree.h"
#include "engine/world/entities/QVGameEntity.h"
#include "engine/world/entities/QVGameObject.h"
#include "tests/engine/world/bsp/BspFixture.h"
#include "tests/engine/world/collision/SoupFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Quorvane;

// RecordHit has no fixture to write to, so the hits are kept here and emptied before each test.
std::vector<OM_HITINFO> gHits;

void RecordHit(QVGameEntity*, QVGameEntity*, OM_HITINFO* hit) {
    // Stores a copy, so the tests can read the hit after the move that reported it has ended.
    gHits.push_back(*hit);
}

class EntityCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes whatever level an earlier test in the same process left in the global engine.
        QV.gameEngine.FreeLevel();
        gHits.clear();
    }
    void TearDown() override {
        QV.gameEngine.FreeLevel();
        QV.collision.ClearColliders();
    }
    // An object with a cylinder of radius 10 from 0 to 20 and a plain mesh.
    QVGameObject* Object(const std::string& name, uint16_t flags, soup::Mesh mesh = {}) {
        QVGameObject* object = QV.gameEngine.AddObject();
        object->name = name;
        object->flags = flags;
        object->collisionRadius = 10.0f;
        object->collisionTop = 20.0f;
        // With the default soup this mesh has no faces, which leaves the cylinder as the only
        // shape to hit.
        object->lodObjects[0] = mesh.Build(name + "mesh");
        return object;
    }
    static QVGameEntity* Place(QVGameObject* object, D3DXVECTOR3 at) {
        return QV.gameEngine.AddInstance(object, &at);
    }
};

TEST_F(EntityCollisionTest, ANonSliderStopsAtASolidCylinderAndNeverAtItsOwn) {
    QVGameEntity* mover = Place(Object("Mover", 0), {0, 0, 0});
    EXPECT_TRUE(mover->Move(D3DXVECTOR3(30, 0, 0), true));
    EXPECT_EQ(mover->position, D3DXVECTOR3(30, 0, 0)) << "alone it moves the whole way";

    QVGameObject* post = Object("Post", QV_GE_SOLID);
    post->handlerFlags = QV_HANDLER_COLLIDE;
    post->collideHandler = RecordHit;
    Place(post, {80, 0, 0});
    // The result is still true though the mover was blocked: the tests below get false when
    // something holds the entity up. The cylinders would touch at x = 60, but a non-slider stays
    // at its start instead of being moved up to the contact.
    EXPECT_TRUE(mover->Move(D3DXVECTOR3(100, 0, 0), true));
    EXPECT_EQ(mover->position, D3DXVECTOR3(30, 0, 0));
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].type, 2) << "reported to the entity that was hit";
    EXPECT_NEAR(gHits[0].normal.x, -1.0f, 1e-4f);
}

// The mover's bottom would sink from 30 to 10, below the post's top at 20. It counts as supported,
// yet keeps its old height rather than settling on the post.
TEST_F(EntityCollisionTest, LandingOnTopOfASolidCylinderIsSupported) {
    Place(Object("Post", QV_GE_SOLID), {0, 0, 0});
    QVGameEntity* mover = Place(Object("Mover", 0), {0, 30, 0});
    EXPECT_FALSE(mover->Move(D3DXVECTOR3(0, -20, 0), true));
    EXPECT_EQ(mover->position.y, 30.0f);
}

TEST_F(EntityCollisionTest, AFlatCylinderOfNoRadiusCollidesAsAUnitSphere) {
    QVGameObject* object = Object("Point", 0);
    object->collisionRadius = 0.0f;
    object->collisionTop = 0.0f;
    Place(object, {0, 0, 0})->Move(D3DXVECTOR3(1, 0, 0), true);
    // The move leaves its radii in the global collision state, where they can be read afterwards.
    EXPECT_EQ(QV.collision.radii, D3DXVECTOR3(1, 1, 1));
}

TEST_F(EntityCollisionTest, MeshesStopSlidersOnTheirFloorAndHoldNonSlidersBack) {
    QVGameObject* ground = Object("Ground", 0, soup::Mesh().Floor(500.0f, 0.0f));
    // Ground is not flagged solid, so it is this collision data that the movers meet.
    ground->lodObjects[0]->CreateCollisionData(4, 0.0f);
    Place(ground, {0, 0, 0});
    QVGameEntity* slider = Place(Object("Slider", QV_GE_SLIDE), {0, 50, 0});
    EXPECT_FALSE(slider->Move(D3DXVECTOR3(0, -100, 0), true)) << "it landed";
    // Against a mesh the entity's position rests a full cylinder height of 20 above the floor,
    // whereas the BSP level below lets it come down to 0.01.
    EXPECT_NEAR(slider->position.y, 20.0f, 1e-3f);

    QVGameObject* faller = Object("Faller", 0);
    faller->handlerFlags = QV_HANDLER_COLLIDE;
    faller->collideHandler = RecordHit;
    QVGameEntity* stone = Place(faller, {100, 50, 0});
    EXPECT_TRUE(stone->Move(D3DXVECTOR3(0, -100, 0), true));
    // The stone is put back to its start, while the reported hit still carries the contact height
    // of 20.
    EXPECT_EQ(stone->position, D3DXVECTOR3(100, 50, 0));
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].type, 1);
    EXPECT_NEAR(gHits[0].position.y, 20.0f, 1e-3f);
}

TEST_F(EntityCollisionTest, BspLevelsStopSlidersOnTheirFloorAndHoldNonSlidersBack) {
    QVBsp level;
    // The third coordinate is the height here: the first block is a floor with its top at 0, the
    // second a wall from x = 64 that rises above the stone's height of 50.
    bsptest::AddBlocks(level, {{{-64, -64, -16}, {64, 64, 0}}, {{64, -64, -16}, {80, 64, 128}}});
    QVBspEntity* room = BspEngine().CreateEntity("room", &level);
    QVGameEntity* owner = Place(Object("Room", 0), {0, 0, 0});
    owner->collisionBspEntity = room;
    QVGameEntity* slider = Place(Object("Slider", QV_GE_SLIDE), {0, 50, 0});
    EXPECT_FALSE(slider->Move(D3DXVECTOR3(0, -100, 0), true));
    EXPECT_NEAR(slider->position.y, 0.01f, 1e-3f);
    // The ground is reported as the game entity that owns the level, not as the BSP entity.
    EXPECT_EQ(slider->groundEntity, owner);

    QVGameEntity* stone = Place(Object("Stone", 0), {0, 50, 0});
    EXPECT_TRUE(stone->Move(D3DXVECTOR3(100, 0, 0), true));
    EXPECT_EQ(stone->position, D3DXVECTOR3(0, 50, 0)) << "the wall stops it whole";
    // The owner lives until TearDown, so it lets go of the room before the room is deleted. The
    // room in turn has to go before the local level it was made from.
    owner->collisionBspEntity = nullptr;
    QV.DeleteResource(room);
}

} // namespace
