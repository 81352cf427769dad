// Segments drawn through material shaders and effects on the OpenGL device:
// constants fed from their sources, a bone palette, an effect's automatic
// parameters, and what the screen shows.
#include "GlPipelineFixture.h"
#include "ShaderFixture.h"
#include "engine/render/QVPixelShader.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "platform/d3dx9/Effect.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using Quorvane::QVPixelShader;
using Quorvane::QVVertexBuffer;
using Quorvane::QVVertexShader;

// A position and the bone it follows.
struct BoneVertex {
    // The layout has to match the declaration text of the bone test: three floats at offset 0 and
    // four bytes at offset 12, sixteen bytes a vertex. A field added or moved here needs the same
    // change there.
    float x, y, z;
    // The shader picks its matrix by the first byte alone; the test leaves the other three at
    // zero.
    uint8_t bone[4];
};

// Hands the interpolated vertex colour through, so the screen shows just what the vertex shader
// wrote to COLOR0.
constexpr const char* kColourPixel = "float4 main(float4 c : COLOR0) : COLOR { return c; }";

// Builds a matrix for row vectors, with the translation in the fourth row: x becomes scale * x
// plus the offset, and likewise y, while z and w stay. Place(0.5, 0.5, 0) takes x from -1..1 to
// 0..1.
D3DXMATRIX Place(float scale, float x, float y) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._11 = m._22 = scale;
    m._41 = x;
    m._42 = y;
    return m;
}

void SetSource(Quorvane::QVShader& shader, const char* text) {
    shader.kind = Quorvane::QV_SHADER_HLSL;
    SetShaderSource(shader, text);
}

// Ties a global of the shader text, by its name, to the source number its value comes from. The
// copy stops one short of the array and leaves the last byte as the slot had it.
void Name(Quorvane::QV_VERTEX_SHADER_CONSTANT* constant, int32_t source, const char* name) {
    constant->source = source;
    std::strncpy(constant->name, name, sizeof constant->name - 1);
}

class GlShaderDrawTest : public GlHubPipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        // The hub is told by hand what the device can do, so the shader paths do not depend on a
        // capability query.
        QV.capabilities.hardwareTransform = 1;
        QV.capabilities.vertexShaderVersion = static_cast<int32_t>(D3DVS_VERSION(2, 0));
        QV.capabilities.vertexShaderProfile = 1;
        QV.capabilities.pixelShaderProfile = 4;
        QV.softwareVertexProcessing = -1;
        QV.InitializeStreams();
        // With view and projection at identity, the world transform or the bones alone place the
        // vertices, unless a test sets the other two.
        D3DXMatrixIdentity(&QV.viewTransform);
        D3DXMatrixIdentity(&QV.projectionTransform);
        // Only the colour is cleared again, to black, so untouched pixels compare equal to zero;
        // the depth buffer keeps the 1.0 of the base fixture.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        material.SetRenderMethod(5);
    }
    void TearDown() override {
        // Direct3D holds a reference to a bound shader, so unbinding lets the test's shaders go
        // before the device does.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        QV.InitializeStreams();
        // The mesh, skeleton and palette are locals of the test body and already destroyed when
        // TearDown runs, so these pointers must not stay.
        QV.deformedMesh = nullptr;
        QV.skinningBones = nullptr;
        buffer.matrixPalette = nullptr;
        GlHubPipelineTest::TearDown();
    }

    // Fills the pair with the vertices and two triangles per four of them.
    template <class Vertex> void Fill(const std::vector<Vertex>& vertices) {
        buffer.vertexStride = sizeof(Vertex);
        buffer.vertexCount = static_cast<int32_t>(vertices.size());
        // Eight vertices give twelve indices; the division drops a remainder, so one to three
        // vertices left over get no triangles.
        buffer.indexCount = buffer.vertexCount / 4 * 6;
        buffer.fvf = 1; // described by the shader's declaration
        ASSERT_EQ(device->CreateVertexBuffer(static_cast<UINT>(sizeof(Vertex) * vertices.size()), 0,
                                             0, D3DPOOL_MANAGED, &buffer.vertexBuffer, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(static_cast<UINT>(buffer.indexCount * 2), 0,
                                            D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer.indexBuffer,
                                            nullptr),
                  D3D_OK);
        std::memcpy(QV.LockVertexBuffer(buffer.vertexBuffer), vertices.data(),
                    sizeof(Vertex) * vertices.size());
        QV.UnlockVertexBuffer(buffer.vertexBuffer);
        auto* index = static_cast<uint16_t*>(QV.LockIndexBuffer(buffer.indexBuffer, 0));
        for (int32_t quad = 0; quad < buffer.vertexCount / 4; ++quad) {
            const uint16_t first = static_cast<uint16_t>(4 * quad);
            // Expects the vertices as top left, top right, bottom left, bottom right. Both
            // triangles then run clockwise and share the diagonal from 1 to 2.
            const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
            for (int k = 0; k < 6; ++k) {
                // The second quad's vertices start at 4, so its indices are 4, 5, 6, 6, 5, 7.
                index[6 * quad + k] = static_cast<uint16_t>(first + order[k]);
            }
        }
        QV.UnlockIndexBuffer(buffer.indexBuffer);
    }

    // The vertex shader of the text with a declaration of the text's form.
    void Compile(QVVertexShader& shader, const char* text, const char* declaration) {
        SetSource(shader, text);
        shader.profile = 1;
        D3DVERTEXELEMENT9 elements[Quorvane::kMaxDeclElements];
        // The text is parsed first because Initialize takes the elements along with the source.
        // Shader and declaration are both checked afterwards, so a failed compile ends the test
        // here rather than as a black frame.
        ASSERT_TRUE(QV.ParseVertexDecl(declaration, elements));
        shader.Initialize(elements);
        ASSERT_NE(shader.shader, nullptr);
        ASSERT_NE(shader.declaration, nullptr);
    }

    // Draws the one segment and keeps a copy of the frame for At. The scene is closed for reading
    // back and opened again, so the caller finds it open as before.
    void Draw() {
        segment = {&material, &buffer};
        const Quorvane::QV_SEGMENTBUFFER buffers{1, &segment};
        QV.DrawSegmentBuffer(&buffers);
        device->EndScene();
        pixels = Pixels();
        device->BeginScene();
    }
    // Reads the copy taken by the last Draw; before the first one the vector is empty and no index
    // is valid.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * kSize + x]; }

    QVMaterial material;
    QVVertexBuffer buffer;
    Quorvane::QV_SEGMENT segment{};
    std::vector<uint32_t> pixels;
};

