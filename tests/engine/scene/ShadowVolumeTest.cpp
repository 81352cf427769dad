// Stencil shadow volumes: neighbours by vertex index (the fast search against
// the rule's plain search), the volume geometry per light mode and option,
// then on the memory device the buffers of a caster's mesh, drawing with and
// without box culling, the stencil passes with and without two-sided stencil
// and the darkening overlay.
#include "engine/scene/QVShadowVolume.h"
#include "tests/engine/scene/RenderFixture.h"

#include <random>

namespace {

using namespace scenetest;
using volume::BuildInput;

// Takes a flat list of three indices per triangle. Slot k of a result names the triangle across
// the edge from index k to the next one.
std::vector<QV_VOLUMEADJACENCY> Neighbours(const std::vector<uint32_t>& indices) {
    return volume::FindNeighbours(indices.data(), static_cast<int32_t>(indices.size() / 3));
}

TEST(ShadowVolumeNeighbours, SharedIndicesMakeNeighboursAndNothingElseDoes) {
    // 0: (0,1,2) and 1: (2,1,3) share the edge 1-2; 2: (4,5,6) lies on the same
    // positions as 0 elsewhere but shares no index; 3: (1,1,2) repeats an index.
    const auto n = Neighbours({0, 1, 2, 2, 1, 3, 4, 5, 6, 1, 1, 2});
    // Edge 0 of triangle 0 is 0-1, and no other triangle has vertex 0; edge 1 is 1-2, which
    // triangle 1 starts with in the other direction.
    EXPECT_EQ(n[0].neighbour[0], kNoNeighbour);
    EXPECT_EQ(n[0].neighbour[1], 1);
    EXPECT_EQ(n[1].neighbour[0], 0);
    EXPECT_EQ(n[2].neighbour[0], kNoNeighbour);
    for (const auto& t : n) {
        for (const int32_t k : t.neighbour) {
            EXPECT_NE(k, 3); // the folded triangle is nobody's neighbour
        }
    }
    // Its own folded edge 1-1 finds the first proper triangle holding 1.
    EXPECT_EQ(n[3].neighbour[0], 0);
    // Triangles 0 and 1 both hold the vertices 1 and 2; the lower number is taken.
    EXPECT_EQ(n[3].neighbour[1], 0);
}

TEST(ShadowVolumeNeighbours, TheFastSearchEqualsThePlainOneOnRandomMeshes) {
    std::mt19937 random(7);
    for (int mesh = 0; mesh < 20; ++mesh) {
        // Few vertices for many triangles, from 10 triangles on 5 vertices up to 67 on 24, so that
        // crowded edges and repeated indices turn up, where the two searches could choose
        // differently.
        std::uniform_int_distribution<uint32_t> index(0, 4 + static_cast<uint32_t>(mesh));
        std::vector<uint32_t> indices(3 * (10 + mesh * 3));
        for (uint32_t& i : indices) {
            i = index(random);
        }
        const auto fast = Neighbours(indices);
        const auto slow =
            volume::FindNeighboursSlowly(indices.data(), static_cast<int32_t>(indices.size() / 3));
        ASSERT_EQ(fast.size(), slow.size());
        for (size_t t = 0; t < fast.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(fast[t].neighbour[k], slow[t].neighbour[k]) << mesh << " " << t << k;
            }
        }
    }
}

