/*
 * Converts segments into vertex and index buffers and checks how corners become vertices, how a
 * run of one material turns into a linked chain of buffers, and which vertex format, stride and
 * bone palette each buffer gets. The tests build an object, convert it and read the result from
 * segmentBuffers, where each material buffer heads one chain. Materials, face layers and the
 * global deformedMesh have to be in place before the conversion, because it takes its choices from
 * them.
 */
#include "tests/engine/scene/ModelFixture.h"

#include "engine/scene/QVDeformedMesh.h"

#include <algorithm>
#include <cstring>

namespace scenetest {
namespace {

using ConversionTest = ModelTest;

// Flattens the linked list in its own order; a run without buffers gives an empty vector. The
// pointers are borrowed and become invalid once the object is converted again.
std::vector<const QVVertexBuffer*> Chain(const QV_MATERIALBUFFER& run) {
    std::vector<const QVVertexBuffer*> chain;
    for (const QVVertexBuffer* vb = run.buffers; vb; vb = vb->next) {
        chain.push_back(vb);
    }
    return chain;
}

void ExpectIndicesInside(const QVVertexBuffer& vb) {
    for (int32_t i = 0; i < vb.indexCount; ++i) {
        // The cast reads the index as an unsigned 16-bit value, so one above 32767 does not look
        // negative. ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_LT(static_cast<uint16_t>(vb.indices[i]), vb.vertexCount) << i;
    }
}

// A vertex shader whose second text names the vertex format.
QVVertexShader* FormatShader(const std::string& name, const char* format) {
    auto* shader = static_cast<QVVertexShader*>(QV.CreateResource(name, QV_RESOURCE_VERTEXSHADER));
    // The terminating zero is counted and copied too, so the text can be read as a C string.
    const size_t size = std::strlen(format) + 1;
    shader->extraText = static_cast<char*>(QV.malloc(static_cast<int32_t>(size)));
    std::memcpy(shader->extraText, format, size);
    shader->extraSize = static_cast<int32_t>(size);
    shader->kind = QV_SHADER_NONE;
    return shader;
}

// A cube has 8 corners, but each belongs to three sides with texture coordinates of their own, so
// 8 * 3 = 24 vertices result. Its 12 triangles need 36 indices.
TEST_F(ConversionTest, CubeCornersSplitByCoordinatesAndRunsMakeChains) {
    QVShapeBuilder builder;
    QVMaterial* a = Material("a", 32);
    QVObject* one = Cube(&builder, {a});
    // The colour is set before the conversion and comes back below in the first vertex of the
    // buffer.
    one->GetSegment(0)->faces[0].colour[0] = 0x00332211;
    one->ConvertToTnL();
    const QV_SEGMENTBUFFER& single = one->segmentBuffers[0];
    ASSERT_EQ(single.count, 1);
    const auto chain = Chain(single.materialBuffers[0]);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0]->vertexCount, 24);
    EXPECT_EQ(chain[0]->indexCount, 36);
    EXPECT_EQ(chain[0]->fvf, 0x152);
    // Position and normal take 12 bytes each, the colour 4 and the coordinate pair 8, which makes
    // 36.
    EXPECT_EQ(chain[0]->vertexStride, 36);
    EXPECT_EQ(single.vertexTotal, 24);
    EXPECT_EQ(single.triangleTotal, 12);
    EXPECT_TRUE(one->GetSegment(0)->flags & QV_SEGMENT_CONVERTED);
    // The buffer's bytes: position, normal, colour, then u and v.
    const auto* bytes = static_cast<const float*>(QV.LockVertexBuffer(chain[0]->vertexBuffer));
    // sourceVertices leads from a buffer vertex back to the segment vertex it was made from.
    const QV_VERTEX& source = one->GetSegment(0)->vertices[chain[0]->sourceVertices[0]];
    EXPECT_EQ(bytes[0], source.x);
    EXPECT_EQ(bytes[5], source.nz);
    uint32_t colour = 0;
    // The colour follows six floats. It is copied as raw bits, since reading it as a float would
    // give a meaningless number.
    std::memcpy(&colour, &bytes[6], 4);
    // Red and blue change places and the alpha byte is filled in: 0x00332211 becomes 0xFF112233.
    EXPECT_EQ(colour, 0xFF112233u);
    QV.UnlockVertexBuffer(chain[0]->vertexBuffer);

    QVObject* three = Cube(&builder, {Material("x", 32), Material("y", 32), Material("z", 32)});
    three->ConvertToTnL();
    // Each material makes a run of its own, yet the total stays at 24 vertices.
    EXPECT_EQ(three->segmentBuffers[0].count, 3);
    // Converting again releases the earlier buffers and makes the same.
    three->ConvertToTnL();
    EXPECT_EQ(three->segmentBuffers[0].count, 3);
    EXPECT_EQ(three->segmentBuffers[0].vertexTotal, 24);
}

