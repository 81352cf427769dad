#include "tests/engine/core/HubDevice.h"
#include "tests/engine/scene/SceneFixture.h"

#include "engine/core/QVMatrixMath.h"
#include "platform/d3d9/memory/MemoryDevice.h"

#include <algorithm>
#include <optional>

namespace scenetest {
namespace {

using Texts = std::vector<std::string>;

std::string Call(const char* name, long a, long b) {
    return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

// Entities drawn on the memory device: the object gets one segment buffer of
// three vertices and one triangle when asked.
class EntityRenderTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        hub.emplace(D3DCREATE_MIXED_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.GetDeviceStates(QV.device);
        QV.capabilities.hardwareTransform = 1;
        QV.capabilities.vertexShaderVersion = static_cast<int32_t>(D3DVS_VERSION(2, 0));
        QV.softwareVertexProcessing = -1;
        QV.InitializeStreams();
        std::fill(std::begin(QV.lightEnableCache), std::end(QV.lightEnableCache), 0);
    }
    void TearDown() override {
        SceneTest::TearDown();
        QV.InitializeStreams();
        QV.currentMaterial = nullptr;
        QV.lastRenderMethod = 0;
        hub.reset();
    }

    static plat::memd3d::MemoryDevice& Memory() { return *plat::memd3d::AsMemoryDevice(QV.device); }
    static Texts Calls(const char* name) { return Memory().Log().Texts(name); }

    // A vertex and index buffer pair of one triangle on the device.
    static QVVertexBuffer* Triangle(int16_t first) {
        auto* vb = new QVVertexBuffer;
        vb->fvf = D3DFVF_XYZ;
        vb->vertexStride = 12;
        vb->vertexCount = 3;
        vb->indexCount = 3;
        vb->CreateBuffer(D3DFVF_XYZ, 12, 3, 3, 0, nullptr);
        auto* points = static_cast<float*>(QV.LockVertexBuffer(vb->vertexBuffer));
        for (int i = 0; i < 9; ++i) {
            points[i] = static_cast<float>(first + i);
        }
        QV.UnlockVertexBuffer(vb->vertexBuffer);
        vb->indices = AllocArray<int16_t>(3);
        for (int16_t i = 0; i < 3; ++i) {
            vb->indices[i] = static_cast<int16_t>(2 - i);
        }
        return vb;
    }

    static void Convert(QVObject* object, QVMaterial* material) {
        object->segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(object->GetNumSegments());
        for (int32_t s = 0; s < object->GetNumSegments(); ++s) {
            QV_SEGMENTBUFFER& buffer = object->segmentBuffers[s];
            buffer.count = 1;
            buffer.segments = AllocArray<QV_SEGMENT>(1);
            buffer.segments[0] = {material, Triangle(static_cast<int16_t>(s * 10))};
        }
    }

    QVEntity* Converted(const std::string& name) {
        QVObject* object = Square(name);
        material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
        Convert(object, material);
        QVEntity* entity = QV.CreateEntity(object, name);
        entity->Transform();
        Memory().Log().Clear();
        return entity;
    }

    QVLight* SceneLight(QVLightList* owner, int type, D3DXVECTOR3 position) {
        QVLight* light = owner->AddLight();
        light->SetType(type);
        light->SetPosition(position);
        QV.sceneLights.Append(light);
        return light;
    }

    std::optional<HubDevice> hub;
    QVMaterial* material = nullptr;
};

TEST_F(EntityRenderTest, HardwareDrawingSetsItsStatesAndTheSegmentWorldMatrix) {
    QVEntity* entity = Converted("boxed");
    entity->SetPosition(D3DXVECTOR3(3, 0, 0));
    entity->Transform();
    QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    QV.SetRenderState(D3DRS_COLORVERTEX, 1);
    QV.SetRenderState(D3DRS_LIGHTING, 0);
    Memory().Log().Clear();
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
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 2u);
}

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
    EXPECT_NE(std::find(on, states.end(), Call("SetRenderState", D3DRS_NORMALIZENORMALS, 0)),
              states.end());
    EXPECT_EQ(QV.renderStateCache[D3DRS_NORMALIZENORMALS], 0u);
}

