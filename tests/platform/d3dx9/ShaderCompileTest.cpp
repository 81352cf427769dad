/*
 * Follows shader text from compiling or assembling to the registers of a device. CompiledShader
 * supplies code, constant table and error text; the tests check how constants and samplers are
 * placed, then write values through the table and read them back from the device. Tables of faulty
 * texts check that a refusal leaves no code and explains itself. Tests that use the device call
 * Open() first.
 */
#include "platform/d3d9/ShaderCode.h"
#include "platform/d3dx9/D3DXMath.h"
#include "tests/platform/d3d9/MemoryDeviceFixture.h"
#include "tests/platform/d3dx9/CompiledShader.h"

#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace {

using Registers = std::vector<float>;

class ShaderCompileTest : public MemoryDeviceTest {
protected:
    // A register holds four floats, so the result has count * 4 values, register after register.
    Registers VertexRegisters(UINT first, UINT count) {
        Registers out(count * 4);
        device->GetVertexShaderConstantF(first, out.data(), count);
        return out;
    }

    // The count passed in is the room for descriptions, here one. A failed lookup is recorded
    // without ending the test, as a fatal assertion cannot be used in a function that returns a
    // value; the caller then sees a zeroed description.
    D3DXCONSTANT_DESC Desc(ID3DXConstantTable* table, const char* name) {
        D3DXCONSTANT_DESC desc{};
        UINT count = 1;
        EXPECT_EQ(table->GetConstantDesc(name, &desc, &count), D3D_OK) << name;
        return desc;
    }
};

