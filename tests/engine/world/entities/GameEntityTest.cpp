// Game entities on a terrain: ground physics, the wrap around the camera,
// the level-of-detail switch, slope matching and quad-tree placement.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "tests/engine/world/terrain/TerrainFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace Quorvane;

// Sets up one object "A" with a single mesh in the global game engine; the tests add a terrain
// where they need one and place instances of the object.
class GameEntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV.gameEngine.FreeLevel();
        // Points into the fixture, so TearDown has to clear it before the camera is destroyed.
        QV.activeCamera = &camera;
        object = QV.gameEngine.AddObject();
        object->name = "A";
        object->lodObjects[0] = Mesh("m0");
    }
    void TearDown() override {
        QV.gameEngine.FreeLevel();
        // Project settings and detail distances belong to the global engine, so a test that
        // changes them would otherwise affect the next one.
        QV.gameEngine.projectSettings = QV_ProjectSettings{};
        std::fill(std::begin(QV.gameEngine.lodDistance), std::end(QV.gameEngine.lodDistance), 0.0f);
        QV.activeCamera = nullptr;
    }
    static QVObject* Mesh(const std::string& name) {
        auto* mesh = static_cast<QVObject*>(QV.CreateResource(name, QV_RESOURCE_OBJECT));
        // The mesh has no vertices to take a size from, so its radius is set by hand.
        mesh->boundingSphere.radius = 1.0f;
        return mesh;
    }
    // A terrain of width x width points at the cell size whose raw height
    // grows by `slope` per row, which runs along x.
    void Terrain(int32_t width, long cellSize, uint16_t slope = 0) {
        auto* t = static_cast<QVTerrain*>(QV.CreateResource("terrain", QV_RESOURCE_TERRAIN));
        terraintest::LoadGrid(
            *t, folder, width, width,
            [slope](int32_t r, int32_t) { return static_cast<uint16_t>(r * slope); }, 4, 0,
            cellSize, 256);
        QV.gameEngine.terrain = t;
        QV.gameEngine.worldExtent = static_cast<float>(width * cellSize);
        // Half the world's width, unlike the float above: 16 points of 512 units give 8192 there
        // and 4096 here.
        QV.gameEngine.worldExtentInt = width * static_cast<int32_t>(cellSize) / 2;
        QV.gameEngine.quadTreeMaxHeight = 60000.0f;
        // Comes last, once the terrain, the extents and the height limit it is built for are in
        // place.
        QV.gameEngine.BuildQuadTree();
    }
    QVGameEntity* Place(float x, float y, float z) {
        D3DXVECTOR3 at(x, y, z);
        return QV.gameEngine.AddInstance(object, &at);
    }
    QVCamera camera;
    QVGameObject* object = nullptr;
    TempDir folder;
};

// Placing a grounded entity puts it right on the terrain; the hover height of 2 is added only by
// the later SetPosition. The y passed in is ignored both times.
TEST_F(GameEntityTest, PhysicsNoneKeepsTheHeightAndGroundFollowsTheTerrain) {
    Terrain(16, 10, 256);
    EXPECT_EQ(Place(55, 700, 20)->position.y, 700.0f);
    object->physicsMode = 1;
    object->hoverHeight = 2.0f;
    QVGameEntity* grounded = Place(55, 700, 20);
    EXPECT_FLOAT_EQ(grounded->position.y, QV.gameEngine.terrain->GetHeight(55, 20));
    grounded->SetPosition(D3DXVECTOR3(75, 0, 20));
    EXPECT_FLOAT_EQ(grounded->position.y, QV.gameEngine.terrain->GetHeight(75, 20) + 2.0f);
}

// 5000 is more than half of the 8192 extent away from the camera, so one extent is subtracted:
// 5000 - 8192 = -3192. z is within half an extent and stays.
TEST_F(GameEntityTest, TheWrapMovesAnEntityToTheWorldCopyNearestTheCamera) {
    Terrain(16, 512);
    QVGameEntity* e = Place(5000, 0, 100);
    ASSERT_EQ(QV.gameEngine.worldExtent, 8192.0f);
    EXPECT_TRUE(e->CoordinateFix());
    EXPECT_EQ(e->position.x, -3192.0f);
    EXPECT_EQ(e->position.z, 100.0f);
    QV.gameEngine.projectSettings.settings.noWrap = 1;
    // The first fix has already moved the entity, so it is put back out of range to show that
    // noWrap leaves it there.
    e->SetPosition(D3DXVECTOR3(5000, 0, 100));
    EXPECT_FALSE(e->CoordinateFix());
    EXPECT_EQ(e->position.x, 5000.0f);
}

