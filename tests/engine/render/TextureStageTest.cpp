/*
 * Checks which texture and render state calls reach the device when textures, materials and render
 * styles are selected through the hub. The hub remembers what is already set and passes on just
 * the differences, so the tests count logged calls and compare them with the hub's own record.
 * Capabilities and pass counters are shared hub fields that must be set before a selection.
 */
#include "PipelineFixture.h"

#include <cstring>

namespace {

using Texts = std::vector<std::string>;

TEST_F(PipelineTest, ATextureIsBoundOnceToAStageWithinTheDevicesRange) {
    QV.capabilities.maxSimultaneousTextures = 4;
    QVTexture& texture = NewTexture();
    QV.frameStamp = 77;
    // Stage 9 is clamped to 3, the last of four, so the explicit selection of stage 3 finds the
    // texture bound already and sends nothing.
    QV.SelectTexture(9, &texture);
    QV.SelectTexture(3, &texture);
    EXPECT_EQ(Memory().Log().Count("SetTexture"), 1u);
    EXPECT_EQ(QV.currentTexture[3], texture.texture);
    EXPECT_EQ(texture.frameStamp, 77);
    QVTexture empty;
    QV.SelectTexture(0, &empty);
    QV.SelectTexture(0, nullptr);
    EXPECT_EQ(Memory().Log().Count("SetTexture"), 1u);
}

// Three blend stages admit layers 0 to 2. Layer 1 is empty and layer 3 lies beyond the limit, so
// two bindings remain; the indices 16 and -1 bind nothing either.
TEST_F(PipelineTest, AMaterialBindsItsTexturesUpToTheBlendStages) {
    QV.capabilities.maxBlendStages = 3;
    QVMaterial& material = NewMaterial(8);
    QVTexture& base = NewTexture();
    QVTexture& second = NewTexture();
    QVTexture& beyond = NewTexture();
    material.SetTexture(0, &base);
    material.SetTexture(2, &second);
    material.SetTexture(3, &beyond);
    material.SetTexture(16, &beyond);
    material.SetTexture(-1, &beyond);
    QV.SelectTextureStages(&material);
    EXPECT_EQ(QV.currentTexture[0], base.texture);
    EXPECT_EQ(QV.currentTexture[2], second.texture);
    EXPECT_EQ(Memory().Log().Count("SetTexture"), 2u);
    EXPECT_EQ(QV.renderMethodCache[0], material.identity);
    // A multi-pass method over extra layers binds the pass's own texture.
    QV.passCount = 2;
    QV.renderPass = 2;
    QV.extraLayerCount = 1;
    material.SetTexture(1, &beyond);
    QV.SelectTextureStages(&material);
    // In this pass layer 1 of the material is bound to stage 0, replacing the base texture.
    EXPECT_EQ(QV.currentTexture[0], beyond.texture);
    // The counters belong to the shared hub, so they return to single-pass values for later tests.
    QV.passCount = 1;
    QV.renderPass = 0;
}

TEST_F(PipelineTest, ActivatingAStyleSendsOnlyWhatDiffers) {
    // Brings the device to the default style whatever it held before, so that the repeat below has
    // nothing left to send.
    QV.defaultRenderStyle.SetActive();
    Memory().Log().Clear();
    QV.defaultRenderStyle.SetActive();
    EXPECT_TRUE(Memory().Log().Calls().empty());
    QV.addRenderStyle.SetActive();
    // The comparison fixes the order of the calls as well as their values.
    EXPECT_EQ(Calls({"SetRenderState"}),
              (Texts{"SetRenderState(14,0)", "SetRenderState(137,0)", "SetRenderState(141,1)",
                     "SetRenderState(27,1)", "SetRenderState(19,2)", "SetRenderState(20,2)"}));
    EXPECT_EQ(std::string(QV.defaultRenderStyle.name), "Default");
}

TEST(RenderStyles, SubtractDiffersFromAddOnlyInItsBlendAndDiffuseSource) {
    QV.InitializeDefaultRenderStyle();
    const Quorvane::QVRenderStyle& add = QV.addRenderStyle;
    const Quorvane::QVRenderStyle& subtract = QV.subtractRenderStyle;
    for (int32_t i = 0; i < Quorvane::kStyleRenderStates; ++i) {
        const bool differs = i == Quorvane::QV_STYLE_SRCBLEND ||
                             i == Quorvane::QV_STYLE_DESTBLEND ||
                             i == Quorvane::QV_STYLE_DIFFUSEMATERIALSOURCE;
        // Works both ways: the three named states must differ, and each of the others must be
        // equal.
        EXPECT_EQ(add.renderStates[i] != subtract.renderStates[i], differs) << i;
    }
    EXPECT_EQ(std::memcmp(add.stages, subtract.stages, sizeof(add.stages)), 0);
    EXPECT_EQ(subtract.renderStates[Quorvane::QV_STYLE_DESTBLEND], DWORD{D3DBLEND_INVSRCCOLOR});
    // A newly constructed style, before any setup by the hub.
    const Quorvane::QVRenderStyle made;
    EXPECT_EQ(made.renderStates[Quorvane::QV_STYLE_COLORWRITEENABLE], 0u);
    EXPECT_EQ(made.samplers[7][2], DWORD{D3DTADDRESS_WRAP});
    EXPECT_EQ(QV.defaultRenderStyle.stages[3][Quorvane::QV_STYLE_TEXCOORDINDEX], 3u);
}

} // namespace
