/*
 * Checks the render-method table and the device state that its methods set. Most tests add a face,
 * flush the alpha list where the method is deferred, and then read the logged state calls or the
 * memory device's state. Settings are remembered between draws: renderMethodCache keeps the last
 * material identity and method number, and a repeated draw sets nothing. Tests that need a
 * method's full set of calls therefore refresh the hub's device states and put the cache back
 * first.
 */
#include "PipelineFixture.h"

#include <bit>

namespace {

using Texts = std::vector<std::string>;

// The state calls (render, stage, sampler, texture, transform) in the log.
Texts StateCalls() {
    // Shader and vertex-format calls are left out because drawing a face makes such calls whatever
    // states its method sets.
    Texts out;
    for (const auto& call : PipelineTest::Memory().Log().Calls()) {
        if (call.name.rfind("Set", 0) == 0 && call.name != "SetVertexShader" &&
            call.name != "SetFVF" && call.name != "SetPixelShader") {
            out.push_back(call.Text());
        }
    }
    return out;
}

// A prefix that stops before the value matches any value, so "SetTexture(0," finds whatever
// texture was set on stage 0.
bool Wrote(const Texts& calls, const std::string& prefix) {
    for (const auto& call : calls) {
        if (call.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The closing bracket makes this text match one exact value when it is passed to Wrote.
std::string Rs(D3DRENDERSTATETYPE state, DWORD value) {
    return "SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")";
}

TEST(RenderMethodTable, SlotsHoldTheirMethodsAndDeferredFlags) {
    QV.InitializeRenderMethods();
    using Q = Quorvane::QVEngine;
    // The alpha column marks the deferred methods, whose faces are queued. One function can serve
    // both kinds, as slots 3 and 68 show. Empty slots still have a pass count of 1.
    const struct {
        int32_t slot;
        Quorvane::QVRenderMethod method;
        int32_t alpha;
    } cases[] = {{0, nullptr, 0},
                 {1, Q::LightFunc_WIRE, 0},
                 {3, Q::LightFunc_FLAT, 0},
                 {68, Q::LightFunc_FLAT, 1},
                 {8, Q::LightFunc_DECAL, 0},
                 {47, Q::LightFunc_XDECAL, 1},
                 {38, Q::LightFunc_TRANSTEXT, 1},
                 {20, Q::LightFunc_XFLATTEXT, 1},
                 {93, Q::LightFunc_WATER_SPECIAL, 1},
                 {136, Q::LightFunc_SPRITEFX, 1},
                 {132, Q::LightFunc_TREES, 0},
                 {79, nullptr, 0},
                 {255, nullptr, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(QV.renderMethods[c.slot], c.method) << c.slot;
        EXPECT_EQ(QV.renderMethodAlpha[c.slot], c.alpha) << c.slot;
        EXPECT_EQ(QV.renderMethodPasses[c.slot], 1) << c.slot;
    }
    // The pixel-shader method has a field of its own beside the numbered slots.
    EXPECT_EQ(QV.pixelShaderRenderMethod, Q::RenderMethodPixelShader);
    // Registration outside the table changes nothing; a later start keeps it.
    QV.RegisterRenderMethod(256, Q::LightFunc_WIRE, 1);
    QV.RegisterRenderMethod(-1, Q::LightFunc_WIRE, 1);
    QV.RegisterRenderMethod(200, Q::LightFunc_WIRE, 1);
    QV.InitializeRenderMethods();
    EXPECT_EQ(QV.renderMethods[200], Q::LightFunc_WIRE);
    EXPECT_EQ(QV.renderMethodAlpha[200], 1);
    // The hub is global, so the slot is emptied again for the tests that follow.
    QV.RegisterRenderMethod(200, nullptr, 0);
}

TEST_F(PipelineTest, ASecondFaceOfTheSameMethodAndMaterialSetsNoState) {
    QVMaterial& material = NewMaterial(28);
    material.SetTexture(0, &NewTexture());
    QV_FACE face = InsideFace(material);
    // Flushing the empty list before clearing the log keeps any states set by the flush itself out
    // of the comparison.
    QV.RenderAlphaPolys(1);
    Memory().Log().Clear();
    Add(face);
    Add(face);
    QV.RenderAlphaPolys(1);
    const Texts first = StateCalls();
    EXPECT_TRUE(Wrote(first, "SetTexture(0,"));
    EXPECT_TRUE(Wrote(first, Rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)));
    // Drawn again next frame after the same method: nothing but the draw.
    Memory().Log().Clear();
    // The cache still names this material and method, so the face is queued and drawn without a
    // state call.
    Add(face);
    QV.RenderAlphaPolys(1);
    EXPECT_EQ(StateCalls(), Texts{});
}

TEST_F(PipelineTest, TheMethodAfterTheRenderStyleMethodBringsTheDefaultStyleBack) {
    QVMaterial& styled = NewMaterial(2);
    // Starting from the default style and changing only the depth test makes that one state show
    // whether the style was applied and later undone.
    styled.renderStyle = QV.defaultRenderStyle;
    styled.renderStyle.renderStates[Quorvane::QV_STYLE_ZENABLE] = 0;
    QV_FACE first = InsideFace(styled);
    Add(first);
    EXPECT_EQ(Memory().State().render[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(QV.renderMethodCache[1], 2);
    QV_FACE second = InsideFace(NewMaterial(8));
    // Method 8 follows method 2 here, and the depth test returns to 1 although the new material
    // asks for no style.
    Add(second);
    EXPECT_EQ(Memory().State().render[D3DRS_ZENABLE], 1u);
    EXPECT_EQ(QV.renderMethodCache[1], 8);
}

TEST_F(PipelineTest, WithoutTheDirect3DPipelineOnlyTheWireMethodTouchesLighting) {
    QVMaterial& material = NewMaterial(0);
    material.environmentMap[1] = 1;
    QV_FACE face = InsideFace(material);
    for (int32_t slot = 1; slot < Quorvane::kRenderMethods; ++slot) {
        if (!QV.renderMethods[slot]) {
            continue;
        }
        // Each slot starts from refreshed states and an empty cache. Otherwise a state left by the
        // slot before could be skipped as already set, and its call would be missing from the log.
        QV.GetDeviceStates(QV.device);
        QV.renderMethodCache[0] = 0;
        QV.renderMethodCache[1] = -1;
        Memory().Log().Clear();
        material.SetRenderMethod(slot);
        Add(face);
        // Add draws the immediate methods and this call draws the deferred ones, so one loop body
        // covers both.
        QV.RenderAlphaPolys(1);
        const Texts calls = StateCalls();
        const bool wire = slot == 1;
        // The render-style method's own style may set anything.
        if (slot != 2) {
            EXPECT_EQ(Wrote(calls, Rs(D3DRS_LIGHTING, 0)), wire) << slot;
            EXPECT_EQ(Wrote(calls, Rs(D3DRS_COLORVERTEX, 0)), wire) << slot;
            EXPECT_FALSE(Wrote(calls, Rs(D3DRS_LIGHTING, 1))) << slot;
        }
        // No value is given, so a cull mode of any kind counts. In this mode back faces are
        // rejected by winding before the draw instead.
        EXPECT_FALSE(Wrote(calls, "SetRenderState(" + std::to_string(D3DRS_CULLMODE))) << slot;
        EXPECT_EQ(Wrote(calls, "SetRenderState(" + std::to_string(D3DRS_NORMALIZENORMALS)),
                  slot == 2)
            << slot;
    }
}

TEST_F(PipelineTest, TheDirect3DPipelineCullsByTheMaterialAndMapsItsEnvironment) {
    QV.settings.pipelineMode = 1;
    // The mirrored flag swaps the clockwise and counter-clockwise modes, and cull 1 turns culling
    // off.
    const struct {
        uint8_t cull;
        uint8_t mirrored;
        DWORD mode;
    } cases[] = {{0, 0, D3DCULL_CCW},
                 {2, 0, D3DCULL_CW},
                 {1, 0, D3DCULL_NONE},
                 {0, 1, D3DCULL_CW},
                 {2, 1, D3DCULL_CCW}};
    for (const auto& c : cases) {
        QVMaterial& material = NewMaterial(32);
        material.cull = c.cull;
        material.environmentMap[0] = 1;
        material.environmentAxis[0] = 0;
        QV.settings.mirrored = c.mirrored;
        // The method is called directly and takes no arguments, so its inputs have to be placed on
        // the hub by hand.
        QV.currentMaterial = &material;
        QV.drawNow = 1;
        QV.lightNow = 0;
        Quorvane::QVEngine::LightFunc_GOURAUDTEXT();
        EXPECT_EQ(Memory().State().render[D3DRS_CULLMODE], c.mode) << int(c.cull);
        EXPECT_EQ(Memory().State().stage[0][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACENORMAL);
        EXPECT_EQ(Memory().State().transforms.at(D3DTS_TEXTURE0)._13, 0.5f);
        EXPECT_EQ(Memory().State().render[D3DRS_LIGHTING], 1u);
    }
}

TEST_F(PipelineTest, EnvironmentMappedCornersTakeTheirCoordinatesFromTheirNormals) {
    QVMaterial& mapped = NewMaterial(8);
    mapped.environmentMap[0] = 1;
    mapped.environmentAxis[0] = 2;
    // With the override at 1 the face's own coordinates are not copied, so the values found below
    // must come from the normals.
    QV.settings.secondaryProjection = 1;
    QV_FACE face = InsideFace(mapped);
    // Components of opposite sign both end as 1: 0.5 * 1 + 0.5 for u, and -0.5 * -1 + 0.5 for v.
    face.corners[0]->cnx = 1.0f;
    face.corners[0]->cny = -1.0f;
    face.u[1] = 0.75f;
    Add(face);
    EXPECT_EQ(face.corners[0]->data->u, 1.0f);
    EXPECT_EQ(face.corners[0]->data->v, 1.0f);
    // Not mapped: with the override at 1 the corners keep their coordinates.
    QV_FACE plain = InsideFace(NewMaterial(8));
    plain.u[1] = 0.75f;
    Add(plain);
    EXPECT_EQ(plain.corners[1]->data->u, 0.0f);
    // The same face is added again with only the override changed, and now its 0.75 reaches the
    // corner record.
    QV.settings.secondaryProjection = 2;
    Add(plain);
    EXPECT_EQ(plain.corners[1]->data->u, 0.75f);
}

TEST_F(PipelineTest, ColourStepsOfTheMethods) {
    QVMaterial& material = NewMaterial(0);
    material.SetColor(200.0f, 100.0f, 50.0f);
    material.SetAlpha(128);
    // Some methods read a face colour slot as the bits of a float light level, others as packed
    // bytes.
    const uint32_t half = std::bit_cast<uint32_t>(0.5f);
    // The expected values belong to corner 1. Method 73 unpacks 0xFF8040 with red in the low byte:
    // 64, 128, 255. Method 26 uses the corner's own level of 0, while 14 applies corner 0's 0.5 to
    // give 100, 50, 25. Method 4 doubles 200 to 400 without a limit at 255. Method 20 gives 0.5 *
    // 200 + 1 = 101.
    const struct {
        int32_t method;
        uint32_t corner0;
        uint32_t corner1;
        float red1, green1, blue1, alpha1;
    } cases[] = {
        {73, 0, 0xFF8040u, 64.0f, 128.0f, 255.0f, 128.0f}, // packed
        {26, half, 0, 0.0f, 0.0f, 0.0f, -1.0f},            // pre-lit per corner
        {14, half, 0, 100.0f, 50.0f, 25.0f, -1.0f},        // pre-lit by corner 0
        {4, 0, std::bit_cast<uint32_t>(2.0f), 400.0f, 200.0f, 100.0f, -1.0f},
        {38, 0, 0, 255.0f, 255.0f, 255.0f, 128.0f},  // unlit, material alpha
        {77, 0, 0, 200.0f, 100.0f, 50.0f, 128.0f},   // impostor
        {69, 0, 0, 200.0f, 100.0f, 50.0f, 128.0f},   // light map
        {20, half, 0, 101.0f, 51.0f, 26.0f, 255.0f}, // face light, opaque
    };
    for (const auto& c : cases) {
        material.SetRenderMethod(c.method);
        QV_FACE face = InsideFace(material);
        face.colour[0] = c.corner0;
        face.colour[1] = c.corner1;
        // The -1 is a marker: where the table expects it back, the method leaves the corner's
        // alpha alone.
        face.corners[1]->data->alpha = -1.0f;
        Add(face);
        const QV_VERTEX_DATA& d = *face.corners[1]->data;
        EXPECT_EQ(d.red, c.red1) << c.method;
        EXPECT_EQ(d.green, c.green1) << c.method;
        EXPECT_EQ(d.blue, c.blue1) << c.method;
        EXPECT_EQ(d.alpha, c.alpha1) << c.method;
    }
    // Material alpha 128 reaches the drawn vertices as 128.
    material.SetRenderMethod(38);
    QV_FACE face = InsideFace(material);
    Add(face);
    // Method 38 is deferred, so its vertices reach the log only after this flush.
    QV.RenderAlphaPolys(1);
    EXPECT_EQ(DrawnVertices().back().diffuse >> 24, 128u);
}

TEST_F(PipelineTest, MethodsBlendOnlyOnDevicesThatBlendGouraudAlpha) {
    for (const int32_t blend : {1, 0}) {
        QV.capabilities.alphaBlend = blend;
        // Without this and the cache reset, the second round could leave out states already set by
        // the first.
        QV.GetDeviceStates(QV.device);
        QV.renderMethodCache[1] = -1;
        Memory().Log().Clear();
        QV_FACE face = InsideFace(NewMaterial(38));
        Add(face);
        QV.RenderAlphaPolys(1);
        const Texts calls = StateCalls();
        EXPECT_EQ(Wrote(calls, Rs(D3DRS_ALPHABLENDENABLE, 1)), blend == 1);
        EXPECT_EQ(Wrote(calls, Rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)), blend == 1);
        // The stage setup is expected on both kinds of device: colour from the texture and alpha
        // from the vertex. Only the blending calls depend on the capability.
        const auto& stage = Memory().State().stage[0];
        EXPECT_EQ(stage[D3DTSS_COLOROP], DWORD{D3DTOP_SELECTARG1});
        EXPECT_EQ(stage[D3DTSS_COLORARG1], D3DTA_TEXTURE);
        EXPECT_EQ(stage[D3DTSS_ALPHAOP], DWORD{D3DTOP_SELECTARG2});
        EXPECT_EQ(stage[D3DTSS_ALPHAARG2], D3DTA_DIFFUSE);
    }
}

TEST_F(PipelineTest, ThePixelShaderMethodResetsAddressingAndBumpStages) {
    QVMaterial& material = NewMaterial(0);
    material.bumpMatrix[0] = std::bit_cast<DWORD>(0.25f);
    material.environmentMap[2] = 1;
    QV.currentMaterial = &material;
    // Starting from a real method number, enabled blending and a clamped sampler makes each reset
    // below visible.
    QV.renderMethodCache[1] = 28;
    QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    QV.SetSamplerState(5, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    Quorvane::QVEngine::RenderMethodPixelShader(1);
    // Since -1 matches no slot, the next method from the table cannot take its states as already
    // set.
    EXPECT_EQ(QV.renderMethodCache[1], -1);
    EXPECT_EQ(QV.renderMethodCache[0], material.identity);
    const auto& state = Memory().State();
    EXPECT_EQ(state.render[D3DRS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(state.sampler[5][D3DSAMP_ADDRESSU], DWORD{D3DTADDRESS_WRAP});
    // The material's first bump value is expected on stage 1.
    EXPECT_EQ(state.stage[1][D3DTSS_BUMPENVMAT00], std::bit_cast<DWORD>(0.25f));
    // The generation flag sits above the coordinate index, so stage 2 carries both. Stage 3 is not
    // mapped and gets its plain index.
    EXPECT_EQ(state.stage[2][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACENORMAL + 2);
    EXPECT_EQ(state.stage[3][D3DTSS_TEXCOORDINDEX], 3u);
}

} // namespace
