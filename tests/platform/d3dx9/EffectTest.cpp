/*
 * Loads effects from files and from text on a memory device and checks parameters, techniques,
 * passes and error messages through the ID3DXEffect interface. What a pass does is observed in two
 * ways: by the device's log of calls, and by reading device state back. The log also holds earlier
 * calls, so tests that check a pass clear it just before BeginPass. The fixture holds one effect,
 * and it must be released before the device is torn down.
 */
#include "platform/d3dx9/Effect.h"
#include "platform/d3d9/memory/MemoryObject.h"
#include "platform/d3dx9/D3DXMath.h"
#include "tests/platform/d3d9/MemoryDeviceFixture.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

std::string Fixture(const char* name) {
    return std::string(VUX_FIXTURES_DIR) + "/effects/" + name;
}

class EffectTest : public MemoryDeviceTest {
protected:
    // The effect was made on the device, so it is released before the base class takes the device
    // down.
    void TearDown() override {
        if (effect) {
            effect->Release();
        }
        MemoryDeviceTest::TearDown();
    }

    // Opens the device and loads the shared fixture into the effect member. A function that
    // returns a value cannot use ASSERT, so failures are only recorded here and callers check for
    // null themselves.
    ID3DXEffect* Load() {
        Open();
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCreateEffectFromFileA(device, Fixture("Layered.fx").c_str(), nullptr,
                                                     nullptr, 0, nullptr, &effect, &errors);
        EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer())
                                         : "");
        EXPECT_EQ(errors, nullptr);
        return effect;
    }

    // Effect text in memory; the errors, or "" on success.
    std::string Build(const std::string& text) {
        // Opened on the first call only, so a test can build many effects on one device.
        if (!device) {
            Open();
        }
        ID3DXBuffer* errors = nullptr;
        ID3DXEffect* made = nullptr;
        const HRESULT hr =
            D3DXCreateEffect(device, text.c_str(), static_cast<UINT>(text.size() + 1), nullptr,
                             nullptr, 0, nullptr, &made, &errors);
        std::string messages;
        if (errors) {
            messages = static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        if (made) {
            made->Release();
        }
        // An error text must come back exactly when creation fails: neither a silent failure nor a
        // message on success.
        EXPECT_EQ(FAILED(hr), !messages.empty()) << messages;
        return messages;
    }

    // Tests also create straight into this pointer, leaving the release to TearDown.
    ID3DXEffect* effect = nullptr;
};

