// The world quad tree over the terrain's grid points: its shape, the search
// for the deepest node that holds a box, and the visibility walk.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Quorvane;

// A terrain with just its grid size and cell size set is enough for the tree. With cells of 1,
// world x and z equal grid points.
class QuadTreeTest : public ::testing::Test {
protected:
    void Build(int32_t width, int32_t height) {
        terrain = std::make_unique<QVTerrain>();
        terrain->gridWidth = width;
        terrain->gridHeight = height;
        terrain->cellSize = 1;
        QV.gameEngine.terrain = terrain.get();
        QV.gameEngine.quadTreeMinHeight = 0.0f;
        QV.gameEngine.quadTreeMaxHeight = 60000.0f;
        QV.gameEngine.BuildQuadTree();
        root = terrain->quadTreeRoot;
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        terrain.reset();
        // The engine holds a bare pointer to the fixture's terrain, so destroying the terrain has
        // to clear it.
        EXPECT_EQ(QV.gameEngine.terrain, nullptr);
        QV.activeCamera = nullptr;
    }
    // The box spans heights 0 to 1, well inside the tree's 0 to 60000, so x and z alone decide the
    // node.
    QV_QUADTREE_NODE* Find(float x0, float z0, float x1, float z1) {
        QVBoundingBox box;
        box.SetExtent(D3DXVECTOR3(x0, 0, z0), D3DXVECTOR3(x1, 1, z1));
        return QV.gameEngine.RecurseGetQuadTreeNode(root, &box);
    }

    std::unique_ptr<QVTerrain> terrain;
    QV_QUADTREE_NODE* root = nullptr;
};

TEST_F(QuadTreeTest, A256PointGridGivesNodesOf257And129And65) {
    Build(256, 256);
    // Neighbours share their border points: 257 = 2 x 129 - 1 and 129 = 2 x 65 - 1.
    EXPECT_EQ(root->size, 257);
    EXPECT_EQ(root->box.maximum.x, 256.0f);
    EXPECT_EQ(root->box.maximum.y, 60000.0f);
    int leaves = 0;
    for (QV_QUADTREE_NODE* child : root->child) {
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->size, 129);
        EXPECT_EQ(child->depth, 1);
        for (QV_QUADTREE_NODE* leaf : child->child) {
            ASSERT_NE(leaf, nullptr);
            EXPECT_EQ(leaf->size, 65);
            EXPECT_EQ(leaf->child[0], nullptr);
            EXPECT_EQ(leaf->parent, child);
            ++leaves;
        }
    }
    EXPECT_EQ(leaves, 16);
    // 1 root + 4 quarters + 16 leaves.
    EXPECT_EQ(QV.gameEngine.quadTreeNodeCount, 21);
    // Child 1 is the quarter at far x and near z, child 2 the one at near x and far z.
    EXPECT_EQ(root->child[1]->x0, 128);
    EXPECT_EQ(root->child[1]->z1, 128);
}

TEST_F(QuadTreeTest, AChildWithoutExtentIsNeverMade) {
    // Two points across leave one cell, which cannot be halved in x, so the far-x quarters 1 and 3
    // stay null.
    Build(2, 5);
    EXPECT_NE(root->child[0], nullptr);
    EXPECT_EQ(root->child[1], nullptr);
    EXPECT_NE(root->child[2], nullptr);
    EXPECT_EQ(root->child[3], nullptr);
}

TEST_F(QuadTreeTest, TheSearchDescendsOnlyIntoChildrenThatStrictlyHoldTheBox) {
    Build(256, 256);
    QV_QUADTREE_NODE* farX = root->child[1];
    // farX covers x 128 to 256 and its own halves meet at 192: 200 to 201 fits one of them, while
    // 130 to 200 below crosses that line and stops at farX.
    EXPECT_EQ(Find(200, 10, 201, 11), farX->child[1]);
    EXPECT_EQ(Find(130, 10, 200, 11), farX);
    EXPECT_EQ(Find(120, 10, 130, 11), root) << "straddles two quarters";
    EXPECT_EQ(Find(128, 10, 130, 11), root) << "on the border";
    EXPECT_EQ(Find(10, 130, 11, 131), root->child[2]->child[0]);
}

TEST_F(QuadTreeTest, ASmallGridsNodesTurnVisible) {
    Build(64, 64);
    QVCamera camera;
    camera.SetPosition(D3DXVECTOR3(32, 200, -100));
    camera.SetTarget(D3DXVECTOR3(32, 0, 32));
    camera.SetNearClip(1.0f);
    camera.SetActive();
    QV.frameStamp = 41;
    QV.gameEngine.visibleNodeCount = 0;
    QV.gameEngine.DetermineQuadTreeVisibility(root);
    EXPECT_EQ(root->visible, 1);
    for (QV_QUADTREE_NODE* child : root->child) {
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->visible, 1);
        EXPECT_EQ(child->visibleFrame, 41);
    }
    // The root and its four quarters.
    EXPECT_EQ(QV.gameEngine.visibleNodeCount, 5);

    // From z = -100 the camera now looks towards -z, with the whole grid behind it. The root was
    // visible before, so the walk must also take the mark back.
    camera.SetTarget(D3DXVECTOR3(32, 200, -300));
    camera.SetActive();
    QV.gameEngine.DetermineQuadTreeVisibility(root);
    EXPECT_EQ(root->visible, 0);
}

} // namespace
