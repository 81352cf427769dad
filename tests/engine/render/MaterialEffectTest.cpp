/*
 * Checks how effect parameters are filled from engine state and how effect files are loaded by
 * name. The first fixture compiles a small effect in memory and lets ParseParams look up its
 * semantics; the tests then change QV, call SetParams and read the values back through D3DX. The
 * second fixture writes effect files to a temporary folder, makes it the current directory and
 * goes through LoadMaterialEffect, watching the returned resource, the message boxes and the log.
 */
#include "engine/render/QVMaterial.h"
#include "tests/engine/core/LogLines.h"
#include "tests/engine/render/ShaderFixture.h"
#include "tests/support/TempDir.h"

#include <filesystem>

namespace {

using Quorvane::QVMaterialEffect;

// Parameter names differ from their semantics on purpose, so a value can only arrive through the
// semantic. Two semantics are misspelled because the lookup expects that spelling.
constexpr const char* kEffect = R"(
float4x4 It : WorldIT;
float4x4 InverseTransposed : WorldInverseTranspose;
float4x4 Misspelled : ProjectionTranpose;
float4x4 Spelled : ProjectionTranspose;
float4x4 ViewProjectionT : ViewProjectionTranpose;
float4x4 Wvp : WorldViewProjection;
float4 Diffuse : MATERIALDIFFUSE;
float4 Specular : MATERIALSPECULAR;
float Clock : Time0_X;
float Unit : Time0_1;
float Angle : Time0_2PI;
float4 Packed : Time0_X_Packed;
int Pass : PassIndex;
float4 Light2 : LIGHTCOL2;
float4 Light0 : LIGHTPOS0;
float2 Mouse : MouseCoordinateXY;
float Width : ViewportWidth;
technique T { pass P0 { } }
)";

D3DXMATRIX Sample() {
    // Scaling by 2, 3 and 4 with a translation: invertible, and different from its own transpose,
    // so a missed transposition or inversion shows.
    return D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1);
}

class MaterialEffectTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        ASSERT_EQ(D3DXCreateEffect(QV.device, kEffect, static_cast<UINT>(std::strlen(kEffect)),
                                   nullptr, nullptr, 0, nullptr, &effect.effect, nullptr),
                  D3D_OK);
        effect.ParseParams();
        QV.worldTransform = Sample();
        // With an identity view, view × projection is just the projection, which equals the world
        // matrix. One transposed sample therefore serves two expectations, and world × view ×
        // projection is the sample squared.
        D3DXMatrixIdentity(&QV.viewTransform);
        QV.projectionTransform = Sample();
    }

    D3DXMATRIX Matrix(const char* name) {
        D3DXMATRIX m;
        effect.effect->GetMatrix(name, &m);
        return m;
    }
    D3DXVECTOR4 Vector(const char* name) {
        D3DXVECTOR4 v;
        effect.effect->GetVector(name, &v);
        return v;
    }
    float Float(const char* name) {
        // The start value of -1 shows up in a test if the parameter cannot be read.
        float f = -1.0f;
        effect.effect->GetFloat(name, &f);
        return f;
    }

    QVMaterialEffect effect;
};

TEST_F(MaterialEffectTest, SemanticsAreFoundAsTheTableSpellsThem) {
    effect.SetParams();
    D3DXMATRIX inverse;
    const D3DXMATRIX world = Sample();
    Quorvane::QVEngine::MatrixInvert(&world, &inverse);
    D3DXMATRIX expected;
    Quorvane::QVEngine::MatrixTranspose(&inverse, &expected);
    EXPECT_EQ(Matrix("It"), expected);
    EXPECT_EQ(Matrix("InverseTransposed"), D3DXMATRIX()); // only the first name is filled
    D3DXMATRIX transposed;
    Quorvane::QVEngine::MatrixTranspose(&world, &transposed);
    EXPECT_EQ(Matrix("Misspelled"), transposed);
    EXPECT_EQ(Matrix("ViewProjectionT"), transposed);
    // The correctly spelled semantic is not recognised, so the parameter is never written.
    EXPECT_EQ(Matrix("Spelled"), D3DXMATRIX());
    EXPECT_EQ(Matrix("Wvp"), world * world);
}

TEST_F(MaterialEffectTest, ClocksWrapAtThePeriod) {
    // The period is 120 seconds: 250 - 2 × 120 leaves 10, which is 10 / 120 = 0.0833 of a turn, or
    // 0.5236 radians.
    AdvanceSeconds(250);
    effect.SetParams();
    EXPECT_FLOAT_EQ(Float("Clock"), 10.0f);
    EXPECT_FLOAT_EQ(Float("Unit"), 0.083333336f);
    EXPECT_FLOAT_EQ(Float("Angle"), 0.52359879f);
    EXPECT_FLOAT_EQ(Vector("Packed").y, std::cos(10.0f));
}