TEST_F(EffectTest, ReadsParametersWithTypesSemanticsAndAnnotations) {
    ASSERT_NE(Load(), nullptr);
    D3DXEFFECT_DESC desc{};
    effect->GetDesc(&desc);
    EXPECT_EQ(desc.Parameters, 12u); // the static one is not a parameter
    EXPECT_EQ(desc.Techniques, 2u);
    EXPECT_EQ(desc.Functions, 2u);
    // A static variable cannot be found by name either, not just left out of the count.
    EXPECT_EQ(effect->GetParameterByName(nullptr, "kHidden"), nullptr);

    struct Case {
        const char* name;
        const char* semantic;
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        // Elements is 0 for what is not an array. Bytes is rows * columns * 4, times the elements
        // if there are some: gBones takes 4 * 3 * 4 * 2 = 96. Objects report 0.
        UINT rows, columns, elements, annotations, bytes;
    } const cases[] = {
        {"gWVP", "WorldViewProjection", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0, 0, 64},
        {"gBones", "BoneMatrices", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3, 2, 0, 96},
        {"gLLim1", nullptr, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, 3, 4},
        {"WaterColor", nullptr, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, 0, 16},
        {"gNumTex", nullptr, D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0, 0, 4},
        {"gUseFog", nullptr, D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, 0, 4},
        {"textot", nullptr, D3DXPC_OBJECT, D3DXPT_TEXTURE, 1, 1, 0, 1, 0},
        {"sBase", nullptr, D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 1, 1, 0, 0, 0},
        {"gName", nullptr, D3DXPC_OBJECT, D3DXPT_STRING, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXPARAMETER_DESC p{};
        ASSERT_EQ(effect->GetParameterDesc(effect->GetParameterByName(nullptr, c.name), &p),
                  D3D_OK);
        EXPECT_STREQ(p.Name, c.name);
        // A parameter without a semantic must report null, not an empty string.
        EXPECT_EQ(p.Semantic == nullptr, c.semantic == nullptr);
        if (c.semantic) {
            EXPECT_STREQ(p.Semantic, c.semantic);
        }
        EXPECT_EQ(p.Class, c.cls);
        EXPECT_EQ(p.Type, c.type);
        EXPECT_EQ(p.Rows, c.rows);
        EXPECT_EQ(p.Columns, c.columns);
        EXPECT_EQ(p.Elements, c.elements);
        EXPECT_EQ(p.Annotations, c.annotations);
        EXPECT_EQ(p.Bytes, c.bytes);
    }
    // Found although the case differs from the declared WorldViewProjection.
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "worldviewprojection"),
              effect->GetParameterByName(nullptr, "gWVP"));
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "fog"),
              effect->GetParameterByName(nullptr, "gFogStart"));

    const D3DXHANDLE limit = effect->GetParameterByName(nullptr, "gLLim1");
    const char* text = nullptr;
    ASSERT_EQ(effect->GetString(effect->GetAnnotationByName(limit, "UIName"), &text), D3D_OK);
    EXPECT_STREQ(text, "Limit one");
    float value = 0.0f;
    // Annotations are parameters too and are read with the same getters. This one holds 2.5 while
    // its owner holds 0.5, so mixing up the two handles would show.
    effect->GetFloat(effect->GetAnnotation(limit, 2), &value);
    EXPECT_EQ(value, 2.5f);
    effect->GetFloat(limit, &value);
    EXPECT_EQ(value, 0.5f);
    D3DXVECTOR4 colour;
    // A parameter's name is accepted wherever a handle is, as here.
    effect->GetVector("WaterColor", &colour);
    EXPECT_EQ(colour, D3DXVECTOR4(0.01f, 0.16f, 0.19f, 0.0f));
    // An int parameter read as a float is converted, not reinterpreted.
    effect->GetFloat("gNumTex", &value);
    EXPECT_EQ(value, 3.0f);
    BOOL fog = FALSE;
    effect->GetBool("gUseFog", &fog);
    EXPECT_TRUE(fog);
    effect->GetString("gName", &text);
    EXPECT_STREQ(text, "layered");
}

TEST_F(EffectTest, ReadsTechniquesPassesAndTheirAnnotations) {
    ASSERT_NE(Load(), nullptr);
    const D3DXHANDLE first = effect->GetTechniqueByName("Technique0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(effect->GetTechnique(0), first);
    // No technique has been chosen yet, so the first one is current.
    EXPECT_EQ(effect->GetCurrentTechnique(), first);
    D3DXTECHNIQUE_DESC technique{};
    effect->GetTechniqueDesc(first, &technique);
    EXPECT_STREQ(technique.Name, "Technique0");
    EXPECT_EQ(technique.Passes, 2u);
    const char* text = nullptr;
    effect->GetString(effect->GetAnnotationByName(first, "Description"), &text);
    EXPECT_STREQ(text, "layered sprite");
    const D3DXHANDLE pass = effect->GetPassByName(first, "P0");
    ASSERT_EQ(effect->GetPass(first, 0), pass);
    INT order = 0;
    effect->GetInt(effect->GetAnnotationByName(pass, "Order"), &order);
    EXPECT_EQ(order, 1);
    D3DXPASS_DESC passDesc{};
    // The technique may be given by name; the pass index counts from 0.
    effect->GetPassDesc(effect->GetPass("Technique0", 1), &passDesc);
    EXPECT_STREQ(passDesc.Name, "P1");
    // There are two passes, so index 2 is just past the end and gives null.
    EXPECT_EQ(effect->GetPass(first, 2), nullptr);
    // A pass handle is no parameter, even where a name is allowed.
    float value = 0.0f;
    EXPECT_EQ(effect->GetFloat(pass, &value), D3DERR_INVALIDCALL);
}

TEST_F(EffectTest, FindsTheTechniquesTheDeviceCanRun) {
    ASSERT_NE(Load(), nullptr); // the default device has shader model 2
    D3DXHANDLE next = nullptr;
    // A null handle starts the search at the first technique.
    ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &next), D3D_OK);
    EXPECT_EQ(next, effect->GetTechniqueByName("Technique0"));
    EXPECT_EQ(effect->ValidateTechnique("Fancy"), D3DERR_NOTAVAILABLE);
    // Continues after the technique it is given. next is both argument and result: it is passed by
    // value, then overwritten with null as nothing further can run.
    EXPECT_EQ(effect->FindNextValidTechnique(next, &next), D3DERR_NOTFOUND);
    EXPECT_EQ(next, nullptr);
}

