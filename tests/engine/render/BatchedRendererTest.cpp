// The batched renderer on the memory device: flushes of up to 2048
// triangles, clipping and culling, the checks before a figure is drawn and
// the failures of its buffer.
#include "BatchFixture.h"
#include "PipelineFixture.h"

#include "engine/world/terrain/QVTerrain.h"

namespace {

using Quorvane::CZelkRend;
using Quorvane::D3DTLVERTEX_1;
using Quorvane::QVGameEntity;

class BatchedRenderer : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        FigureMaker::Aim(pipeline.camera);
        CZelkRend::Init();
        QV.gameEngine.drawMode = 1;
        material = &NewMaterial(8);
        material->SetTexture(0, &NewTexture());
        Memory().Log().Clear();
    }
    void TearDown() override {
        CZelkRend::Free();
        figures.Clear();
        QV.gameEngine.drawMode = 0;
        QV.gameEngine.terrain = nullptr;
        CZelkRend::m_bNoDraw = 0;
        PipelineTest::TearDown();
    }

    static CZelkRend& Renderer() { return *CZelkRend::m_instance; }

    // One figure bracketed by Beg and End.
    void Draw(QVGameEntity& figure) {
        Renderer().Beg();
        Renderer().Render(&figure);
        Renderer().End();
    }

    // The triangle counts of the draws from the renderer's buffer.
    static std::vector<std::string> Draws() { return Calls({"DrawPrimitive"}); }
    static std::string DrawOf(int triangles) {
        return "DrawPrimitive(" + std::to_string(D3DPT_TRIANGLELIST) + ",0," +
               std::to_string(triangles) + ")";
    }

    // The first `n` vertices in the renderer's buffer.
    static std::vector<D3DTLVERTEX_1> Written(int n) {
        void* bytes = nullptr;
        Renderer().vertexBuffer->Lock(0, 0, &bytes, D3DLOCK_READONLY);
        const auto* v = static_cast<const D3DTLVERTEX_1*>(bytes);
        std::vector<D3DTLVERTEX_1> out(v, v + n);
        Renderer().vertexBuffer->Unlock();
        return out;
    }

    QVMaterial* material = nullptr;
    FigureMaker figures;
};

TEST_F(BatchedRenderer, AFigureIsDrawnWithOneCallPer2048Triangles) {
    EXPECT_EQ(CZelkRend::m_bZelkRend, 1);
    QVGameEntity& figure = figures.Figure(2049, material);
    Draw(figure);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawOf(2048), DrawOf(1)}));
    EXPECT_EQ(Renderer().count, 0);
    EXPECT_TRUE(figure.flags & Quorvane::QV_GE_DRAWN);
    // The vertices: on screen around the centre, depth inside the viewport's
    // range, opaque white with the face's coordinates.
    const std::vector<D3DTLVERTEX_1> v = Written(3);
    EXPECT_GT(v[1].x, v[0].x);
    EXPECT_LT(v[0].y, v[2].y);
    EXPECT_GT(v[0].z, 0.0f);
    EXPECT_LT(v[0].z, 1.0f);
    EXPECT_NEAR(v[0].rhw, 0.01f, 1e-4f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].u, 1.0f);
    // The render method set the device for the material at the flush.
    EXPECT_EQ(QV.renderMethodCache[1], 8);
}

TEST_F(BatchedRenderer, AFigureAfterADrawFromCallerMemoryStillDraws) {
    Draw(figures.Figure(1, material));
    // Such a draw unbinds stream 0 behind the hub's cache.
    const D3DTLVERTEX_1 triangle[3] = {};
    QV.device->SetFVF(Quorvane::kTLVertexFormat);
    QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(D3DTLVERTEX_1));
    Renderer().Beg();
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    QV.device->GetStreamSource(0, &bound, &offset, &stride);
    EXPECT_EQ(bound, Renderer().vertexBuffer);
    EXPECT_EQ(stride, 32u);
    if (bound) {
        bound->Release();
    }
    Renderer().End();
}

TEST_F(BatchedRenderer, NothingWaitingOrNothingToDrawIssuesNoDraw) {
    Renderer().Beg();
    Renderer().End();
    EXPECT_EQ(Draws(), std::vector<std::string>{});
    // Discarded at the flush: written, not drawn.
    CZelkRend::m_bNoDraw = 1;
    Draw(figures.Figure(4, material));
    EXPECT_EQ(Draws(), std::vector<std::string>{});
    EXPECT_EQ(Renderer().count, 0);
    CZelkRend::m_bNoDraw = 0;
    // A figure that is hidden or drawn outside draw mode 1.
    QVGameEntity& hidden = figures.Figure(1, material);
    hidden.sceneEntity->entityFlags |= Quorvane::QV_ENTITY_NO_DRAW;
    Draw(hidden);
    QV.gameEngine.drawMode = 0;
    Draw(figures.Figure(1, material));
    EXPECT_EQ(Draws(), std::vector<std::string>{});
}

