/*
 * Checks how the software pipeline turns a hand-made face into draws or into an entry of the alpha
 * list, from culling and clipping to sort keys, list growth, extra layers, wire edges and fog. A
 * test typically builds a face with the fixture, passes it to Add, then reads the call log, the
 * drawn vertices or the hub's counters. The material's method number chooses the path: some
 * methods draw during Add, while sorted ones only fill the list. The log and the counters add up
 * within a test, so several tests clear them between steps.
 */
#include "PipelineFixture.h"

#include <cmath>
#include <cstring>

namespace {

using Quorvane::D3DTLVERTEX_1;
using Texts = std::vector<std::string>;

// These are slots of the render-method table: 8 draws during Add, 10 queues its faces for sorting,
// and 1 draws edges as lines.
constexpr int32_t kDecal = 8;
constexpr int32_t kXDecal = 10;
constexpr int32_t kWire = 1;

// Twice the signed screen area; positive for a front (clockwise) triangle.
float Winding(const D3DTLVERTEX_1* v) {
    // Screen y grows downwards, which makes clockwise positive: (16,16), (48,16), (16,48) give 32
    // * 32 - 0 * 0 = 1024.
    return (v[2].y - v[0].y) * (v[1].x - v[0].x) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
}

TEST_F(PipelineTest, AFaceInsideTheViewIsDrawnAtOnceAsOneTriangle) {
    QVMaterial& material = NewMaterial(kDecal);
    QV_FACE face = InsideFace(material);
    EXPECT_TRUE(Add(face));
    EXPECT_EQ(QV.triangleCount, 1);
    EXPECT_EQ(QV.drawCallCount, 1);
    EXPECT_EQ(QV.alphaElementCount, 0);
    // 452 is the Direct3D vertex format of a transformed position, diffuse, specular and one
    // texture coordinate set. That takes 16 + 4 + 4 + 8 = 32 bytes, the stride in the draw.
    // Primitive type 4 is a triangle list.
    EXPECT_EQ(Calls({"SetVertexShader", "SetFVF", "DrawPrimitiveUP"}),
              (Texts{"SetVertexShader(null)", "SetFVF(452)", "DrawPrimitiveUP(4,1,32)"}));
    const auto v = DrawnVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].x, 16.0f);
    EXPECT_FLOAT_EQ(v[0].y, 16.0f);
    EXPECT_FLOAT_EQ(v[2].y, 48.0f);
    // z from the projection's depth terms and the viewport's range; rhw = 1/z.
    const float z = (QV.projectionTransform._33 * 10.0f + QV.projectionTransform._43) / 10.0f;
    EXPECT_FLOAT_EQ(v[0].z, z);
    EXPECT_FLOAT_EQ(v[0].rhw, 0.1f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].specular, 0u);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
}

TEST_F(PipelineTest, BackFacesAreCulledUnlessTheMaterialOrTheMirroredPassSaysOtherwise) {
    // With cull 0 the mirrored flag swaps which winding is drawn. Values 1 and 2 are tried with
    // the reversed face, which both let through.
    const struct {
        bool reversed;
        uint8_t cull;
        uint8_t mirrored;
        bool drawn;
    } cases[] = {{false, 0, 0, true}, {true, 0, 0, false}, {true, 1, 0, true},
                 {true, 2, 0, true},  {true, 0, 1, true},  {false, 0, 1, false}};
    for (const auto& c : cases) {
        QVMaterial& material = NewMaterial(kDecal);
        material.cull = c.cull;
        QV.settings.mirrored = c.mirrored;
        QV_FACE face = InsideFace(material);
        if (c.reversed) {
            // Swapping two corners reverses the winding and leaves the triangle's place on the
            // screen unchanged.
            std::swap(face.corners[1], face.corners[2]);
        }
        EXPECT_EQ(Add(face), c.drawn) << c.reversed << int(c.cull) << int(c.mirrored);
    }
}

TEST_F(PipelineTest, FacesWithoutAMethodOrOutsideTheTableDrawNothing) {
    QV_FACE none = InsideFace(NewMaterial(0));
    EXPECT_FALSE(Add(none));
    QV_FACE beyond = InsideFace(NewMaterial(300));
    EXPECT_FALSE(Add(beyond));
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 0u);
    EXPECT_EQ(QV.triangleCount, 0);
    // Method 0 is refused silently and only 300 is reported, so the log holds exactly one message.
    ASSERT_EQ(QV.log.GetCount(), 1);
    EXPECT_NE(std::string(QV.log.GetString(0)).find("render method 300"), std::string::npos);
}