// One triangle in the plane z = 0, clockwise seen from -z.
struct Mesh {
    std::vector<D3DXVECTOR3> points{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<uint32_t> indices{0, 1, 2};
    std::vector<QV_VOLUMEADJACENCY> adjacency;
    std::vector<D3DXVECTOR3> out;

    // Returns the number of vertices written to out. The adjacency is searched afresh on every
    // call, so marks from an earlier light do not carry over.
    int32_t Build(D3DXVECTOR3 light, int mode, int flags, float extrusion = 1.0f,
                  QVBoundingBox* box = nullptr) {
        adjacency = Neighbours(indices);
        // Room for the largest volume: two caps of 3 and three sides of 6 make 24 vertices per
        // triangle, 8 for each index.
        out.assign(indices.size() * kVolumeVerticesPerIndex, D3DXVECTOR3());
        BuildInput in;
        in.vertices = reinterpret_cast<const uint8_t*>(points.data());
        in.vertexCount = static_cast<int32_t>(points.size());
        in.indices = indices.data();
        in.triangleCount = static_cast<int32_t>(indices.size() / 3);
        in.light = light;
        in.extrusion = extrusion;
        in.lightMode = mode;
        in.flags = flags;
        return volume::Build(in, adjacency.data(), out.data(), box);
    }
};

TEST(ShadowVolumeBuild, VertexCountsFollowTheOptions) {
    // The light behind the triangle (+z) sees its back: the triangle is marked.
    const D3DXVECTOR3 towardsLight(0, 0, 1);
    // 3 for the near cap and 6 for each of three sides give 21; the far cap adds 3. A lone
    // triangle has only open edges, so QV_VOLUME_ALL_EDGES changes nothing.
    const std::tuple<int, int> cases[] = {{0, 3 + 18},
                                          {QV_VOLUME_ALL_EDGES, 21},
                                          {QV_VOLUME_FAR_CAP, 24},
                                          {QV_VOLUME_ALL_EDGES | QV_VOLUME_FAR_CAP, 24}};
    for (const auto& [flags, expected] : cases) {
        Mesh m;
        EXPECT_EQ(m.Build(towardsLight, 1, flags), expected) << flags;
        EXPECT_EQ(m.adjacency[0].marked, 1);
    }
    Mesh facing;
    EXPECT_EQ(facing.Build(D3DXVECTOR3(0, 0, -1), 1, QV_VOLUME_FAR_CAP), 0);
    Mesh edgeOn; // the light in the triangle's plane
    // The dot product of light and normal is 0 here, which counts as marked: a triangle is left
    // out only when it faces the light.
    EXPECT_EQ(edgeOn.Build(D3DXVECTOR3(1, 0, 0), 1, 0), 21);
}

TEST(ShadowVolumeBuild, InnerEdgesOfMarkedNeighboursGetNoSides) {
    Mesh quad;
    quad.indices = {0, 1, 2, 2, 1, 3};
    // Each triangle has its cap of 3 and sides on its two outer edges, 12, so 30 in all. With
    // QV_VOLUME_ALL_EDGES the shared edge gets sides from both, and the count rises to 42.
    EXPECT_EQ(quad.Build(D3DXVECTOR3(0, 0, 1), 1, 0), 2 * (3 + 12));
    EXPECT_EQ(quad.Build(D3DXVECTOR3(0, 0, 1), 1, QV_VOLUME_ALL_EDGES), 2 * 21);
}

TEST(ShadowVolumeBuild, LightModesPushTheCornersAwayFromTheLight) {
    Mesh directional;
    directional.Build(D3DXVECTOR3(0, 0, 1), 1, QV_VOLUME_FAR_CAP, 5.0f);
    // The far cap follows the near cap: P0' = P0 - 5 * L.
    EXPECT_EQ(directional.out[3], D3DXVECTOR3(0, 0, -5));
    Mesh point;
    point.Build(D3DXVECTOR3(0, 0, 2), 0, QV_VOLUME_FAR_CAP, 1.0f);
    // An extrusion of 1 doubles the distance from the light.
    EXPECT_EQ(point.out[3], D3DXVECTOR3(0, 0, -2));
    // In mode 0 the light is a position: P1' = P1 + 1 * (P1 - L) = (0, 1, 0) + (0, 1, -2) = (0, 2,
    // -2).
    EXPECT_EQ(point.out[4], D3DXVECTOR3(0, 2, -2));
    // The marked triangle faces away from the light, so its near cap is turned round to face out
    // of the volume; the far cap keeps the triangle's order.
    EXPECT_EQ(point.out[0], point.points[2]); // near cap reversed
}

TEST(ShadowVolumeBuild, TheBoxTakesInBothCaps) {
    Mesh m;
    QVBoundingBox box;
    m.Build(D3DXVECTOR3(0, 0, 1), 1, QV_VOLUME_BOXED, 3.0f, &box);
    // No far cap is asked for, yet the box reaches z = 0 - 3 * 1 = -3, because it covers the
    // extruded corners. A box of the near cap alone could cull a volume still in view.
    EXPECT_EQ(box.minimum, D3DXVECTOR3(0, 0, -3));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(1, 1, 0));
    EXPECT_EQ(box.corners[2], D3DXVECTOR3(1, 1, -3));
    EXPECT_EQ(box.corners[4], D3DXVECTOR3(0, 0, 0));
}