TEST_F(BatchedRenderer, AFigureOutsideTheTerrainIsLeftOutOfView) {
    Quorvane::QVTerrain terrain;
    terrain.worldSizeX = terrain.worldSizeZ = 100.0f;
    QV.gameEngine.terrain = &terrain;
    QV.gameEngine.visibilityRange = 1000.0f;
    // Entities on a wrapping terrain are moved back into it: this one keeps
    // them where they are put.
    QV.gameEngine.projectSettings.settings.noWrap = 1;
    // With a terrain the range check also asks for a node seen this frame.
    Quorvane::QV_QUADTREE_NODE seen{};
    seen.visible = 1;
    const struct {
        float x, z;
        bool drawn;
    } cases[] = {{0.0f, 0.0f, true}, {-1.0f, 0.0f, false}, {0.0f, 100.5f, false}};
    for (const auto& c : cases) {
        Memory().Log().Clear();
        QVGameEntity& figure = figures.Figure(1, material);
        figure.currentNode = &seen;
        figure.position = D3DXVECTOR3(c.x, 0.0f, c.z);
        figure.sceneEntity->SetPosition(figure.position);
        Draw(figure);
        EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u) << c.x << "," << c.z;
        EXPECT_EQ((figure.flags & Quorvane::QV_GE_IN_RANGE) != 0, c.drawn);
    }
    // Beyond the view range the range check leaves it out.
    QV.gameEngine.visibilityRange = 50.0f;
    Memory().Log().Clear();
    QVGameEntity& far = figures.Figure(1, material);
    far.currentNode = &seen;
    Draw(far);
    EXPECT_EQ(Draws(), std::vector<std::string>{});
    QV.gameEngine.projectSettings.settings.noWrap = 0;
}

TEST_F(BatchedRenderer, FacesCrossingTheNearPlaneAreClippedAndBatched) {
    // The camera 1.2 in front: the leaning figure's top corners lie behind
    // the near plane, its sides inside the view.
    FigureMaker::Aim(pipeline.camera, 1.2f);
    QVGameEntity& figure = figures.Figure(1, material, 0.5f);
    figure.sceneEntity->SetRotation(D3DXVECTOR3(-80.0f, 0.0f, 0.0f));
    Draw(figure);
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0] == DrawOf(1) || draws[0] == DrawOf(2)) << draws[0];
    for (const D3DTLVERTEX_1& v : Written(3)) {
        EXPECT_GE(v.z, 0.0f);
        EXPECT_LE(v.z, 1.0f);
        EXPECT_LE(v.rhw, 1.0f);
    }
}

TEST_F(BatchedRenderer, WindingCullsBackFacesUnlessDoubleSidedOrMirrored) {
    const struct {
        uint8_t cull;
        uint8_t mirrored;
        bool frontDrawn;
        bool backDrawn;
    } cases[] = {{Quorvane::QV_CULL_BACK, 0, true, false},
                 {Quorvane::QV_CULL_BACK, 1, false, true},
                 {Quorvane::QV_CULL_NONE, 0, true, true},
                 {Quorvane::QV_CULL_NONE, 1, true, true}};
    for (const auto& c : cases) {
        material->cull = c.cull;
        QV.settings.mirrored = c.mirrored;
        for (const bool back : {false, true}) {
            QVGameEntity& figure = figures.Figure(1, material);
            figure.sceneEntity->SetRotation(D3DXVECTOR3(0.0f, back ? 180.0f : 0.0f, 0.0f));
            Memory().Log().Clear();
            Draw(figure);
            EXPECT_EQ(Draws().size(), (back ? c.backDrawn : c.frontDrawn) ? 1u : 0u)
                << int(c.cull) << int(c.mirrored) << back;
        }
    }
}

TEST_F(BatchedRenderer, AFailedDrawDropsTheVerticesAndNoBufferWritesNothing) {
    QVGameEntity& figure = figures.Figure(3, material);
    Renderer().Beg();
    Renderer().Render(&figure);
    EXPECT_EQ(Renderer().count, 9);
    // The stream taken away behind the hub's back: the draw fails.
    QV.device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_NE(Renderer().Flush(), D3D_OK);
    EXPECT_EQ(Renderer().count, 0);
    QV.streamCache[0] = {};
    // Without a buffer the batch refuses every triangle.
    IDirect3DVertexBuffer9* buffer = Renderer().vertexBuffer;
    Renderer().vertexBuffer = nullptr;
    Renderer().Beg();
    Renderer().Render(&figure);
    EXPECT_EQ(Renderer().count, 0);
    EXPECT_EQ(Renderer().Batch(), D3DERR_INVALIDCALL);
    Renderer().End();
    Renderer().vertexBuffer = buffer;
    // Init twice keeps the instance; Free clears it.
    CZelkRend* instance = CZelkRend::m_instance;
    CZelkRend::Init();
    EXPECT_EQ(CZelkRend::m_instance, instance);
    CZelkRend::Free();
    EXPECT_EQ(CZelkRend::m_instance, nullptr);
    EXPECT_EQ(CZelkRend::m_bZelkRend, 0);
    CZelkRend::Init();
}

TEST_F(BatchedRenderer, BegSwitchesToPreTransformedVerticesAndEndRestores) {
    QV.settings.pipelineMode = 1;
    Renderer().Beg();
    EXPECT_EQ(QV.settings.pipelineMode, 0);
    EXPECT_EQ(Renderer().savedPipeline, 1);
    Renderer().End();
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    // A flush that draws leaves the pre-transformed pipeline behind.
    QVGameEntity& figure = figures.Figure(1, material);
    Draw(figure);
    EXPECT_EQ(QV.settings.pipelineMode, 0);
    EXPECT_EQ(Memory().State().fvf, 0x1C4u);
}

} // namespace
