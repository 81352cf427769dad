/*
 * Checks which shader constants, declarations and bone matrices reach the device when a segment
 * buffer is drawn. Materials carry an effect or real shaders compiled from short texts, and the
 * results are read from the memory device's log or back from its registers. The fixture replaces
 * the pixel-shader set-up function by one that records its argument, which shows whether the draw
 * called it and what it was told. Pointers lent to the global hub are cleared again before the
 * base fixture ends the device.
 */
#include "engine/render/QVPixelShader.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "tests/engine/core/segments/SegmentFixture.h"
#include "tests/engine/render/ShaderFixture.h"

#include <cstring>

namespace {

using Quorvane::QVPixelShader;
using Quorvane::QVVertexShader;

void SetSource(Quorvane::QVShader& shader, const std::string& text) {
    SetShaderSource(shader, text);
}

class SegmentShaderTest : public SegmentTest {
protected:
    void SetUp() override {
        // The base comes first, as it creates the hub's device; the profiles set below then
        // override the capabilities for these tests.
        SegmentTest::SetUp();
        QV.capabilities.vertexShaderProfile = 1;
        QV.capabilities.pixelShaderProfile = 4;
        savedSetup = QV.pixelShaderRenderMethod;
        // The method is a plain function pointer, so the lambda can capture nothing and writes to
        // a static list.
        QV.RegisterPixelShaderRenderMethod([](long flag) { setups.push_back(flag); });
        setups.clear();
    }
    void TearDown() override {
        QV.RegisterPixelShaderRenderMethod(savedSetup);
        // Both may point at objects on the stack of a test that has just ended.
        QV.deformedMesh = nullptr;
        QV.skinningBones = nullptr;
        SegmentTest::TearDown();
    }

    static inline std::vector<long> setups;
    Quorvane::QVPixelShaderRenderMethod savedSetup = nullptr;
};

// The world matrix moves by 1, 2, 3, and with identity view and projection it is also the whole
// product. It is sent with its columns as registers, so the offsets stand fourth in each group.
// Twelve sends are six for each of two passes, and the sixth of each carries the pass index, 0 and
// then 1.
TEST_F(SegmentShaderTest, EffectParametersAreSetBeforeBeginAndInEachPass) {
    LoadEffect(R"(
float4x4 Wvp : WorldViewProjection;
float4 Diffuse : MATERIALDIFFUSE;
float Pass : PassIndex;
float4 vsMain(float3 p : POSITION) : POSITION { return mul(float4(p, 1.0), Wvp) + Diffuse + Pass; }
technique T {
    pass P0 { VertexShader = compile vs_2_0 vsMain(); }
    pass P1 { VertexShader = compile vs_2_0 vsMain(); }
}
)");
    // LoadEffect only creates the effect, so its parameters are gathered here before the draw.
    effect.ParseParams();
    QVMaterial material;
    material.effect = &effect;
    // Index 2 is red, so 255 arrives as the first component, 1, in register 4.
    material.diffuse[2] = 255.0f; // red
    QV.worldTransform = Translation(1, 2, 3);
    D3DXMatrixIdentity(&QV.viewTransform);
    D3DXMatrixIdentity(&QV.projectionTransform);
    const auto buffers = One(&material);
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 1);
    // The first pass's shader constants already hold the parameters; the
    // pass index reaches each pass once its parameters are committed.
    const Texts sent = Memory().Log().Texts("SetVertexShaderConstantF");
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent[0], "SetVertexShaderConstantF(0,{1,0,0,1,0,1,0,2,0,0,1,3,0,0,0,1},4)");
    EXPECT_EQ(sent[1], "SetVertexShaderConstantF(4,{1,0,0,0},1)");
    EXPECT_EQ(sent[5], "SetVertexShaderConstantF(5,{0,0,0,0},1)");
    EXPECT_EQ(sent[11], "SetVertexShaderConstantF(5,{1,0,0,0},1)");
}

