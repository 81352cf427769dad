// Preparing levels for drawing without a library: patch grids sized by their
// bend, tessellated meshes, and plain faces split over shared buffers.
#include "tests/engine/world/bsp/BspDrawFixture.h"

namespace {

using namespace Quorvane;

// A 3 x 3 patch bent by `bend` units in its middle row along y (level
// axes), flat along x.
std::vector<D3DXVECTOR3> Bent(float bend) {
    std::vector<D3DXVECTOR3> points;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The middle row is a control row that the curve doesn't reach. Halfway, a quadratic
            // curve is (p0 + 2 * p1 + p2) / 4, so a control height of 2 * bend lifts the surface
            // by exactly bend.
            points.emplace_back(50.0f * static_cast<float>(c), 50.0f * static_cast<float>(r),
                                r == 1 ? 2.0f * bend : 0.0f);
        }
    }
    return points;
}

// Each direction is sized on its own, and the sizes are a power of two plus one: 3, 5, 9, 17. The
// flat direction stays at 3 however far the other one bends.
TEST(BspPatchSize, TheGridGrowsWithTheBendUpToSeventeenPoints) {
    const long patch[2] = {3, 3};
    for (const auto& [bend, points] :
         {std::pair{10.0f, 3L}, {30.0f, 5L}, {100.0f, 9L}, {1000.0f, 17L}}) {
        long grid[2] = {};
        QVBsp::FindPatchSize(patch, Bent(bend).data(), grid);
        EXPECT_EQ(grid[0], 3) << "flat along x";
        EXPECT_EQ(grid[1], points) << bend;
    }
    // Five control points are two curves that share the middle point. Each needs 17 points at this
    // bend, so the row takes 2 * 16 + 1 = 33. This function doesn't cut that down; the mesh
    // builder does, so a caller must not take the result as the final size.
    const long wide[2] = {5, 3};
    std::vector<D3DXVECTOR3> points(15);
    for (int i = 0; i < 15; ++i) {
        points[i] = D3DXVECTOR3(100.0f * static_cast<float>(i % 5),
                                100.0f * static_cast<float>(i / 5), (i % 5) % 2 ? 1000.0f : 0.0f);
    }
    long grid[2] = {};
    QVBsp::FindPatchSize(wide, points.data(), grid);
    EXPECT_EQ(grid[0], 33) << "limited when the mesh is built";
    EXPECT_EQ(grid[1], 3);
}

class BspPrepareTest : public bsptest::BspDrawTest {
protected:
    // The hub has to be started before the engine is initialized, and both before a level is
    // prepared, since preparing creates buffers and materials.
    void SetUp() override {
        BspDrawTest::SetUp();
        Start();
        BspEngine().Initialize(64, 0);
    }
    // A level of the given faces over the vertices and indices, read and
    // prepared on the started hub.
    QVBsp* Prepared(const std::vector<BSPface_t>& faces, const std::vector<BSPvert_t>& verts,
                    const std::vector<int32_t>& indices) {
        // Only four lumps are filled; Image writes the others as empty entries, so the level has
        // no nodes, leaves, planes or lightmaps. PrepareBSPData must get by without them.
        bsptest::Lumps lumps;
        BSPtexture_t texture{};
        std::strcpy(texture.name, "textures/base/none");
        lumps.Put(1, std::vector<BSPtexture_t>{texture});
        lumps.Put(10, verts).Put(11, indices).Put(13, faces);
        auto* prepared = static_cast<QVBsp*>(QV.CreateResource("prepared", QV_RESOURCE_BSP));
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(bsptest::Read46(*prepared, lumps.Image()));
        prepared->PrepareBSPData();
        return prepared;
    }
};

