/*
 * Queues transparent triangles and checks the DrawPrimitiveUP calls that the memory device logs
 * for them. Adding a face draws nothing: the triangles wait in the alpha list until
 * RenderAlphaPolys or RenderFrame turns them into batches, split by material and by size. The
 * closing test runs the index sort behind no device at all, on an array of its own.
 */
#include "PipelineFixture.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int32_t kXDecal = 10;

class AlphaPassTest : public PipelineTest {
protected:
    // Queues one front triangle of the material whose corners lie at depth z.
    void Queue(QVMaterial& material, float z) {
        QV_FACE face = InsideFace(material, z);
        Add(face);
    }
    // An entry reads as primitive type, triangle count and vertex stride: DrawPrimitiveUP(4,2,32)
    // is a triangle list of two triangles with 32-byte vertices.
    Texts Draws() { return Calls({"DrawPrimitiveUP"}); }
};

TEST_F(AlphaPassTest, AnEmptyListDrawsNothingButRestoresThePipelineAndTheEffectFlag) {
    QV.settings.pipelineMode = 1;
    QV.spriteEffectOn = 1;
    QV.RenderAlphaPolys(1);
    EXPECT_EQ(Draws(), Texts{});
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    EXPECT_EQ(QV.spriteEffectOn, 0);
    EXPECT_EQ(QV.softwareVertexProcessing, -1);
}

TEST_F(AlphaPassTest, OneMaterialIsDrawnInBatchesOf2048Triangles) {
    QVMaterial& material = NewMaterial(kXDecal);
    // One triangle more than a batch holds, so the second call carries the remaining 1.
    for (int i = 0; i < 2049; ++i) {
        Queue(material, 10.0f);
    }
    EXPECT_EQ(Draws(), Texts{});
    QV.RenderAlphaPolys(1);
    EXPECT_EQ(Draws(), (Texts{"DrawPrimitiveUP(4,2048,32)", "DrawPrimitiveUP(4,1,32)"}));
    EXPECT_EQ(QV.drawCallCount, 2);
    EXPECT_EQ(QV.alphaElementCount, 0);
    EXPECT_EQ(QV.batchTriangles, 0);
}

TEST_F(AlphaPassTest, AnotherMaterialStartsAnotherDrawCall) {
    QVMaterial& a = NewMaterial(kXDecal);
    QVMaterial& b = NewMaterial(kXDecal);
    // Mode 0 keeps the order of queueing. The last triangle of a is not joined to the first two,
    // because b stands between them: 2, 1, 1.
    QV.settings.alphaSortMode = 0;
    Queue(a, 10.0f);
    Queue(a, 10.0f);
    Queue(b, 10.0f);
    Queue(a, 10.0f);
    QV.RenderAlphaPolys(1);
    EXPECT_EQ(Draws(), (Texts{"DrawPrimitiveUP(4,2,32)", "DrawPrimitiveUP(4,1,32)",
                              "DrawPrimitiveUP(4,1,32)"}));
}

TEST_F(AlphaPassTest, TheFarthestTrianglesAreDrawnFirstWhenSorting) {
    QVMaterial& near = NewMaterial(kXDecal);
    QVMaterial& far = NewMaterial(kXDecal);
    const struct {
        uint8_t mode;
        float firstRhw;
    } cases[] = {{3, 1.0f / 50.0f}, {0, 1.0f / 10.0f}};
    // The rhw of a vertex is 1 / depth, so the first one drawn tells which triangle led: 1/50 for
    // the far one when sorting, 1/10 for the near one queued first.
    for (const auto& c : cases) {
        QV.settings.alphaSortMode = c.mode;
        Memory().Log().Clear();
        Queue(near, 10.0f);
        Queue(far, 50.0f);
        QV.RenderAlphaPolys(1);
        ASSERT_EQ(DrawnVertices().size(), 6u);
        EXPECT_FLOAT_EQ(DrawnVertices()[0].rhw, c.firstRhw) << int(c.mode);
    }
}

TEST_F(AlphaPassTest, TheListStaysForAnotherCallUnlessCleared) {
    QVMaterial& material = NewMaterial(kXDecal);
    Queue(material, 10.0f);
    // An argument of 0 draws the list and keeps it; the next call draws it again and empties it,
    // which makes two draws.
    QV.RenderAlphaPolys(0);
    EXPECT_EQ(QV.alphaElementCount, 1);
    QV.RenderAlphaPolys(1);
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_EQ(QV.alphaElementCount, 0);
}

TEST_F(AlphaPassTest, TheFrameDrawsTheQueueFromTheGivenTriangle) {
    QVMaterial& a = NewMaterial(kXDecal);
    QVMaterial& b = NewMaterial(kXDecal);
    QV.settings.alphaSortMode = 0;
    QV.settings.pipelineMode = 1;
    Queue(a, 10.0f);
    Queue(b, 10.0f);
    Queue(b, 10.0f);
    // Starting at index 1 skips the triangle of a, and the two of b share one call.
    QV.RenderFrame(1);
    EXPECT_EQ(Draws(), (Texts{"DrawPrimitiveUP(4,2,32)"}));
    EXPECT_EQ(Memory().Log().Count("EndScene"), 1u);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
}

TEST_F(AlphaPassTest, TheLightMapMethodTurnsFogBackOnAfterItsBatch) {
    QV.fog.enabled = 1;
    QV.capabilities.fogTable = 1;
    QV.SetRenderState(D3DRS_FOGENABLE, 1);
    Queue(NewMaterial(69), 10.0f);
    QV.RenderAlphaPolys(1);
    // State 28 is D3DRS_FOGENABLE.
    EXPECT_EQ(Calls({"SetRenderState"}).back(), "SetRenderState(28,1)");
    EXPECT_EQ(Memory().State().render[D3DRS_FOGENABLE], 1u);
}

TEST(DepthSort, QuickSortOrdersIndicesByDescendingKey) {
    const float keys[] = {3.0f, 9.0f, 1.0f, 9.0f, 5.0f, -2.0f, 7.0f};
    int32_t order[7] = {};
    QV.alphaOrder = order;
    QV.alphaCapacity = 7;
    QV.QuickSort(keys, 7);
    for (int i = 0; i + 1 < 7; ++i) {
        // The two keys of 9 may come out in either order, so neighbours are compared by key and
        // not by index.
        EXPECT_GE(keys[order[i]], keys[order[i + 1]]) << i;
    }
    EXPECT_EQ(order[6], 5);
    QV.QuickSort(keys, 1);
    EXPECT_EQ(order[0], 0);
    // A count beyond the array's capacity is cut to it.
    order[3] = -1;
    // Only the first three keys, 3, 9 and 1, are sorted, giving 1, 0, 2; the -1 behind them must
    // survive.
    QV.alphaCapacity = 3;
    QV.QuickSort(keys, 7);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);
    EXPECT_EQ(order[2], 2);
    EXPECT_EQ(order[3], -1);
    // The array is on this test's stack, so QV must let go of it before the test returns.
    QV.alphaOrder = nullptr;
    QV.alphaCapacity = 0;
}

} // namespace