TEST_F(MaterialEffectTest, MaterialLightsMouseAndPass) {
    Quorvane::QVMaterial material;
    // Material colours are stored blue, green, red, alpha, whereas the effect vector has red in x.
    // Diffuse is also scaled to 0..1, so alpha 51 becomes 51 / 255 = 0.2.
    material.diffuse[2] = 255.0f; // red
    material.diffuse[3] = 51.0f;
    material.specular[0] = 200.0f; // blue
    QV.currentMaterial = &material;
    Quorvane::QVLight lights[3];
    for (auto& light : lights) {
        // The position has three components; SetParams supplies the w of 1.
        light.position = {1, 2, 3};
        QV.sceneLights.Append(&light);
    }
    effect.SetParams();
    EXPECT_EQ(Vector("Diffuse").x, 1.0f);
    EXPECT_FLOAT_EQ(Vector("Diffuse").w, 0.2f);
    EXPECT_EQ(Vector("Specular").z, 200.0f); // as stored
    EXPECT_EQ(Vector("Light0").w, 1.0f);
    EXPECT_EQ(Vector("Light0").x, 1.0f);
    EXPECT_FLOAT_EQ(Vector("Light2").x, 1.0f);

    // Only indices 0 and 1 remain, so the semantic with index 2 has no light to read. The marker
    // proves that the old value is neither cleared nor replaced.
    QV.sceneLights.Clear();
    QV.sceneLights.Append(&lights[0]);
    QV.sceneLights.Append(&lights[1]);
    lights[1].strength = 5.0f;
    const D3DXVECTOR4 marker(9, 9, 9, 9);
    effect.effect->SetVector("Light2", &marker);
    effect.SetParams();
    EXPECT_EQ(Vector("Light2").x, 9.0f); // light 2 is absent: left alone

    // Filled with 7 beforehand, so the zero must come from the effect.
    float mouse[2] = {7, 7};
    effect.effect->GetFloatArray("Mouse", mouse, 2);
    EXPECT_EQ(mouse[0], 0.0f);       // no mouse device
    EXPECT_EQ(Float("Width"), 0.0f); // no viewport

    effect.SetParamsPass(3);
    INT pass = 0;
    effect.effect->GetInt("Pass", &pass);
    EXPECT_EQ(pass, 3);
    const float value = 0.25f;
    effect.SetValue("Width", &value);
    EXPECT_EQ(Float("Width"), 0.25f);
}

class LoadEffectTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        previous = std::filesystem::current_path();
        // Effect names are relative, so they are resolved against the temporary folder while a
        // test runs.
        std::filesystem::current_path(folder.path());
        folder.Write("fx/good.fx", kEffect);
        folder.Write("fx/bad.fx", "float4 broken technique {");
    }
    void TearDown() override {
        // The directory is put back first, then the loaded effects are deleted while the base
        // fixture is still set up.
        std::filesystem::current_path(previous);
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIALEFFECT);
        ShaderTest::TearDown();
    }

    TempDir folder;
    std::filesystem::path previous;
};

TEST_F(LoadEffectTest, AnEffectIsCompiledOncePerName) {
    QVMaterialEffect* first = QV.LoadMaterialEffect("FX\\Good.fx");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->effect, nullptr);
    // Names are compared without regard to case, so both spellings give the same resource and the
    // file is not compiled again.
    EXPECT_EQ(QV.LoadMaterialEffect("fx\\GOOD.FX"), first);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoadEffectTest, FailuresLeaveNoResource) {
    EXPECT_EQ(QV.LoadMaterialEffect("fx\\bad.fx"), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\"Effect Compiler Error\""), std::string::npos);
    // A missing file returns null without a message box; the count at the end is still the one
    // from the compiler error.
    EXPECT_EQ(QV.LoadMaterialEffect("fx\\absent.fx"), nullptr);
    // Emptied so that the count below covers just these four names: a parent step at the start,
    // one after a folder, a rooted path and a drive letter.
    QV.log.Clear();
    for (const char* unsafe :
         {"..\\outside.fx", "fx\\..\\..\\outside.fx", "/etc/passwd", "C:\\fx\\good.fx"}) {
        EXPECT_EQ(QV.LoadMaterialEffect(unsafe), nullptr) << unsafe;
    }
    EXPECT_EQ(LogLines("LoadMaterialEffect refuses the name").size(), 4u);
    // The failed name must not stay registered, or a later load would find a resource without an
    // effect.
    EXPECT_EQ(QV.FindResource("fx\\bad.fx", Quorvane::QV_RESOURCE_MATERIALEFFECT), nullptr);
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