TEST_F(EffectTest, PassesSetTheirStatesAndEndRestoresThem) {
    ASSERT_NE(Load(), nullptr);
    // The memory device records the calls made on it as text, which is how the order of a pass's
    // work can be checked.
    auto& memory = *plat::memd3d::AsMemoryDevice(device);
    IDirect3DTexture9 *grass = nullptr, *alpha = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &grass, nullptr);
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &alpha, nullptr);
    ASSERT_EQ(effect->SetTexture("textot", grass), D3D_OK);
    effect->SetTexture(effect->GetParameterByName(nullptr, "texalp"), alpha);
    effect->SetFloat("gFogStart", 20.0f);
    // The log names objects by id, so the ids are taken while the test still holds the textures.
    const std::string grassId = "#" + std::to_string(plat::memd3d::ObjectId(grass));
    const std::string alphaId = "#" + std::to_string(plat::memd3d::ObjectId(alpha));
    // The test gives up its own references here. The passes below still bind both textures, so the
    // effect must hold references of its own.
    grass->Release();
    alpha->Release();

    UINT passes = 0;
    // Flags of 0 ask Begin to save the device state, which End then puts back.
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    // Drops the calls made by loading and by Begin, leaving only those of BeginPass.
    memory.Log().Clear();
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    const Texts first = memory.Log().Texts();
    // Two shaders, 13 states and textures, then two constant uploads. Constants come last, after
    // the shaders that read them are set.
    ASSERT_EQ(first.size(), 17u);
    // Only the prefix is compared, as the shader's id is not known to the test.
    EXPECT_TRUE(first[0].starts_with("SetVertexShader(#"));
    EXPECT_TRUE(first[1].starts_with("SetPixelShader(#"));
    // The parameters the shaders read reach their constants.
    EXPECT_EQ(first[15], "SetVertexShaderConstantF(0,{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0},4)");
    EXPECT_EQ(first[16], "SetPixelShaderConstantF(0,{0.01,0.16,0.19,0},1)");
    // The numbers are Direct3D enum values: 27 is D3DRS_ALPHABLENDENABLE and 36 is D3DRS_FOGSTART.
    // The fog start carries the bits of the 20.0f set above, not the value from the file.
    EXPECT_EQ(Texts(first.begin() + 2, first.end() - 2),
              (Texts{"SetRenderState(27,1)", "SetRenderState(19,5)", "SetRenderState(20,6)",
                     "SetRenderState(14,0)", "SetRenderState(22,1)", "SetRenderState(28,1)",
                     "SetRenderState(36," + std::to_string(std::bit_cast<DWORD>(20.0f)) + ")",
                     "SetTexture(1," + grassId + ")", "SetSamplerState(1,6,2)",
                     "SetSamplerState(1,5,2)", "SetSamplerState(1,1,3)",
                     "SetTexture(0," + alphaId + ")", "SetSamplerState(0,7,1)"}));
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL); // pass 0 still open
    effect->EndPass();
    memory.Log().Clear();
    ASSERT_EQ(effect->BeginPass(1), D3D_OK);
    // Null shaders are set explicitly, so pass 0's do not carry over. With no shader there are no
    // constants to send.
    EXPECT_EQ(memory.Log().Texts(),
              (Texts{"SetTextureStageState(0,1,4)", "SetTextureStageState(0,2,34)",
                     "SetTextureStageState(1,11,1)", "SetTexture(2," + alphaId + ")",
                     "SetRenderState(24,128)", "SetRenderState(25,7)", "SetRenderState(168,7)",
                     "SetVertexShader(null)", "SetPixelShader(null)"}));
    effect->EndPass();
    ASSERT_EQ(effect->End(), D3D_OK);

    // Pass 0 changed each of the states read below, so finding Direct3D's defaults shows that End
    // restored them.
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    device->GetSamplerState(1, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
    IDirect3DBaseTexture9* bound = nullptr;
    // The textures and shader come back as null, so there is no reference to release.
    device->GetTexture(1, &bound);
    EXPECT_EQ(bound, nullptr);
    IDirect3DVertexShader9* shader = nullptr;
    device->GetVertexShader(&shader);
    EXPECT_EQ(shader, nullptr);
}