// Casters with one segment of one vertex buffer on the memory device.
class ShadowVolumeDeviceTest : public EntityRenderTest {
protected:
    // The engine and the capabilities are global, so what a test sets would reach the next one.
    // Close runs before the reset, which wipes the state it works on.
    void TearDown() override {
        QV.shadowEngine.Close();
        QV.shadowEngine = {};
        QV.capabilities.twoSidedStencil = 0;
        EntityRenderTest::TearDown();
    }
    // A caster of `triangles` copies of one triangle facing -z.
    QVEntity* Caster(const std::string& name, int32_t triangles) {
        // The mesh itself has one triangle; the copies exist only in the vertex buffer filled by
        // hand, where the same 3 vertices serve however many indices. A test can so pass the index
        // limit cheaply.
        QVObject* object = static_cast<QVObject*>(QV.CreateResource(name, QV_RESOURCE_OBJECT));
        AddMesh(object, name, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}});
        auto* vb = new QVVertexBuffer;
        vb->fvf = D3DFVF_XYZ;
        vb->vertexStride = 12;
        vb->vertexCount = 3;
        vb->indexCount = 3 * triangles;
        vb->CreateBuffer(D3DFVF_XYZ, 12, 3, vb->indexCount, 0, nullptr);
        const float points[9] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
        std::memcpy(QV.LockVertexBuffer(vb->vertexBuffer), points, sizeof points);
        QV.UnlockVertexBuffer(vb->vertexBuffer);
        auto* indices =
            static_cast<uint16_t*>(QV.LockIndexBuffer(vb->indexBuffer, vb->indexCount * 2));
        for (int32_t i = 0; i < vb->indexCount; ++i) {
            indices[i] = static_cast<uint16_t>(i % 3);
        }
        QV.UnlockIndexBuffer(vb->indexBuffer);
        object->segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(1);
        object->segmentBuffers[0].count = 1;
        object->segmentBuffers[0].materialBuffers = AllocArray<QV_MATERIALBUFFER>(1);
        object->segmentBuffers[0].materialBuffers[0] = {nullptr, vb};
        QVEntity* entity = QV.CreateEntity(object, name);
        entity->Transform();
        return entity;
    }
};

TEST_F(ShadowVolumeDeviceTest, StaticBuffersAreMadeUpToTheSixteenBitLimit) {
    QV.settings.indices32 = 0;
    QVShadowVolume fits;
    // 8191 / 3 is 2730 triangles, so 8190 indices and 65520 volume vertices, which 16-bit indices
    // can still address.
    fits.InitializeEntityVolume(Caster("fits", 8191 / 3), QV_VOLUME_STATIC, 10.0f);
    ASSERT_EQ(fits.bufferCount, 1);
    EXPECT_NE(fits.buffers[0].vertexBuffer, nullptr);
    // The volume's vertices go to the device buffer, so none are kept in memory; the adjacency
    // stays, because building needs it for each new light.
    EXPECT_TRUE(fits.buffers[0].vertices.empty());
    EXPECT_EQ(fits.buffers[0].adjacency.size(), 8191u / 3);
    QVShadowVolume tooLarge;
    // One triangle more makes 8193 indices and 65544 volume vertices, past the 65536 that 16 bits
    // can number.
    tooLarge.InitializeEntityVolume(Caster("large", 8193 / 3), QV_VOLUME_STATIC, 10.0f);
    ASSERT_EQ(tooLarge.bufferCount, 1);
    EXPECT_EQ(tooLarge.buffers[0].vertexBuffer, nullptr);
    EXPECT_EQ(tooLarge.buffers[0].vertices.size(), 8u * 8193 / 3 * 3);
    // Built and drawn from memory instead of a missing buffer.
    QV.shadowEngine.SetLightMode(1);
    tooLarge.BuildVolume(D3DXVECTOR3(0, 0, 1));
    // Each copy has another marked copy across every edge, so just the near caps remain: 3 * 2731
    // = 8193 vertices.
    EXPECT_EQ(tooLarge.buffers[0].vertexCount, 3 * (8193 / 3)); // copies: no silhouette
    Memory().Log().Clear();
    tooLarge.Render();
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 1u);
}

TEST_F(ShadowVolumeDeviceTest, VolumesDrawFromTheirBufferOrMemoryAndBoxesCull) {
    QV.shadowEngine.SetLightMode(1);
    QVShadowVolume fromBuffer;
    fromBuffer.InitializeEntityVolume(Caster("a", 1), QV_VOLUME_STATIC, 10.0f);
    QVShadowVolume fromMemory;
    fromMemory.InitializeEntityVolume(Caster("b", 1), QV_VOLUME_MORPH | QV_VOLUME_BOXED, 10.0f);
    for (QVShadowVolume* v : {&fromBuffer, &fromMemory}) {
        v->BuildVolume(D3DXVECTOR3(0, 0, 1));
        EXPECT_EQ(v->buffers[0].triangleCount, 7);
    }
    const int32_t draws = QV.drawCallCount;
    Memory().Log().Clear();
    fromBuffer.Render();
    fromMemory.Render();
    // 4 is D3DPT_TRIANGLELIST, followed by the start vertex 0 and the 7 triangles: one for the
    // near cap and two for each of three sides.
    EXPECT_EQ(Memory().Log().Texts("DrawPrimitive"), Texts{"DrawPrimitive(4,0,7)"});
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 1u);
    EXPECT_EQ(QV.drawCallCount, draws + 2);
    // Only fromMemory carries QV_VOLUME_BOXED, so it is the one drawn again; its box near the
    // origin now lies behind a camera looking from z = 5000 to 6000.
    camera->SetPosition(D3DXVECTOR3(0, 0, 5000)); // the caster behind the camera
    camera->SetTarget(D3DXVECTOR3(0, 0, 6000));
    camera->SetActive();
    Memory().Log().Clear();
    fromMemory.Render();
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 0u);
}

