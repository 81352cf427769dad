// The second family of render methods on the memory device: the device state
// each member leaves, its caching, culling and environment mapping, and the
// colours and coordinates it gives the corners.
#include "PipelineFixture.h"

#include <bit>
#include <map>

namespace {

using Q = Quorvane::QVEngine;
using Method = Quorvane::QVRenderMethod;

// Operations outside the table print as their number, so an unexpected one still shows in a failed
// comparison.
std::string OpName(DWORD op) {
    static const std::map<DWORD, std::string> names = {
        {1, "off"},   {2, "SEL1"}, {3, "SEL2"},         {4, "MOD"},   {5, "MOD2X"},
        {6, "MOD4X"}, {7, "ADD"},  {14, "BLENDFACTOR"}, {22, "BUMP"}, {24, "DOT3"}};
    const auto found = names.find(op);
    return found == names.end() ? std::to_string(op) : found->second;
}

// The whole value is compared, so an argument with a modifier bit such as complement prints as
// "?".
std::string ArgName(DWORD arg) {
    return arg == D3DTA_DIFFUSE   ? "D"
           : arg == D3DTA_CURRENT ? "C"
           : arg == D3DTA_TEXTURE ? "T"
                                  : "?";
}

// "OP(arg1,arg2)/ALPHAOP(arg1,arg2)", "-" for a disabled alpha, "off" for a
// disabled stage.
std::string StageText(const std::array<DWORD, D3DTSS_STATE_LIMIT>& s) {
    // Arguments of a disabled stage may be left over from an earlier method and have no effect, so
    // they are kept out of the text. The same goes for a disabled alpha operation.
    if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
        return "off";
    }
    std::string text = OpName(s[D3DTSS_COLOROP]) + "(" + ArgName(s[D3DTSS_COLORARG1]) + "," +
                       ArgName(s[D3DTSS_COLORARG2]) + ")/";
    if (s[D3DTSS_ALPHAOP] == D3DTOP_DISABLE) {
        return text + "-";
    }
    return text + OpName(s[D3DTSS_ALPHAOP]) + "(" + ArgName(s[D3DTSS_ALPHAARG1]) + "," +
           ArgName(s[D3DTSS_ALPHAARG2]) + ")";
}

