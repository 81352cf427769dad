/*
 * Poses entities at given frames and reads the resulting segment transforms and flags. Keys belong
 * to the object, while each entity holds its own transforms and flags, so two entities can play
 * the same object differently. Creating an entity also prepares the object's rotation keys, so
 * these must be filled in first.
 */
#include "tests/engine/scene/SceneFixture.h"

#include <cmath>

namespace scenetest {
namespace {

class AnimationTest : public SceneTest {
protected:
    // A square whose position runs straight from x 0 at frame 0 to x 100 at
    // frame 100.
    QVObject* Sliding(const std::string& name, uint32_t flags) {
        QVObject* object = Square(name);
        QVSegment* s = object->GetSegment(0);
        s->flags = flags;
        // The first key keeps its defaults, frame 0 at the origin; the linear flag on the later
        // key gives the straight run between them.
        s->keyframes.positions->AddKey();
        QVPositionKeyframe* end = s->keyframes.positions->AddKey();
        end->frame = 100;
        end->flags = QV_KEY_LINEAR;
        end->position = D3DXVECTOR3(100, 0, 0);
        return object;
    }
};

TEST_F(AnimationTest, TimesPastTheEndWrapOnlyOnLoopingSegments) {
    QVEntity* once = QV.CreateEntity(Sliding("once", 0), "once");
    QVEntity* looped = QV.CreateEntity(Sliding("looped", QV_SEGMENT_LOOPING), "looped");
    // At time 250 the plain segment holds its last key, x 100, and the looping one shows 250 - 2 *
    // 100 = 50.
    const struct {
        float time, once, looped;
    } cases[] = {{250.0f, 100.0f, 50.0f}, {99.5f, 99.5f, 99.5f}, {30.0f, 30.0f, 30.0f}};
    for (const auto& c : cases) {
        once->Animate(c.time);
        looped->Animate(c.time);
        EXPECT_FLOAT_EQ(once->segmentTransforms[0].position.x, c.once) << c.time;
        EXPECT_FLOAT_EQ(looped->segmentTransforms[0].position.x, c.looped) << c.time;
    }
    EXPECT_TRUE(once->segmentFlags[0] & QV_SEGMENT_CHANGED);
}

TEST_F(AnimationTest, RotationKeysAreComposedOncePerObject) {
    QVObject* object = Square("turning");
    object->animationLength = 0;
    QVRotationKeyframeList& rotations = *object->GetSegment(0)->keyframes.rotations;
    // The cosine and sine of 45 degrees, half the angle of a quarter turn, as a quaternion needs;
    // w is the first argument.
    const float half = std::sqrt(0.5f);
    QVRotationKeyframe* first = rotations.AddKey();
    first->second = QVQuaternion(half, 0, half, 0);
    QVRotationKeyframe* second = rotations.AddKey();
    second->frame = 10;
    second->second = QVQuaternion(half, 0, half, 0);
    QVEntity* entity = QV.CreateEntity(object, "first");
    // Two quarter turns about y make a half turn.
    EXPECT_NEAR(second->rotation.w, 0.0f, 1e-6f);
    EXPECT_NEAR(second->rotation.y, 1.0f, 1e-6f);
    // Posed at frame 0: the first key's quarter turn sends x to +z.
    const D3DXMATRIX& m = entity->segmentTransforms[0].rotationMatrix;
    EXPECT_NEAR(m._13, 1.0f, 1e-6f);
    EXPECT_NEAR(m._11, 0.0f, 1e-6f);
    // Rotation keys alone do not mark the cached matrix.
    entity->segmentFlags[0] = 0;
    // The reference m looks into the entity's live transforms, so it shows the new pose: a half
    // turn sends x to -x.
    entity->Animate(10.0f);
    EXPECT_EQ(entity->segmentFlags[0], 0);
    EXPECT_NEAR(m._11, -1.0f, 1e-6f);

    // Composing again with this identity key would leave a quarter turn, y about 0.707; y staying
    // at 1 shows that the object is not composed twice.
    second->second = QVQuaternion(1, 0, 0, 0);
    QV.CreateEntity(object, "second");
    EXPECT_NEAR(second->rotation.y, 1.0f, 1e-6f);
}

TEST_F(AnimationTest, SegmentsWithoutKeysKeepTheirPose) {
    QVEntity* entity = QV.CreateEntity(Square("still"), "still");
    entity->SetSegmentPosition(0, D3DXVECTOR3(1, 2, 3));
    // Cleared after the move, so that a flag seen below could come from Animate alone.
    entity->segmentFlags[0] = 0;
    entity->Animate(5.0f);
    EXPECT_EQ(entity->segmentTransforms[0].position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(entity->segmentFlags[0], 0);
}

} // namespace
} // namespace scenetest
