// Characters on the OpenGL device: a two-bone pose skinned on the processor
// and by the matrix palette, and a halfway morph blended by the two-stream
// shader and on the processor, must show the same pixels.
#include "GlShaderFixture.h"
#include "engine/core/QVEngine.h"
#include "engine/render/QVPixelShader.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace Quorvane;

// Draws two squares given directly in clip space and compares whole frames, one from vertices
// computed on the processor and one from a vertex shader doing the same work. Each test turns its
// vertices into buffers with Buffer, and Draw renders one buffer with one shader and returns the
// pixels. Lit and Differing then reduce the frames to counts. The skinning test poses one skeleton
// that both paths read, so its pose must be complete before either of them draws.
struct TwoPositions {
    float x, y, z;
};

constexpr const char* kColourPixel = "float4 main(float4 c : COLOR0) : COLOR { return c; }";
// Positions pass through untransformed, so vertices must already be in clip space. The white
// colour makes every covered pixel count as lit against the black clear.
constexpr const char* kPassThrough = R"(
float4 main(float3 p : POSITION, out float4 colour : COLOR0) : POSITION {
    colour = float4(1, 1, 1, 1);
    return float4(p, 1.0);
}
)";
constexpr const char* kPositionDecl =
    "DX_STREAM 0\nTYPE_FLOAT3 METHOD_DEFAULT USAGE_POSITION 0\nEND";

// Two squares of four corners in clip space: one left of the centre, one
// right of it.
std::vector<D3DXVECTOR3> TwoSquares() {
    std::vector<D3DXVECTOR3> corners;
    // Corners 0 to 3 are the left square, x from -0.75 to -0.25, and 4 to 7 the right one, x from
    // 0.25 to 0.75. The bone assignments in the skinning test rely on this order.
    for (const float left : {-0.75f, 0.25f}) {
        for (const auto& [x, y] : {std::pair{0.0f, 0.25f}, std::pair{0.5f, 0.25f},
                                   std::pair{0.0f, -0.25f}, std::pair{0.5f, -0.25f}}) {
            corners.emplace_back(left + x, y, 0.5f);
        }
    }
    return corners;
}

class GlCharacterTest : public GlShaderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlShaderTest::SetUp());
        D3DXMatrixIdentity(&QV.worldTransform);
        material.SetRenderMethod(5);
        SetShaderSource(pixel, kColourPixel);
        pixel.kind = QV_SHADER_HLSL;
        pixel.Initialize();
        material.pixelShader = &pixel;
    }
    void TearDown() override {
        for (QVVertexBuffer* b : buffers) {
            // The palette is a local of the test body and is gone by now, so the pointer is
            // dropped before the buffer is deleted.
            b->matrixPalette = nullptr;
            delete b;
        }
        GlShaderTest::TearDown();
    }

    // The fixture owns the buffer until TearDown. The list holds pointers, so earlier results stay
    // valid when it grows.
    template <class Vertex> QVVertexBuffer* Buffer(const std::vector<Vertex>& vertices) {
        buffers.push_back(new QVVertexBuffer);
        FillBuffer(buffers.back(), vertices);
        return buffers.back();
    }

    // Needs an open scene on entry and leaves one open: the scene is ended so that the pixels can
    // be read, then begun again for the next call.
    std::vector<uint32_t> Draw(QVVertexBuffer* b, QVVertexShader* shader) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        material.vertexShader = shader;
        QV_MATERIALBUFFER run{&material, b};
        const QV_SEGMENTBUFFER segment{1, &run, 0, 0};
        QV.DrawSegmentBuffer(&segment);
        device->EndScene();
        std::vector<uint32_t> shown = Pixels();
        device->BeginScene();
        return shown;
    }

    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            n += a[i] != b[i];
        }
        return n;
    }

    static size_t Lit(const std::vector<uint32_t>& pixels) {
        size_t n = 0;
        for (const uint32_t p : pixels) {
            // The clear colour has full alpha, so without the mask the empty background would
            // count as lit.
            n += (p & 0xFFFFFF) != 0;
        }
        return n;
    }

    QVMaterial material;
    QVPixelShader pixel;
    std::vector<QVVertexBuffer*> buffers;
};