TEST_F(EffectTest, BeginCanLeaveTheStateAsThePassesSetIt) {
    ASSERT_NE(Load(), nullptr);
    UINT passes = 0;
    // With this flag End restores nothing, and the blend state set by pass 0 remains.
    effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    effect->BeginPass(0);
    effect->EndPass();
    effect->End();
    DWORD blend = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 1u);
    // End and BeginPass are valid only between Begin and End, so both are refused now.
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);
}

TEST_F(EffectTest, ParameterValuesConvertAndStayInBounds) {
    ASSERT_NE(Load(), nullptr);
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i) {
        // Each element holds its own index, so _12 is 1 and _21 is 4 and a transposed result
        // cannot be mistaken for the original.
        m.m[i / 4][i % 4] = static_cast<float>(i);
    }
    ASSERT_EQ(effect->SetMatrix("gWVP", &m), D3D_OK);
    D3DXMATRIX back;
    effect->GetMatrix("gWVP", &back);
    EXPECT_EQ(back, m);
    effect->SetMatrixTranspose("gWVP", &m);
    effect->GetMatrix("gWVP", &back);
    EXPECT_EQ(back._12, m._21);
    const D3DXMATRIX bones[2] = {m, m};
    EXPECT_EQ(effect->SetMatrixArray("gBones", bones, 2), D3D_OK);
    // gBones has two elements. A third is refused, not cut off.
    EXPECT_EQ(effect->SetMatrixArray("gBones", bones, 3), D3DERR_INVALIDCALL);
    float row[3] = {};
    // Reads as many floats as asked for, here only the first row of the first matrix.
    effect->GetFloatArray("gBones", row, 3);
    EXPECT_EQ(row[2], 2.0f); // 4x3: the fourth column is cut
    EXPECT_EQ(effect->SetMatrix("WaterColor", &m), D3DERR_INVALIDCALL);

    // Stored as an int, so the fraction is dropped: 2.75 becomes 2, not 3.
    effect->SetFloat("gNumTex", 2.75f);
    INT count = 0;
    effect->GetInt("gNumTex", &count);
    EXPECT_EQ(count, 2);
    const float many[5] = {1, 2, 3, 4, 5};
    // WaterColor has four components; a fifth value makes the call fail.
    EXPECT_EQ(effect->SetFloatArray("WaterColor", many, 5), D3DERR_INVALIDCALL);
    const float one = 7.0f;
    EXPECT_EQ(effect->SetValue("gLLim1", &one, sizeof one), D3D_OK);
    // SetValue counts bytes: 20 do not fit a 4-byte float. The 7 read back below shows that the
    // refused call wrote nothing, since many starts with 1.
    EXPECT_EQ(effect->SetValue("gLLim1", many, sizeof many), D3DERR_INVALIDCALL);
    float read = 0.0f;
    effect->GetFloat("gLLim1", &read);
    EXPECT_EQ(read, 7.0f);
    // Numbers and objects do not mix in either direction, and an unknown name is an invalid call.
    EXPECT_EQ(effect->SetFloat("textot", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("gLLim1", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("noSuchThing", 1.0f), D3DERR_INVALIDCALL);
}

TEST_F(EffectTest, StateExpressionsAreWorkedFromTheParametersEachPass) {
    Open();
    const std::string text = "float Ref = 10; float2 Fog = {1, 8};"
                             "technique T { pass P { AlphaRef = -(Ref * 2 + 1) / -1;"
                             " FogDensity = Fog.y / 4 - Fog[0].x; CullMode = Ref - Ref + CW; } }";
    ASSERT_EQ(D3DXCreateEffect(device, text.c_str(), static_cast<UINT>(text.size()), nullptr,
                               nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    // Changed after creation, so the pass has to work the expression out afresh; the default of 10
    // would give an AlphaRef of 21.
    effect->SetFloat("Ref", 20.7f);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 42u); // 2 * 20.7 + 1, its whole part
    device->GetRenderState(D3DRS_FOGDENSITY, &value);
    // 8 / 4 - 1 = 1. This state holds a float, so its bits are stored, whereas AlphaRef is cut to
    // an integer.
    EXPECT_EQ(std::bit_cast<float>(value), 1.0f);
    device->GetRenderState(D3DRS_CULLMODE, &value);
    // Ref - Ref is 0, leaving the named constant CW, so state names and parameters can be combined
    // in one expression.
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
    effect->EndPass();
    effect->End();
}

TEST_F(EffectTest, StructureFieldsAndElementsAreReachedByPathIndexAndName) {
    Open();
    const std::string text =
        "struct L { float4 c; float3 d[2]; }; struct V { float4 p : POSITION; };"
        "L one; L many[3];";
    ASSERT_EQ(D3DXCreateEffect(device, text.c_str(), static_cast<UINT>(text.size()), nullptr,
                               nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    D3DXPARAMETER_DESC desc{};
    ASSERT_EQ(effect->GetParameterDesc("many", &desc), D3D_OK);
    EXPECT_EQ(desc.Class, D3DXPC_STRUCT);
    EXPECT_EQ(desc.Elements, 3u);
    EXPECT_EQ(desc.StructMembers, 2u);
    // Per element: one register for c and two for d, 16 bytes each, so 48, and 144 for the three.
    EXPECT_EQ(desc.Bytes, 3u * 3 * 16); // a register per field and per element of one
    const D3DXHANDLE second = effect->GetParameter(effect->GetParameterByName(nullptr, "many"), 1);
    const D3DXHANDLE field = effect->GetParameterByName(second, "d");
    // Reaching the field step by step or by its path must give the same handle.
    EXPECT_EQ(field, effect->GetParameterByName(nullptr, "many[1].d"));
    EXPECT_EQ(effect->GetParameter(effect->GetParameterByName(nullptr, "one"), 0),
              effect->GetParameterByName(nullptr, "one.c"));
    const float values[6] = {1, 2, 3, 4, 5, 6};
    // The two float3 elements are passed as 6 packed floats, without the padding their registers
    // have.
    ASSERT_EQ(effect->SetFloatArray(field, values, 6), D3D_OK);
    float back[6] = {};
    effect->GetFloatArray("many[1].d", back, 6);
    EXPECT_EQ(back[5], 6.0f);
    // The same field of the neighbouring element must be untouched.
    effect->GetFloatArray("many[0].d", back, 6);
    EXPECT_EQ(back[5], 0.0f);
    // In order: index past the end, no such field, a field of an array without an index, an index
    // on something that is not an array, stray text after the bracket, and an empty index.
    for (const char* bad : {"many[3].c", "one.e", "many.c", "one[0].c", "many[1]x", "many[]"}) {
        EXPECT_EQ(effect->GetParameterByName(nullptr, bad), nullptr) << bad;
    }
    // A structure no parameter can hold, such as a vertex input, is kept for
    // the shaders only.
    const std::string input = "struct In { float4 p : POSITION; sampler s; };";
    // Declaring the structure is accepted; only using it as a parameter's type, as on the next
    // line, is an error.
    EXPECT_EQ(Build(input + "float4 f;"), "");
    EXPECT_NE(Build(input + "In f;").find("unknown parameter type 'In'"), std::string::npos);
}

TEST_F(EffectTest, ConstantBufferMembersAreParametersAtTheRegistersTheyName) {
    Open();
    const std::string path = Fixture("draw/Buffers.fx");
    ASSERT_EQ(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                        nullptr),
              D3D_OK);
    EXPECT_NE(effect->GetParameterByName(nullptr, "Scale"), nullptr);
    auto& memory = *plat::memd3d::AsMemoryDevice(device);
    UINT passes = 0;
    effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    // Cleared after Begin, so the log holds only what the pass sends.
    memory.Log().Clear();
    effect->BeginPass(0);
    const Texts sent = memory.Log().Texts();
    // A lone float takes a whole register, here c3, padded with zeros. It is searched for because
    // its place among the pass's other calls does not matter.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "SetPixelShaderConstantF(3,{0.5,0,0,0},1)"),
              sent.end());
    effect->EndPass();
    effect->End();
    EXPECT_NE(Build("cbuffer B { float a;").find("missing '}'"), std::string::npos);
}

TEST_F(EffectTest, EffectsOfOnePoolShareTheirSharedParameters) {
    Open();
    ID3DXEffectPool* pool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
    // Makes an effect in the test's pool; no error buffer is asked for.
    const auto make = [&](const std::string& text, ID3DXEffect** made) {
        return D3DXCreateEffect(device, text.c_str(), static_cast<UINT>(text.size()), nullptr,
                                nullptr, 0, pool, made, nullptr);
    };
    const auto read = [](ID3DXEffect* from, const char* name) {
        // A value no effect here uses, so a failed read cannot be mistaken for a good one.
        float value = -1.0f;
        from->GetFloat(name, &value);
        return value;
    };
    ID3DXEffect* first = nullptr;
    ID3DXEffect* second = nullptr;
    ASSERT_EQ(make("shared float s = 1; float own = 1;", &first), D3D_OK);
    // The same shared name with another default, against an unshared one that each effect must
    // keep to itself.
    ASSERT_EQ(make("shared float s = 5; float own = 2;", &second), D3D_OK);
    EXPECT_EQ(read(second, "s"), 1.0f); // the pool's value stands
    EXPECT_EQ(read(second, "own"), 2.0f);
    second->SetFloat("s", 3.0f);
    second->SetFloat("own", 4.0f);
    // Written through second and seen through first, while own stays apart.
    EXPECT_EQ(read(first, "s"), 3.0f);
    EXPECT_EQ(read(first, "own"), 1.0f);
    first->SetFloat("s", 6.0f);
    first->Release();
    EXPECT_EQ(read(second, "s"), 6.0f); // kept after its last setter went
    second->Release();
    // No effect is left at this point, only the pool. The new one declares no value of its own, so
    // the 6 must have been kept by the pool.
    ASSERT_EQ(make("shared float s;", &first), D3D_OK);
    EXPECT_EQ(read(first, "s"), 6.0f);
    ID3DXBuffer* errors = nullptr;
    // Same name but a different type: this cannot share storage with the float and is refused.
    const std::string other = "shared float2 s;";
    EXPECT_EQ(D3DXCreateEffect(device, other.c_str(), static_cast<UINT>(other.size()), nullptr,
                               nullptr, 0, pool, &second, &errors),
              D3DXERR_INVALIDDATA);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer()))
                  .find("shared parameter 's' differs from the pool's"),
              std::string::npos);
    errors->Release();
    first->Release();
    // Released last, after the effects made from it.
    pool->Release();
}