// A bend of 30 gives a grid of 3 by 5 points: 15 vertices, 2 * 4 cells of two triangles each, so
// 16 triangles and 48 indices. Patches don't go into the shared buffer chain's first buffer, which
// is for plain faces.
TEST_F(BspPrepareTest, APatchBecomesAMeshOfItsOwnAndFlatControlsAreReported) {
    std::vector<BSPvert_t> verts(9);
    const std::vector<D3DXVECTOR3> bent = Bent(30.0f);
    for (int i = 0; i < 9; ++i) {
        verts[i].position[0] = bent[i].x;
        verts[i].position[1] = bent[i].y;
        verts[i].position[2] = bent[i].z;
    }
    BSPface_t patch{};
    patch.type = BSP_FACE_PATCH;
    patch.vertexCount = 9;
    patch.lightmap = -1;
    patch.patchSize[0] = 3;
    patch.patchSize[1] = 3;
    BSPface_t billboard{};
    billboard.type = BSP_FACE_BILLBOARD;
    billboard.lightmap = -1;
    QVBsp* level = Prepared({patch, billboard}, verts, {});
    const BSPfacedata_t& data = level->faceData[0];
    ASSERT_NE(data.buffer, nullptr);
    EXPECT_NE(data.buffer, level->firstBuffer);
    EXPECT_EQ(data.buffer->vertexCount, 15) << "3 along x, 5 along y";
    EXPECT_EQ(data.triangles, 16);
    EXPECT_EQ(data.buffer->indexCount, 48);
    EXPECT_EQ(level->faceData[1].triangles, 0) << "billboards are never drawn";
    EXPECT_TRUE(fatal.errors().empty());

    std::vector<BSPvert_t> wide(15);
    for (int i = 0; i < 15; ++i) {
        wide[i].position[0] = 100.0f * static_cast<float>(i % 5);
        wide[i].position[1] = 100.0f * static_cast<float>(i / 5);
        wide[i].position[2] = (i % 5) % 2 ? 1000.0f : 0.0f;
    }
    patch.vertexCount = 15;
    patch.patchSize[0] = 5;
    QVBsp* limited = Prepared({patch}, wide, {});
    // The 33 points along x are cut to 17 while the 3 along y stay, so the limit holds for each
    // direction and not for the total.
    EXPECT_EQ(limited->faceData[0].buffer->vertexCount, 17 * 3) << "33 points limited to 17";

    patch.vertexCount = 9;
    patch.patchSize[0] = 3;
    // With all nine control points in one place there is no direction to measure a bend in. This
    // single patch is reported twice.
    for (BSPvert_t& v : verts) {
        std::fill(std::begin(v.position), std::end(v.position), 7.0f);
    }
    Prepared({patch}, verts, {});
    // The list has gathered errors since the start of the test, so exactly two entries also prove
    // that the wide patch above was built without a report.
    EXPECT_EQ(fatal.errors(),
              (std::vector<std::string>{"Bad mesh control points| ", "Bad mesh control points| "}));
}

// Each face has 39999 indices (13333 triangles) and fits a buffer alone, but the two together need
// 79998, more than one buffer takes. A face is never split, so the second moves to a new buffer as
// a whole.
TEST_F(BspPrepareTest, FacesPastTheBufferStartANewOne) {
    // All three vertices lie at the origin; only the counts matter here, not the shape.
    const std::vector<BSPvert_t> verts(3);
    std::vector<int32_t> indices;
    for (int i = 0; i < 40000; ++i) {
        indices.push_back(i % 3);
    }
    BSPface_t face{};
    face.type = BSP_FACE_MESH;
    face.vertexCount = 3;
    face.indexCount = 39999;
    face.lightmap = -1;
    BSPface_t second = face;
    second.vertex = 0;
    QVBsp* level = Prepared({face, second}, verts, indices);
    const BSPfacedata_t& a = level->faceData[0];
    const BSPfacedata_t& b = level->faceData[1];
    EXPECT_EQ(a.buffer, level->firstBuffer);
    EXPECT_EQ(level->firstBuffer->next, b.buffer);
    // Offsets count from the start of the face's own buffer, so they begin at 0 again after a
    // switch.
    EXPECT_EQ(b.firstIndex, 0);
    EXPECT_EQ(b.firstVertex, 0);
    EXPECT_EQ(b.triangles, 13333);
    EXPECT_EQ(level->firstBuffer->indexCount, 39999);
    // Materials don't depend on buffers: the faces still share one although they are drawn from
    // different buffers.
    EXPECT_EQ(a.material, b.material) << "one texture, no lightmap";
}

} // namespace