// Each message is searched for anywhere in the error text, so wording around it may change. The
// rows cover syntax, names, entry point, profile, inputs and registers; none may leave a code
// buffer or a table behind.
TEST_F(ShaderCompileTest, FaultyTextAndRequestsComeBackAsErrorText) {
    struct Case {
        const char* text;
        const char* entry;
        const char* profile;
        const char* message;
    } const cases[] = {
        {"float4 main() : COLOR { return 1 }", "main", "ps_2_0", "error"},
        {"float4 main() : COLOR { return undefinedThing; }", "main", "ps_2_0", "undefinedThing"},
        {"float4 main() : COLOR { return 1; }", "absent", "ps_2_0", "absent"},
        {"float4 main() : COLOR { return 1; }", "main", "ps_9_9", "unknown shader profile"},
        {"float4 main(float4 w : TEXCOORD9) : POSITION { return w; }", "main", "vs_2_0",
         "vertex input 'TEXCOORD9' is not supported"},
        {"sampler2D s : register(s4); float4 main(float2 uv : TEXCOORD0) : POSITION { return "
         "tex2Dlod(s, float4(uv, 0, 0)); }",
         "main", "vs_3_0", "sampler 's' has a bad register"},
        {"float4 main(float4 p : BLENDWEIGHT3) : COLOR { return p; }", "main", "ps_2_0",
         "pixel input 'BLENDWEIGHT3' is not supported"},
        {"float4 c : register(c300); float4 main() : COLOR { return c; }", "main", "ps_2_0",
         "does not fit at register c300"},
        // Texts the compiler's front end does not survive.
        {"float4 A; float3 A; float4 main() : COLOR { return A; }", "main", "ps_2_0",
         "the shader compiler failed on this text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CompiledShader compiled(c.text, c.entry, c.profile);
        EXPECT_TRUE(FAILED(compiled.result));
        EXPECT_EQ(compiled.code, nullptr);
        EXPECT_EQ(compiled.table, nullptr);
        EXPECT_NE(compiled.errors.find(c.message), std::string::npos) << compiled.errors;
    }
    // A null text is a wrong call, not a faulty shader, so it gets a different result code.
    ID3DXBuffer* code = nullptr;
    EXPECT_EQ(D3DXCompileShader(nullptr, 0, nullptr, nullptr, "main", "ps_2_0", 0, &code, nullptr,
                                nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(ShaderCompileTest, AssemblyTextBeyondWhatIsTranslatedIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"", "names no shader version"},
        {"vs_3_0\nmov oPos, v0", "'vs_3_0' is not a shader version that can be assembled"},
        {"ps_1_4\ntexbem t1, t0", "(2): error: 'texbem' is not available in ps_1_4"},
        {"vs_2_0\nrep i16\nendrep", "(2): error: needs a register i0 to i15"},
        {"ps_2_0\ndefi i0, 2, 0, 0, 0\nrep i0\nendrep",
         "(3): error: 'rep' is not available in ps_2_0"},
        {"ps_2_x\nloop al, i0\nendloop", "(2): error: 'loop' is not available in ps_2_x"},
        {"vs_2_0\nif_gt c0.x, c1.x\nendif", "(2): error: 'if' is not available in vs_2_0"},
        {"ps_1_4\ndefb b0, true\nif b0\nendif", "(3): error: 'if' is not available in ps_1_4"},
        {"ps_2_x\nendif", "(2): error: 'endif' has no 'if' open"},
        {"ps_2_x\ndefi i0, 2, 0, 0, 0\nrep i0\nelse", "(4): error: 'else' has no 'if' open"},
        {"ps_2_x\ndefi i0, 2, 0, 0, 0\nrep i0\nmov oC0, c0", "(3): error: 'rep' is not closed"},
        {"ps_2_x\nbreak_gt c0.x, c1.x", "(2): error: 'break' is outside a loop"},
        {"ps_2_x\ndefb b0, true\nif_xx c0.x, c1.x\nendif", "needs one comparison and two sources"},
        {"ps_2_x\ndefb b0, maybe", "(2): error: bad value 'maybe' in defb"},
        {"vs_2_0\nmov r0, c[al]", "(2): error: aL is read outside a loop"},
        {"vs_2_0\ndefi i0, 1, 0, 0, 0\nrep i0\nrep i0\nrep i0\nrep i0\nrep i0",
         "(7): error: loops nest deeper than 4"},
        {"vs_2_0\nsetp_gt p0, c0, c1", "(2): error: 'setp' is not available in vs_2_0"},
        {"ps_2_0\n(p0) mov oC0, c0", "(2): error: predicates are not available in ps_2_0"},
        {"vs_2_x\nsetp_gt r0, c0, c1", "(2): error: 'setp' writes the predicate register p0"},
        {"vs_2_x\n(p0) mov a0, c0", "(2): error: a0 cannot be written under a predicate"},
        {"vs_2_x\n(!p0) texkill r0", "(2): error: 'texkill' cannot be predicated"},
        {"vs_2_x\nif p0\nendif", "(2): error: needs one component of the predicate register"},
        {"vs_2_x\n(!r0) mov r0, c0", "(2): error: bad predicate"},
        {"vs_2_x\nmov r0, -p0", "(2): error: bad operand '-p0'"},
        {"ps_2_0\ncall l0", "(2): error: 'call' is not available in ps_2_0"},
        {"vs_2_0\ncall l1\nret\nlabel l0\nret", "(2): error: label l1 is not defined"},
        {"vs_2_0\nret\nmov r0, c0", "(3): error: 'mov' follows a ret outside any label"},
        {"vs_2_0\nret\nlabel l0\ncall l0", "(4): error: calls nest only one deep here"},
        {"vs_2_0\nret\nlabel l0\nret\nlabel l0", "(5): error: label l0 is defined twice"},
        {"ps_1_1\ntex t0\ntexdp3 t1, t0", "(3): error: 'texdp3' is not available in ps_1_1"},
        {"ps_1_2\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0",
         "(4): error: 'texm3x2depth' is not available in ps_1_2"},
        {"ps_1_4\ntexreg2ar t1, t0", "(2): error: 'texreg2ar' is not available in ps_1_4"},
        {"ps_1_1\ntexm3x2tex t2, t0", "(2): error: 'texm3x2tex' needs the pad rows before it"},
        {"ps_1_1\ntex t1\ntexreg2gb t0, t1", "needs a texture register and an earlier one"},
        {"ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0",
         "(5): error: 'texm3x3spec' needs a constant register for the eye"},
        {"vs_1_1\nmov oPos, v0", "(2): error: register cannot be read here"},
        {"vs_1_1\ndcl_position v0\nmov oPos, v0.q", "(3): error: bad operand 'v0.q'"},
        {"vs_1_1\ndcl_position v0\nmov oC0, v0", "register cannot be written here"},
        {"ps_2_0\ndef c0, 1, 2, 3\n", "(2): error: def needs a constant register"},
        {"ps_1_4\ntexld r0, t0_dw.xyw\n", "source modifier 'dw' is not supported"},
        {"ps_2_0\nmov_x3 oC0, c0", "instruction modifier 'x3' is not supported"},
        {"vs_1_1\ndcl_psize v0\nmov oPos, v0", "register cannot be read here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        // Even the empty text counts as invalid data and brings an error buffer.
        EXPECT_EQ(D3DXAssembleShader(c.text, static_cast<UINT>(std::strlen(c.text)), nullptr,
                                     nullptr, 0, &code, &errors),
                  D3DXERR_INVALIDDATA);
        EXPECT_EQ(code, nullptr);
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(errors, nullptr);
        // Copied into a string so that the buffer can be released after the check.
        const std::string text = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        errors->Release();
    }
}

TEST_F(ShaderCompileTest, DefinesComeBeforeTheText) {
    // The calls below pass 39, the exact length of this text without its terminator; change them
    // together.
    const char* text = "float4 main() : COLOR { return SHADE; }";
    const D3DXMACRO defines[] = {{"SHADE", "float4(1, 0, 0, 1)"}, {nullptr, nullptr}};
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(
        D3DXCompileShader(text, 39, defines, nullptr, "main", "ps_2_0", 0, &code, nullptr, nullptr),
        D3D_OK);
    code->Release();
    // Written out as a #define line, this name would break it and start an #error directive. The
    // compile must fail.
    const D3DXMACRO injected[] = {{"A\n#error", "1"}, {nullptr, nullptr}};
    EXPECT_TRUE(FAILED(D3DXCompileShader(text, 39, injected, nullptr, "main", "ps_2_0", 0, &code,
                                         nullptr, nullptr)));
}

// Each constant starts a register of its own; a register named in the text
// is kept and the others take the lowest free ones, in the order declared.
TEST_F(ShaderCompileTest, ConstantTableNamesTheRegistersOfWhatTheShaderReads) {
    // One text serves two entry points, so the vertex and pixel compiles show that each table
    // covers what its own entry reads.
    const char* text = R"(
float4x4 Transform;
float Scale;
float Unused;
float3 Offsets[3] : register(c10);
row_major float4x4 Rows;
float4x3 Bones[2];
sampler2D Detail : register(s3);
sampler2D Base;
float4 main(float4 p : POSITION) : POSITION {
    return mul(p, Transform) * Scale + float4(Offsets[2], 0) + mul(p, Rows)
         + float4(mul(p, Bones[1]), 0);
}
float4 ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(Base, uv) + tex2D(Detail, uv); }
)";
    CompiledShader vs(text, "main", "vs_2_0");
    ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
    // Transform takes c0 to c3, Scale c4 and Rows c5 to c8, while Offsets holds c10 to c12 by
    // request. Bones needs 2 elements of 3 columns, 6 registers in a row; the single free c9 is
    // too small, so it starts at c13. Arrays keep all their registers even though the shader reads
    // one element.
    struct Expected {
        const char* name;
        UINT reg, count;
        D3DXPARAMETER_CLASS cls;
        UINT rows, columns, elements;
    } const expected[] = {
        {"Transform", 0, 4, D3DXPC_MATRIX_COLUMNS, 4, 4, 1},
        {"Scale", 4, 1, D3DXPC_SCALAR, 1, 1, 1},
        {"Offsets", 10, 3, D3DXPC_VECTOR, 1, 3, 3},
        {"Rows", 5, 4, D3DXPC_MATRIX_ROWS, 4, 4, 1},
        {"Bones", 13, 6, D3DXPC_MATRIX_COLUMNS, 4, 3, 2},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const D3DXCONSTANT_DESC d = Desc(vs.table, e.name);
        EXPECT_EQ(d.RegisterSet, D3DXRS_FLOAT4);
        EXPECT_EQ(d.RegisterIndex, e.reg);
        EXPECT_EQ(d.RegisterCount, e.count);
        EXPECT_EQ(d.Class, e.cls);
        EXPECT_EQ(d.Rows, e.rows);
        EXPECT_EQ(d.Columns, e.columns);
        EXPECT_EQ(d.Elements, e.elements);
    }
    // Declared but not read by main, so it has no entry in the table.
    EXPECT_EQ(vs.table->GetConstantByName(nullptr, "Unused"), nullptr);

    CompiledShader ps(text, "ps", "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
    // Samplers are numbered apart from float registers: Detail keeps s3 and Base takes the lowest
    // free one, s0.
    EXPECT_EQ(ps.table->GetSamplerIndex("Detail"), 3u);
    EXPECT_EQ(ps.table->GetSamplerIndex("Base"), 0u);
    EXPECT_EQ(Desc(ps.table, "Base").Type, D3DXPT_SAMPLER2D);
    // Minus one as an unsigned value is the answer for a name that is no sampler of this shader.
    EXPECT_EQ(ps.table->GetSamplerIndex("Transform"), static_cast<UINT>(-1));
}

// Constant buffers in a plain compile: their constants are placed in float
// registers like the others, packoffset naming a register, and reached
// through the table.
TEST_F(ShaderCompileTest, ConstantBuffersPlaceTheirConstantsInRegisters) {
    const char* text = R"(
cbuffer Lights : register(b0) {
    float4 Warm : packoffset(c3);
    float4 Cool;
};
cbuffer Extra {
    float Scale;
}
float4 Tint;
float4 ps() : COLOR { return Warm + Cool * Scale + Tint; }
)";
    CompiledShader ps(text, "ps", "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
    EXPECT_EQ(Desc(ps.table, "Warm").RegisterIndex, 3u);
    // Where these three land is left open: they must avoid c3 and one another. A set drops
    // duplicates, so a size of 3 proves the registers differ.
    std::set<UINT> others;
    for (const char* name : {"Cool", "Scale", "Tint"}) {
        const D3DXCONSTANT_DESC d = Desc(ps.table, name);
        EXPECT_EQ(d.RegisterSet, D3DXRS_FLOAT4) << name;
        EXPECT_NE(d.RegisterIndex, 3u) << name;
        others.insert(d.RegisterIndex);
    }
    EXPECT_EQ(others.size(), 3u);
}

// Texture objects are read on the stage of their register (else the lowest
// free one), named in the table by the texture and by the sampler object
// read through; a texture read by comparison marks its stage as compared.
TEST_F(ShaderCompileTest, TextureObjectsAreSampledOnTheirStages) {
    // Ground and Depth name stages 5 and 2, which leaves stage 0 for Sky. Smooth reads two
    // textures and so has no single stage; Shadow reads only Depth, so its name leads to stage 2
    // as well.
    const char* text = R"(
Texture2D Ground : register(t5);
Texture2D Sky;
Texture2D Depth : register(t2);
SamplerState Smooth;
SamplerComparisonState Shadow;
float4 ps(float2 uv : TEXCOORD0) : COLOR {
    return Ground.Sample(Smooth, uv) + Sky.Sample(Smooth, uv)
         * Depth.SampleCmpLevelZero(Shadow, uv, 0.5);
}
)";
    CompiledShader ps(text, "ps", "ps_3_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
    EXPECT_EQ(ps.table->GetSamplerIndex("Ground"), 5u);
    EXPECT_EQ(ps.table->GetSamplerIndex("Depth"), 2u);
    EXPECT_EQ(ps.table->GetSamplerIndex("Sky"), 0u);
    EXPECT_EQ(ps.table->GetSamplerIndex("Shadow"), 2u);
    EXPECT_EQ(Desc(ps.table, "Sky").Type, D3DXPT_SAMPLER2D);
    // Decoding the finished code shows that the stages are recorded there too, not just in the
    // table.
    const auto code =
        plat::d3d9::DecodeShaderCode(static_cast<const DWORD*>(ps.code->GetBufferPointer()));
    ASSERT_TRUE(code);
    // One bit per stage: 1 for Sky, 4 for Depth and 32 for Ground, 37 together.
    EXPECT_EQ(code->samplers, (1u << 0) | (1u << 2) | (1u << 5));
    // Only Depth is read with SampleCmpLevelZero, so bit 2 stands alone.
    EXPECT_EQ(code->comparedSamplers, 1u << 2);
}

// Values are given in the constant's own order and land as the shader reads
// them: a column-major matrix a column per register, a row-major one a row.
TEST_F(ShaderCompileTest, SettersWriteTheRegistersOfTheirConstant) {
    // Placed in the order declared: Columns in c0 to c3, Rows in c4 to c7, Pair in c8 and Count in
    // c9. The register numbers read back below rest on this order.
    const char* text = R"(
float4x4 Columns;
row_major float4x4 Rows;
float2 Pair = {3, 4};
int Count;
float4 main(float4 p : POSITION) : POSITION {
    return mul(p, Columns) + mul(p, Rows) + float4(Pair, Count, 0);
}
)";
    CompiledShader vs(text, "main", "vs_2_0");
    ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
    Open();
    D3DXMATRIX m;
    // Each element holds row * 4 + column, so a register read back tells whether it got a row or a
    // column.
    for (int i = 0; i < 16; ++i) {
        m.m[i / 4][i % 4] = static_cast<float>(i);
    }
    ASSERT_EQ(vs.table->SetMatrix(device, "Columns", &m), D3D_OK);
    ASSERT_EQ(vs.table->SetMatrix(device, "Rows", &m), D3D_OK);
    // c0 gets the first column, 0, 4, 8, 12, and c1 the second. Rows takes the same matrix, yet
    // its first register holds the first row.
    EXPECT_EQ(VertexRegisters(0, 2), (Registers{0, 4, 8, 12, 1, 5, 9, 13}));
    EXPECT_EQ(VertexRegisters(4, 1), (Registers{0, 1, 2, 3}));
    // Transposing swaps the two for the column-major constant: c0 now holds 0, 1, 2, 3.
    ASSERT_EQ(vs.table->SetMatrixTranspose(device, "Columns", &m), D3D_OK);
    EXPECT_EQ(VertexRegisters(0, 1), (Registers{0, 1, 2, 3}));

    // At most the constant's own values are written.
    const float many[8] = {7, 8, 9, 10, 11, 12, 13, 14};
    // Eight values are offered but Pair holds two. The rest of c8 reads as zero and Count's
    // register, c9, is not touched.
    ASSERT_EQ(vs.table->SetFloatArray(device, "Pair", many, 8), D3D_OK);
    EXPECT_EQ(VertexRegisters(8, 2), (Registers{7, 8, 0, 0, 0, 0, 0, 0}));
    // Brings back the 3, 4 declared in the text over the 7, 8 just set.
    ASSERT_EQ(vs.table->SetDefaults(device), D3D_OK);
    EXPECT_EQ(VertexRegisters(8, 1), (Registers{3, 4, 0, 0}));
    // The integer lands in a float register, as 5.0 in the first component.
    EXPECT_EQ(vs.table->SetInt(device, "Count", 5), D3D_OK);
    EXPECT_EQ(VertexRegisters(9, 1), (Registers{5, 0, 0, 0}));
    // Only declared initial values are defaults.
    EXPECT_EQ(Desc(vs.table, "Count").DefaultValue, nullptr);
    // Count has no declared value, so the 5 set above must survive a second SetDefaults.
    ASSERT_EQ(vs.table->SetDefaults(device), D3D_OK);
    EXPECT_EQ(VertexRegisters(9, 1), (Registers{5, 0, 0, 0}));

    // An unknown name and a null device are both refused as wrong calls.
    EXPECT_EQ(vs.table->SetFloat(device, "Nothing", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(vs.table->SetFloat(nullptr, "Count", 1.0f), D3DERR_INVALIDCALL);
    D3DXCONSTANTTABLE_DESC desc{};
    vs.table->GetDesc(&desc);
    // The version word of vs_2_0: 0xFFFE marks a vertex shader and 0x0200 is version 2.0.
    EXPECT_EQ(desc.Version, 0xFFFE0200u);
    EXPECT_EQ(desc.Constants, 4u);
}

TEST_F(ShaderCompileTest, DeviceMakesShadersOnlyFromTheirOwnKindOfCode) {
    CompiledShader ps("float4 main() : COLOR { return 1; }", "main", "ps_3_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
    auto& memory = Open();
    IDirect3DPixelShader9* pixel = nullptr;
    IDirect3DVertexShader9* vertex = nullptr;
    // Pixel code is refused as a vertex shader and the output pointer stays null.
    EXPECT_EQ(device->CreateVertexShader(ps.Function(), &vertex), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertex, nullptr);
    ASSERT_EQ(device->CreatePixelShader(ps.Function(), &pixel), D3D_OK);
    // Starts with the version word of ps_2_0, but that is not enough: words that did not come from
    // the compile above are turned down.
    const DWORD foreign[] = {0xFFFF0200, 0x00000001, 0x0000FFFF};
    IDirect3DPixelShader9* other = nullptr;
    EXPECT_EQ(device->CreatePixelShader(foreign, &other), D3DERR_INVALIDCALL);
    // Both pixel shader calls appear in the log, the refused one included.
    EXPECT_EQ(memory.Log().Count("CreatePixelShader"), 2u);
    pixel->Release();
}

// Needs none of the helpers above, so it uses the base fixture directly.
TEST_F(MemoryDeviceTest, IntegerAndBooleanConstantsAreKeptAndChecked) {
    auto& memory = Open();
    const int counts[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // An integer register takes four ints, so the eight values fill i14 and i15, the last of 16.
    EXPECT_EQ(device->SetVertexShaderConstantI(14, counts, 2), D3D_OK);
    // Starting at 15, two registers would run past the end. The whole call is refused rather than
    // cut short.
    EXPECT_EQ(device->SetVertexShaderConstantI(15, counts, 2), D3DERR_INVALIDCALL);
    int back[4] = {};
    device->GetVertexShaderConstantI(15, back, 1);
    // Register 15 holds 5, 6, 7, 8 from the first call. Had the refused call written its first
    // register, this would be 4.
    EXPECT_EQ(back[3], 8);
    // A boolean register takes one BOOL, so b14 becomes true and b15 false.
    const BOOL flags[2] = {TRUE, FALSE};
    EXPECT_EQ(device->SetPixelShaderConstantB(14, flags, 2), D3D_OK);
    EXPECT_EQ(device->SetPixelShaderConstantB(15, flags, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantI(0, nullptr, 1), D3DERR_INVALIDCALL);
    BOOL read = FALSE;
    device->GetPixelShaderConstantB(14, &read, 1);
    EXPECT_TRUE(read);
    // The logged text gives the start register, then the flags, then the count. The first entry is
    // the accepted call.
    EXPECT_EQ(memory.Log().Texts("SetPixelShaderConstantB").front(),
              "SetPixelShaderConstantB(14,1,0,2)");
}

} // namespace