TEST_F(EntityRenderTest, DeviceLightsFollowTheScenePositionsUpToTheLimit) {
    QVEntity* entity = Converted("lit");
    QV.capabilities.maxActiveLights = 8;
    QVLightList owned;
    for (int i = 0; i < 10; ++i) {
        SceneLight(&owned, QV_LIGHT_POINT, D3DXVECTOR3(static_cast<float>(i), 50, 0));
    }
    owned.GetLight(3)->SetActive(false);
    QV.lightEnableCache[9] = 1;
    entity->Render();
    for (DWORD i = 0; i < 10; ++i) {
        BOOL enabled = FALSE;
        QV.device->GetLightEnable(i, &enabled);
        const bool expected = i != 3 && i != 9;
        EXPECT_EQ(enabled == TRUE, expected) << i;
    }
    D3DLIGHT9 record{};
    QV.device->GetLight(8, &record);
    EXPECT_EQ(record.Type, D3DLIGHT_POINT);
    EXPECT_EQ(record.Position.x, 8.0f);
    EXPECT_EQ(record.Range, 1.0f);
    EXPECT_EQ(record.Attenuation1, 0.0027f);
    EXPECT_EQ(QV.lightEnableCache[9], 0);
    QV.sceneLights.Clear();
}

TEST_F(EntityRenderTest, LightKindsBecomeTheirDeviceLights) {
    QVEntity* entity = Converted("kinds");
    entity->SetPosition(D3DXVECTOR3(0, 0, 10));
    QVLightList owned;
    QVLight* point = SceneLight(&owned, QV_LIGHT_POINT_DIRECTIONAL, D3DXVECTOR3(0, 0, 0));
    point->SetColor(1.0f, 0.5f, 0.25f);
    point->SetStrength(2.0f);
    QVLight* level = SceneLight(&owned, QV_LIGHT_POINT_DIRECTIONAL, D3DXVECTOR3(0, 0, 10));
    QVLight* spot = SceneLight(&owned, QV_LIGHT_SPOT, D3DXVECTOR3(0, 10, 0));
    spot->SetTarget(D3DXVECTOR3(0, 0, 0));
    spot->SetCone(0.5f, 0.75f);
    QVLight* sun = SceneLight(&owned, QV_LIGHT_DIRECTIONAL, D3DXVECTOR3(0, 0, 0));
    sun->SetDirection(D3DXVECTOR3(0, -1, 0));
    SceneLight(&owned, 9, D3DXVECTOR3(0, 0, 0));
    entity->Transform();
    entity->Render();

    D3DLIGHT9 record{};
    QV.device->GetLight(0, &record);
    EXPECT_EQ(record.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(record.Direction.z, 1.0f);
    EXPECT_EQ(record.Diffuse.g, 1.0f);
    EXPECT_EQ(record.Diffuse.b, 0.5f);
    EXPECT_EQ(record.Specular.r, 1.0f);
    EXPECT_EQ(point->distance, 10.0f);
    // A light at the entity's own position gives no device light.
    EXPECT_EQ(QV.lightEnableCache[1], 0);
    QV.device->GetLight(2, &record);
    EXPECT_EQ(record.Type, D3DLIGHT_SPOT);
    EXPECT_EQ(record.Direction.y, -1.0f);
    EXPECT_EQ(record.Theta, 0.5f);
    EXPECT_EQ(record.Phi, 0.75f);
    EXPECT_EQ(record.Falloff, 1.0f);
    EXPECT_EQ(spot->distance, 10.0f);
    QV.device->GetLight(3, &record);
    EXPECT_EQ(record.Direction.y, -1.0f);
    EXPECT_EQ(QV.lightEnableCache[3], 1);
    EXPECT_EQ(QV.lightEnableCache[4], 0);
    EXPECT_EQ(level->distance, 0.0f);
    QV.sceneLights.Clear();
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
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    EXPECT_EQ(QV.extraLayerCount, 2);
    EXPECT_EQ(QV.extraLayerTable, s->layers);
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    const Texts states = Calls("SetRenderState");
    EXPECT_NE(std::find(states.begin(), states.end(),
                        Call("SetRenderState", D3DRS_CULLMODE, D3DCULL_NONE)),
              states.end());

    s->layerCount = 0;
    entity->Render();
    EXPECT_EQ(QV.extraLayerTable, nullptr);

    // A segment out of view hands nothing to the pipeline.
    entity->SetPosition(D3DXVECTOR3(5000, 0, 0));
    entity->Transform();
    entity->entityData[kSoftwareDrawnWord] = 1;
    entity->Render();
    EXPECT_EQ(entity->entityData[kSoftwareDrawnWord], 0);
}

TEST_F(EntityRenderTest, AnEntityThatMustNotBeDrawnDrawsNothing) {
    QVEntity* hardware = Converted("hidden");
    hardware->entityFlags |= QV_ENTITY_NO_DRAW;
    hardware->Render();
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    EXPECT_TRUE(Calls("SetTransform").empty());
    QVEntity* software = QV.CreateEntity(Square("hidden too"), "hidden too");
    software->Transform();
    software->entityFlags |= QV_ENTITY_NO_DRAW;
    software->entityData[kSoftwareDrawnWord] = 7;
    QV.settings.pipelineMode = 0;
    software->Render();
    EXPECT_EQ(software->entityData[kSoftwareDrawnWord], 7);
}

TEST_F(EntityRenderTest, SegmentLightingPreparesDirectionsInTheSegmentFrame) {
    QVEntity* entity = QV.CreateEntity(Square("frame"), "frame");
    entity->SetSegmentRotation(0, D3DXVECTOR3(0, 90, 0));
    entity->Transform();
    QVLightList owned;
    QVLight* point = SceneLight(&owned, QV_LIGHT_POINT_DIRECTIONAL, D3DXVECTOR3(10, 0, 0));
    QVLight* sun = SceneLight(&owned, QV_LIGHT_DIRECTIONAL, D3DXVECTOR3(0, 0, 0));
    sun->SetDirection(D3DXVECTOR3(0, -2, 0));
    QVLight* bulb = SceneLight(&owned, QV_LIGHT_POINT, D3DXVECTOR3(10, 0, 0));
    entity->SetSegmentLighting(entity->object->GetSegment(0), &entity->segmentTransforms[0]);
    EXPECT_NEAR(point->localDirection.z, 1.0f, 1e-6f);
    EXPECT_NEAR(point->distance, 10.0f, 1e-5f);
    EXPECT_NEAR(sun->localDirection.y, -1.0f, 1e-6f);
    EXPECT_EQ(sun->distance, 2.0f);
    EXPECT_EQ(bulb->distance, 0.0f);
    QV.sceneLights.Clear();
}

TEST_F(EntityRenderTest, ADuplicateGetsBuffersOfItsOwn) {
    QVObject* source = Square("original");
    Convert(source, nullptr);
    QVObject* copy = source->Duplicate("copy");
    QV.DeleteResource(source);
    ASSERT_NE(copy->segmentBuffers, nullptr);
    const QVVertexBuffer* vb = copy->segmentBuffers[0].segments[0].buffers;
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->vertexCount, 3);
    EXPECT_EQ(vb->indices[0], 2);
    const auto* points = static_cast<const float*>(QV.LockVertexBuffer(vb->vertexBuffer));
    EXPECT_EQ(points[8], 8.0f);
    QV.UnlockVertexBuffer(vb->vertexBuffer);
    const auto* indices = static_cast<const uint16_t*>(QV.LockIndexBuffer(vb->indexBuffer, 6));
    EXPECT_EQ(indices[2], 0);
    EXPECT_EQ(indices[0], 2);
    QV.UnlockIndexBuffer(vb->indexBuffer);
    copy->FreeD3DPipelineData();
    EXPECT_EQ(copy->segmentBuffers, nullptr);
}

} // namespace
} // namespace scenetest