TEST_F(GameEntityTest, MissingLevelsOfDetailAreSkippedNotReplaced) {
    float* lod = QV.gameEngine.lodDistance;
    lod[0] = 100;
    lod[1] = 200;
    lod[2] = 300;
    lod[3] = 400;
    object->lodObjects[2] = Mesh("m2");
    QVGameEntity* e = Place(0, 0, 0);
    QVEntity* first = e->sceneEntity;
    e->SwitchLOD(250.0f);
    EXPECT_EQ(e->sceneEntity, first);
    QV.DeleteResource(object->lodObjects[2]);
    // Deleting the mesh does not clear the object's pointer to it, so the slot is emptied by hand.
    object->lodObjects[2] = nullptr;
    object->lodObjects[1] = Mesh("m1");
    object->lodObjects[3] = Mesh("m3");
    e->SwitchLOD(1000.0f);
    EXPECT_EQ(e->sceneEntity, first);
    e->SwitchLOD(150.0f);
    ASSERT_NE(e->sceneEntity, first);
    EXPECT_EQ(e->sceneEntity->object, object->lodObjects[1]);
    EXPECT_EQ(e->sceneEntity->gameEntity, e);
    // The first scene entity is kept in its slot while another level is shown, which is why
    // returning to distance 0 yields the same pointer.
    EXPECT_EQ(e->lodEntities[0], first);
    e->SwitchLOD(0.0f);
    EXPECT_EQ(e->sceneEntity, first);
}

// The terrain rises only along x, so the expected rotation is pure roll: the height difference
// between x = 50 and x = 60, over those 10 units, gives the tangent of the angle.
TEST_F(GameEntityTest, MatchSlopeTiltsTheEntityWithATiltedPlane) {
    Terrain(16, 10, 512);
    object->physicsMode = 2;
    QVGameEntity* e = Place(55, 0, 55);
    e->SetPosition(D3DXVECTOR3(55, 0, 55));
    const float half = 5.0f;
    const QVTerrain* t = QV.gameEngine.terrain;
    const float rise = t->GetHeight(55 + half, 55 + half) - t->GetHeight(55 - half, 55 + half);
    const float roll = std::atan(rise / (2 * half));
    const D3DXMATRIX expected = matrix::RotationYawPitchRoll(0.0f, 0.0f, roll);
    const D3DXMATRIX& m = e->sceneEntity->transform.rotationMatrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-4f) << r << "," << c;
        }
    }
    // On flat ground the expected matrix would be the identity and an entity that never tilts
    // would pass, so the slope itself is checked.
    EXPECT_GT(rise, 0.0f);
}

// The world is 1024 units wide, so x = 512 lies on the root's dividing line and no child can hold
// that entity.
TEST_F(GameEntityTest, EntitiesSitInTheDeepestNodeThatStrictlyHoldsThem) {
    Terrain(256, 4);
    QV_QUADTREE_NODE* root = QV.gameEngine.terrain->quadTreeRoot;
    QVGameEntity* straddling = Place(512, 0, 100);
    EXPECT_EQ(straddling->currentNode, root);
    EXPECT_EQ(root->entities->entity, straddling);
    QVGameEntity* inside = Place(100, 0, 100);
    EXPECT_EQ(inside->currentNode->depth, 2);
    inside->SetPosition(D3DXVECTOR3(-10, 0, 100));
    // Node bounds count terrain points, not units. x = -10 wraps to 1014, which at 4 units a point
    // is about 253, inside the node from 192 to 256.
    EXPECT_EQ(inside->currentNode->x0, 192);
    QV_QUADTREE_NODE* listed = inside->currentNode;
    // Passing true returns the node and also takes the entity out of its list, so the node was
    // remembered beforehand.
    EXPECT_EQ(inside->GetQuadTreeNode(true), listed);
    EXPECT_EQ(inside->currentNode, nullptr);
    EXPECT_EQ(listed->entities, nullptr);
    // Freeing the level must also cope with an entity that is no longer listed in a node.
    QV.gameEngine.FreeLevel();
    EXPECT_EQ(QV.gameEntities.GetNumResources(), 0);
}

