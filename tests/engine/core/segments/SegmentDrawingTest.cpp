/*
 * Checks the hub's matrix helpers, its paths for drawing a segment buffer and the device state it
 * sets along the way. The drawing tests build a material, wrap it with the fixture's buffer by
 * One, draw, and compare the names of the calls the memory device logged. The material decides the
 * path: an effect, a vertex shader or fixed functions. A draw returns 1 on the first two paths and
 * 0 on the third, or when a segment has no buffer. The hub is global, so a test puts back the
 * tables and resources it changes.
 */
#include "tests/engine/core/segments/SegmentFixture.h"

#include <cmath>

namespace {

// MatrixMultiply applies its second argument first. Vectors are rows and the translation sits in
// row 3, so scaling by 2 and then moving by 1 leaves 1 there, while moving first and scaling after
// gives 2.
TEST(TransformTest, MatrixOperationsFollowTheHubsConventions) {
    D3DXMATRIX scale;
    const D3DXVECTOR3 two{2.0f, 2.0f, 2.0f};
    QVEngine::MatrixScale(&scale, &two);
    const D3DXMATRIX move = Translation(1.0f, 0.0f, 0.0f);
    D3DXMATRIX out;
    QVEngine::MatrixMultiply(&move, &scale, &out); // out = scale × move
    EXPECT_EQ(out(3, 0), 1.0f);
    QVEngine::MatrixMultiply(&scale, &move, &out); // out = move × scale
    EXPECT_EQ(out(3, 0), 2.0f);

    D3DXMATRIX pitch;
    const D3DXVECTOR3 ninety{90.0f, 0.0f, 0.0f};
    QVEngine::MatrixRotate(&pitch, &ninety);
    D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &up, &pitch);
    EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
    // A pitch of 90 degrees, given in degrees and not radians, turns up into +z.
    EXPECT_NEAR(turned.z, 1.0f, 1e-6f);

    D3DXMATRIX inverse;
    const D3DXMATRIX moved = Translation(3.0f, -4.0f, 5.0f);
    QVEngine::MatrixInvert(&moved, &inverse);
    const D3DXMATRIX back = Translation(-3.0f, 4.0f, -5.0f);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(inverse(r, c), back(r, c), 1e-6f) << r << c;
        }
    }
    D3DXMATRIX transposed;
    QVEngine::MatrixTranspose(&moved, &transposed);
    EXPECT_EQ(transposed(0, 3), 3.0f);
}

// The effect from LoadEffect has two passes. The material is set once in front, while format,
// stream and draw are repeated in each pass.
TEST_F(SegmentTest, EffectPathDrawsEveryBufferInEveryPass) {
    LoadEffect();
    QVMaterial material;
    material.effect = &effect;
    const auto buffers = One(&material);
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 1);
    EXPECT_EQ(Calls(), (Texts{"SetMaterial", "SetFVF", "SetStreamSource", "DrawIndexedPrimitive",
                              "SetFVF", "SetStreamSource", "DrawIndexedPrimitive"}));
}

// The matrices form the outer loop and the passes the inner one: two matrices and two passes give
// two SetTransform calls and four draws. The last matrix stays behind as the hub's world
// transform.
TEST_F(SegmentTest, EffectPathWithInstancesPlacesEachMatrixFirst) {
    LoadEffect();
    QVMaterial material;
    material.effect = &effect;
    const auto buffers = One(&material);
    const D3DXMATRIX matrices[2] = {Translation(1, 0, 0), Translation(2, 0, 0)};
    EXPECT_EQ(QV.DrawSegmentBufferWithInstances(&buffers, matrices, 2), 1);
    EXPECT_EQ(Calls(),
              (Texts{"SetMaterial", "SetTransform", "SetFVF", "SetStreamSource",
                     "DrawIndexedPrimitive", "SetFVF", "SetStreamSource", "DrawIndexedPrimitive",
                     "SetTransform", "SetFVF", "SetStreamSource", "DrawIndexedPrimitive", "SetFVF",
                     "SetStreamSource", "DrawIndexedPrimitive"}));
    EXPECT_EQ(QV.worldTransform, matrices[1]);
}