TEST_F(PipelineTest, AFaceWithoutCameraViewportOrCornersIsRefused) {
    QVMaterial& material = NewMaterial(kDecal);
    QV_FACE face = InsideFace(material);
    face.corners[1] = nullptr;
    EXPECT_FALSE(Add(face));
    // A second, complete face is needed so that the missing camera is the reason for the refusal,
    // not the missing corner.
    QV_FACE good = InsideFace(material);
    QV.activeCamera = nullptr;
    EXPECT_FALSE(Add(good));
    EXPECT_FALSE(QV.AddElement(nullptr, nullptr, nullptr, 3));
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 0u);
}

TEST_F(PipelineTest, FacesOutsideOnePlaneAreSkippedAndOthersAreClipped) {
    QVMaterial& material = NewMaterial(kDecal);
    // Wholly right of the view: skipped without a draw.
    QV_FACE right = Face(material, At(20, 1, 10), At(30, 1, 10), At(20, -1, 10));
    // The corners have x of 20, 30 and 20 against a z of 10, so all three carry the right-plane
    // flag.
    EXPECT_FALSE(Add(right));
    // Each corner outside a different side plane: clipped to nothing here.
    QV_FACE apart = Face(material, At(-30, 0, 10), At(30, 0, 10), At(0, 40, 10));
    EXPECT_FALSE(Add(apart));
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 0u);
    // A corner exactly on the plane x = z is inside: the face is not clipped.
    QV_FACE edge = Face(material, At(0, 5, 10), At(10, 5, 10), At(0, -5, 10));
    EXPECT_TRUE(Add(edge));
    // The refused faces added nothing to the count, so the 1 belongs to this face.
    EXPECT_EQ(QV.triangleCount, 1);
}

TEST_F(PipelineTest, ACornerBeforeTheNearPlaneGivesTwoFrontTrianglesOnTheNearPlane) {
    QVMaterial& material = NewMaterial(kDecal);
    // The third corner has z = 0.5, nearer than the near plane at 1. Cutting it off leaves four
    // corners, which take two triangles and so two draws.
    QV_FACE face = Face(material, At(-2, 2, 10), At(2, 2, 10), At(0, -0.25f, 0.5f));
    // Crossing faces are clipped but not counted.
    EXPECT_FALSE(Add(face));
    EXPECT_EQ(QV.triangleCount, 0);
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 2u);
    const auto v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    for (int piece = 0; piece < 2; ++piece) {
        EXPECT_GT(Winding(&v[piece * 3]), 0.0f) << piece;
    }
    // Made vertices lie on the near plane: depth 0, rhw 1 / near.
    int onNear = 0;
    for (const auto& vertex : v) {
        // The original corners at z = 10 have an rhw of 0.1, so an rhw of 1 picks out only the
        // vertices made by the cut.
        if (std::fabs(vertex.rhw - 1.0f) < 1e-5f) {
            EXPECT_NEAR(vertex.z, 0.0f, 1e-5f);
            ++onNear;
        }
    }
    EXPECT_EQ(onNear, 3); // two made corners, one shared by both pieces
    // The reversed face is culled piece by piece after projection.
    QV_FACE back = Face(material, At(-2, 2, 10), At(0, -0.25f, 0.5f), At(2, 2, 10));
    Memory().Log().Clear();
    Add(back);
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 0u);
}