TEST_F(GameEntityTest, SelectedEntitiesAreCountedDuplicatedAndDeletedAtTheNextUpdate) {
    QVGameEngine& engine = QV.gameEngine;
    // Set before the instances are placed, so that each has storage for the byte written below.
    object->variableSize = 4;
    QVGameEntity* a = Place(10, 0, 10);
    Place(20, 0, 20);
    a->variableStorage[0] = 7;
    engine.SelectEntitiesByType("A");
    EXPECT_EQ(engine.CountSelectedEntities(), 2);
    engine.DeselectAllEntities();
    a->flags |= QV_GE_SELECTED;
    engine.DuplicateSelectedEntities();
    ASSERT_EQ(QV.gameEntities.GetNumResources(), 3);
    // Duplicating moves the selection from the original to the copy, so the move and the deletion
    // that follow act on the copy.
    QVGameEntity* copy = engine.GetFirstSelectedEntity();
    ASSERT_NE(copy, a);
    EXPECT_EQ(copy->variableStorage[0], 7);
    EXPECT_EQ(copy->position, a->position);
    EXPECT_EQ(copy->name, "A3");
    engine.MoveSelectedEntities(D3DXVECTOR3(5, 0, 0));
    EXPECT_EQ(copy->position.x, 15.0f);
    engine.DeleteSelectedEntities();
    // Deleting only marks the entity; it still counts until UpdateEntities removes it.
    EXPECT_EQ(QV.gameEntities.GetNumResources(), 3);
    engine.UpdateEntities(0.1f);
    EXPECT_EQ(QV.gameEntities.GetNumResources(), 2);
    EXPECT_EQ(engine.GetFirstSelectedEntity(), nullptr);
}

TEST_F(GameEntityTest, AlterLandRaisesTheCellAndHalfAsMuchAroundItWithinRange) {
    Terrain(16, 10);
    QVTerrain* t = QV.gameEngine.terrain;
    t->PutHeightmap(2, 3, 65500);
    // (25, 35) falls in cell (2, 3) at 10 units a cell, and -1 raises the land. The neighbours
    // gain 128 and the cell twice that, so 65500 + 256 passes the 16-bit limit and is held at
    // 65535 instead of wrapping.
    QV.gameEngine.AlterLand(25, 35, -1);
    EXPECT_EQ(t->GetHeightmap(2, 3), 65535);
    EXPECT_EQ(t->GetHeightmap(2, 4), 128);
    EXPECT_EQ(t->GetHeightmap(1, 3), 128);
    // Lowering land already at 0 must leave it at 0, as an unsigned height would otherwise wrap to
    // a very large one.
    QV.gameEngine.AlterLand(0, 0, 1);
    EXPECT_EQ(t->GetHeightmap(0, 0), 0);
    EXPECT_EQ(t->GetHeightmap(15, 0), 0);
}

TEST_F(GameEntityTest, ATeleportSendsTheOtherEntityToItsTarget) {
    QVGameEngine& engine = QV.gameEngine;
    engine.ResetObjectInitFunctions();
    engine.RegisterEnginePackage();
    QVGameObject* pad = engine.AddObject();
    pad->name = "Teleport";
    pad->lodObjects[0] = Mesh("pad");
    // The storage starts with the target's name; byte 128, after it, decides whether a trigger
    // works.
    pad->variableSize = 132;
    pad->collisionRadius = 10.0f;
    // Called after the pad has its name and before any pad is placed or asked to collide.
    engine.InitializeGameFunctions();
    QVGameEntity* target = Place(500, 0, 500);
    QVGameEntity* traveller = Place(0, 0, 0);
    D3DXVECTOR3 at(50, 0, 50);
    QVGameEntity* teleport = engine.AddInstance(pad, &at);
    std::strcpy(reinterpret_cast<char*>(teleport->variableStorage.data()), target->name.c_str());
    traveller->velocity = D3DXVECTOR3(0, 0, 3);
    pad->Collide(teleport, traveller, nullptr);
    // A collision sets the traveller down 11 units past the target along its velocity, while a
    // trigger puts it exactly on the target.
    EXPECT_EQ(traveller->position, D3DXVECTOR3(500, 0, 511));
    traveller->SetPosition(D3DXVECTOR3(1, 1, 1));
    // Byte 128 is still zero, so the trigger leaves the traveller alone until the flag is set
    // below.
    pad->Trigger(teleport, traveller, "go");
    EXPECT_EQ(traveller->position, D3DXVECTOR3(1, 1, 1));
    teleport->variableStorage[128] = 1;
    pad->Trigger(teleport, traveller, "go");
    EXPECT_EQ(traveller->position, target->position);
    engine.ResetObjectInitFunctions();
}

} // namespace
