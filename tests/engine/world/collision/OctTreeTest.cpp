// Oct-tree collision data: building over a mesh, the ".OCT" file round trip,
// the near-node search and the refusal of damaged files.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"
#include "engine/world/collision/QVOctTree.h"
#include "tests/engine/world/collision/SoupFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using namespace Quorvane;

// Builds oct-trees over small meshes whose splits can be worked out by hand, then saves, reloads,
// searches and damages them. A tree is one block of bytes whose nodes refer to their children by
// offset from its start, with -1 for no child. That is why a block can be compared byte for byte
// after loading, and why the damage tests can patch single words at known places. The face numbers
// in a node index the triangles in the order they were added.
std::set<int32_t> FaceSet(const QVOctTree* node) {
    return std::set<int32_t>(node->Faces(), node->Faces() + node->faceCount);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OctTreeTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Every object made by a test has to be in `made`, or it stays in the engine afterwards.
        for (QVObject* object : made) {
            QV.DeleteResource(object);
        }
    }
    QVObject* Build(const soup::Mesh& mesh, long minimumFaces, float minimumSize) {
        // The count of objects so far gives each one a different name.
        QVObject* object = mesh.Build("mesh" + std::to_string(made.size()));
        made.push_back(object);
        object->CreateCollisionData(minimumFaces, minimumSize);
        return object;
    }
    // A 32 x 32 grid of small floor triangles, one per cell.
    static soup::Mesh Grid() {
        soup::Mesh mesh;
        for (int32_t i = 0; i < 32; ++i) {
            for (int32_t j = 0; j < 32; ++j) {
                const float x = 10.0f * i + 1.0f;
                const float z = 10.0f * j + 1.0f;
                // Each triangle spans 1 to 9 of its 10-unit cell, so neighbours never touch. There
                // are 1024 faces, numbered along z first; face 0 is at the corner nearest the
                // origin.
                mesh.Triangle({x, 0, z}, {x, 0, z + 8.0f}, {x + 8.0f, 0, z + 8.0f});
            }
        }
        return mesh;
    }
    std::vector<QVObject*> made;
    TempDir folder;
};

TEST_F(OctTreeTest, AFlatMeshGetsARootBoxAHundredUnitsDeep) {
    QVObject* object = Build(soup::Mesh().Floor(50.0f, 7.0f), 1, 0.0f);
    ASSERT_NE(object->collisionData, nullptr);
    const QVOctTree* root = object->collisionData->tree;
    // The floor at y = 7 has no height of its own, so the box is extended downwards only: 7 - 100
    // = -93.
    EXPECT_FLOAT_EQ(root->min[1], -93.0f);
    EXPECT_FLOAT_EQ(root->max[1], 7.0f);
    EXPECT_FLOAT_EQ(root->min[0], -50.0f);
    EXPECT_EQ(object->collisionData->object->faceCount, 2);
    EXPECT_EQ(object->collisionData->object->vertexCount, 4);
}

TEST_F(OctTreeTest, AFaceOnACentrePlaneGoesOnlyToTheUpperSide) {
    soup::Mesh mesh;
    mesh.Triangle({0, 0, 0}, {10, 10, 0}, {0, 10, 10}); // straddles every centre plane
    mesh.Triangle({5, 1, 1}, {5, 1, 2}, {5, 2, 1});     // on x = 5, low in y and z
    const QVOctTree* root = Build(mesh, 100, 0.0f)->collisionData->tree;
    // A split node keeps no faces; they move to its children.
    EXPECT_EQ(root->faceCount, 0);
    // The box runs from 0 to 10, so x = 5 is its centre plane. Child 1 is the upper half in x and
    // the lower in y and z: it gets face 1, while child 0 gets only the straddling face.
    EXPECT_EQ(FaceSet(root->Child(1)), (std::set<int32_t>{0, 1}));
    EXPECT_EQ(FaceSet(root->Child(0)), (std::set<int32_t>{0}));
    for (int32_t k = 0; k < 8; ++k) {
        ASSERT_NE(root->Child(k), nullptr) << k;
        EXPECT_EQ(root->Child(k)->Child(0), nullptr) << "leaves below the face minimum";
    }
}

