// Figures drawn through the batched renderer on the OpenGL device.
#include "BatchFixture.h"
#include "GlPipelineFixture.h"

#include "engine/scene/QVInstanceBuffer.h"

namespace {

using Quorvane::CZelkRend;

// Draws small red figures at x = -30, 0 and 30, once in a Beg/Render/End round per figure and once
// through an instance buffer, then compares single pixels of row 31 with red or the background.
// SetUp must run Init before a test reads m_instance. TearDown calls Free first and the base
// fixture last, because the texture was made on the base fixture's device.
class GlBatchTest : public GlHubPipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GlHubPipelineTest::SetUp());
        FigureMaker::Aim(pipeline.camera);
        CZelkRend::Init();
        QV.gameEngine.drawMode = 1;
        texture.texture = Texels(device, 1, 1, {0xFFFF0000});
        material.SetRenderMethod(8);
        material.SetTexture(0, &texture);
    }
    void TearDown() override {
        CZelkRend::Free();
        figures.Clear();
        QV.gameEngine.drawMode = 0;
        texture.texture->Release();
        // The member outlives this call, so it must not keep a pointer to the released texture.
        texture.texture = nullptr;
        GlHubPipelineTest::TearDown();
    }

    QVTexture texture;
    QVMaterial material;
    FigureMaker figures;
};

TEST_F(GlBatchTest, EachFigureShowsWhereItStands) {
    CZelkRend& renderer = *CZelkRend::m_instance;
    for (const float x : {-30.0f, 0.0f, 30.0f}) {
        Quorvane::QVGameEntity& figure = figures.Figure(1, &material, 5.0f);
        figure.sceneEntity->SetPosition(D3DXVECTOR3(x, 0.0f, 0.0f));
        renderer.Beg();
        renderer.Render(&figure);
        renderer.End();
    }
    EXPECT_EQ(QV.drawCallCount, 3);
    const std::vector<uint32_t> pixels = Pixels();
    // The 30 units between figures come out as 16 or 17 pixels, which puts the centres at columns
    // 14, 31 and 47; the columns checked next lie between and outside the figures.
    for (const int x : {14, 31, 47}) {
        EXPECT_TRUE(Near(pixels[31 * kSize + x], 0xFF0000))
            << x << " " << std::hex << pixels[31 * kSize + x];
    }
    for (const int x : {4, 22, 40, 60}) {
        EXPECT_TRUE(Near(pixels[31 * kSize + x], kBackground)) << x;
    }
}

TEST_F(GlBatchTest, ThreeInstancesShowInThreePlaces) {
    Quorvane::QVGameEntity& figure = figures.Figure(1, &material, 5.0f);
    Quorvane::QVInstanceBuffer instances;
    instances.Allocate(3, figure.sceneEntity, 1);
    const float xs[3] = {-30.0f, 0.0f, 30.0f};
    for (int i = 0; i < 3; ++i) {
        instances.instances[static_cast<size_t>(i)]->SetTranslation(D3DXVECTOR3(xs[i], 0.0f, 0.0f));
    }
    instances.Render();
    const std::vector<uint32_t> pixels = Pixels();
    for (const int x : {14, 31, 47}) {
        EXPECT_TRUE(Near(pixels[31 * kSize + x], 0xFF0000)) << x;
    }
    EXPECT_TRUE(Near(pixels[31 * kSize + 22], kBackground));
}

} // namespace
