/*
 * Checks what a vertex shader puts into the device's constant registers for each source number a
 * constant record can carry. The fixture fills the hub with a known camera, viewport and matrices.
 * A test then adds a record, runs InitializeConstant on its index and compares the device
 * registers or the call log with the expected values. Registers are staged with marker values
 * first, so a float that a source leaves alone can be told from one it writes.
 */
#include "engine/core/QVViewport.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "tests/engine/core/LogLines.h"
#include "tests/engine/render/ShaderFixture.h"

#include <cmath>

namespace {

using Quorvane::QV_SHADER_ASSEMBLY;
using Quorvane::QV_SHADER_HLSL;
using Quorvane::QVVertexShader;

// The shader has to use Transform, since a parameter that plays no part in the result would not
// get an entry in the constant table.
constexpr const char* kNamedVertex = R"(
float4x4 Transform;
float4 main(float3 pos : POSITION) : POSITION { return mul(float4(pos, 1.0), Transform); }
)";

// All sixteen elements differ, so a plain and a transposed copy can never compare equal.
D3DXMATRIX Sample() {
    return D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

D3DXMATRIX Transposed(const D3DXMATRIX& m) {
    D3DXMATRIX t;
    Quorvane::QVEngine::MatrixTranspose(&m, &t);
    return t;
}

// Four device registers from `first` as a matrix, a register a row.
D3DXMATRIX Registers(UINT first) {
    D3DXMATRIX m;
    // The count is in registers of four floats, so 4 fills all sixteen elements, which lie row
    // after row in memory.
    QV.device->GetVertexShaderConstantF(first, &m.m[0][0], 4);
    return m;
}

class ConstantSourceTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        // Kept for TearDown: the hub is about to point at members of this fixture, which are
        // destroyed with it.
        savedCamera = QV.activeCamera;
        savedViewport = QV.activeViewport;
        camera.farClip = 500.0f;
        camera.nearClip = 2.0f;
        camera.fieldOfView = 0.75f;
        camera.position = {1.0f, 2.0f, 3.0f};
        camera.direction = {0.0f, 0.0f, 1.0f};
        viewport.width = 64.0f;
        viewport.height = 32.0f;
        QV.activeCamera = &camera;
        QV.activeViewport = &viewport;
        QV.worldTransform = Sample();
        // With view and projection at identity, a test that needs only the world matrix is not
        // affected by them.
        D3DXMatrixIdentity(&QV.viewTransform);
        D3DXMatrixIdentity(&QV.projectionTransform);
    }
    void TearDown() override {
        QV.activeCamera = savedCamera;
        QV.activeViewport = savedViewport;
        ShaderTest::TearDown();
    }

    // Sends one constant of the source from register `reg` of the shader.
    Register Send(int32_t source, int32_t reg = 20, Register staged = {9, 9, 9, 9}) {
        // Dropping earlier records gives the new one index 0, which InitializeConstant is called
        // with below.
        shader.ClearConstants();
        AddConstant(shader, reg, source);
        // A register outside the range cannot be staged, but its record still goes to
        // InitializeConstant, so the range test can use this helper too.
        if (reg >= 0 && reg < Quorvane::kShaderRegisters) {
            Stage(reg, staged);
        }
        shader.InitializeConstant(0);
        return DeviceRegister(static_cast<UINT>(reg));
    }

    Quorvane::QVCamera camera;
    Quorvane::QVViewport viewport;
    Quorvane::QVCamera* savedCamera = nullptr;
    Quorvane::QVViewport* savedViewport = nullptr;
    QVVertexShader shader;
};

