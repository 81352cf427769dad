/*
 * Follows pixel and vertex shader records from their initial values to the device objects that
 * Initialize makes from them. A record needs its source, kind and profile set before Initialize,
 * which compares the profile with the device's capability, builds the shader and, for vertex
 * shaders, the declaration as well. The tests observe the outcome in the record's pointers, in the
 * device's call log and in the message boxes the fixture collects. Capabilities live in the shared
 * QV hub, so a test lowers them there to play a weaker device.
 */
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/core/LogLines.h"
#include "tests/engine/render/ShaderFixture.h"

namespace {

using Quorvane::QVPixelShader;
using Quorvane::QVVertexShader;

constexpr const char* kAssemblyPixel = "ps_1_1\nmov r0, c0\n";
// Tint is a global, so it reaches the shader through a constant register that the compiler lists
// in the constant table.
constexpr const char* kHlslPixel = "float4 Tint; float4 main() : COLOR { return Tint; }";
constexpr const char* kAssemblyVertex = "vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\n";
constexpr const char* kHlslVertex = R"(
float4x4 Transform;
float4 main(float3 pos : POSITION) : POSITION { return mul(float4(pos, 1.0), Transform); }
)";

// Pixel records start at profile 4 (ps_2_0) and vertex records at 0 (vs_1_1). AddConstant hands
// back a zeroed entry that already counts towards the list.
TEST(ShaderRecords, NewRecordsAndConstantLists) {
    QVPixelShader pixel;
    QVVertexShader vertex;
    EXPECT_EQ(pixel.profile, 4);
    EXPECT_EQ(vertex.profile, 0);
    EXPECT_EQ(vertex.timeCyclePeriod, 120.0f);
    EXPECT_EQ(pixel.GetNumConstants(), 0);
    Quorvane::QV_PIXEL_SHADER_CONSTANT* constant = pixel.AddConstant();
    EXPECT_EQ(constant->reg, 0);
    EXPECT_EQ(constant->source, 0);
    EXPECT_EQ(constant->value[3], 0.0f);
    EXPECT_EQ(constant->name[0], '\0');
    pixel.AddConstant();
    EXPECT_EQ(pixel.GetNumConstants(), 2);
    pixel.ClearConstants();
    EXPECT_EQ(pixel.GetNumConstants(), 0);
}

// The index is the profile number kept in the record. Numbers outside the table fall back to
// version 1.1, and so do the gaps inside it: 5 for pixel shaders and 2 for vertex shaders.
TEST(ShaderRecords, ProfileTexts) {
    const char* pixel[] = {"ps_1_1", "ps_1_2",  "ps_1_3", "ps_1_4",  "ps_2_0",
                           "ps_1_1", "ps_2_sw", "ps_3_0", "ps_3_sw", "ps_1_1"};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_STREQ(QVPixelShader::ProfileText(i), pixel[i]) << i;
    }
    EXPECT_STREQ(QVPixelShader::ProfileText(-1), "ps_1_1");
    const char* vertex[] = {"vs_1_1", "vs_2_0", "vs_1_1", "vs_2_sw", "vs_3_0", "vs_3_sw", "vs_1_1"};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(QVVertexShader::ProfileText(i), vertex[i]) << i;
    }
}

