/*
 * Places entities before the fixture's camera, calls Transform and checks where vertices, lights,
 * bounds and sprites end up and which segments count as in view. Transform walks the segment tree
 * from parent to child, clears the changed flags and writes its results into the vertex data of
 * the shared object and the records of the entity. The results therefore hold until the next call,
 * and a second entity of the same object would overwrite the vertex data. The pipeline mode and
 * the bounds switches, both global, decide how much of the vertex work is done.
 */
#include "tests/engine/scene/SceneFixture.h"

#include <cmath>

namespace scenetest {
namespace {

class EntityTransformTest : public SceneTest {
protected:
    // A failed creation is reported but the null pointer is still returned, so the test would go
    // on to use it.
    QVEntity* Place(QVObject* object, const std::string& name = "entity") {
        QVEntity* entity = QV.CreateEntity(object, name);
        EXPECT_NE(entity, nullptr);
        return entity;
    }
    static bool InView(const QVEntity* entity, int segment) {
        return (entity->segmentFlags[segment] & QV_SEGMENT_IN_VIEW) != 0;
    }
    // The horizontal and vertical projection scales of the fixture's camera.
    static float ScaleX() { return 1.0f / std::tan(1.04716671f * 0.5f); }
    static float ScaleY() { return ScaleX() * 1.6f; }
};

TEST_F(EntityTransformTest, CreationTakesTheSegmentOffsetsAndPosesAnimatedObjects) {
    QVObject* object = Square("animated");
    QVSegment* s = object->GetSegment(0);
    s->matrix._41 = 3.0f;
    s->matrix._42 = 4.0f;
    s->matrix._43 = 5.0f;
    s->pivot = D3DXVECTOR3(1, 0, 0);
    QVRotationKeyframe* key = s->keyframes.rotations->AddKey();
    key->second = QVQuaternion(1, 0, 0, 0);
    s->keyframes.positions->AddKey()->position = D3DXVECTOR3(4, 5, 6);
    QVEntity* still = Place(Square("still"), "still");
    EXPECT_EQ(still->segmentTransforms[0].scale, D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(still->segmentTransforms[0].rotationMatrix, scene::Identity());
    EXPECT_TRUE(still->segmentFlags[0] & QV_SEGMENT_CHANGED);
    EXPECT_TRUE(still->entityFlags & QV_ENTITY_CHANGED);
    EXPECT_EQ(still->localMatrix, scene::Identity());

    QVEntity* moving = Place(object, "moving");
    // The object has keys but no animation length yet, so the keys are ignored and the position
    // comes from the translation row of the segment matrix.
    EXPECT_EQ(moving->segmentTransforms[0].position, D3DXVECTOR3(3, 4, 5));
    object->animationLength = 10;
    QVEntity* posed = Place(object, "posed");
    // Creating the posed entity is what builds the rotation keys; nothing in the test builds them
    // directly.
    EXPECT_TRUE(s->keyframes.rotations->built);
    EXPECT_EQ(key->rotation.w, 1.0f);
    // Posed at frame 0: the position key less the pivot.
    EXPECT_EQ(posed->segmentTransforms[0].position, D3DXVECTOR3(3, 5, 6));
    EXPECT_EQ(QV.CreateEntity(nullptr, "nothing"), nullptr);
}

TEST_F(EntityTransformTest, SegmentsTurnAboutTheirPivotAndLandInCameraSpace) {
    QVObject* object = NewObject("pivoting");
    AddMesh(object, "arm", {{2, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
    object->GetSegment(0)->pivot = D3DXVECTOR3(1, 0, 0);
    // The bounds come from the meshes present at this moment, so this has to follow the last
    // AddMesh. The same order holds in the tests below.
    object->CalculateBoundingBox();
    QVEntity* entity = Place(object);
    entity->SetPosition(D3DXVECTOR3(10, 0, 0));
    entity->SetSegmentRotation(0, D3DXVECTOR3(0, 90, 0));
    entity->SetSegmentPosition(0, D3DXVECTOR3(0, 5, 0));
    entity->Transform();
    EXPECT_EQ(entity->visible, 1);
    EXPECT_TRUE(InView(entity, 0));
    EXPECT_FALSE(entity->entityFlags & QV_ENTITY_CHANGED);
    EXPECT_FALSE(entity->segmentFlags[0] & QV_SEGMENT_CHANGED);
    // (2, 0, 0) turns about (1, 0, 0) to (1, 0, -1), moves to (11, 5, -1)
    // and meets the camera 100 units away.
    const QV_VERTEX_DATA& d = object->GetSegment(0)->vertexData[0];
    EXPECT_NEAR(d.cameraX, 11.0f * ScaleX(), 1e-4f);
    EXPECT_NEAR(d.cameraY, 5.0f * ScaleY(), 1e-4f);
    EXPECT_NEAR(d.cameraZ, 99.0f, 1e-4f);
    EXPECT_EQ(static_cast<uint16_t>(d.litStamp), 0xFBFF);
    EXPECT_EQ(d.clipFlags, 0);
    // Vertex 1 lies exactly on the pivot, so the turn leaves it where it is and its depth stays at
    // 100.
    const QV_VERTEX_DATA& pivot = object->GetSegment(0)->vertexData[1];
    EXPECT_NEAR(pivot.cameraZ, 100.0f, 1e-4f);
    // The world matrix contains the pivot as well: the origin turns about (1, 0, 0) to (1, 0, 1)
    // and moves by (0, 5, 0) and (10, 0, 0), which makes its x 11.
    EXPECT_NEAR(entity->segmentTransforms[0].worldMatrix._41, 11.0f, 1e-4f);
}

TEST_F(EntityTransformTest, SegmentsOutsideTheViewAreCulledUnlessWaterPlanes) {
    const struct {
        const char* name;
        bool seen;
    } cases[] = {{"rock", false}, {"water_plane_1", true}, {"water_plan", false}};
    // All three stand far outside the view. A longer name that contains "water_plane" still
    // counts, one that is a letter short does not.
    for (const auto& c : cases) {
        QVEntity* entity = Place(Square(c.name), c.name);
        entity->SetPosition(D3DXVECTOR3(1000, 0, 0));
        entity->Transform();
        EXPECT_EQ(entity->visible == 1, c.seen) << c.name;
        EXPECT_EQ(InView(entity, 0), c.seen) << c.name;
    }
}

TEST_F(EntityTransformTest, ACulledParentStillPlacesItsChildren) {
    QVObject* object = NewObject("family");
    QVSegment* parent =
        AddMesh(object, "parent", {{1000, 0, 0}, {1001, 0, 0}, {1000, 1, 0}}, {{0, 1, 2}});
    QVSegment* child = AddMesh(object, "child", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    parent->firstChild = child;
    child->parent = parent;
    child->flags = QV_SEGMENT_CHILD;
    object->CalculateBoundingBox();
    QVEntity* entity = Place(object);
    // The parent's mesh lies 1000 units to the side while the child's is at the origin. Skipping
    // the children of a culled segment would lose the child, which alone makes the entity visible.
    entity->Transform();
    EXPECT_FALSE(InView(entity, 0));
    EXPECT_TRUE(InView(entity, 1));
    EXPECT_EQ(entity->visible, 1);
}

TEST_F(EntityTransformTest, ACulledSpriteHidesTheWholeEntity) {
    QVObject* object = Square("mixed");
    QVSegment* sprite =
        AddMesh(object, "sprite", {{0, 0, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
                {{2, 1, 3}, {3, 1, 4}});
    sprite->flags = QV_SEGMENT_SPRITE;
    object->CalculateBoundingBox();
    QVEntity* entity = Place(object);
    // Only the sprite is moved away; the square stays in view, yet the entity as a whole counts as
    // hidden.
    entity->SetSegmentPosition(1, D3DXVECTOR3(5000, 0, 0));
    entity->Transform();
    EXPECT_TRUE(InView(entity, 0));
    EXPECT_FALSE(InView(entity, 1));
    EXPECT_EQ(entity->visible, 0);
}

TEST_F(EntityTransformTest, RotationAnglesWrapForTheEntityOnly) {
    QVEntity* entity = Place(Square("turning"));
    entity->Rotate(D3DXVECTOR3(0, 0, 370));
    // 370 wraps to 10, and a further -20 gives -10: the angle keeps its sign and is not brought
    // into the range 0 to 360.
    EXPECT_FLOAT_EQ(entity->transform.rotation.z, 10.0f);
    const D3DXMATRIX expected = scene::RotationZ(370.0f);
    EXPECT_NEAR(entity->transform.rotationMatrix._12, expected._12, 1e-6f);
    entity->Rotate(D3DXVECTOR3(0, 0, -20));
    EXPECT_FLOAT_EQ(entity->transform.rotation.z, -10.0f);
    entity->RotateSegment(0, D3DXVECTOR3(0, 0, 370));
    // A segment's angle is added up without wrapping, and the turn sets its renormalise countdown
    // to the full interval.
    EXPECT_FLOAT_EQ(entity->segmentTransforms[0].rotation.z, 370.0f);
    EXPECT_EQ(entity->segmentTransforms[0].renormalizeCountdown, kRenormalizeInterval);
    // The object has a single segment, so index 7 is refused with one log line.
    entity->RotateSegment(7, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(LogLines("has no segment 7").size(), 1u);
}

TEST_F(EntityTransformTest, ReflectiveChildNormalsTurnWithTheRotationHandedDown) {
    QVObject* object = NewObject("reflect");
    QVSegment* parent = AddMesh(object, "parent", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    QVSegment* child = AddMesh(object, "child", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    parent->firstChild = child;
    child->parent = parent;
    child->flags = QV_SEGMENT_CHILD | QV_SEGMENT_REFLECTIVE;
    // The normal lies along the axis of the child's own pitch, which cannot move it. Any change
    // would have to come from the parent's yaw.
    child->vertices[0].nx = 1.0f;
    object->CalculateBoundingBox();
    QVEntity* entity = Place(object);
    entity->SetSegmentRotation(0, D3DXVECTOR3(0, 90, 0));
    entity->SetSegmentRotation(1, D3DXVECTOR3(90, 0, 0));
    entity->Transform();
    // Turned by its own pitch only; the parent's yaw would send it to -z.
    EXPECT_NEAR(child->vertices[0].cnx, 1.0f, 1e-6f);
    EXPECT_NEAR(child->vertices[0].cnz, 0.0f, 1e-6f);
}

TEST_F(EntityTransformTest, FlagsDecideWhatIsTransformed) {
    QVEntity* entity = Place(Square("flagged"));
    QVSegment* s = entity->object->GetSegment(0);
    entity->entityFlags |= QV_ENTITY_NO_TRANSFORM;
    entity->Transform();
    EXPECT_EQ(entity->visible, 0);
    // The depth is still the initial zero, so the vertices were not touched at all.
    EXPECT_EQ(s->vertexData[0].cameraZ, 0.0f);
    entity->entityFlags &= ~QV_ENTITY_NO_TRANSFORM;

    // A converted segment is left to the hardware while its pipeline runs.
    s->flags = QV_SEGMENT_CONVERTED;
    entity->Transform();
    EXPECT_TRUE(InView(entity, 0));
    EXPECT_EQ(s->vertexData[0].cameraZ, 0.0f);
    QV.settings.pipelineMode = 0;
    entity->Transform();
    EXPECT_FLOAT_EQ(s->vertexData[0].cameraZ, 100.0f);

    // The box switch transforms the corners; the second switch stops before
    // the vertices.
    s->vertexData[0].cameraZ = 0.0f;
    QV.settings.boundsTransform[0] = 1;
    QV.settings.boundsTransform[1] = 1;
    entity->Transform();
    EXPECT_EQ(s->vertexData[0].cameraZ, 0.0f);
    EXPECT_FLOAT_EQ(s->boundingBox.transformedCorners[0].z, 100.0f);
}

TEST_F(EntityTransformTest, SegmentsWithoutRecordsOrInACircleAreRefused) {
    QVObject* object = Square("grown");
    QVEntity* entity = Place(object);
    // The entity got its records when it was created, so this later segment has none and must be
    // passed over.
    QVSegment* late = AddMesh(object, "late", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    entity->Transform();
    entity->Render();
    entity->Animate(1.0f);
    // Three calls meet the segment but only one line is logged, so the message is not repeated for
    // each call.
    EXPECT_EQ(LogLines("no record for segment").size(), 1u);
    EXPECT_EQ(late->vertexData[0].cameraZ, 0.0f);

    QVObject* looped = Square("looped");
    QVSegment* s = looped->GetSegment(0);
    // The segment is its own next sibling. Transform has to return, and it reports the loop with
    // the same message.
    s->nextSibling = s;
    Place(looped, "looped")->Transform();
    EXPECT_EQ(LogLines("no record for segment").size(), 2u);
}

TEST_F(EntityTransformTest, ElementFlagsAreSetClearedOrReplaced) {
    QVEntity* entity = Place(Square("element"));
    entity->flags = 0x06;
    const struct {
        long value, mode, expected;
    } cases[] = {{0x01, 0, 0x07}, {0x02, 1, 0x05}, {0x10, 2, 0x10}, {0x01, 5, 0x10}};
    for (const auto& c : cases) {
        entity->SetFlags(c.value, c.mode);
        EXPECT_EQ(entity->GetFlags(), c.expected) << c.mode;
    }
}

TEST_F(EntityTransformTest, WorldSpaceTransformLeavesTheHardwarePipelineOn) {
    QVEntity* entity = Place(Square("water_plane"), "water_plane");
    entity->SetPosition(D3DXVECTOR3(7, 0, 0));
    // The mode is deliberately off before the call, and it ends up on and not back at its earlier
    // value.
    QV.settings.pipelineMode = 0;
    QV.settings.boundsTransform[0] = 1;
    const D3DXMATRIX camera = QV.worldMatrix[kCameraMatrix];
    entity->TransformToWorldSpace();
    QVSegment* s = entity->object->GetSegment(0);
    EXPECT_EQ(QV.settings.pipelineMode, 1);
    // The flag that exempts a segment from culling must not outlast the call, or later transforms
    // would keep the segment in view.
    EXPECT_FALSE(s->flags & QV_SEGMENT_NEVER_CULLED);
    // The shared camera matrix has to come back unchanged, since later entities are transformed
    // with it.
    EXPECT_EQ(QV.worldMatrix[kCameraMatrix], camera);
    // The square's corner at x = -1 lands at 7 - 1 = 6 with no projection scale, so the camera
    // fields hold plain world coordinates here.
    EXPECT_FLOAT_EQ(s->vertexData[0].cameraX, 6.0f);
    EXPECT_FLOAT_EQ(s->worldSphere.centre.x, 7.0f);
    EXPECT_FLOAT_EQ(s->boundingBox.transformedCorners[6].x, 8.0f);
}

TEST_F(EntityTransformTest, AttachedLightsJoinTheSceneAtTheirViewPosition) {
    QVEntity* entity = Place(Square("lamp"));
    QVLight* light = entity->object->GetSegment(0)->lights.AddLight();
    light->SetPosition(D3DXVECTOR3(1, 0, 0));
    entity->Transform();
    ASSERT_EQ(QV.sceneLights.GetCount(), 1);
    // The scene list refers to the segment's own light, not to a copy. Its position goes through
    // the same camera transform as a vertex, so x = 1 becomes ScaleX().
    EXPECT_EQ(QV.sceneLights.GetLight(0), light);
    EXPECT_NEAR(light->transformedPosition.x, ScaleX(), 1e-5f);
    EXPECT_NEAR(light->transformedPosition.z, 100.0f, 1e-4f);
}

TEST_F(EntityTransformTest, SpriteCornersFaceTheCameraAndTurnWithItsRoll) {
    auto* material = static_cast<QVMaterial*>(QV.CreateResource("plain", QV_RESOURCE_MATERIAL));
    const float uv[8] = {};
    QVEntity* entity = Place(QV.AllocSpriteUV(material, 2.0f, 5.0f, uv));
    entity->SetScale(D3DXVECTOR3(2, 1, 1));
    entity->Transform();
    // Each later Transform writes into this same array, so the pointer stays good and shows the
    // newest result.
    const QV_VERTEX_DATA* d = entity->object->GetSegment(0)->vertexData;
    EXPECT_FLOAT_EQ(d[0].cameraZ, 100.0f);
    EXPECT_TRUE(InView(entity, 0));
    // Corner 1 is (-2, -5), scaled by the entity's x scale of 2.
    EXPECT_NEAR(d[1].cameraX, -4.0f * ScaleX(), 1e-4f);
    EXPECT_NEAR(d[1].cameraY, -5.0f * ScaleY(), 1e-4f);
    // The screen centre is (400, 300). The corner is divided by its depth of 100, so -4 becomes
    // -0.04 of the half width; y grows downwards on the screen, hence the plus sign for a corner
    // below the centre.
    EXPECT_NEAR(d[1].screenX, 400.0f - 0.04f * ScaleX() * 400.0f, 1e-3f);
    EXPECT_NEAR(d[1].screenY, 300.0f + 0.05f * ScaleY() * 300.0f, 1e-3f);
    EXPECT_FLOAT_EQ(d[1].reciprocalZ, 0.01f);
    EXPECT_FLOAT_EQ(d[1].w, 0.01f);
    EXPECT_EQ(d[1].clipFlags, 0);

    // The input's roll correction cancels the camera's roll.
    camera->roll = 90.0f;
    QV.input.rollOffset = 90.0f;
    entity->Transform();
    EXPECT_NEAR(d[1].cameraX, -4.0f * ScaleX(), 1e-4f);
    // A quarter turn in the screen plane, then the entity's scale.
    QV.input.rollOffset = 0.0f;
    entity->Transform();
    // The quarter turn takes the corner (-2, -5) to (5, -2), and the x scale of 2 then makes it
    // (10, -2). Scaling first would give other numbers.
    EXPECT_NEAR(d[1].cameraX, 10.0f * ScaleX(), 1e-4f);
    EXPECT_NEAR(d[1].cameraY, -2.0f * ScaleY(), 1e-4f);

    // Nearer than the near clip distance.
    entity->SetPosition(D3DXVECTOR3(0, 0, -95));
    entity->Transform();
    EXPECT_EQ(d[1].clipFlags, QV_CLIP_NEAR);
}

TEST_F(EntityTransformTest, TheEntityRectangleJoinsItsSegments) {
    QVObject* object = Square("two");
    AddMesh(object, "far", {{20, 20, 0}, {21, 20, 0}, {20, 21, 0}}, {{0, 1, 2}});
    object->CalculateBoundingBox();
    QVEntity* entity = Place(object);
    // The rectangle is built from transformed box corners, which are computed only while this
    // switch is on.
    QV.settings.boundsTransform[0] = 1;
    entity->Transform();
    D3DXVECTOR3 low, high;
    entity->GetBBox(&low, &high);
    // Left comes from the first square at x = -1 and right from the far mesh at x = 21, both at
    // depth 100 and cut to whole pixels: about 393 and 545.
    EXPECT_EQ(low.x, std::trunc(400.0f - 0.01f * ScaleX() * 400.0f));
    EXPECT_EQ(high.x, std::trunc(400.0f + 0.21f * ScaleX() * 400.0f));
    EXPECT_EQ(low.z, 100.0f);
}

} // namespace
} // namespace scenetest