// A vertex shader on the material selects this path even when it holds no device shader. SetFVF is
// absent here, as the shader path does not describe the vertices by a format code.
TEST_F(SegmentTest, ShaderPathSetsTheShaderAndBindsTheStream) {
    Quorvane::QVVertexShader shader;
    shader.kind = Quorvane::QV_SHADER_NONE; // in use although not compiled
    shader.declarationId = 3;
    QVMaterial material;
    material.renderMethod = 5;
    material.vertexShader = &shader;
    const auto buffers = One(&material);
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 1);
    EXPECT_EQ(QV.renderPass, 2);
    EXPECT_EQ(Calls(), (Texts{"SetMaterial", "SetPixelShader", "SetVertexShader", "SetStreamSource",
                              "DrawIndexedPrimitive"}));
}

// Seventeen materials are linked but only sixteen are drawn, so the length of a chain is bounded.
// The links are names that differ in case from the materials they mean, and they still resolve.
TEST_F(SegmentTest, FixedFunctionPathFollowsTheChainForAtMostSixteenMaterials) {
    std::vector<QVMaterial*> chain;
    for (int i = 0; i < 17; ++i) {
        auto* m = static_cast<QVMaterial*>(
            QV.CreateResource("chain" + std::to_string(i), Quorvane::QV_RESOURCE_MATERIAL));
        ASSERT_NE(m, nullptr);
        // The last material names a successor that does not exist; the limit of sixteen ends the
        // drawing before that name matters.
        m->nextName = "CHAIN" + std::to_string(i + 1);
        chain.push_back(m);
    }
    const auto buffers = One(chain.front());
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 0);
    const Texts calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawIndexedPrimitive"), 16);
    EXPECT_EQ(Texts(calls.begin(), calls.begin() + 5),
              (Texts{"SetPixelShader", "SetVertexShader", "SetFVF", "SetStreamSource",
                     "DrawIndexedPrimitive"}));
    EXPECT_EQ(chain[0]->next, chain[1]);
    // These materials were created as hub resources, so they must be removed or they would stay
    // for the next test.
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_MATERIAL);
}

// A global, because a render method is a plain function without arguments and has no other place
// to leave its findings.
std::vector<std::pair<int32_t, int32_t>> gMethodCalls;

// Records the two flags as they stand while the method runs, which cannot be seen after the draw
// has put them back.
void RecordMethod() {
    gMethodCalls.emplace_back(QV.drawNow, QV.lightNow);
}

// The slot's method sets the device's look, as when the pipeline draws; a
// pass that borrows the whole table reaches buffer draws as well.
TEST_F(SegmentTest, TheSlotsRenderMethodRunsBeforeABufferIsDrawn) {
    constexpr int32_t kSlot = 77;
    const Quorvane::QVRenderMethod kept = QV.renderMethods[kSlot];
    QV.renderMethods[kSlot] = RecordMethod;
    QVMaterial material;
    material.renderMethod = kSlot;
    const auto buffers = One(&material);
    gMethodCalls.clear();
    // Set to the opposite of what the method should see, so both the change to 1, 0 and the return
    // to 0, 1 become visible.
    QV.drawNow = 0;
    QV.lightNow = 1;
    QV.DrawSegmentBuffer(&buffers);
    EXPECT_EQ(gMethodCalls, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    EXPECT_EQ(QV.drawNow, 0);
    EXPECT_EQ(QV.lightNow, 1);

    // The slot is put back before the table is saved; otherwise RestoreRenderMethods would bring
    // the recording method back.
    QV.renderMethods[kSlot] = kept;
    QV.SaveRenderMethods();
    QV.ChangeRenderMethods(RecordMethod);
    // Any slot reaches the recorder while the whole table is replaced, so an ordinary method
    // number adds the second entry.
    material.renderMethod = 3;
    QV.DrawSegmentBuffer(&buffers);
    QV.RestoreRenderMethods();
    EXPECT_EQ(gMethodCalls.size(), 2u);
    EXPECT_EQ(QV.renderMethods[kSlot], kept);
}

// The null buffer is noticed before the material is set, so none of the drawing calls is logged.
TEST_F(SegmentTest, ASegmentWithoutBuffersEndsTheDrawing) {
    QVMaterial material;
    segment = {&material, nullptr};
    const Quorvane::QV_SEGMENTBUFFER buffers{1, &segment, 0, 0};
    EXPECT_EQ(QV.DrawSegmentBuffer(&buffers), 0);
    EXPECT_TRUE(Calls().empty());
}

// Planes are collected in one mask: bit 2 and bit 0 give 4 + 1 = 5. Material colours run from 0 to
// 255 in the order blue, green, red and reach Direct3D as 0 to 1.
TEST_F(SegmentTest, ClipPlanesMaterialsAndTransformsReachTheDevice) {
    QV.EnableClipPlane(2, 1);
    QV.EnableClipPlane(0, 1);
    DWORD mask = 0;
    QV.device->GetRenderState(D3DRS_CLIPPLANEENABLE, &mask);
    EXPECT_EQ(mask, 5u);

    QVMaterial material;
    material.diffuse[0] = 255.0f; // blue
    material.diffuse[2] = 0.0f;   // red
    QV.SetD3DMaterial(&material);
    EXPECT_EQ(QV.d3dMaterial.Diffuse.b, 1.0f);
    EXPECT_EQ(QV.d3dMaterial.Diffuse.r, 0.0f);
    // Starts at 1 so that the zero below must come from the device.
    DWORD specular = 1;
    QV.device->GetRenderState(D3DRS_SPECULARENABLE, &specular);
    EXPECT_EQ(specular, 0u);

    const D3DXMATRIX view = Translation(0, 0, 5);
    const D3DXMATRIX projection = Translation(1, 0, 0);
    QV.SetProjectionTransform(&projection);
    // The view is set after the projection, so the combined matrix must be worked out again from
    // the one stored earlier.
    QV.SetViewTransform(&view);
    EXPECT_EQ(QV.viewProjection, view * projection);
    D3DMATRIX world{};
    QV.device->GetTransform(D3DTS_VIEW, &world);
    EXPECT_EQ(D3DXMATRIX(world), view);
}

// Repeating the same request returns 1 but reaches the device only once. The one real switch also
// binds the current stream again, which is why a stream is set beforehand. With a vertex shader
// version of 0 the other mode is refused.
TEST_F(SegmentTest, VertexProcessingSwitchesOnlyOnChangeAndRebindsStreams) {
    QV.SetStreamSource(0, buffer.vertexBuffer, 12);
    Memory().Log().Clear();
    EXPECT_EQ(QV.SetVertexProcessing(0, 1), 1);
    EXPECT_EQ(QV.SetVertexProcessing(0, 1), 1);
    EXPECT_EQ(Memory().Log().Count("SetSoftwareVertexProcessing"), 1u);
    EXPECT_EQ(Memory().Log().Count("SetStreamSource"), 1u);
    QV.capabilities.vertexShaderVersion = 0;
    EXPECT_EQ(QV.SetVertexProcessing(1, 0), 0);
    EXPECT_EQ(QV.softwareVertexProcessing, 0);
}

} // namespace