// The clip-space square scaled by one half and moved right by a quarter of
// the screen covers columns 32..63 and rows 16..47.
TEST_F(GlShaderDrawTest, AHighLevelVertexShaderIsFedFromItsConstantSources) {
    const float square[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    std::vector<std::array<float, 3>> vertices;
    for (const auto& v : square) {
        vertices.push_back({v[0], v[1], v[2]});
    }
    ASSERT_NO_FATAL_FAILURE(Fill(vertices));
    QVVertexShader vertex;
    ASSERT_NO_FATAL_FAILURE(
        Compile(vertex, R"(
float4x4 WorldViewProj;
float4 Tint;
float4 main(float3 p : POSITION, out float4 colour : COLOR0) : POSITION {
    colour = Tint;
    return mul(float4(p, 1.0), WorldViewProj);
}
)",
                "DX_STREAM 0\nTYPE_FLOAT3 METHOD_DEFAULT USAGE_POSITION 0\nEND"));
    // Source 26 has to deliver the combined transform and 36 the material's colour, or the square
    // would be misplaced or not green.
    Name(vertex.AddConstant(), 26, "WorldViewProj");
    Name(vertex.AddConstant(), 36, "Tint");
    QVPixelShader pixel;
    SetSource(pixel, kColourPixel);
    pixel.Initialize();
    ASSERT_NE(pixel.shader, nullptr);
    material.SetColor(0.0f, 255.0f, 0.0f);
    material.SetAlpha(255);
    material.vertexShader = &vertex;
    material.pixelShader = &pixel;
    // Clip x now runs from 0 to 1 and y from -0.5 to 0.5.
    QV.worldTransform = Place(0.5f, 0.5f, 0.0f);
    Draw();
    // The probes sit on both sides of an edge: columns 31 and 32 at the left, rows 15 and 16 at
    // the top, rows 47 and 48 at the bottom.
    EXPECT_EQ(At(31, 20), 0u);
    EXPECT_EQ(At(40, 15), 0u);
    EXPECT_TRUE(Near(At(32, 16), 0x00FF00)) << std::hex << At(32, 16);
    EXPECT_TRUE(Near(At(63, 47), 0x00FF00)) << std::hex << At(63, 47);
    EXPECT_EQ(At(40, 48), 0u);
}