// An effect material with a vertex shader takes the vertex layout from that shader, once for each
// of the two passes. Without the effect there is a single draw and the declaration is set once,
// after the shader.
TEST_F(SegmentShaderTest, DeclarationsComeFromTheVertexShader) {
    LoadEffect();
    QVVertexShader shader;
    ASSERT_EQ(QV.device->CreateVertexDeclaration(QV.GetVertexShaderDecl(1), &shader.declaration),
              D3D_OK);
    QVMaterial material;
    material.effect = &effect;
    material.vertexShader = &shader;
    const auto buffers = One(&material);
    QV.DrawSegmentBuffer(&buffers);
    EXPECT_EQ(Calls({"SetVertexDeclaration", "DrawIndexedPrimitive"}),
              (Texts{"SetVertexDeclaration", "DrawIndexedPrimitive", "SetVertexDeclaration",
                     "DrawIndexedPrimitive"}));

    // Without the effect the shader, its declaration and constants go first.
    Memory().Log().Clear();
    material.effect = nullptr;
    shader.kind = Quorvane::QV_SHADER_NONE; // in use without a device shader
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 1);
    EXPECT_EQ(Calls({"SetVertexShader", "SetVertexDeclaration", "DrawIndexedPrimitive"}),
              (Texts{"SetVertexShader", "SetVertexDeclaration", "DrawIndexedPrimitive"}));
}

// HLSL constants are found by name through the compiled table, and values written in the source
// must arrive as defaults. Assembly shaders have no such table, so their constants name the
// register directly.
TEST_F(SegmentShaderTest, ConstantsAreSetByTheShadersKind) {
    QVVertexShader vertex;
    vertex.kind = Quorvane::QV_SHADER_HLSL;
    vertex.profile = 1;
    SetSource(vertex, R"(
float4 Scale = {2, 2, 2, 1};
float4 Offset;
float4 main(float3 p : POSITION) : POSITION { return float4(p, 1.0) * Scale + Offset; }
)");
    vertex.Initialize(QV.GetVertexShaderDecl(1));
    ASSERT_NE(vertex.shader, nullptr);
    Quorvane::QV_VERTEX_SHADER_CONSTANT* offset = vertex.AddConstant();
    offset->source = 25;
    offset->value[0] = 0.5f;
    // The name must match the variable in the source, since it is the key for finding the
    // register.
    std::strcpy(offset->name, "Offset");

    QVPixelShader pixel;
    pixel.kind = Quorvane::QV_SHADER_HLSL;
    SetSource(pixel, R"(
float4 Tint = {0.25, 0.5, 0.75, 1};
float4 Extra;
float4 main() : COLOR { return Tint * Extra; }
)");
    pixel.Initialize();
    ASSERT_NE(pixel.shader, nullptr);
    Quorvane::QV_PIXEL_SHADER_CONSTANT* extra = pixel.AddConstant();
    extra->source = 1;
    extra->value[0] = 3.0f;
    std::strcpy(extra->name, "Extra");

    QVMaterial material;
    material.renderMethod = 5;
    material.vertexShader = &vertex;
    material.pixelShader = &pixel;
    const auto buffers = One(&material);
    Memory().Log().Clear();
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 1);
    // The named values through the tables, then the tables' defaults.
    const auto registerOf = [](ID3DXConstantTable* table, const char* name) {
        D3DXCONSTANT_DESC desc{};
        UINT count = 1;
        table->GetConstantDesc(name, &desc, &count);
        return desc.RegisterIndex;
    };
    float values[4] = {};
    QV.device->GetVertexShaderConstantF(registerOf(vertex.constantTable, "Offset"), values, 1);
    EXPECT_EQ(values[0], 0.5f);
    QV.device->GetVertexShaderConstantF(registerOf(vertex.constantTable, "Scale"), values, 1);
    EXPECT_EQ(values[0], 2.0f);
    QV.device->GetPixelShaderConstantF(registerOf(pixel.constantTable, "Extra"), values, 1);
    EXPECT_EQ(values[0], 3.0f);
    QV.device->GetPixelShaderConstantF(registerOf(pixel.constantTable, "Tint"), values, 1);
    EXPECT_EQ(values[1], 0.5f);
    // The default pixel-shader set-up, told that a vertex shader is in use.
    EXPECT_EQ(setups, std::vector<long>{1});

    // An assembly pixel shader sends its own register; without a vertex
    // shader the set-up is told so.
    QVPixelShader assembly;
    SetSource(assembly, "ps_1_1\nmov r0, c3\n");
    assembly.Initialize();
    Quorvane::QV_PIXEL_SHADER_CONSTANT* own = assembly.AddConstant();
    // Register 3 is the c3 the assembly text reads; only the third component is set, so {0,0,7,0}
    // is expected.
    own->reg = 3;
    own->source = 1;
    own->value[2] = 7.0f;
    material.vertexShader = nullptr;
    material.pixelShader = &assembly;
    Memory().Log().Clear();
    // Without a vertex shader the draw returns 0, as on the fixed-function path, though a pixel
    // shader is set.
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 0);
    EXPECT_EQ(Memory().Log().Texts("SetPixelShaderConstantF"),
              Texts{"SetPixelShaderConstantF(3,{0,0,7,0},1)"});
    EXPECT_EQ(setups, (std::vector<long>{1, 0}));

    // With the pixel-shader override the render method sets up instead.
    QV.SetPixelShaderOverride(&assembly);
    QV.DrawSegmentBuffer(&buffers);
    QV.SetPixelShaderOverride(nullptr);
    // The count stays at 2, which shows that the recording set-up was not called during the
    // override.
    EXPECT_EQ(setups.size(), 2u);
}