TEST_F(ConversionTest, LargeRunsSplitBelowSixteenBitIndices) {
    QVShapeBuilder builder;
    QVMaterial* m = Material("big", 32);
    // 30000 faces with three vertices each make 90000, more than a 16-bit index can reach, so a
    // single buffer cannot hold the run.
    constexpr int32_t kFaces = 30000;
    builder.scaleU = builder.scaleV = 1.0f;
    QVObject* object = builder.BeginObject("big", 0);
    builder.BeginSegment("s", kFaces, 3 * kFaces);
    for (int32_t v = 0; v < 3 * kFaces; ++v) {
        // Every vertex has a different x, so no two of them can be merged and the count stays
        // above the limit.
        builder.SetVertex(static_cast<float>(v), static_cast<float>(v % 3), 0.0f);
    }
    builder.SetFaceFrontMaterial(m);
    for (int32_t f = 0; f < kFaces; ++f) {
        builder.SetFaceVertices(3 * f, 3 * f + 1, 3 * f + 2);
        builder.EndFace();
    }
    builder.EndSegment();
    builder.EndObject();
    object->ConvertToTnL();
    const QV_SEGMENTBUFFER& buffer = object->segmentBuffers[0];
    const auto chain = Chain(buffer.materialBuffers[0]);
    ASSERT_EQ(chain.size(), 2u);
    int32_t vertices = 0;
    for (const QVVertexBuffer* vb : chain) {
        EXPECT_LE(vb->vertexCount, kBufferSplit);
        // baseVertex is the number of vertices in the earlier buffers of the chain, while the
        // indices count from the start of their own buffer.
        EXPECT_EQ(vb->baseVertex, vertices);
        ExpectIndicesInside(*vb);
        vertices += vb->vertexCount;
    }
    EXPECT_EQ(buffer.vertexTotal, vertices);
    EXPECT_EQ(buffer.triangleTotal, kFaces);
}

// Uses only 111 vertices but 40 bones, so it is the palette limit and not the index range that
// forces a second buffer.
TEST_F(ConversionTest, SkinnedRunsKeepPalettesWithinTheShaderConstants) {
    QVShapeBuilder builder;
    QVMaterial* m = Material("skin", 32);
    // The format text of the shader is what asks for blend weights and packed bone indices in the
    // vertex.
    m->vertexShader = FormatShader("skinned", "D3DFVF_XYZB4\r\nD3DFVF_UBYTE4\r\n");
    m->vertexShaderName = "skinned";
    constexpr int32_t kFaces = 37;
    QVObject* object = builder.BeginObject("skinned", 0);
    builder.BeginSegment("s", kFaces, 3 * kFaces);
    for (int32_t v = 0; v < 3 * kFaces; ++v) {
        builder.SetVertex(static_cast<float>(v), 0.0f, 0.0f);
    }
    builder.SetFaceFrontMaterial(m);
    for (int32_t f = 0; f < kFaces; ++f) {
        builder.SetFaceVertices(3 * f, 3 * f + 1, 3 * f + 2);
        for (int32_t k = 0; k < 3; ++k) {
            // The corner numbers select the entry in the weight table, so corner k of face f must
            // find entry 3 * f + k.
            builder.faceCursor->vertexNumbers[k] = 3 * f + k;
        }
        builder.EndFace();
    }
    builder.EndSegment();
    builder.EndObject();
    // Face 0's corners hang on bones 100-103 (and one id out of range);
    // every later face on a bone of its own: 40 bones in all.
    std::vector<QV_INFLUENCE> first = {
        {100, {}, 0.4f}, {101, {}, 0.3f}, {102, {}, 0.2f}, {103, {}, 0.1f}, {300, {}, 0.0f}};
    std::vector<QV_INFLUENCE> own(kFaces);
    std::vector<QV_VERTEX_INFO> infos(3 * kFaces);
    for (int32_t f = 0; f < kFaces; ++f) {
        // Face f uses bone 103 + f, so the last one, face 36, uses bone 139. Element 0 is filled
        // but not referenced, as face 0 takes the shared list above.
        own[static_cast<size_t>(f)] = {103 + f, {}, 1.0f};
        for (int32_t k = 0; k < 3; ++k) {
            infos[static_cast<size_t>(3 * f + k)] =
                f == 0 ? QV_VERTEX_INFO{5, first.data()}
                       : QV_VERTEX_INFO{1, &own[static_cast<size_t>(f)]};
        }
    }
    QV_SEGMENT_WEIGHTS weights{3 * kFaces, infos.data()};
    QV_DEFORMED_MESH mesh{1, &weights, 0, nullptr};
    // The conversion finds the weights through this global. It points at locals, so it is cleared
    // before they go out of scope.
    QV.deformedMesh = &mesh;
    object->ConvertToTnL();
    QV.deformedMesh = nullptr;
    const auto chain = Chain(object->segmentBuffers[0].materialBuffers[0]);
    ASSERT_GE(chain.size(), 2u);
    for (const QVVertexBuffer* vb : chain) {
        ASSERT_NE(vb->matrixPalette, nullptr);
        EXPECT_LE(vb->matrixPalette->count, kMaxPaletteBones);
        EXPECT_EQ(vb->matrixPalette->firstRegister, kPaletteRegister);
        EXPECT_EQ(vb->fvf, 0x100C);
        // 12 bytes of position, 12 for three weights and 4 for the packed indices. The fourth
        // weight is not stored, being what the other three leave of one: here 0.1.
        EXPECT_EQ(vb->vertexStride, 28);
        for (int32_t b = 0; b < vb->matrixPalette->count; ++b) {
            EXPECT_LT(vb->matrixPalette->bones[b], 256) << "bone ids past 255 are skipped";
        }
    }
    EXPECT_EQ(chain[0]->matrixPalette->bones[0], 100);
    // Position, three weights, then the packed palette indices.
    const auto* bytes = static_cast<const uint8_t*>(QV.LockVertexBuffer(chain[0]->vertexBuffer));
    float weight = 0.0f;
    uint32_t packed = 0;
    std::memcpy(&weight, bytes + 12, 4);
    std::memcpy(&packed, bytes + 24, 4);
    QV.UnlockVertexBuffer(chain[0]->vertexBuffer);
    EXPECT_FLOAT_EQ(weight, 0.4f);
    // The indices lie in the channel order of a D3DCOLOR: 4 in red, 5 in green, 6 in blue and 7 in
    // alpha.
    EXPECT_EQ(packed, 7u << 24 | 4u << 16 | 5u << 8 | 6u);
}