TEST_F(OctTreeTest, AChildHoldingAllOfItsParentsFacesIsALeaf) {
    soup::Mesh mesh;
    for (int32_t i = 0; i < 5; ++i) {
        // Every triangle reaches into all eight children, so splitting again would separate
        // nothing.
        mesh.Triangle({0, 0, 0}, {10, 10.0f + i, 0}, {0, 10, 10});
    }
    const QVOctTree* root = Build(mesh, 1, 0.0f)->collisionData->tree;
    long bytes = 0;
    long nodes = 0;
    root->GetStats(&bytes, &nodes);
    EXPECT_EQ(nodes, 9);
    // 68 bytes for each of 9 nodes, plus a 4-byte number for each of 5 faces in 8 leaves: 772.
    EXPECT_EQ(bytes, 9 * 68 + 8 * 5 * 4);
    EXPECT_EQ(root->Child(7)->faceCount, 5);
}

TEST_F(OctTreeTest, SavingAndLoadingGiveTheSameTree) {
    QVObject* built = Build(Grid(), 4, 0.0f);
    const std::string path = folder.path() + "/grid.oct";
    built->SaveOctTree(path);
    const std::string file = ReadAll(path);
    const QV_COLLISION_DATA* a = built->collisionData;
    const int32_t v = a->object->vertexCount;
    const int32_t f = a->object->faceCount;
    // Two 4-byte counts, 12 bytes per vertex and per face, the 4-byte block size, then the block.
    ASSERT_EQ(file.size(), 8u + 12u * (v + f) + 4u + static_cast<size_t>(a->treeBytes));

    // Starts from an empty mesh, so the faces and vertices compared below can only come from the
    // file.
    QVObject* loaded = soup::Mesh().Build("loaded");
    made.push_back(loaded);
    loaded->LoadOctTree(path);
    const QV_COLLISION_DATA* b = loaded->collisionData;
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->treeBytes, a->treeBytes);
    EXPECT_EQ(std::memcmp(a->tree, b->tree, static_cast<size_t>(a->treeBytes)), 0);
    EXPECT_EQ(std::memcmp(a->object->vertices, b->object->vertices, 12u * v), 0);
    EXPECT_EQ(std::memcmp(a->object->faces, b->object->faces, 12u * f), 0);
    int32_t firstChild = 0;
    // Skips the counts and block size (12), the vertices and faces, then the root's min and max
    // (24), to reach its first child offset.
    std::memcpy(&firstChild, file.data() + 12 + 12 * (v + f) + 24, 4);
    EXPECT_EQ(firstChild, -1) << "the grid lies in the upper half in y";
    EXPECT_EQ(b->tree->Child(4)->offset, b->tree->children[4]);
}

TEST_F(OctTreeTest, TheNearNodeSearchListsAtMost256LeavesAndCountsTouchingBoxes) {
    const QVOctTree* root = Build(Grid(), 2, 0.0f)->collisionData->tree;
    long bytes = 0;
    long nodes = 0;
    root->GetStats(&bytes, &nodes);
    // Without far more nodes than 256 the limit would not be put to the test.
    ASSERT_GT(nodes, 300);
    const D3DXVECTOR3 all[2] = {{-1, -200, -1}, {400, 200, 400}};
    root->GetNearNodes(&all[0], &all[1]);
    EXPECT_EQ(QV.collision.nearNodeCount, 256);

    // The box ends at x = z = 1, exactly where the first triangle begins. The results sit in the
    // shared QV.collision and are replaced by each search, so the count falls from 256 to 1.
    const D3DXVECTOR3 corner[2] = {{-50, -200, -50}, {1.0f, 200, 1.0f}};
    root->GetNearNodes(&corner[0], &corner[1]);
    ASSERT_EQ(QV.collision.nearNodeCount, 1) << "touching the first cell's box";
    EXPECT_EQ(FaceSet(QV.collision.nearNodes[0]), (std::set<int32_t>{0}));
}