// Each test fills the QV fields a render method reads, calls the method directly and inspects
// either the state held by the memory device or the data of the face's corners. Default style and
// an empty method cache are the common starting point.
class MultiLayerMethod : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        material = &NewMaterial(96);
        material->SetTexture(0, &NewTexture());
        face = InsideFace(*material);
        QV.defaultRenderStyle.SetActive();
        Forget();
    }

    // The hub forgets the last material and method, as after a mode change.
    static void Forget() {
        // Slot 0 of the cache holds the identity of the last material, slot 1 the id of the last
        // method. No method tested here records -1, so the next call has to send its state.
        QV.renderMethodCache[0] = 0;
        QV.renderMethodCache[1] = -1;
    }

    // Render methods take no arguments: everything comes from QV. The draw and light flags are
    // separate, so a test can look at device state without lighting or at corner colours without
    // drawing. The pass matters to the two-pass methods.
    void Call(Method method, int32_t drawNow, int32_t lightNow, int32_t pass = 1) {
        QV.currentMaterial = material;
        QV.currentFace = &face;
        for (int32_t i = 0; i < 3; ++i) {
            QV.currentVertices[i] = face.corners[i];
            // The corner data is shared with the face, so what the method writes can be read back
            // through face.corners.
            QV.currentData[i] = face.corners[i]->data;
        }
        QV.drawNow = drawNow;
        QV.lightNow = lightNow;
        QV.renderPass = pass;
        method();
    }

    // Shading, stages 0-3, blending and alpha test as the device holds them.
    static std::string Snapshot() {
        // The blend part reads enable:source:destination as raw Direct3D numbers. For example,
        // 1:5:6 is ordinary alpha blending, 1:5:2 adds the source weighted by its alpha, 1:2:2 is
        // a plain sum and 1:1:3 multiplies what is already in the frame by the source colour.
        const auto& s = Memory().State();
        std::string text = s.render[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? "F" : "G";
        for (int32_t stage = 0; stage < 4; ++stage) {
            text += " s" + std::to_string(stage) + "=" + StageText(s.stage[stage]);
        }
        return text + " blend=" + std::to_string(s.render[D3DRS_ALPHABLENDENABLE]) + ":" +
               std::to_string(s.render[D3DRS_SRCBLEND]) + ":" +
               std::to_string(s.render[D3DRS_DESTBLEND]) +
               " test=" + std::to_string(s.render[D3DRS_ALPHATESTENABLE]);
    }

    size_t StateCallCount() {
        size_t count = 0;
        for (const auto& call : Memory().Log().Calls()) {
            // Matches names that begin with "Set", so textures, transforms and the like count as
            // well as render states.
            count += call.name.rfind("Set", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    QVMaterial* material = nullptr;
    QV_FACE face{};
};

TEST_F(MultiLayerMethod, EachMemberLeavesItsLookOnTheDevice) {
    const std::string gourBump = " s1=BUMP(T,C)/- s3=off blend=0:5:6 test=0";
    // The id is what the method records in the cache, which need not be its own slot: the fx
    // methods record their twin's id, and slot 131 records 32 in this pipeline. Alpha is listed
    // because some looks depend on it: the ripple method turns blending on as soon as alpha falls
    // below 255, even at 254.9.
    const struct {
        Method method;
        int32_t id;
        float alpha;
        const char* snapshot;
    } cases[] = {
        {Q::LightFunc_GOURTEX_BUMP_ADD, 96, 255.0f,
         "G s0=MOD(T,D)/- s1=BUMP(T,C)/- s2=ADD(T,C)/- s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_GOURTEX_BUMP_MOD, 97, 255.0f,
         "G s0=MOD(T,D)/- s1=BUMP(T,C)/- s2=MOD(T,C)/- s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_GOURTEX_BUMP_MOD2X, 98, 255.0f,
         "G s0=MOD(T,D)/- s1=BUMP(T,C)/- s2=MOD2X(T,C)/- s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_GOURTEX_BUMP_MOD4X, 99, 255.0f,
         "G s0=MOD(T,D)/- s1=BUMP(T,C)/- s2=MOD4X(T,C)/- s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_RGBTEX_BUMP_ADD, 100, 255.0f,
         "G s0=MOD(T,D)/- s1=BUMP(T,C)/- s2=ADD(T,C)/- s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_RGBTEX_BUMP_MOD4X, 103, 255.0f,
         "G s0=MOD(T,D)/- s1=BUMP(T,C)/- s2=MOD4X(T,C)/- s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_TRANSTEX_BUMP_ADD, 104, 255.0f,
         "F s0=MOD(T,D)/SEL2(T,D) s1=BUMP(T,C)/- s2=ADD(T,C)/- s3=off blend=1:5:6 test=0"},
        {Q::LightFunc_LIGHTMAP_ADD_BUMP_ADD, 105, 255.0f,
         "F s0=SEL1(T,D)/SEL2(T,D) s1=BUMP(T,C)/- s2=ADD(T,C)/- s3=off blend=1:5:2 test=0"},
        {Q::LightFunc_RIPPLE_BUMP, 106, 255.0f,
         "F s0=BUMP(T,C)/- s1=SEL1(T,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_RIPPLE_BUMP, 106, 254.9f,
         "F s0=BUMP(T,C)/- s1=SEL1(T,C)/- s2=off s3=off blend=1:5:2 test=0"},
        {Q::LightFunc_GOURTEX_SpecularADD, 107, 255.0f,
         "G s0=MOD(T,D)/- s1=ADD(T,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_RGBTEX_SpecularADD, 108, 255.0f,
         "G s0=MOD(T,D)/- s1=ADD(T,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_GOURAUD_SpecularADD, 109, 255.0f,
         "G s0=SEL1(D,D)/- s1=ADD(T,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_GOURTEX_MODULATE, 110, 255.0f,
         "G s0=MOD(T,D)/- s1=MOD(T,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_RGBTEX_MODULATE, 111, 255.0f,
         "G s0=MOD(T,D)/- s1=MOD(T,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_TEX_MODULATE, 112, 255.0f,
         "G s0=SEL1(T,D)/- s1=MOD(T,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_TEX_BUMP_MOD, 130, 255.0f,
         "F s0=SEL1(T,D)/- s1=BUMP(T,C)/- s2=MOD(T,C)/- s3=off blend=0:5:6 test=0"},
        // Pre-transformed, slot 131 is the Gouraud-textured method.
        {Q::LightFunc_TEX_BUMP_DOT3_MOD, 32, 255.0f,
         "G s0=MOD(T,D)/- s1=off s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_TEX_BLEND, 133, 127.9f,
         "G s0=SEL1(T,D)/- s1=BLENDFACTOR(T,C)/SEL1(T,C) s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_XTRANSGOURTEX, 135, 255.0f,
         "G s0=MOD(T,D)/MOD(T,D) s1=off s2=off s3=off blend=1:5:6 test=1"},
        {Q::LightFunc_GOURAUD_SpecularADDfx, 109, 255.0f,
         "G s0=SEL1(T,D)/- s1=ADD(D,C)/- s2=off s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_GOURTEX_MODULATEfx, 110, 255.0f,
         "G s0=SEL1(T,D)/- s1=MOD(T,C)/- s2=MOD(D,C)/- s3=off blend=0:5:6 test=0"},
        {Q::LightFunc_RGBTEX_MODULATEfx, 111, 255.0f,
         "G s0=SEL1(T,D)/- s1=MOD(T,C)/- s2=MOD(D,C)/- s3=off blend=0:5:6 test=0"},
    };
    for (const auto& c : cases) {
        // Both resets are needed: the style clears states a previous case left behind, and the
        // emptied cache stops the method from treating the call as a repeat.
        QV.defaultRenderStyle.SetActive();
        Forget();
        material->diffuse[3] = c.alpha;
        Call(c.method, 1, 0);
        EXPECT_EQ(Snapshot(), c.snapshot) << c.id;
        EXPECT_EQ(QV.renderMethodCache[1], c.id) << c.id;
        EXPECT_EQ(QV.renderMethodCache[0], material->identity) << c.id;
    }
    const auto& render = Memory().State().render;
    // With a reference of 1 and greater-or-equal, the alpha test drops only pixels whose alpha is
    // 0.
    EXPECT_EQ(render[D3DRS_ALPHAREF], 1u);
    EXPECT_EQ(render[D3DRS_ALPHAFUNC], DWORD{D3DCMP_GREATEREQUAL});
    // The blend factor: the material's alpha truncated, in every byte.
    material->diffuse[3] = 127.9f;
    // A change of alpha leaves the material's identity as it was, so the cache is emptied to make
    // sure the new factor is sent. Truncation gives 127, which is 0x7F; rounding would have given
    // 0x80.
    Forget();
    Call(Q::LightFunc_TEX_BLEND, 1, 0);
    EXPECT_EQ(render[D3DRS_TEXTUREFACTOR], 0x7F7F7F7Fu);
}

TEST_F(MultiLayerMethod, TwoPassMembersSetTheLookOfTheirPassOnEveryCall) {
    // The first pass draws opaque. The second combines with the frame: blend 2:2 adds the specular
    // layer, 1:3 multiplies by the second texture.
    const struct {
        Method method;
        const char* first;
        const char* second;
    } cases[] = {
        {Q::LightFunc_GOURTEX_SpecularADD2pass,
         "G s0=MOD(T,D)/- s1=off s2=off s3=off blend=0:5:6 test=0",
         "G s0=MOD(T,D)/SEL1(D,D) s1=off s2=off s3=off blend=1:2:2 test=0"},
        {Q::LightFunc_RGBTEX_SpecularADD2pass,
         "G s0=MOD(T,D)/- s1=off s2=off s3=off blend=0:5:6 test=0",
         "G s0=MOD(T,D)/SEL1(D,D) s1=off s2=off s3=off blend=1:2:2 test=0"},
        {Q::LightFunc_GOURAUD_SpecularADD2pass,
         "G s0=SEL1(D,D)/- s1=off s2=off s3=off blend=0:5:6 test=0",
         "F s0=SEL1(T,D)/SEL1(D,D) s1=off s2=off s3=off blend=1:2:2 test=0"},
        {Q::LightFunc_GOURTEX_MODULATE2pass,
         "G s0=MOD(T,D)/- s1=off s2=off s3=off blend=0:5:6 test=0",
         "F s0=MOD(T,D)/SEL1(T,D) s1=off s2=off s3=off blend=1:1:3 test=0"},
        {Q::LightFunc_RGBTEX_MODULATE2pass,
         "G s0=MOD(T,D)/- s1=off s2=off s3=off blend=0:5:6 test=0",
         "F s0=MOD(T,D)/MOD(T,D) s1=off s2=off s3=off blend=1:1:3 test=0"},
        {Q::LightFunc_TEX_MODULATE2pass, "F s0=SEL1(T,D)/- s1=off s2=off s3=off blend=0:5:6 test=0",
         "F s0=SEL1(T,D)/MOD(T,D) s1=off s2=off s3=off blend=1:1:3 test=0"},
    };
    for (const auto& c : cases) {
        QV.defaultRenderStyle.SetActive();
        Forget();
        Call(c.method, 1, 0, 1);
        EXPECT_EQ(Snapshot(), c.first);
        // Zeros are recorded instead of an identity and an id, so the next pass cannot pass for a
        // repeat. Both passes come from the same method and material but need different states.
        EXPECT_EQ(QV.renderMethodCache[0], 0);
        EXPECT_EQ(QV.renderMethodCache[1], 0);
        Call(c.method, 1, 0, 2);
        EXPECT_EQ(Snapshot(), c.second);
        // The second pass's corners are white for the triangle drawn next,
        // except where the pass keeps the lit colours.
        if (c.method != Q::LightFunc_GOURAUD_SpecularADD2pass) {
            // Corner 2 stands for the rest; its data was filled during the second pass.
            EXPECT_EQ(face.corners[2]->data->red, 255.0f);
        }
        // Any other pass sets nothing and still records 0.
        Memory().Log().Clear();
        // Planted so that the 0 found afterwards must have been written by this call.
        QV.renderMethodCache[1] = 5;
        Call(c.method, 1, 0, 3);
        EXPECT_EQ(Calls({"SetRenderState", "SetTextureStageState"}), std::vector<std::string>{});
        EXPECT_EQ(QV.renderMethodCache[1], 0);
    }
}

TEST_F(MultiLayerMethod, ARepeatSendsNothingAndTheRenderStyleMethodIsUndone) {
    // Texture stage states travel as DWORDs, so the bump values are kept as the bits of floats and
    // reach the device unconverted.
    material->bumpMatrix[0] = std::bit_cast<DWORD>(0.5f);
    material->bumpScale = std::bit_cast<DWORD>(2.0f);
    Call(Q::LightFunc_GOURTEX_BUMP_ADD, 1, 0);
    EXPECT_EQ(Memory().State().stage[1][D3DTSS_BUMPENVMAT00], std::bit_cast<DWORD>(0.5f));
    EXPECT_EQ(Memory().State().stage[1][D3DTSS_BUMPENVLSCALE], std::bit_cast<DWORD>(2.0f));
    // Same material and same method as just before: this is the cache hit, so only the second call
    // may be counted.
    Memory().Log().Clear();
    Call(Q::LightFunc_GOURTEX_BUMP_ADD, 1, 0);
    EXPECT_EQ(StateCallCount(), 0u);
    // After the render-style method the default style comes back first.
    QV.SetRenderState(D3DRS_ZENABLE, 0);
    // Id 2 is the render-style method, which may leave any state changed. Depth testing was
    // switched off above, and it must be back on although the textured method does not ask for it
    // itself.
    QV.renderMethodCache[1] = 2;
    Call(Q::LightFunc_TEX_MODULATE, 1, 0);
    EXPECT_EQ(Memory().State().render[D3DRS_ZENABLE], 1u);
    // An fx member after its twin sends nothing, and the twin after it.
    Call(Q::LightFunc_GOURAUD_SpecularADD, 1, 0);
    // Both twins record id 109, so going from one to the other counts as a repeat. The device
    // keeps the look of whichever came first after a change.
    Memory().Log().Clear();
    Call(Q::LightFunc_GOURAUD_SpecularADDfx, 1, 0);
    Call(Q::LightFunc_GOURAUD_SpecularADD, 1, 0);
    EXPECT_EQ(StateCallCount(), 0u);
}

TEST_F(MultiLayerMethod, TheDirect3DPipelineCullsMapsAndLightsByTheMaterial) {
    // Mode 1 hands transformation and lighting to Direct3D, so culling, lighting and generated
    // coordinates become device state.
    QV.settings.pipelineMode = 1;
    const struct {
        uint8_t cull;
        uint8_t mirrored;
        DWORD mode;
    } cases[] = {{1, 0, D3DCULL_NONE}, {2, 0, D3DCULL_CW},  {0, 0, D3DCULL_CCW},
                 {1, 1, D3DCULL_NONE}, {2, 1, D3DCULL_CCW}, {0, 1, D3DCULL_CW}};
    // Cull value 1 turns culling off; 2 and 0 choose opposite windings. Mirroring reverses the
    // winding of every triangle, so it swaps those two and leaves 1 alone.
    for (const auto& c : cases) {
        material->cull = c.cull;
        QV.settings.mirrored = c.mirrored;
        // Neither the cull value nor the mirror flag is part of the cache key, so without this the
        // second case would count as a repeat and keep the first case's mode.
        Forget();
        Call(Q::LightFunc_GOURTEX_BUMP_MOD, 1, 0);
        EXPECT_EQ(Memory().State().render[D3DRS_CULLMODE], c.mode)
            << int(c.cull) << int(c.mirrored);
    }
    const auto& s = Memory().State();
    // A Gouraud method lets the device light the vertices and ignores their stored colours; the
    // RGB method below does the opposite.
    EXPECT_EQ(s.render[D3DRS_LIGHTING], 1u);
    EXPECT_EQ(s.render[D3DRS_COLORVERTEX], 0u);
    // The prelit tail takes the vertex colour as the diffuse material.
    Call(Q::LightFunc_RGBTEX_BUMP_MOD, 1, 0);
    EXPECT_EQ(s.render[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(s.render[D3DRS_COLORVERTEX], 1u);
    EXPECT_EQ(s.render[D3DRS_DIFFUSEMATERIALSOURCE], DWORD{D3DMCS_COLOR1});
    // Slot 131 draws its dot-product look in this pipeline.
    Forget();
    Call(Q::LightFunc_TEX_BUMP_DOT3_MOD, 1, 0);
    // The same function recorded 32 in the other pipeline, so its id depends on the pipeline mode.
    EXPECT_EQ(QV.renderMethodCache[1], 131);
    EXPECT_EQ(s.stage[0][D3DTSS_COLOROP], DWORD{D3DTOP_DOTPRODUCT3});
    // Ripple water reads the camera-space position on stage 1, projected.
    Forget();
    Call(Q::LightFunc_RIPPLE_BUMP, 1, 0);
    EXPECT_EQ(s.stage[1][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACEPOSITION);
    // Three coordinates are produced and the first two are divided by the third, which projects
    // the texture from the camera.
    EXPECT_EQ(s.stage[1][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD{D3DTTFF_COUNT3 | D3DTTFF_PROJECTED});
    // Environment mapping by axis: axis 3 reads the normal but sets no matrix.
    material->environmentMap[2] = 1;
    material->environmentAxis[2] = 3;
    Forget();
    // The log is emptied just before the call, so a transform sent by an earlier case cannot be
    // mistaken for one sent here.
    Memory().Log().Clear();
    Call(Q::LightFunc_GOURTEX_BUMP_ADD, 1, 0);
    // The generator flag sits in the upper bits and the coordinate set index, here the stage
    // number 2, in the lower ones.
    EXPECT_EQ(s.stage[2][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACENORMAL + 2);
    EXPECT_EQ(s.stage[2][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD{D3DTTFF_COUNT2});
    EXPECT_EQ(Calls({"SetTransform"}), std::vector<std::string>{});
    // Generated coordinates come from the normals, so a scaled world matrix must not change their
    // length.
    EXPECT_EQ(s.render[D3DRS_NORMALIZENORMALS], 1u);
    material->environmentAxis[2] = 1;
    Forget();
    Call(Q::LightFunc_GOURTEX_BUMP_ADD, 1, 0);
    // Axis 1 does send a matrix for this stage; at() throws if none ever arrived.
    EXPECT_EQ(s.transforms.at(D3DTS_TEXTURE2)._23, 0.5f);
}

TEST_F(MultiLayerMethod, CornersTakeTheirColoursAndCoordinates) {
    material->SetColor(200.0f, 100.0f, 50.0f);
    material->diffuse[3] = 128.0f;
    // Red is taken from the lowest byte, so 0x99 arrives as 153, whatever the material colour
    // says.
    face.colour[1] = 0x00336699;
    face.u[1] = 0.75f;
    const struct {
        Method method;
        float red, alpha;
    } cases[] = {
        {Q::LightFunc_RGBTEX_BUMP_ADD, 0x99, 255.0f},     // the face's colour bytes
        {Q::LightFunc_TRANSTEX_BUMP_ADD, 255.0f, 128.0f}, // white, material alpha
        {Q::LightFunc_TEX_MODULATE, 255.0f, 255.0f},      // white
        {Q::LightFunc_GOURTEX_BUMP_ADD, 1.0f, -1.0f},     // lit (no light), alpha kept
        {Q::LightFunc_XTRANSGOURTEX, 1.0f, 128.0f},       // lit, material alpha
    };
    for (const auto& c : cases) {
        // Both values are reset for each case. An alpha of -1 shows whether the method writes
        // alpha at all, and a stamp of -1 forces the corner to be lit again instead of keeping its
        // earlier colour.
        face.corners[1]->data->alpha = -1.0f;
        face.corners[1]->data->litStamp = -1;
        // Lighting without drawing: only the corner data is of interest here.
        Call(c.method, 0, 1);
        EXPECT_EQ(face.corners[1]->data->red, c.red);
        EXPECT_EQ(face.corners[1]->data->alpha, c.alpha);
        EXPECT_EQ(face.corners[1]->data->u, 0.75f);
    }
    // Screen-space mode 1 keeps the corners' coordinates; 0, 2 and 3 copy.
    for (const uint8_t mode : {1, 0, 2, 3}) {
        QV.settings.secondaryProjection = mode;
        // Different from the face's 0.75, so the value afterwards tells whether the method copied
        // the face's coordinate or left the corner's alone. Repeating the same method is fine,
        // because the cache spares device states and not the work on corners.
        face.corners[1]->data->u = 0.25f;
        Call(Q::LightFunc_GOURTEX_BUMP_ADD, 0, 1);
        EXPECT_EQ(face.corners[1]->data->u, mode == 1 ? 0.25f : 0.75f) << int(mode);
    }
    // Axis 3 writes no coordinates at all.
    material->environmentMap[0] = 1;
    material->environmentAxis[0] = 3;
    Call(Q::LightFunc_GOURTEX_BUMP_ADD, 0, 1);
    EXPECT_EQ(face.corners[1]->data->u, 0.75f);
}

TEST_F(MultiLayerMethod, AnEnvironmentMappedLayerTakesCoordinatesFromTheNormals) {
    // Layers hold the coordinates for stages after the first: entry 1 of the layer array belongs
    // to stage 2, which is why the environment mapping below is switched on at index 2.
    Quorvane::QV_FACE_LAYER own{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
    QV.extraLayerCount = 2;
    QV.currentFaceLayers[0] = nullptr;
    QV.currentFaceLayers[1] = &own;
    material->environmentMap[2] = 1;
    material->environmentAxis[2] = 2;
    // Normal components from -1 to 1 map to 0..1, with v reversed: cnx = 1 gives u = 0.5 + 0.5 =
    // 1, and cny = -1 gives v = 0.5 + 0.5 = 1. A component of 0 lands in the middle at 0.5.
    face.corners[0]->cnx = 1.0f;
    face.corners[0]->cny = -1.0f;
    Call(Q::LightFunc_GOURTEX_BUMP_ADD, 0, 1);
    const Quorvane::QV_FACE_LAYER* block = QV.currentFaceLayers[1];
    // The method points the layer at a different block instead of writing into the given one,
    // since other draws still need the original coordinates.
    ASSERT_NE(block, &own);
    EXPECT_EQ(block->u[0], 1.0f);
    EXPECT_EQ(block->v[0], 1.0f);
    EXPECT_EQ(block->u[1], 0.5f);
    // The segment's own coordinates stay.
    EXPECT_EQ(own.u[0], 0.1f);
    // These fields belong to QV and not to the fixture, so they are cleared by hand; the array
    // must not keep pointing at layer data from this test.
    QV.currentFaceLayers[1] = nullptr;
    QV.extraLayerCount = 0;
}

TEST_F(MultiLayerMethod, TheTableHoldsTheSecondFamily) {
    // The slot is the number by which a material selects its method, so a shifted entry would give
    // materials the wrong look. Slot 113 has no method and must stay null. Among the slots
    // checked, the alpha flag is set for 135 alone, the method that also turns on the alpha test.
    const struct {
        int32_t slot;
        Method method;
        int32_t alpha;
    } cases[] = {{96, Q::LightFunc_GOURTEX_BUMP_ADD, 0},
                 {103, Q::LightFunc_RGBTEX_BUMP_MOD4X, 0},
                 {106, Q::LightFunc_RIPPLE_BUMP, 0},
                 {112, Q::LightFunc_TEX_MODULATE, 0},
                 {113, nullptr, 0},
                 {130, Q::LightFunc_TEX_BUMP_MOD, 0},
                 {131, Q::LightFunc_TEX_BUMP_DOT3_MOD, 0},
                 {133, Q::LightFunc_TEX_BLEND, 0},
                 {135, Q::LightFunc_XTRANSGOURTEX, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(QV.renderMethods[c.slot], c.method) << c.slot;
        EXPECT_EQ(QV.renderMethodAlpha[c.slot], c.alpha) << c.slot;
    }
}

} // namespace