TEST_F(PipelineTest, ClippingInterpolatesColourAndCoordinatesAlongTheEdge) {
    QVMaterial& material = NewMaterial(kDecal);
    // Right corner at x = 30 with z = 10: the edge from x = 0 meets x = z at a third.
    QV_FACE face = Face(material, At(0, 5, 10), At(30, 5, 10), At(0, -5, 10));
    Add(face);
    const auto v = DrawnVertices();
    ASSERT_FALSE(v.empty());
    bool found = false;
    for (const auto& vertex : v) {
        // Along the top edge x reaches 10 after a third of the way to 30, so u is 1/3 there. The
        // slanted edge crosses the same plane with u = 1/3 too, but with v = 2/3, so v must be
        // compared as well.
        if (std::fabs(vertex.u - 1.0f / 3.0f) < 1e-5f && vertex.v == 0.0f) {
            EXPECT_NEAR(vertex.x, 64.0f, 1e-4f); // on the right edge of the view
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(PipelineTest, SortedMethodsQueueTheirFacesWithADepthKeyByTheSortMode) {
    // Mode 1 keys by the farthest corner, mode 2 by the nearest and mode 3 by roughly the mean.
    // Mode 0 writes no key, so the value already in the slot remains.
    const struct {
        uint8_t mode;
        float key;
    } cases[] = {{1, 30.0f}, {2, 10.0f}, {3, (10.0f + 20.0f + 30.0f) * 0.33333f}, {0, -7.0f}};
    QVMaterial& material = NewMaterial(kXDecal);
    for (const auto& c : cases) {
        // Resetting the count puts each case into slot 0. The -7 is a marker that none of the
        // computed keys can equal.
        QV.alphaElementCount = 0;
        QV.alphaDepth[0] = -7.0f;
        QV.settings.alphaSortMode = c.mode;
        QV_FACE face = Face(material, At(-5, 5, 10), At(5, 5, 20), At(-5, -5, 30));
        EXPECT_TRUE(Add(face));
        ASSERT_EQ(QV.alphaElementCount, 1);
        EXPECT_FLOAT_EQ(QV.alphaDepth[0], c.key) << int(c.mode);
    }
    // Queued faces wait for RenderAlphaPolys, which this test does not call.
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 0u);
    const Quorvane::D3DRENDERSTRUCT& record = QV.alphaElements[0];
    EXPECT_EQ(record.material, &material);
    // The record holds corner values of its own, including the texture coordinates taken from the
    // face.
    EXPECT_EQ(record.corners[1].cameraZ, 20.0f);
    EXPECT_EQ(record.corners[1].u, 1.0f);
}

TEST_F(PipelineTest, TheHundredthQueuedTriangleGrowsTheListKeepingWhatItHolds) {
    QVMaterial& material = NewMaterial(kXDecal);
    QV_FACE face = InsideFace(material);
    // After 99 faces the list still has its first capacity. The hundredth would fit, yet adding it
    // already enlarges the list, so a full list is not left standing.
    for (int i = 0; i < 99; ++i) {
        Add(face);
    }
    EXPECT_EQ(QV.alphaCapacity, 100);
    // A marker in an early slot shows that growth carries the old depths over.
    QV.alphaDepth[5] = 42.0f;
    Add(face);
    EXPECT_EQ(QV.alphaElementCount, 100);
    EXPECT_EQ(QV.alphaCapacity, 200);
    EXPECT_EQ(QV.alphaDepth[5], 42.0f);
    EXPECT_EQ(QV.alphaElements[99].material, &material);
    // Slot 150 lies beyond the old capacity of 100, so this checks that the added records start
    // without a material.
    EXPECT_EQ(QV.alphaElements[150].material, nullptr);
}

TEST_F(PipelineTest, ALongListGrowsByHalfItsSize) {
    QVMaterial& material = NewMaterial(kXDecal);
    QV_FACE face = InsideFace(material);
    for (int i = 0; i < 301; ++i) {
        Add(face);
    }
    EXPECT_EQ(QV.alphaElementCount, 301);
    // 450 is 300 plus half of 300, whereas the first growth went from 100 to 200.
    EXPECT_EQ(QV.alphaCapacity, 450);
}

// The texture pointer is merely the record's own address, not a texture, so a list staged by this
// function must not be drawn.
void Stage(Quorvane::D3DRENDERSTRUCT* record) {
    record->alphaScale = 0.5f;
    record->effectTexture = reinterpret_cast<QVTexture*>(record);
}

TEST_F(PipelineTest, TheStagingFunctionSeesEachQueuedTriangleWithFreshEffectValues) {
    QVMaterial& material = NewMaterial(kXDecal);
    QV.alphaElements[0].layerScales[2][1] = 9.0f; // left from an earlier frame
    QV.gameEngine.RegisterRenderStagingFunction(Stage);
    QV_FACE face = InsideFace(material);
    Add(face);
    EXPECT_EQ(QV.alphaElements[0].alphaScale, 0.5f);
    // The stale 9 is gone while the 0.5 set by the callback stays. Resetting alphaScale after the
    // callback would lose that value.
    EXPECT_EQ(QV.alphaElements[0].layerScales[2][1], 0.0f);
    EXPECT_EQ(QV.alphaPass[0], 0);
}

// A slot needs a non-null method for its faces to be drawn, and an empty one is enough.
void NoStates() {}

TEST_F(PipelineTest, MultiLayerMethodsDrawEveryExtraLayerOfTheMesh) {
    const int32_t slot = 110;
    QV.RegisterRenderMethod(slot, NoStates, 0);
    QVMaterial& material = NewMaterial(slot);
    Quorvane::QV_FACE_LAYER layers[3] = {};
    for (int k = 0; k < 3; ++k) {
        // The third corner gets u values of 2, 3 and 4 in the three layers, so each layer can be
        // recognised in the vertex data.
        layers[k].u[2] = static_cast<float>(k + 2);
    }
    Quorvane::QV_FACE_LAYER* table[3] = {&layers[0], &layers[1], &layers[2]};
    QV.extraLayerCount = 3;
    QV.extraLayerTable = table;
    QV_FACE face = InsideFace(material);
    EXPECT_TRUE(Add(face));
    // The count includes the face's own coordinates besides the three extra layers.
    EXPECT_EQ(material.layerCount, 4);
    // Four coordinate sets instead of one raise the format code from 452 to 1220, and the stride
    // to 24 + 4 * 8 = 56 bytes.
    EXPECT_EQ(Calls({"SetFVF", "DrawPrimitiveUP"}),
              (Texts{"SetFVF(1220)", "DrawPrimitiveUP(4,1,56)"}));
    const auto& draw = Memory().Log().Calls().back();
    ASSERT_EQ(draw.vertices.size(), 3u * 56u);
    float thirdCorner[8];
    // Skips two whole vertices, then the 24 bytes of position and colours. The eight floats left
    // are four (u, v) pairs, so indices 2 and 6 are the u of the first and third extra layers.
    std::memcpy(thirdCorner, draw.vertices.data() + 2 * 56 + 24, sizeof(thirdCorner));
    EXPECT_EQ(thirdCorner[0], 0.0f); // the vertex's own u
    EXPECT_EQ(thirdCorner[2], 2.0f);
    EXPECT_EQ(thirdCorner[6], 4.0f);
    // The method table outlives the test, so the slot is emptied again.
    QV.RegisterRenderMethod(slot, nullptr, 0);
}

TEST_F(PipelineTest, WireFacesDrawTheirVisibleEdgesAsLines) {
    QVMaterial& material = NewMaterial(kWire);
    QV_FACE inside = InsideFace(material);
    // The edge between corners 1 and 2 is left unflagged, so two line draws are expected, not
    // three.
    inside.flags = Quorvane::QV_FACE_EDGE_01 | Quorvane::QV_FACE_EDGE_20;
    EXPECT_TRUE(Add(inside));
    EXPECT_EQ(Calls({"DrawPrimitiveUP"}),
              (Texts{"DrawPrimitiveUP(2,1,32)", "DrawPrimitiveUP(2,1,32)"}));
    const auto lines = DrawnVertices();
    EXPECT_FLOAT_EQ(lines[2].y, 48.0f); // the second edge starts at corner 2
    // A crossing face: its edges are clipped to the view.
    Memory().Log().Clear();
    QV_FACE crossing =
        Face(material, At(0, 5, 10), At(30, 5, 10), At(0, -5, 10), Quorvane::QV_FACE_EDGE_01);
    Add(crossing);
    const auto clipped = DrawnVertices();
    ASSERT_EQ(clipped.size(), 2u);
    // The edge towards x = 30 is cut where x equals z, at 10, which projects to 10 / 10 * 32 + 32
    // = 64.
    EXPECT_NEAR(clipped[1].x, 64.0f, 1e-4f);
    // Facing away, it draws nothing.
    Memory().Log().Clear();
    QV_FACE away =
        Face(material, At(0, 5, 10), At(0, -5, 10), At(30, 5, 10), Quorvane::QV_FACE_EDGE_01);
    Add(away);
    EXPECT_EQ(Memory().Log().Count("DrawPrimitiveUP"), 0u);
}

TEST_F(PipelineTest, FogFadesVerticesBetweenItsStartAndEnd) {
    QV.fog.fogStart = 100.0f;
    QV.fog.fogEnd = 200.0f;
    // The scale is one over the fog range, 1 / (200 - 100).
    QV.fog.rangeScale = 0.01f;
    QV.fogColor[0] = 0x10;
    QV.fogColor[1] = 0x20;
    QV.fogColor[2] = 0x30;
    const struct {
        float z;
        uint32_t alpha;
    } cases[] = {{50.0f, 255}, {100.0f, 255}, {150.0f, 127}, {200.0f, 0}, {250.0f, 0}};
    for (const auto& c : cases) {
        D3DTLVERTEX_1 vertex{};
        QV.AddFogVertex(&vertex, c.z);
        // The fog factor fills the top byte above the fog colour. At z = 150 it is (200 - 150) *
        // 0.01 = 0.5, and 127.5 is cut down to 127. Nearer than the start it stays at 255, and
        // beyond the end at 0.
        EXPECT_EQ(vertex.specular, c.alpha << 24 | 0x102030u) << c.z;
    }
    // Drawn vertices carry it while the device has no table fog.
    QV.fog.enabled = 1;
    QV_FACE face = InsideFace(NewMaterial(kDecal), 150.0f);
    Add(face);
    EXPECT_EQ(DrawnVertices()[0].specular, 0x7F102030u);
}

TEST_F(PipelineTest, TheProjectionOverrideGivesReciprocalWOne) {
    QV.settings.secondaryProjection = 1;
    QV_FACE face = InsideFace(NewMaterial(kDecal));
    // Corner records start with a u of 0, so a copied 0.25 would show in the drawn vertex.
    face.u[0] = 0.25f;
    Add(face);
    const auto v = DrawnVertices();
    EXPECT_EQ(v[0].rhw, 1.0f);
    EXPECT_EQ(v[0].u, 0.0f); // the face's coordinates are left alone with 1 set
}

} // namespace
