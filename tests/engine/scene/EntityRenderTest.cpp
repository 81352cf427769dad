/*
 * Renders entities through the hardware and the software path and checks the render states,
 * matrices and draw calls that the memory device records. Converted entities take the hardware
 * path, while a plain Square goes through the software one. Transform has to run before Render,
 * because it decides what is in view and computes the world matrices. The call log is cleared
 * after the setup where only the calls of Render should count.
 */
#include "tests/engine/scene/RenderFixture.h"

#include "engine/core/QVMatrixMath.h"

#include <cstring>

namespace scenetest {
namespace {

TEST_F(EntityRenderTest, HardwareDrawingSetsItsStatesAndTheSegmentWorldMatrix) {
    QVEntity* entity = Converted("boxed");
    entity->SetPosition(D3DXVECTOR3(3, 0, 0));
    entity->Transform();
    // Each state starts at a value other than the one expected, so setting it is a real change
    // that has to reach the device.
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    QV.SetRenderState(D3DRS_COLORVERTEX, 1);
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    Memory().Log().Clear();
    // A leftover count shows that Render resets it.
    entity->shaderDrawn = 5;
    entity->Render();
    EXPECT_EQ(entity->shaderDrawn, 0);
    const Texts states = Calls("SetRenderState");
    for (const auto& expected : {Call("SetRenderState", D3DRS_CULLMODE, D3DCULL_CCW),
                                 Call("SetRenderState", D3DRS_COLORVERTEX, 0),
                                 Call("SetRenderState", D3DRS_LIGHTING, 1)}) {
        EXPECT_NE(std::find(states.begin(), states.end(), expected), states.end()) << expected;
    }
    EXPECT_EQ(QV.worldTransform, entity->segmentTransforms[0].worldMatrix);
    EXPECT_EQ(QV.worldTransform._41, 3.0f);
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
    EXPECT_EQ(QV.settings.pipelineMode, 1);

    // Out of view: nothing is drawn, except through the instanced form.
    entity->SetPosition(D3DXVECTOR3(5000, 0, 0));
    entity->Transform();
    Memory().Log().Clear();
    entity->Render();
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    const D3DXMATRIX instances[2] = {scene::Identity(), scene::Identity()};
    entity->RenderWithInstances(instances, 2);
    // Two matrices give two draws although the entity itself is out of view: the instanced form
    // does not depend on the entity's visibility.
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 2u);
}

// The rotation must pass as unscaled in spite of its rounding errors, while a factor of 1.000001,
// only about eight float steps above one, already counts as scaling.
TEST_F(EntityRenderTest, NormalsAreRenormalisedOnlyUnderAScalingMatrix) {
    const struct {
        D3DXMATRIX m;
        long scaled;
    } cases[] = {{scene::Identity(), 0},
                 {scene::YawPitchRoll(D3DXVECTOR3(30, 40, 50)), 0},
                 {matrix::Scaling(1.000001f, 1, 1), 1},
                 {matrix::Scaling(1, 1, 2), 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVEntity::ScaledMatrix(c.m), c.scaled);
    }
    QVEntity* entity = Converted("scaled");
    entity->SetScale(D3DXVECTOR3(2, 2, 2));
    entity->Transform();
    Memory().Log().Clear();
    entity->Render();
    const Texts states = Calls("SetRenderState");
    const auto on =
        std::find(states.begin(), states.end(), Call("SetRenderState", D3DRS_NORMALIZENORMALS, 1));
    ASSERT_NE(on, states.end());
    // The search starts at the call that switched the state on, so the one that switches it off
    // has to come later.
    EXPECT_NE(std::find(on, states.end(), Call("SetRenderState", D3DRS_NORMALIZENORMALS, 0)),
              states.end());
    EXPECT_EQ(QV.renderStateCache[D3DRS_NORMALIZENORMALS], 0u);
}

TEST_F(EntityRenderTest, SoftwareDrawingKeepsThePipelineModeAndPublishesTheLayers) {
    QVObject* object = Square("soft");
    QVSegment* s = object->GetSegment(0);
    s->layerCount = 2;
    s->layers[0] = AllocArray<QV_FACE_LAYER>(2);
    s->layers[1] = AllocArray<QV_FACE_LAYER>(2);
    QVEntity* entity = QV.CreateEntity(object, "soft");
    entity->Transform();
    Memory().Log().Clear();
    entity->Render();
    // Drawing in software must not leave the global mode changed for the entities that follow.
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    EXPECT_EQ(QV.extraLayerCount, 2);
    // The published table is the segment's own array and not a copy, so it is valid only as long
    // as the segment.
    EXPECT_EQ(QV.extraLayerTable, s->layers);
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    const Texts states = Calls("SetRenderState");
    EXPECT_NE(std::find(states.begin(), states.end(),
                        Call("SetRenderState", D3DRS_CULLMODE, D3DCULL_NONE)),
              states.end());

    // The layer arrays are still allocated; it is the count of zero that makes Render publish a
    // null table.
    s->layerCount = 0;
    entity->Render();
    EXPECT_EQ(QV.extraLayerTable, nullptr);

    // A segment out of view hands nothing to the pipeline.
    entity->SetPosition(D3DXVECTOR3(5000, 0, 0));
    entity->Transform();
    // The word starts at 1 so that the zero below must come from Render.
    entity->entityData[kSoftwareDrawnWord] = 1;
    entity->Render();
    EXPECT_EQ(entity->entityData[kSoftwareDrawnWord], 0);
}

TEST_F(EntityRenderTest, AnEntityThatMustNotBeDrawnDrawsNothing) {
    QVEntity* hardware = Converted("hidden");
    hardware->entityFlags |= QV_ENTITY_NO_DRAW;
    hardware->Render();
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    // Not even a world matrix is sent, so the flag is tested before any device work.
    EXPECT_TRUE(Calls("SetTransform").empty());
    QVEntity* software = QV.CreateEntity(Square("hidden too"), "hidden too");
    software->Transform();
    software->entityFlags |= QV_ENTITY_NO_DRAW;
    software->entityData[kSoftwareDrawnWord] = 7;
    QV.settings.pipelineMode = 0;
    software->Render();
    // The 7 survives, so Render returns before it resets the word. An entity that is merely out of
    // view does get it reset to zero.
    EXPECT_EQ(software->entityData[kSoftwareDrawnWord], 7);
}

TEST_F(EntityRenderTest, BoundingBoxesAreDrawnInWorldSpace) {
    QVEntity* entity = QV.CreateEntity(Square("outlined"), "outlined");
    entity->SetPosition(D3DXVECTOR3(5, 0, 0));
    QV.graphics.SetColor(0xFF804000u);
    // The boxes are drawn straight to the device, and Direct3D expects drawing between BeginScene
    // and EndScene.
    QV.device->BeginScene();
    entity->DrawBoundingBoxes();
    QV.device->EndScene();
    // Both bounds switches must be off again, or later transforms would stop at the boxes.
    EXPECT_EQ(QV.settings.boundsTransform[0], 0);
    EXPECT_EQ(QV.settings.boundsTransform[1], 0);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    const auto& calls = Memory().Log().Calls();
    const auto draw = std::find_if(calls.begin(), calls.end(),
                                   [](const auto& call) { return call.name == "DrawPrimitiveUP"; });
    ASSERT_NE(draw, calls.end());
    // A box has 12 edges, but all eight corners join three of them, so one unbroken strip must
    // retrace three edges: 15 lines through 16 points.
    EXPECT_EQ(draw->Text(), "DrawPrimitiveUP(" + std::to_string(D3DPT_LINESTRIP) + ",15,16)");
    // 16 points of 16 bytes: three floats of position and a colour at offset 12.
    ASSERT_EQ(draw->vertices.size(), 16u * 16u);
    float first[3] = {};
    std::memcpy(first, draw->vertices.data(), sizeof(first));
    // The square's left edge at -1 moves with the entity to 5 - 1 = 4, so the points are already
    // in world space.
    EXPECT_EQ(first[0], 4.0f);
    EXPECT_EQ(first[1], -1.0f);
    uint32_t colour = 0;
    std::memcpy(&colour, draw->vertices.data() + 12, sizeof(colour));
    // The colour given as 0xFF804000 has red in its top byte; in the vertex red, green and blue
    // move down to the low 24 bits. The mask leaves alpha out of the comparison.
    EXPECT_EQ(colour & 0xFFFFFFu, 0xFF8040u);
}

TEST_F(EntityRenderTest, ADuplicateGetsBuffersOfItsOwn) {
    QVObject* source = Square("original");
    Convert(source, nullptr);
    QVObject* copy = source->Duplicate("copy");
    // The source goes first, so a buffer shared with the copy would be gone by the time it is
    // read.
    QV.DeleteResource(source);
    ASSERT_NE(copy->segmentBuffers, nullptr);
    const QVVertexBuffer* vb = copy->segmentBuffers[0].materialBuffers[0].buffers;
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->vertexCount, 3);
    EXPECT_EQ(vb->indices[0], 2);
    const auto* points = static_cast<const float*>(QV.LockVertexBuffer(vb->vertexBuffer));
    EXPECT_EQ(points[8], 8.0f);
    QV.UnlockVertexBuffer(vb->vertexBuffer);
    // Three indices of 16 bits each take 6 bytes.
    const auto* indices = static_cast<const uint16_t*>(QV.LockIndexBuffer(vb->indexBuffer, 6));
    EXPECT_EQ(indices[2], 0);
    EXPECT_EQ(indices[0], 2);
    QV.UnlockIndexBuffer(vb->indexBuffer);
    copy->FreeD3DPipelineData();
    EXPECT_EQ(copy->segmentBuffers, nullptr);
}

} // namespace
} // namespace scenetest