TEST_F(GlCharacterTest, SkinnedInSoftwareAndByPaletteLookTheSame) {
    // Bones: the root, and the arm turning about x = 0.5 in the screen plane.
    QVObject bones;
    bones.AddSegment("root");
    QVSegment* arm = bones.AddSegment("arm");
    // The parent and child links are made by hand, in both directions. The pivot set below is the
    // centre of the right square.
    bones.GetSegment(0)->firstChild = arm;
    arm->parent = bones.GetSegment(0);
    arm->flags |= QV_SEGMENT_CHILD;
    arm->pivot = D3DXVECTOR3(0.5f, 0, 0);
    QVEntity skeleton;
    skeleton.Attach(&bones);

    // An ANB set of two tracks: the arm a quarter turn at frame 30.
    QVCharacter type;
    type.layers.push_back(std::make_unique<QV_CHARACTER_MESHLAYER>());
    auto movement = std::make_unique<QV_CHARACTER_ANMMOVEMENTSET>();
    auto set = std::make_unique<QV_CHARACTER_KEYFRAMESET>();
    set->trackCount = 2;
    set->frameCount = 30;
    for (int32_t t = 0; t < 2; ++t) {
        set->tracks.push_back(std::make_unique<QVKeyframeSet>());
        for (const int32_t frame : {0, 30}) {
            QVRotationKeyframe* key = set->tracks.back()->rotations->AddKey();
            key->frame = frame;
            // A quaternion holds half the angle: a quarter turn about z gives cos and sin of
            // 0.7853982, about (0.707, 0, 0, 0.707) with the scalar first. The other three keys
            // have half = 0, which is no rotation.
            const float half = t == 1 && frame == 30 ? 0.7853982f : 0.0f;
            key->rotation = QVQuaternion(std::cos(half), 0, 0, std::sin(half));
        }
        set->tracks.back()->rotations->built = true;
    }
    movement->sets.push_back(std::move(set));
    movement->setCount = 1;
    // The layer gets a bare pointer; movement keeps the ownership and must stay alive while the
    // skeleton is animated.
    type.Layer(0)->motionData.movementSet = movement.get();
    type.InitializeKeyframes(0, &skeleton, 0);
    // The pose has to stop short of the key at 30: a full quarter turn about its own centre would
    // lay the right square exactly over itself, and the comparison with the rest pose would see no
    // change.
    skeleton.Animate(20.0f);
    QVCharacter::CalculateBipedMatrices(&skeleton, nullptr, nullptr, false, false);

    // Weights: the left square on the root, the right one on the arm.
    const std::vector<D3DXVECTOR3> rest = TwoSquares();
    std::vector<QV_INFLUENCE> influences;
    for (size_t v = 0; v < rest.size(); ++v) {
        influences.push_back({v < 4 ? 0 : 1, {rest[v].x, rest[v].y, rest[v].z}, 1.0f});
    }
    std::vector<QV_VERTEX_INFO> info;
    // The pointers are taken in a second loop because push_back may move the influences while the
    // list is still growing.
    for (QV_INFLUENCE& f : influences) {
        info.push_back({1, &f});
    }
    QV_SEGMENT_WEIGHTS segmentWeights{8, info.data()};
    D3DXMATRIX bind[2] = {scene::Identity(), scene::Identity()};
    QV_DEFORMED_MESH weights{1, &segmentWeights, 2, bind};

    QVObject mesh;
    QVSegment* skin = mesh.AddSegment("skin");
    std::vector<QV_VERTEX> vertices(rest.size());
    // The segment only borrows this array, and the pointer is cleared after the deformation so
    // that the mesh does not hold on to it. No rest positions are copied in, so they reach
    // DeformMesh only through the influences.
    skin->vertices = vertices.data();
    skin->vertexCount = 8;
    QVCharacter::DeformMesh(&mesh, &skeleton, &weights, true);
    skin->vertices = nullptr;
    std::vector<D3DXVECTOR3> deformed;
    for (const QV_VERTEX& v : vertices) {
        deformed.emplace_back(v.x, v.y, v.z);
    }
    QVVertexShader plain;
    ASSERT_NO_FATAL_FAILURE(Compile(plain, kPassThrough, kPositionDecl));
    const std::vector<uint32_t> software = Draw(Buffer(deformed), &plain);

    std::vector<BoneVertex> bound;
    for (size_t v = 0; v < rest.size(); ++v) {
        bound.push_back({rest[v].x, rest[v].y, rest[v].z, {static_cast<uint8_t>(v < 4 ? 0 : 1)}});
    }
    QVVertexShader palette;
    ASSERT_NO_FATAL_FAILURE(Compile(palette, kTwoBonePalette, kTwoBoneDeclaration));
    QVVertexBuffer* skinned = Buffer(bound);
    // Slot 0 is the root and slot 1 the arm, matching the index stored in each bound vertex.
    int32_t ids[2] = {0, 1};
    QV_MATRIXPALETTE slots{ids, 2, kPaletteRegister};
    skinned->matrixPalette = &slots;
    // The weights and the posed skeleton reach the palette draw through the engine's shared state,
    // so both are set before Draw.
    QV.deformedMesh = &weights;
    QV.skinningBones = &skeleton;
    const std::vector<uint32_t> hardware = Draw(skinned, &palette);
    QV.deformedMesh = nullptr;

    const std::vector<uint32_t> still = Draw(Buffer(rest), &plain);
    // Two blank frames or two unmoved poses would also match, so the first two checks rule those
    // out. The last one leaves room for four pixels of rounding along the edges.
    EXPECT_GT(Lit(software), 100u);
    EXPECT_NE(software, still);
    EXPECT_LE(Differing(software, hardware), 4u);
}

