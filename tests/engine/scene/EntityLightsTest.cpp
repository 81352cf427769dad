/*
 * Checks how the lights of the scene reach the device when an entity is rendered, and how
 * SetSegmentLighting prepares directions and distances for a segment. A light keeps its position
 * in the scene list as its device index, and lightEnableCache mirrors which indices are on. The
 * lights belong to a list local to each test while the global scene list refers to them, so every
 * test clears the scene list before it ends.
 */
#include "tests/engine/scene/RenderFixture.h"

namespace scenetest {
namespace {

using EntityLightsTest = EntityRenderTest;

TEST_F(EntityLightsTest, DeviceLightsFollowTheScenePositionsUpToTheLimit) {
    QVEntity* entity = Converted("lit");
    QV.capabilities.maxActiveLights = 8;
    QVLightList owned;
    for (int i = 0; i < 10; ++i) {
        SceneLight(&owned, QV_LIGHT_POINT, D3DXVECTOR3(static_cast<float>(i), 50, 0));
    }
    // An inactive light uses up none of the limit: 0 to 2 and 4 to 8 make the eight allowed, and
    // light 9 is one too many.
    owned.GetLight(3)->SetActive(false);
    // Marks light 9 as still on from an earlier draw, so rendering has to switch it off and not
    // merely leave it alone.
    QV.lightEnableCache[9] = 1;
    entity->Render();
    for (DWORD i = 0; i < 10; ++i) {
        BOOL enabled = FALSE;
        QV.device->GetLightEnable(i, &enabled);
        const bool expected = i != 3 && i != 9;
        EXPECT_EQ(enabled == TRUE, expected) << i;
    }
    D3DLIGHT9 record{};
    // The record is found under index 8, which shows that the gap at light 3 is not closed up.
    QV.device->GetLight(8, &record);
    EXPECT_EQ(record.Type, D3DLIGHT_POINT);
    EXPECT_EQ(record.Position.x, 8.0f);
    EXPECT_EQ(record.Range, 1.0f);
    EXPECT_EQ(record.Attenuation1, 0.0027f);
    EXPECT_EQ(QV.lightEnableCache[9], 0);
    QV.sceneLights.Clear();
}

TEST_F(EntityLightsTest, LightKindsBecomeTheirDeviceLights) {
    QVEntity* entity = Converted("kinds");
    entity->SetPosition(D3DXVECTOR3(0, 0, 10));
    QVLightList owned;
    QVLight* point = SceneLight(&owned, QV_LIGHT_POINT_DIRECTIONAL, D3DXVECTOR3(0, 0, 0));
    point->SetColor(1.0f, 0.5f, 0.25f);
    // The strength multiplies the diffuse colour: 0.5 * 2 gives green 1.0 and 0.25 * 2 gives blue
    // 0.5.
    point->SetStrength(2.0f);
    QVLight* level = SceneLight(&owned, QV_LIGHT_POINT_DIRECTIONAL, D3DXVECTOR3(0, 0, 10));
    QVLight* spot = SceneLight(&owned, QV_LIGHT_SPOT, D3DXVECTOR3(0, 10, 0));
    spot->SetTarget(D3DXVECTOR3(0, 0, 0));
    spot->SetCone(0.5f, 0.75f);
    QVLight* sun = SceneLight(&owned, QV_LIGHT_DIRECTIONAL, D3DXVECTOR3(0, 0, 0));
    sun->SetDirection(D3DXVECTOR3(0, -1, 0));
    // Kind 9 is none of the kinds used above, so index 4 must stay disabled.
    SceneLight(&owned, 9, D3DXVECTOR3(0, 0, 0));
    entity->Transform();
    entity->Render();

    D3DLIGHT9 record{};
    QV.device->GetLight(0, &record);
    EXPECT_EQ(record.Type, D3DLIGHT_DIRECTIONAL);
    // The entity stands at z = 10 and the light at the origin, so the direction runs from the
    // light to the entity, with a distance of 10.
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

TEST_F(EntityLightsTest, SegmentLightingPreparesDirectionsInTheSegmentFrame) {
    QVEntity* entity = QV.CreateEntity(Square("frame"), "frame");
    entity->SetSegmentRotation(0, D3DXVECTOR3(0, 90, 0));
    entity->Transform();
    QVLightList owned;
    QVLight* point = SceneLight(&owned, QV_LIGHT_POINT_DIRECTIONAL, D3DXVECTOR3(10, 0, 0));
    QVLight* sun = SceneLight(&owned, QV_LIGHT_DIRECTIONAL, D3DXVECTOR3(0, 0, 0));
    sun->SetDirection(D3DXVECTOR3(0, -2, 0));
    QVLight* bulb = SceneLight(&owned, QV_LIGHT_POINT, D3DXVECTOR3(10, 0, 0));
    entity->SetSegmentLighting(entity->object->GetSegment(0), &entity->segmentTransforms[0]);
    // The world direction from the segment to the light is +x. Undoing the segment's yaw of 90
    // degrees turns it into +z in the segment's own frame.
    EXPECT_NEAR(point->localDirection.z, 1.0f, 1e-6f);
    EXPECT_NEAR(point->distance, 10.0f, 1e-5f);
    EXPECT_NEAR(sun->localDirection.y, -1.0f, 1e-6f);
    // The distance field receives the length of the direction before it was normalised, here 2.
    EXPECT_EQ(sun->distance, 2.0f);
    // A plain point light gets no direction or distance from this step.
    EXPECT_EQ(bulb->distance, 0.0f);
    QV.sceneLights.Clear();
}

} // namespace
} // namespace scenetest
