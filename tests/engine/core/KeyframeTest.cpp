/*
 * Checks how keyframe tracks find the keys around a frame and blend between them.
 * GetInterpolateKeys starts from a hint and gives a pair of key indexes, which Interpolate then
 * takes along with the frame. Position, scale and camera tracks follow a spline unless a key asks
 * for a straight segment, and rotations are blended as quaternions. The tests add their keys in
 * rising frame order.
 */
#include "engine/core/QVKeyframe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quorvane;

namespace {

void AddPositions(QVPositionKeyframeList& track,
                  std::initializer_list<std::pair<int, float>> keys) {
    for (const auto& [frame, x] : keys) {
        QVPositionKeyframe* key = track.AddKey();
        key->frame = frame;
        // Three different components, so that a swapped or skipped axis shows in the result.
        key->position = D3DXVECTOR3(x, 2 * x, -x);
    }
}

D3DXVECTOR3 At(QVPositionKeyframeList& track, float frame) {
    // The hint starts at 0 on each call, so a result does not depend on the frames asked for
    // before.
    int32_t hint = 0, key = 0, next = 0;
    track.GetInterpolateKeys(static_cast<int32_t>(frame), &hint, &key, &next);
    D3DXVECTOR3 out;
    track.Interpolate(frame, key, next, &out);
    return out;
}

} // namespace

