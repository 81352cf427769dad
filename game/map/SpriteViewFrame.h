// The direction frame in which a sprite shows a pose to the camera.
#pragma once

#include <cstdint>

struct FixedPose;
struct GfxSprite;

// Frame 0 for a sprite of one direction; otherwise the direction frame for
// the angle from the pose's facing (negated when `reversed`) to the active
// camera's ground point.
int32_t SpriteViewFrame(const FixedPose& pose, const GfxSprite* sprite, bool reversed);