TEST_F(GlShaderDrawTest, ATwoBonePalettePlacesEachVertexByItsBone) {
    // The same small square twice, once per bone.
    std::vector<BoneVertex> vertices;
    // Both squares get the same coordinates, so nothing but the bone index can pull them apart.
    for (uint8_t bone = 0; bone < 2; ++bone) {
        for (const auto& c : {std::pair{-0.25f, 0.25f}, std::pair{0.25f, 0.25f},
                              std::pair{-0.25f, -0.25f}, std::pair{0.25f, -0.25f}}) {
            vertices.push_back({c.first, c.second, 0.5f, {bone, 0, 0, 0}});
        }
    }
    ASSERT_NO_FATAL_FAILURE(Fill(vertices));
    QVVertexShader vertex;
    ASSERT_NO_FATAL_FAILURE(Compile(vertex, R"(
float4x3 Bones[2] : register(c12);
float4 main(float3 p : POSITION, float4 bone : BLENDINDICES, out float4 colour : COLOR0) : POSITION {
    colour = float4(1, 1, 1, 1);
    return float4(mul(float4(p, 1.0), Bones[(int)bone.x]), 1.0);
}
)",
                                    "DX_STREAM 0\n"
                                    "TYPE_FLOAT3 METHOD_DEFAULT USAGE_POSITION 0\n"
                                    "TYPE_UBYTE4 METHOD_DEFAULT USAGE_BLENDINDICES 0\nEND"));
    QVPixelShader pixel;
    SetSource(pixel, kColourPixel);
    pixel.Initialize();
    material.vertexShader = &vertex;
    material.pixelShader = &pixel;

    // Bone 0 moves left and bone 1 right; the second bind matrix lifts.
    Quorvane::QVObject bones;
    // The segments have to exist before Attach, as the entity's transforms for segments 0 and 1
    // are written right after it.
    bones.segments.push_back(std::make_unique<Quorvane::QVSegment>());
    bones.segments.push_back(std::make_unique<Quorvane::QVSegment>());
    Quorvane::QVEntity skeleton;
    skeleton.Attach(&bones);
    skeleton.segmentTransforms[0].worldMatrix = Place(1.0f, -0.5f, 0.0f);
    skeleton.segmentTransforms[1].worldMatrix = Place(1.0f, 0.5f, 0.0f);
    // Bind and world matrices combine for each bone: bone 1's centre ends at x 0.5, y 0.5, which
    // is column 48, row 16. These are pure translations, so the result does not depend on the
    // order of multiplication.
    D3DXMATRIX bind[2] = {Place(1.0f, 0.0f, 0.0f), Place(1.0f, 0.0f, 0.5f)};
    Quorvane::QV_DEFORMED_MESH mesh{0, nullptr, 2, bind};
    int32_t ids[2] = {0, 1};
    // Two matrices go in from register 12 on, matching c12 in the shader text. A float4x3 takes
    // three registers, so bone 1 starts at c15.
    Quorvane::QV_MATRIXPALETTE palette{ids, 2, 12};
    buffer.matrixPalette = &palette;
    QV.deformedMesh = &mesh;
    QV.skinningBones = &skeleton;
    Draw();
    // Bone 0's square spans columns 8..23, rows 24..39; bone 1's columns
    // 40..55, rows 8..23.
    EXPECT_EQ(At(16, 32), 0xFFFFFFu);
    // The black probes catch particular mistakes: (16,16) a lift given to bone 0, (32,32) a square
    // that was not moved, and (48,32) bone 1 without its lift.
    EXPECT_EQ(At(16, 16), 0u);
    EXPECT_EQ(At(32, 32), 0u);
    EXPECT_EQ(At(48, 16), 0xFFFFFFu);
    EXPECT_EQ(At(48, 32), 0u);
}

TEST_F(GlShaderDrawTest, AnEffectIsFedTheTransformAndTheMaterialColour) {
    std::vector<std::array<float, 3>> vertices = {
        {-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    ASSERT_NO_FATAL_FAILURE(Fill(vertices));
    // Replaces the 1 set by Fill: no QVVertexShader brings a declaration here, so the flexible
    // vertex format has to describe the position.
    buffer.fvf = D3DFVF_XYZ;
    const char* text = R"(
float4x4 Transform : WorldViewProjection;
float4 Colour : MATERIALDIFFUSE;
float4 vs(float3 p : POSITION) : POSITION { return mul(float4(p, 1.0), Transform); }
float4 ps() : COLOR { return Colour; }
technique T { pass P0 { VertexShader = compile vs_2_0 vs(); PixelShader = compile ps_2_0 ps(); } }
)";
    Quorvane::QVMaterialEffect effect;
    ASSERT_EQ(D3DXCreateEffect(device, text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr,
                               0, nullptr, &effect.effect, nullptr),
              D3D_OK);
    // Needs the created effect. The test binds no constants by name; the semantics
    // WorldViewProjection and MATERIALDIFFUSE in the text say what each parameter is fed.
    effect.ParseParams();
    material.effect = &effect;
    material.SetColor(255.0f, 0.0f, 255.0f);
    // World moves left, view halves, projection moves down: the square spans
    // columns 0..31 and rows 32..63 only when all three are multiplied.
    QV.worldTransform = Place(1.0f, -1.0f, 0.0f);
    // The order counts: x goes from -1..1 to -2..0 by the world and to -1..0 by the view. With the
    // view first it would end at -1.5..-0.5, and column 31 would stay black.
    QV.viewTransform = Place(0.5f, 0.0f, 0.0f);
    QV.projectionTransform = Place(1.0f, 0.0f, -0.5f);
    Draw();
    EXPECT_TRUE(Near(At(0, 32), 0xFF00FF)) << std::hex << At(0, 32);
    EXPECT_TRUE(Near(At(31, 63), 0xFF00FF)) << std::hex << At(31, 63);
    EXPECT_EQ(At(32, 40), 0u);
    EXPECT_EQ(At(16, 31), 0u);
    // The effect is a local while the material belongs to the fixture, so the pointer is cleared
    // before the effect is destroyed.
    material.effect = nullptr;
}

} // namespace