TEST_F(ConstantSourceTest, WorldMatricesAreTransposedByKindAndName) {
    const D3DXMATRIX world = Sample();
    for (int32_t kind : {QV_SHADER_ASSEMBLY, QV_SHADER_HLSL}) {
        shader.kind = kind;
        AddConstant(shader, 4, 27);
        AddConstant(shader, 8, 43);
        shader.InitializeConstant(0);
        shader.InitializeConstant(1);
        // Source 27 arrives transposed and source 43 as it is: register 4 holds 1, 5, 9, 13 and
        // register 8 holds 1, 2, 3, 4. Without a parameter name the shader kind makes no
        // difference.
        EXPECT_EQ(Registers(4), Transposed(world)) << kind;
        EXPECT_EQ(Registers(8), world) << kind;
        shader.ClearConstants();
    }

    // A named high-level parameter gets the value untransposed through the
    // constant table, which places it.
    QVVertexShader named;
    named.kind = QV_SHADER_HLSL;
    named.profile = 1;
    SetSource(named, kNamedVertex);
    named.Initialize(QV.GetVertexShaderDecl(1));
    ASSERT_NE(named.constantTable, nullptr);
    D3DXCONSTANT_DESC desc{};
    UINT count = 1;
    named.constantTable->GetConstantDesc("Transform", &desc, &count);
    // The shader compiler chooses the register, so the test asks the table for it instead of
    // assuming one.
    const UINT first = desc.RegisterIndex;
    AddConstant(named, 30, 27, "Transform");
    AddConstant(named, 40, 43, "Transform");
    // Produces the expected registers by setting the value through the table directly. It
    // overwrites the registers under test, which is why both sent matrices are read before its
    // first use.
    const auto viaTable = [&](const D3DXMATRIX& value) {
        named.constantTable->SetMatrix(QV.device, "Transform", &value);
        return Registers(first);
    };
    named.InitializeConstant(0);
    const D3DXMATRIX sent27 = Registers(first);
    named.InitializeConstant(1);
    const D3DXMATRIX sent43 = Registers(first);
    EXPECT_EQ(sent27, viaTable(world));
    EXPECT_EQ(sent43, viaTable(Transposed(world)));
    // Guards against both sources sending the same matrix.
    EXPECT_FALSE(sent27 == sent43);
    EXPECT_EQ(Registers(30), D3DXMATRIX()); // nothing went to the record's register
}

TEST_F(ConstantSourceTest, ProductsAndInversesFollowTheSourceTable) {
    const D3DXMATRIX world = Sample();
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    // A translation and a scale that do not commute, so a product in the wrong order shows: view *
    // projection has 5 * 2 = 10 in _41, the reverse order only 5.
    view._41 = 5.0f;
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&projection);
    projection._11 = 2.0f;
    QV.viewTransform = view;
    QV.projectionTransform = projection;
    D3DXMATRIX viewInverse;
    Quorvane::QVEngine::MatrixInvert(&view, &viewInverse);
    shader.kind = QV_SHADER_HLSL; // unnamed: transposed like assembly
    // Sources 46 and 47 share one inverse, and 56 and 58 one product, each sent once transposed
    // and once plain.
    const struct {
        int32_t source;
        D3DXMATRIX expected; // as the registers hold it
    } cases[] = {
        {26, Transposed(world * view * projection)},
        {31, Transposed(world * view)},
        {56, Transposed(view * projection)},
        {46, Transposed(viewInverse)},
        {47, viewInverse},
        {58, view * projection},
    };
    for (const auto& c : cases) {
        shader.ClearConstants();
        AddConstant(shader, 0, c.source);
        shader.InitializeConstant(0);
        EXPECT_EQ(Registers(0), c.expected) << c.source;
    }
    EXPECT_EQ(QV.worldTransform, world); // the hub's matrices are left alone
}

TEST_F(ConstantSourceTest, PaletteRowsAreSentAsStaged) {
    Stage(50, {1, 2, 3, 4});
    Stage(51, {5, 6, 7, 8});
    Stage(52, {9, 10, 11, 12});
    AddConstant(shader, 50, 41);
    shader.InitializeConstant(0);
    // Three registers must go out in one call. Comparing the whole list of texts also fails on a
    // second call.
    EXPECT_EQ(
        Memory().Log().Texts("SetVertexShaderConstantF"),
        std::vector<std::string>{"SetVertexShaderConstantF(50,{1,2,3,4,5,6,7,8,9,10,11,12},3)"});
}

TEST_F(ConstantSourceTest, SomeSourcesWriteOnlyTheirFirstFloats) {
    AdvanceSeconds(250);
    for (int32_t source : {60, 61, 62, 63, 64, 65, 69, 70, 71, 72, 73, 75, 76, 77, 78,  80,
                           81, 82, 83, 85, 86, 87, 88, 89, 91, 92, 93, 94, 98, 99, 100, 101}) {
        const Register sent = Send(source);
        // The staged 9 must be replaced in the first float and survive in the second and fourth.
        EXPECT_NE(sent[0], 9.0f) << source;
        EXPECT_EQ(sent[1], 9.0f) << source;
        EXPECT_EQ(sent[3], 9.0f) << source;
    }
    for (int32_t source : {96, 97}) {
        const Register sent = Send(source);
        EXPECT_EQ(sent[1], 0.0f) << source; // no mouse
        EXPECT_EQ(sent[2], 9.0f) << source;
    }
    EXPECT_EQ(Send(62)[0], 64.0f);
    EXPECT_EQ(Send(65)[0], 1.0f / 32.0f);
    EXPECT_EQ(Send(60)[0], 500.0f);
    EXPECT_EQ(Send(86)[0], 250.0f);
    // The camera position fills the whole register: the fourth float becomes 0 and does not keep
    // its staged 9.
    EXPECT_EQ(Send(32), (Register{1, 2, 3, 0}));
}

