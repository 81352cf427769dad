/*
 * Checks the paired vertex and index buffer: how it is created, drawn and destroyed. CreateBuffer
 * fills the pair from a vertex format, sizes and counts, and Render draws from the pair's own
 * count fields. The expected texts come from the memory device's log, which is cleared just before
 * the step of interest.
 */
#include "HubFixture.h"

#include "engine/core/QVVertexBuffer.h"
#include "platform/win32/Log.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Quorvane::QVVertexBuffer;

TEST(QVVertexBuffer, ANewPairHasSixteenBitIndicesAndNoBuffers) {
    QVVertexBuffer pair;
    EXPECT_EQ(pair.indexBits, 16);
    EXPECT_EQ(pair.GetVertexBuffer(), nullptr);
    EXPECT_EQ(pair.GetIndexBuffer(), nullptr);
    // Without data Optimize has nothing to work on and must leave the pair as it is.
    pair.Optimize();
    EXPECT_EQ(pair.indices, nullptr);
}

TEST_F(HubTest, RenderDrawsAWholeNumberOfTrianglesAndAlwaysCountsADrawCall) {
    auto& memory = Start();
    QVVertexBuffer empty;
    QV.drawCallCount = 0;
    // The counter goes up even though an empty pair sends no draw to the device.
    empty.Render();
    EXPECT_EQ(QV.drawCallCount, 1);
    EXPECT_EQ(memory.Log().Count("DrawIndexedPrimitive"), 0u);

    QVVertexBuffer pair;
    pair.vertexCount = 4;
    // Seven indices make two whole triangles; the one left over is ignored, hence the final 2 in
    // the logged call.
    pair.indexCount = 7;
    pair.vertexStride = 12;
    pair.CreateBuffer(D3DFVF_XYZ, 12, 4, 7, 0, nullptr);
    ASSERT_NE(pair.GetIndexBuffer(), nullptr);
    EXPECT_EQ(pair.GetIndexBuffer(), pair.indexBuffer);
    QV.device->BeginScene();
    QV.device->SetFVF(D3DFVF_XYZ);
    // The test binds the stream and the format itself before it draws.
    QV.device->SetStreamSource(0, pair.vertexBuffer, 0, 12);
    memory.Log().Clear();
    pair.Render();
    QV.device->EndScene();
    EXPECT_EQ(QV.drawCallCount, 2);
    EXPECT_EQ(memory.Log().Texts("DrawIndexedPrimitive"),
              std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,4,0,2)"});
}

TEST_F(HubTest, MoreThan65535VerticesNeedThirtyTwoBitIndices) {
    auto& memory = Start();
    QVVertexBuffer narrow;
    narrow.CreateBuffer(D3DFVF_XYZ, 12, 70000, 30, 0, nullptr);
    // With 32-bit indices switched off, 70000 vertices are refused without a fatal error, while
    // the index buffer is still made. Callers therefore have to check the vertex buffer itself.
    EXPECT_EQ(narrow.vertexBuffer, nullptr);
    EXPECT_NE(narrow.indexBuffer, nullptr);
    EXPECT_EQ(narrow.indexBits, 16);
    EXPECT_TRUE(fatal.errors().empty());

    QV.settings.indices32 = 1;
    QVVertexBuffer wide;
    memory.Log().Clear();
    // The logged sizes follow from 70000 * 12 = 840000 bytes of vertices and 30 * 4 = 120 bytes of
    // indices.
    wide.CreateBuffer(D3DFVF_XYZ | 1, 12, 70000, 30, 1, nullptr);
    // The fixture does not restore this setting, so it is switched off again here.
    QV.settings.indices32 = 0;
    EXPECT_NE(wide.vertexBuffer, nullptr);
    EXPECT_EQ(wide.indexBits, 32);
    // A declared format leaves the buffer without one; the software flag and
    // 32-bit indices reach the device.
    EXPECT_EQ(memory.Log().Texts("CreateVertexBuffer"),
              std::vector<std::string>{"CreateVertexBuffer(840000,16,0,1)"});
    EXPECT_EQ(memory.Log().Texts("CreateIndexBuffer"),
              std::vector<std::string>{"CreateIndexBuffer(120,16,102,1)"});
}

TEST_F(HubTest, OnlyAShaderWithDeclarationTextHasItParsed) {
    Start();
    std::vector<std::string> boxes;
    // The sink refers to a local vector, so it must be removed before the test ends.
    plat::SetLogSink([&boxes](const std::string& line) { boxes.push_back(line); });
    Quorvane::QVVertexShader shader;
    QVVertexBuffer pair;
    // A shader without declaration text is accepted and nothing is parsed, so no box appears.
    pair.CreateBuffer(D3DFVF_XYZ, 12, 3, 3, 0, &shader);
    EXPECT_TRUE(boxes.empty());
    // The older register form is parsed after a message box.
    const char text[] = "STREAM 0\nREG 0 FLOAT3\nEND";
    // sizeof counts the terminating zero, which the copied text needs.
    shader.declarationText = static_cast<char*>(QV.malloc(sizeof text));
    std::memcpy(shader.declarationText, text, sizeof text);
    QVVertexBuffer declared;
    declared.CreateBuffer(D3DFVF_XYZ, 12, 3, 3, 0, &shader);
    plat::SetLogSink(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Using DX8 or invalid declaration!"), std::string::npos);
}

TEST_F(HubTest, DestroyingAPairFreesItsHeapBlocks) {
    Start();
    auto* pair = new QVVertexBuffer;
    pair->CreateBuffer(D3DFVF_XYZ, 12, 3, 3, 0, nullptr);
    // The blocks come from QV.malloc because the pair's destructor frees them, including the bone
    // array inside the palette.
    pair->indices = static_cast<int16_t*>(QV.malloc(3 * sizeof(int16_t)));
    pair->sourceVertices = static_cast<int32_t*>(QV.malloc(3 * sizeof(int32_t)));
    pair->matrixPalette =
        static_cast<Quorvane::QV_MATRIXPALETTE*>(QV.malloc(sizeof(Quorvane::QV_MATRIXPALETTE)));
    pair->matrixPalette->bones = static_cast<int32_t*>(QV.malloc(4 * sizeof(int32_t)));
    delete pair; // the sanitizer build reports anything left behind
}

} // namespace