TEST_F(EffectTest, MalformedEffectsAreRefusedWithAnErrorText) {
    // message is only a part of the expected text, since the full error also gives the source name
    // and position.
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"float a = 1.0", "(1,14): error: expected ';'"},
        {"technique T { pass P { ZEnable = Maybe; } }", "unknown value 'Maybe' for 'ZEnable'"},
        {"technique T { pass P { Wobble = 1; } }", "unknown state 'Wobble'"},
        {"technique T { pass P { Texture[0] = <nothing>; } }", "unknown parameter 'nothing'"},
        {"float f; technique T { pass P { Texture[0] = <f>; } }", "does not suit 'Texture'"},
        {"technique T { pass P { VertexShader = compile ps_2_0 main(); } }",
         "profile 'ps_2_0' does not suit 'VertexShader'"},
        {"float2 v = {1, 2, 3};", "too many values for 'v'"},
        {"widget w;", "unknown parameter type 'widget'"},
        {"/* never closed", "unterminated comment"},
        {"#include \"other.fx\"", "(1): error: cannot open the include 'other.fx'"},
        {"float4 f(float4 p : POSITION) { return p;", "missing '}'"},
        {"string s = \"open", "unterminated string"},
        {"float f = {{{{{{{{{{{{{{{{{{{{1}}}}}}}}}}}}}}}}}}}};", "nested too deeply"},
        {"float f; technique T { pass P { AlphaRef = f.q; } }", "unknown component 'q'"},
        {"float2 f; technique T { pass P { AlphaRef = f[1]; } }", "'f' has no such value"},
        {"float f; technique T { pass P { AlphaRef = f * Wide; } }",
         "unknown value 'Wide' for 'AlphaRef'"},
        {"float f; technique T { pass P { AlphaRef = f * (1 + 2; } }", "expected ')'"},
        {"struct S { float a; float b; }; S s; float4 ps() : COLOR { return s.a + s.b; }"
         "technique T { pass P { PixelShader = compile ps_2_0 ps(); } }",
         "members share a register"},
        {"float f; technique T { pass P { AlphaRef = ------------------f; } }",
         "nested too deeply"},
    };
    // The first case pins down the position: the text has 13 characters, so the missing ';' is
    // reported at column 14, just past the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string errors = Build(c.text);
        // Text that did not come from a file is reported under the name "memory" where a path
        // would stand.
        EXPECT_TRUE(errors.starts_with("memory")) << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // The opposite case: a semantic before the value, a constructor as the initial value and a
    // pass without states are all accepted.
    EXPECT_EQ(Build("float4 c : COLOR0 = float4(1, 0, 0, 1); technique T { pass P { } }"), "");
}