TEST_F(ShadowVolumeDeviceTest, StencilPassesCountFrontAndBackFaces) {
    // Static, so the lambda can reach it without a capture; it is cleared before each run because
    // it keeps its rows.
    static std::vector<std::vector<DWORD>> seen;
    const auto record = [] {
        const DWORD* c = QV.renderStateCache;
        seen.push_back({c[D3DRS_STENCILZFAIL], c[D3DRS_CULLMODE], c[D3DRS_TWOSIDEDSTENCILMODE],
                        c[D3DRS_CCW_STENCILZFAIL], c[D3DRS_ZWRITEENABLE], c[D3DRS_STENCILENABLE]});
    };
    QV.capabilities.twoSidedStencil = 1;
    seen.clear();
    QV.shadowEngine.RenderVolumes(record);
    // With two-sided stencil one pass is enough: nothing is culled, and each winding has its own
    // operation on depth failure. Depth writes are off so that the volume does not hide what is
    // drawn later.
    EXPECT_EQ(seen, (std::vector<std::vector<DWORD>>{
                        {D3DSTENCILOP_INCR, D3DCULL_NONE, 1, D3DSTENCILOP_DECR, 0, 1}}));
    QV.capabilities.twoSidedStencil = 0;
    for (const auto& [increment, decrement] :
         {std::pair{D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT},
          std::pair{D3DSTENCILOP_INCR, D3DSTENCILOP_DECR}}) {
        QV.stencilIncrement = increment;
        QV.stencilDecrement = decrement;
        seen.clear();
        QV.shadowEngine.RenderVolumes(record);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0][0], static_cast<DWORD>(increment));
        EXPECT_EQ(seen[0][1], static_cast<DWORD>(D3DCULL_CW));
        EXPECT_EQ(seen[0][2], 0u);
        EXPECT_EQ(seen[1][0], static_cast<DWORD>(decrement));
        EXPECT_EQ(seen[1][1], static_cast<DWORD>(D3DCULL_CCW));
    }
    EXPECT_EQ(QV.renderStateCache[D3DRS_STENCILENABLE], 0u);
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZWRITEENABLE], 1u);
    EXPECT_EQ(QV.renderStateCache[D3DRS_ALPHABLENDENABLE], 0u);
}

TEST_F(ShadowVolumeDeviceTest, DrawShadowDarkensWithTheOverlayAndLeavesNoLights) {
    QV.shadowEngine.Initialize();
    ASSERT_NE(QV.shadowEngine.overlayEntity, nullptr);
    EXPECT_EQ(QV.shadowEngine.overlayEntity->name, "shadow_overlay");
    EXPECT_EQ(QV.shadowEngine.overlayMaterial->renderMethod, 71);
    EXPECT_EQ(QV.shadowEngine.overlayMaterial->diffuse[3], 128.0f);
    QVLightList lights;
    SceneLight(&lights, 0, D3DXVECTOR3(0, 10, 0));
    QV.shadowEngine.SetShadowColor(10, 20, 30, 200);
    QV.shadowEngine.DrawShadow();
    // The lights and the ambient end up cleared and are not put back, so lit drawing after
    // DrawShadow has to set them again.
    EXPECT_EQ(QV.sceneLights.GetCount(), 0);
    EXPECT_EQ(QV.ambientLight[0], 0.0f);
    // The comparison stays set while the test itself is off again. D3DCMP_LESSEQUAL passes where
    // the reference is at most the stencil value, so the overlay falls only where the volumes left
    // a high enough count.
    EXPECT_EQ(QV.renderStateCache[D3DRS_STENCILFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(QV.renderStateCache[D3DRS_STENCILENABLE], 0u);
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZENABLE], 1u);
}

} // namespace