TEST_F(GlCharacterTest, HalfwayMorphLooksTheSameOnTheDeviceAndInSoftware) {
    const std::vector<D3DXVECTOR3> from = TwoSquares();
    std::vector<D3DXVECTOR3> to = from;
    for (D3DXVECTOR3& p : to) {
        p.y += 0.5f;
    }
    QVVertexShader blend;
    // The second position travels under the NORMAL semantic, from stream 1. Weights.y scales the
    // first shape and Weights.x the second.
    ASSERT_NO_FATAL_FAILURE(Compile(blend, R"(
float4 Weights : register(c9);
float4 main(float3 p0 : POSITION, float3 p1 : NORMAL, out float4 colour : COLOR0) : POSITION {
    colour = float4(1, 1, 1, 1);
    return float4(p0 * Weights.y + p1 * Weights.x, 1.0);
}
)",
                                    "DX_STREAM 0\nTYPE_FLOAT3 METHOD_DEFAULT USAGE_POSITION 0\n"
                                    "DX_STREAM 1\nTYPE_FLOAT3 METHOD_DEFAULT USAGE_NORMAL 0\nEND"));
    QVVertexBuffer* streams = Buffer(from);
    // The second stream belongs to another buffer in the fixture's list; this one borrows it for a
    // single draw and lets go of it afterwards.
    streams->secondStream = Buffer(to)->vertexBuffer;
    // The target is 0.5 higher, so a bottom corner goes from -0.25 and 0.25 to 0, and a top corner
    // from 0.25 and 0.75 to 0.5. The processor's morph below must use the same 0.5.
    const float weights[4] = {0.5f, 0.5f, 0, 0};
    QV.SetVertexShaderConstant(9, weights, 1);
    const std::vector<uint32_t> onDevice = Draw(streams, &blend);
    streams->secondStream = nullptr;

    std::vector<QV_VERTEX> a(from.size()), b(from.size()), out(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        a[i].x = from[i].x, a[i].y = from[i].y, a[i].z = from[i].z;
        b[i].x = to[i].x, b[i].y = to[i].y, b[i].z = to[i].z;
    }
    QV.math.MorphWithNormals(a.data(), b.data(), out.data(), static_cast<int32_t>(out.size()),
                             0.5f);
    std::vector<D3DXVECTOR3> blended;
    for (const QV_VERTEX& v : out) {
        blended.emplace_back(v.x, v.y, v.z);
    }
    QVVertexShader plain;
    ASSERT_NO_FATAL_FAILURE(Compile(plain, kPassThrough, kPositionDecl));
    const std::vector<uint32_t> inSoftware = Draw(Buffer(blended), &plain);
    EXPECT_GT(Lit(inSoftware), 100u);
    EXPECT_NE(inSoftware, Draw(Buffer(from), &plain));
    EXPECT_LE(Differing(inSoftware, onDevice), 4u);
}

} // namespace