TEST_F(EffectTest, FileErrorsComeBackAsText) {
    Open();
    TempDir dir;
    dir.Write("Shaders/broken.fx", "technique T { pass P { CullMode = Sideways; } }");
    ID3DXBuffer* errors = nullptr;
    // Both the folder and the file name differ in case from what was written.
    const std::string broken = dir.path() + "/SHADERS/Broken.fx"; // found regardless of case
    EXPECT_EQ(D3DXCreateEffectFromFileA(device, broken.c_str(), nullptr, nullptr, 0, nullptr,
                                        &effect, &errors),
              D3DXERR_INVALIDDATA);
    // The text uses the path as the caller wrote it, not as it is on disk. Column 35 is where
    // Sideways starts, after 34 characters.
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())),
              broken + "(1,35): error: unknown value 'Sideways' for 'CullMode'");
    errors->Release();
    // A failed creation leaves the pointer null, so TearDown has nothing to release.
    EXPECT_EQ(effect, nullptr);

    const std::string missing = dir.path() + "/none.fx";
    // The exact code for a missing file is left open; only failure and an error text are required.
    EXPECT_TRUE(FAILED(D3DXCreateEffectFromFileA(device, missing.c_str(), nullptr, nullptr, 0,
                                                 nullptr, &effect, &errors)));
    ASSERT_NE(errors, nullptr);
    errors->Release();
}