TEST(QVKeyframeList, FindsTheKeyAtOrBeforeAFrame) {
    QVPositionKeyframeList track;
    AddPositions(track, {{0, 0}, {10, 10}, {20, 20}});
    EXPECT_EQ(track.GetNumKeys(), 3);
    EXPECT_EQ(track.GetMaxFrame(), 20);
    struct Case {
        int frame, hint, key;
    };
    // A hint is only a starting point: one past the frame (5 from 2) or outside the track (7 or
    // -2) still leads to the right key. Frames before the first key give 0, frames after the last
    // give 2.
    const Case cases[] = {{15, 0, 1}, {20, 0, 2}, {99, 0, 2}, {5, 0, 0},  {12, 1, 1},
                          {5, 2, 0},  {0, 0, 0},  {-3, 1, 0}, {15, 7, 1}, {15, -2, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(track.FindKey(c.frame, c.hint), c.key) << c.frame << " from " << c.hint;
    }
    int32_t hint = 0, key = -1, next = -1;
    track.GetInterpolateKeys(25, &hint, &key, &next);
    EXPECT_EQ(key, 2);
    // Past the last key both indexes name that key, and the hint moves to it for the next lookup.
    EXPECT_EQ(next, 2);
    EXPECT_EQ(hint, 2);
}

TEST(QVKeyframeList, OneKeyTrackGivesThatKey) {
    QVPositionKeyframeList track;
    AddPositions(track, {{4, 3}});
    int32_t hint = 5, key = -1, next = -1;
    track.GetInterpolateKeys(10, &hint, &key, &next);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(next, 0);
    // With a single key there is nothing to search, so even a hint outside the track stays as it
    // was.
    EXPECT_EQ(hint, 5);
    EXPECT_EQ(At(track, 10), D3DXVECTOR3(3, 6, -3));
}

TEST(QVKeyframeList, SplineThroughEvenlySpacedPoints) {
    QVPositionKeyframeList track;
    AddPositions(track, {{0, 0}, {10, 10}, {20, 20}});
    // The keys lie on a straight line at even distances, so the spline coincides with that line.
    EXPECT_NEAR(At(track, 5).x, 5.0f, 1e-5f);
    EXPECT_NEAR(At(track, 15).x, 15.0f, 1e-5f);
    EXPECT_NEAR(At(track, 15).y, 30.0f, 1e-5f);
    EXPECT_EQ(At(track, 10).x, 10.0f);
}

TEST(QVKeyframeList, LinearKeyMakesAStraightSegment) {
    for (const bool linear : {false, true}) {
        QVPositionKeyframeList track;
        AddPositions(track, {{0, 0}, {10, 30}, {20, 0}});
        D3DXVECTOR3 out;
        QVScaleKeyframeList scales;
        for (const auto& [frame, x] : {std::pair{0, 0.0f}, {10, 30.0f}, {20, 0.0f}}) {
            QVScaleKeyframe* key = scales.AddKey();
            key->frame = frame;
            key->scale = D3DXVECTOR3(x, 0, 0);
            // The flag sits on the key that ends the segment, so it straightens the stretch from 0
            // to 10.
            key->flags = linear && frame == 10 ? QV_KEY_LINEAR : 0;
        }
        scales.Interpolate(5.0f, 0, 1, &out);
        // A straight segment gives 15 halfway. The spline gives 15 + 30 / 8 = 18.75, which fits a
        // slope of 30 at the first key and 0 at the middle one, whose neighbours are equal.
        EXPECT_FLOAT_EQ(out.x, linear ? 15.0f : 18.75f);
        track.Interpolate(5.0f, 0, 1, &out);
        EXPECT_FLOAT_EQ(out.x, 18.75f);
    }
}

TEST(QVKeyframeList, KeysOnTheSameFrameGiveTheFirstValue) {
    QVScaleKeyframeList same;
    for (float x : {1.0f, 9.0f}) {
        QVScaleKeyframe* k = same.AddKey();
        k->frame = 7;
        k->scale = D3DXVECTOR3(x, x, x);
    }
    D3DXVECTOR3 out;
    // The two keys are 0 frames apart, so there is no span to divide by; the first key's value has
    // to come back.
    same.Interpolate(7.0f, 0, 1, &out);
    EXPECT_EQ(out, D3DXVECTOR3(1, 1, 1));
}

TEST(QVKeyframeList, RotationsInterpolateSpherically) {
    QVRotationKeyframeList track;
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    for (int frame : {0, 10}) {
        QVRotationKeyframe* key = track.AddKey();
        key->frame = frame;
        // The order is w, x, y, z, and c and s make it unit length. Blending two equal rotations
        // must return the same one at whatever frame.
        key->rotation = QVQuaternion(c, 0, 0, s);
    }
    QVQuaternion out;
    track.Interpolate(4.0f, 0, 1, &out);
    EXPECT_NEAR(out.w, c, 1e-6f);
    EXPECT_NEAR(out.z, s, 1e-6f);
    track.AddKey()->frame = 20; // default (0, 1, 0, 0)
    track.Interpolate(15.0f, 1, 2, &out);
    // Only bounds are checked: halfway between keys with x = 0 and x = 1, x must lie strictly
    // between.
    EXPECT_GT(out.x, 0.0f);
    EXPECT_LT(out.x, 1.0f);
}

TEST(QVKeyframeList, CameraTracksFollowTheSameSpline) {
    QVCameraKeyframeList track;
    D3DXVECTOR3 position, target;
    float first = -1, second = -1;
    QVCameraKeyframe* k0 = track.AddKey();
    k0->position = D3DXVECTOR3(1, 2, 3);
    k0->firstValue = 4;
    // With the same key at both ends, its values come back even for frame 50.
    track.Interpolate(nullptr, 50, 0, 0, &position, &target, &first, &second);
    EXPECT_EQ(position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(first, 4.0f);
    QVCameraKeyframe* k1 = track.AddKey();
    k1->frame = 10;
    k1->flags = QV_KEY_LINEAR;
    k1->target = D3DXVECTOR3(10, 0, 0);
    k1->secondValue = 8;
    // Halfway along a straight segment, with unset fields at 0: target 0 to 10 gives 5, the second
    // value 0 to 8 gives 4, and the first 4 to 0 gives 2.
    track.Interpolate(nullptr, 5, 0, 1, &position, &target, &first, &second);
    EXPECT_EQ(target, D3DXVECTOR3(5, 0, 0));
    EXPECT_EQ(second, 4.0f);
    EXPECT_EQ(first, 2.0f);
}

TEST(QVKeyframeSet, OwnsThreeTracks) {
    QVKeyframeSet set;
    ASSERT_NE(set.rotations, nullptr);
    set.positions->AddKey();
    set.scales->AddKey();
    EXPECT_EQ(set.positions->GetNumKeys(), 1);
    // The key added to the positions must not appear here, so the tracks are separate lists.
    EXPECT_EQ(set.rotations->GetNumKeys(), 0);
}