TEST_F(OctTreeTest, TheFuzzSeedsAreSoundFiles) {
    for (const char* seed : {"leaf.oct", "two.oct"}) {
        QVObject* object = Build(soup::Mesh(), 1, 0.0f);
        object->LoadOctTree(std::string(VUX_FIXTURES_DIR "/fuzz/fuzz_oct_tree/") + seed);
        ASSERT_NE(object->collisionData, nullptr) << seed;
        EXPECT_EQ(object->collisionData->object->faceCount, 2);
    }
}

// Mutations of a good file, each of which must be refused.
TEST_F(OctTreeTest, DamagedFilesLeaveNoCollisionData) {
    QVObject* built = Build(soup::Mesh().Floor(50.0f, 0.0f).Floor(20.0f, 0.0f), 1, 0.0f);
    const std::string good = folder.path() + "/good.oct";
    built->SaveOctTree(good);
    const std::string bytes = ReadAll(good);
    // Two floors give 8 vertices and 4 faces, so the block starts at 8 + 144 + 4 = 156.
    const size_t tree = 8 + 12 * (8 + 4) + 4; // where the block starts
    // Takes the bytes by value, so each case patches its own copy and `bytes` stays good.
    auto word = [](std::string s, size_t at, int32_t value) {
        std::memcpy(s.data() + at, &value, 4);
        return s;
    };
    // Valid vertex numbers are 0 to 7, so 8 is the first bad one. The child cases patch slot 4 of
    // the root, 24 + 4 * 4 bytes into the block. An offset of 0 there would make the root its own
    // child, and a walk down the tree would never end.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"truncated block", bytes.substr(0, bytes.size() - 4)},
        {"truncated vertices", bytes.substr(0, 40)},
        {"negative face count", word(bytes, 4, -1)},
        {"face count past the file", word(bytes, 4, 1 << 28)},
        {"vertex index past the vertices", word(bytes, 8 + 12 * 8, 8)},
        {"block size past the file", word(bytes, tree - 4, 1 << 20)},
        {"block smaller than a node", word(bytes, tree - 4, 12)},
        {"child before its parent", word(bytes, tree + 24 + 4 * 4, 0)},
        {"child outside the block", word(bytes, tree + 24 + 4 * 4, 1 << 20)},
        {"misaligned child", word(bytes, tree + 24 + 4 * 4, 70)},
        {"wrong own offset", word(bytes, tree + 64, 4)},
        {"face list past the block", word(bytes, tree + 60, 1 << 20)},
    };
    int32_t child = 0;
    std::memcpy(&child, bytes.data() + tree + 24 + 4 * 4, 4);
    // Slot 4 must hold a real child, the node right after the 68-byte root, for the child cases to
    // mean anything.
    ASSERT_EQ(child, 68) << "the floors lie in the upper half in y";
    folder.Write("bad.oct", bytes);
    QVObject* sound = Build(soup::Mesh(), 1, 0.0f);
    sound->LoadOctTree(folder.path() + "/bad.oct");
    ASSERT_NE(sound->collisionData, nullptr) << "the unchanged file loads";
    for (const auto& c : cases) {
        folder.Write("bad.oct", c.file);
        // The object already has collision data of its own, so a null afterwards shows that the
        // failed load removed it.
        QVObject* object = Build(soup::Mesh().Floor(1.0f, 0.0f), 1, 0.0f);
        object->LoadOctTree(folder.path() + "/bad.oct");
        EXPECT_EQ(object->collisionData, nullptr) << c.what;
    }
    QVObject* kept = Build(soup::Mesh().Floor(1.0f, 0.0f), 1, 0.0f);
    kept->LoadOctTree(folder.path() + "/missing.oct");
    EXPECT_NE(kept->collisionData, nullptr) << "a missing file changes nothing";
    kept->LoadOctTree(good);
    // Four faces in place of its own two: a good load replaces the old data.
    EXPECT_EQ(kept->collisionData->object->faceCount, 4);
}

} // namespace