TEST_F(EffectTest, PassShadersAreCompiledAndMadeOnTheDevice) {
    ASSERT_NE(Load(), nullptr);
    auto& memory = *plat::memd3d::AsMemoryDevice(device);
    // Begin has not been called, so these come from creating the effect: shaders are made at load
    // time, not at first use.
    EXPECT_EQ(memory.Log().Count("CreateVertexShader"), 1u);
    EXPECT_EQ(memory.Log().Count("CreatePixelShader"), 2u);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(effect->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    // GetDevice adds a reference, which the test has to give back.
    owner->Release();
}

TEST_F(EffectTest, ADeviceResetWaitsUntilTheEffectIsToldOfTheLoss) {
    ASSERT_NE(Load(), nullptr);
    auto& memory = *plat::memd3d::AsMemoryDevice(device);
    // The device goes straight to the state where it may be reset, as the next line checks.
    memory.LoseDevice(0);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS params = Windowed(800, 600);
    // Direct3D 9 refuses a reset while default-pool resources exist, and the loaded effect holds
    // one.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(memory.LiveDefaultObjects(), 1u);
    // The effect drops that object, so the same reset goes through. OnResetDevice then makes it
    // again, which has to come after the reset.
    EXPECT_EQ(effect->OnLostDevice(), D3D_OK);
    EXPECT_EQ(memory.LiveDefaultObjects(), 0u);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(effect->OnResetDevice(), D3D_OK);
    EXPECT_EQ(effect->OnResetDevice(), D3D_OK); // told twice, holds once
    EXPECT_EQ(memory.LiveDefaultObjects(), 1u);
    UINT passes = 0;
    // The effect must be fully usable again, not merely hold its object.
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    effect->EndPass();
    effect->End();
}

} // namespace