// What counts is the record's profile number, not the version named in the source: the ps_1_1 text
// is refused while the record says 4 on a device of 3, and accepted once the record says 3. A
// capability of -1 refuses even profile 0. Refusals stay silent, with no box and no create call.
TEST_F(ShaderTest, ShadersAreMadeOnlyWithinTheDevicesProfiles) {
    QVPixelShader pixel;
    SetSource(pixel, kAssemblyPixel);
    QV.capabilities.pixelShaderProfile = 3; // 1.4
    pixel.Initialize();
    EXPECT_EQ(pixel.shader, nullptr);
    pixel.profile = 3;
    pixel.Initialize();
    EXPECT_NE(pixel.shader, nullptr);
    QV.capabilities.pixelShaderProfile = -1;
    pixel.profile = 0;
    // Initialize lets go of the old shader before it checks the profile, so a refused second call
    // leaves null rather than the earlier object.
    pixel.Initialize(); // and the first shader is released
    EXPECT_EQ(pixel.shader, nullptr);

    QVVertexShader vertex;
    SetSource(vertex, kAssemblyVertex);
    vertex.profile = 4;
    vertex.Initialize(QV.GetVertexShaderDecl(1));
    EXPECT_EQ(vertex.shader, nullptr);
    QV.capabilities.vertexShaderProfile = -1;
    vertex.profile = 0;
    vertex.Initialize(QV.GetVertexShaderDecl(1));
    EXPECT_EQ(vertex.shader, nullptr);
    EXPECT_EQ(Memory().Log().Count("CreateVertexShader"), 0u);
    EXPECT_EQ(Memory().Log().Count("CreatePixelShader"), 1u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShaderTest, AssemblyAndHighLevelShadersAreMadeWithTheirDeclarations) {
    QVPixelShader pixel;
    pixel.kind = Quorvane::QV_SHADER_HLSL;
    SetSource(pixel, kHlslPixel);
    pixel.Initialize();
    EXPECT_NE(pixel.shader, nullptr);
    EXPECT_NE(pixel.constantTable, nullptr);

    QVVertexShader vertex;
    SetSource(vertex, kAssemblyVertex);
    // A vertex shader needs a declaration; with none nothing is made, and the same record can be
    // initialized again later.
    vertex.Initialize(nullptr);
    EXPECT_EQ(vertex.shader, nullptr);
    // Set to 1 beforehand to show that a successful Initialize switches software vertex processing
    // back to 0.
    QV.softwareVertexProcessing = 1;
    vertex.Initialize(QV.GetVertexShaderDecl(2));
    EXPECT_NE(vertex.shader, nullptr);
    EXPECT_NE(vertex.declaration, nullptr);
    EXPECT_EQ(QV.softwareVertexProcessing, 0);

    QVVertexShader high;
    high.kind = Quorvane::QV_SHADER_HLSL;
    // Profile 1 is vs_2_0, the highest that the fixture's vertex capability of 1 allows.
    high.profile = 1;
    SetSource(high, kHlslVertex);
    high.Initialize(QV.GetVertexShaderDecl(1));
    high.Initialize(QV.GetVertexShaderDecl(1)); // the first objects are released
    EXPECT_NE(high.shader, nullptr);
    EXPECT_NE(high.declaration, nullptr);
    EXPECT_NE(high.constantTable, nullptr);

    QVVertexShader none;
    none.kind = Quorvane::QV_SHADER_NONE;
    SetSource(none, kAssemblyVertex);
    none.Initialize(QV.GetVertexShaderDecl(1));
    EXPECT_EQ(none.shader, nullptr);
    EXPECT_TRUE(boxes.empty());
}

// Each round fills in one of the two records and leaves the other untouched, so both shader
// pointers must be null whichever kind failed.
TEST_F(ShaderTest, FailuresShowTheCompilersMessagesAndLeaveNoShader) {
    struct Case {
        bool pixel;
        int32_t kind;
        const char* caption;
    };
    const Case cases[] = {
        {true, Quorvane::QV_SHADER_ASSEMBLY, "Pixel Shader Compiler Error"},
        {true, Quorvane::QV_SHADER_HLSL, "HLSL Pixel Shader Compiler Error"},
        {false, Quorvane::QV_SHADER_ASSEMBLY, "Vertex Shader Compiler Error"},
        {false, Quorvane::QV_SHADER_HLSL, "HLSL Vertex Shader Compiler Error"},
    };
    for (const Case& c : cases) {
        // The log sink keeps appending to this list; without the clearing, the count of one box
        // would fail from the second round on.
        boxes.clear();
        QVPixelShader pixel;
        QVVertexShader vertex;
        // The cast gives both branches the common base type, so kind and source are set through
        // one reference, while Initialize below is called on the derived record because its
        // parameters differ.
        Quorvane::QVShader& shader = c.pixel ? static_cast<Quorvane::QVShader&>(pixel) : vertex;
        shader.kind = c.kind;
        SetSource(shader, "not a shader at all");
        c.pixel ? pixel.Initialize() : vertex.Initialize(QV.GetVertexShaderDecl(1));
        EXPECT_EQ(pixel.shader, nullptr);
        EXPECT_EQ(vertex.shader, nullptr);
        ASSERT_EQ(boxes.size(), 1u) << c.caption;
        // The quotes are part of the search: "Pixel Shader Compiler Error" is also the tail of the
        // HLSL caption, and without them the wrong caption could match.
        EXPECT_NE(boxes[0].find(std::string("\"") + c.caption + "\""), std::string::npos)
            << boxes[0];
    }
}

// One record never receives a source and the other gets an empty one; each adds one log line, and
// neither raises a fatal error or a message box.
TEST_F(ShaderTest, AnEmptySourceIsLoggedWithoutAFatalError) {
    FatalErrors fatal;
    QV.log.Clear();
    QVPixelShader pixel;
    pixel.Initialize();
    QVVertexShader vertex;
    SetSource(vertex, "");
    vertex.Initialize(QV.GetVertexShaderDecl(1));
    EXPECT_EQ(pixel.shader, nullptr);
    EXPECT_EQ(vertex.shader, nullptr);
    EXPECT_TRUE(fatal.errors().empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LogLines("Shader code size is 0!").size(), 2u);
}

TEST_F(ShaderTest, ARefusedDeclarationIsShownWithTheDevicesError) {
    QVVertexShader vertex;
    SetSource(vertex, kAssemblyVertex);
    // Without an end marker within the longest declaration.
    const std::vector<D3DVERTEXELEMENT9> endless(MAXD3DDECLLENGTH,
                                                 {0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0});
    // The shader and its declaration succeed or fail separately: the shader is kept although the
    // device refuses the declaration.
    vertex.Initialize(endless.data());
    EXPECT_NE(vertex.shader, nullptr);
    EXPECT_EQ(vertex.declaration, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\"D3DERR_INVALIDCALL\": Invalid Shader Declaration!"),
              std::string::npos)
        << boxes[0];
}

} // namespace