// Each id takes three registers from 12 on, and a skipped bone keeps its place: bone 1 goes to 12,
// the unknown 7 leaves 15 to 17 untouched and bone 0 goes to 18. For bone 1, bind (0,0,3) and
// world (0,2,0) add up to the offsets 0, 2, 3.
TEST_F(SegmentShaderTest, PalettesLoadWhileADeformedMeshHasBindMatrices) {
    Quorvane::QVObject bones;
    bones.segments.push_back(std::make_unique<Quorvane::QVSegment>());
    bones.segments.push_back(std::make_unique<Quorvane::QVSegment>());
    Quorvane::QVEntity skeleton;
    // Attaching the object with two segments comes first, since the two segment transforms are
    // written right after.
    skeleton.Attach(&bones);
    skeleton.segmentTransforms[0].worldMatrix = Translation(1, 0, 0);
    skeleton.segmentTransforms[1].worldMatrix = Translation(0, 2, 0);
    D3DXMATRIX bind[2];
    D3DXMatrixIdentity(&bind[0]);
    bind[1] = Translation(0, 0, 3);
    Quorvane::QV_DEFORMED_MESH mesh{0, nullptr, 2, bind};
    int32_t ids[3] = {1, 7, 0}; // a bone the mesh does not have is passed over
    Quorvane::QV_MATRIXPALETTE palette{ids, 3, 12};
    buffer.matrixPalette = &palette;

    QVVertexShader shader;
    shader.kind = Quorvane::QV_SHADER_NONE;
    QVMaterial material;
    material.renderMethod = 5;
    material.vertexShader = &shader;
    const auto buffers = One(&material);
    QV.skinningBones = &skeleton;
    QV.DrawSegmentBuffer(&buffers); // no deformed mesh: no palette
    EXPECT_EQ(Memory().Log().Count("SetVertexShaderConstantF"), 0u);

    QV.deformedMesh = &mesh;
    QV.DrawSegmentBuffer(&buffers);
    // The palette is local to this test while the buffer belongs to the fixture, so the pointer is
    // taken back.
    buffer.matrixPalette = nullptr;
    // Each bone's bind matrix times its world matrix, transposed, three rows.
    EXPECT_EQ(Memory().Log().Texts("SetVertexShaderConstantF"),
              (Texts{"SetVertexShaderConstantF(12,{1,0,0,0,0,1,0,2,0,0,1,3},3)",
                     "SetVertexShaderConstantF(18,{1,0,0,1,0,1,0,0,0,0,1,0},3)"}));
    // The hub keeps its own copy of the registers: 13 is the second row of bone 1, with its y
    // offset last.
    EXPECT_EQ(QV.vertexShaderConstants[13][3], 2.0f);

    Memory().Log().Clear();
    // Slot 0 fills 250 to 252, slot 1 is the unknown bone, and slot 2 would need 256 to 258,
    // beyond 255, so one send remains.
    palette.firstRegister = 250; // the third slot would pass the last register
    QV.SetMatrixPalette(&palette);
    EXPECT_EQ(Memory().Log().Count("SetVertexShaderConstantF"), 1u);
}

} // namespace