namespace {

// Each vertex has 15 floats, 60 bytes, so three take 180. Position is at 0, the texture
// coordinates at 7 and 8, S at 3, T at 9 and their cross product at 12. Here u grows along x and v
// along y, so S is (1,0,0), T is (0,1,0) and S × T is (0,0,1).
TEST_F(SegmentTest, BasisVectorsOfATriangleFollowItsTextureAxes) {
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(QV.device->CreateVertexBuffer(180, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr),
              D3D_OK);
    ASSERT_EQ(
        QV.device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
        D3D_OK);
    float* v = static_cast<float*>(QV.LockVertexBuffer(vertices));
    // Each row is a position followed by u and v.
    const float corners[3][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        float* vertex = v + i * 15;
        vertex[0] = corners[i][0];
        vertex[1] = corners[i][1];
        vertex[2] = corners[i][2];
        vertex[7] = corners[i][3];
        vertex[8] = corners[i][4];
        vertex[3] = 9.0f; // stale S, cleared first
    }
    QV.UnlockVertexBuffer(vertices);
    auto* index = static_cast<uint16_t*>(QV.LockIndexBuffer(indices, 6));
    index[0] = 0;
    index[1] = 1;
    index[2] = 2;
    QV.UnlockIndexBuffer(indices);
    QV.CreateBasisVectors(vertices, indices);
    v = static_cast<float*>(QV.LockVertexBuffer(vertices));
    for (int i = 0; i < 3; ++i) {
        const float* vertex = v + i * 15;
        // An exact 1 shows that the stale 9 was not added in.
        EXPECT_EQ(std::vector<float>(vertex + 3, vertex + 6), (std::vector<float>{1, 0, 0}));
        EXPECT_EQ(std::vector<float>(vertex + 9, vertex + 12), (std::vector<float>{0, 1, 0}));
        EXPECT_EQ(std::vector<float>(vertex + 12, vertex + 15), (std::vector<float>{0, 0, 1}));
    }
    QV.UnlockVertexBuffer(vertices);
    QV.FreeVertexBuffer(vertices);
    QV.FreeIndexBuffer(indices);
}

} // namespace