TEST_F(ConstantSourceTest, TimeWrapsAtTheCyclePeriod) {
    AdvanceSeconds(250);
    // The period starts at 120 seconds, so 250 - 2 * 120 = 10. Source 75 gives this as a fraction
    // of the period and source 80 as an angle in radians.
    EXPECT_FLOAT_EQ(Send(70)[0], 10.0f);
    EXPECT_FLOAT_EQ(Send(75)[0], 10.0f / 120.0f);
    EXPECT_FLOAT_EQ(Send(80)[0], 10.0f / 120.0f * 2.0f * 3.1415927f);
    const Register packed = Send(74);
    EXPECT_FLOAT_EQ(packed[1], std::cos(10.0f));
    EXPECT_FLOAT_EQ(packed[3], std::tan(10.0f));
    // This source does not wrap: it gives the full 250 seconds.
    EXPECT_EQ(Send(42), (Register{250, 0, 0, 0}));
    AdvanceSeconds(110);
    // The clock is now at 360, exactly three periods, and wraps to 0. With a period of 100 the
    // same clock gives 60.
    EXPECT_EQ(Send(70)[0], 0.0f);
    shader.timeCyclePeriod = 100.0f;
    EXPECT_FLOAT_EQ(Send(70)[0], 60.0f);
    EXPECT_EQ(Send(85)[0], 100.0f);
}

TEST_F(ConstantSourceTest, UnknownIdsSendNothing) {
    for (int32_t source : {0, 34, 35, 102, 255, -1}) {
        Send(source);
    }
    EXPECT_EQ(Memory().Log().Count("SetVertexShaderConstantF"), 0u);
}

TEST_F(ConstantSourceTest, ConstantsBeyondTheStagingRegistersAreSkipped) {
    QV.log.Clear();
    // The last register is 255. A matrix takes four registers, so 253 would run to 256, and the
    // three palette rows from 254 would as well. Starting at 252 the matrix just fits.
    Send(27, 253);
    Send(41, 254);
    Send(25, -1);
    EXPECT_EQ(Memory().Log().Count("SetVertexShaderConstantF"), 0u);
    EXPECT_EQ(LogLines("out of range").size(), 3u);
    Send(27, 252);
    Send(25, 255);
    EXPECT_EQ(Memory().Log().Count("SetVertexShaderConstantF"), 2u);
}

TEST_F(ConstantSourceTest, LightsMaterialAndRecordValues) {
    const Register staged{7, 7, 7, 7};
    for (int32_t source : {1, 9, 17}) {
        EXPECT_EQ(Send(source, 20, staged), staged) << source; // no lights
    }
    Quorvane::QVLight light;
    light.direction = {0.0f, -1.0f, 0.0f};
    light.position = {4.0f, 5.0f, 6.0f};
    light.SetColor(1.0f, 0.5f, 0.25f);
    light.strength = 2.0f;
    QV.sceneLights.Append(&light);
    EXPECT_EQ(Send(1, 20, staged), (Register{0, -1, 0, 7}));
    // The colour is multiplied by the strength: 1, 0.5, 0.25 times 2 gives 2, 1, 0.5. The fourth
    // float keeps its staged 7.
    EXPECT_EQ(Send(9, 20, staged), (Register{2, 1, 0.5f, 7}));
    EXPECT_EQ(Send(17, 20, staged), (Register{4, 5, 6, 7}));
    EXPECT_EQ(Send(2, 20, staged), staged); // the second light is absent

    Quorvane::QVMaterial material;
    material.diffuse[0] = 0.0f;   // blue
    material.diffuse[1] = 128.0f; // green
    material.diffuse[2] = 255.0f; // red
    material.diffuse[3] = 64.0f;
    material.power = 12.0f;
    QV.currentMaterial = &material;
    const double scale = 1.0f / 255.0f;
    // The material stores blue first, but the register gets red first. The expected values are
    // multiplied in double and then narrowed, because the comparison is exact.
    EXPECT_EQ(Send(36), (Register{static_cast<float>(255 * scale), static_cast<float>(128 * scale),
                                  0, static_cast<float>(64 * scale)}));
    EXPECT_EQ(Send(40), (Register{12, 0, 0, 0}));

    shader.ClearConstants();
    Quorvane::QV_VERTEX_SHADER_CONSTANT* own = AddConstant(shader, 3, 25);
    // Source 25 sends the four values held in the record itself; the two not set here are expected
    // as 0.
    own->value[0] = 0.5f;
    own->value[3] = -2.0f;
    shader.InitializeConstant(0);
    EXPECT_EQ(DeviceRegister(3), (Register{0.5f, 0, 0, -2}));
}

} // namespace