TEST_F(ConversionTest, VertexFormatsFromLayersAndShaders) {
    QVShapeBuilder builder;
    struct Case {
        int32_t layers;
        const char* format; // null: no vertex shader
        int32_t fvf;
        int32_t stride;
    };
    // Each layer adds a coordinate pair of 8 bytes to the basic 36, so two layers give 52 and
    // eight give 100. Eight layers make nine pairs, one more than a vertex format code can name,
    // and the expected code then holds no pair count although the stride covers them all.
    const Case cases[] = {
        {2, nullptr, 0x352, 52},
        {8, nullptr, 0x52, 100},
        // A parsed stride too small for the fields is raised to them.
        {0, "D3DFVF_TEX2\r\n", 0x200, 20},
    };
    int n = 0;
    for (const Case& c : cases) {
        QVMaterial* m = Material("m" + std::to_string(n), 32);
        if (c.format) {
            m->vertexShader = FormatShader("v" + std::to_string(n), c.format);
        }
        ++n;
        QVObject* object = Cube(&builder, {m});
        QVSegment* s = object->GetSegment(0);
        s->layerCount = c.layers;
        for (int32_t l = 0; l < c.layers; ++l) {
            // A layer holds one record per face and must exist before the conversion reads it.
            s->layers[l] = AllocArray<QV_FACE_LAYER>(s->faceCount);
        }
        object->ConvertToTnL();
        const QVVertexBuffer* vb = object->segmentBuffers[0].materialBuffers[0].buffers;
        EXPECT_EQ(vb->fvf, c.fvf) << c.layers;
        EXPECT_EQ(vb->vertexStride, c.stride) << c.layers;
    }
}

TEST_F(ConversionTest, FastConversionCoversTheVertexNumbersItsIndicesUse) {
    QVShapeBuilder builder;
    QVObject* object = Cube(&builder, {Material("fast", 32)});
    // The first faces use the highest vertex numbers.
    std::swap(object->GetSegment(0)->faces[0], object->GetSegment(0)->faces[4]);
    object->ConvertToTnLFast();
    const QVVertexBuffer* vb = object->segmentBuffers[0].materialBuffers[0].buffers;
    ASSERT_NE(vb, nullptr);
    // The cube's eight corners are the least the buffer must cover; a larger count is allowed as
    // long as the indices stay inside it.
    EXPECT_GE(vb->vertexCount, 8);
    ExpectIndicesInside(*vb);
    EXPECT_EQ(object->segmentBuffers[0].triangleTotal, 12);
}

} // namespace
} // namespace scenetest
