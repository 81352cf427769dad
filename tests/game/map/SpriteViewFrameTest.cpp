// The direction frame in which a sprite of eight directions shows a pose to
// the camera.
#include "game/map/SpriteViewFrame.h"
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/GfxSprite.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class SpriteViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        sprite.directions = 8;
        sprite.angleStep = FixedPos::FromInt(45);
        sprite.halfAngleStep = FixedPos::DivInt(sprite.angleStep, 2);
        QV.activeCamera = &camera;
    }
    void TearDown() override { QV.activeCamera = nullptr; }
    // The frame for a camera at (x, z) looking at a pose at the origin
    // facing +x.
    int32_t FrameFrom(float x, float z, bool reversed) {
        camera.position = D3DXVECTOR3(x, 50.0f, z);
        const FixedPose pose{FixedVec2{}, FixedVec2::FromInts(1, 0)};
        return SpriteViewFrame(pose, &sprite, reversed);
    }

    GfxSprite sprite;
    Quorvane::QVCamera camera;
};

TEST_F(SpriteViewFrameTest, FramesFollowTheAngleToTheCamera) {
    EXPECT_EQ(FrameFrom(100.0f, 0.0f, false), 0) << "seen from the front";
    EXPECT_EQ(FrameFrom(100.0f, 30.0f, false) + FrameFrom(100.0f, -30.0f, false), 0)
        << "within half a step either side";
    EXPECT_EQ(FrameFrom(-100.0f, 0.0f, false), 4) << "from behind: (180 - 22.5) / 45 rounds up";
    EXPECT_EQ(FrameFrom(-100.0f, 0.0f, true), 0) << "a reversed pose faces the camera";
    // From the sides the angle lies near 90 and 270: on the edge between
    // two frames, so either neighbour may show.
    const int32_t left = FrameFrom(0.0f, 100.0f, false);
    const int32_t right = FrameFrom(0.0f, -100.0f, false);
    EXPECT_GE(std::min(left, right), 1);
    EXPECT_LE(std::min(left, right), 2);
    EXPECT_GE(std::max(left, right), 5);
    EXPECT_LE(std::max(left, right), 6);
    sprite.directions = 1;
    EXPECT_EQ(FrameFrom(-100.0f, 0.0f, false), 0) << "one direction: frame 0";
}

} // namespace
