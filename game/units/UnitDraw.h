// What the unit drawing asks of the sprites and of the battle's draw pass:
// the sprite calls are settable hooks (tests record them in place of the
// device), and the display switches the draw pass sets before the units
// draw themselves.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <functional>

struct GfxSprite;
struct SpritePlacement;

struct UnitDrawHooks {
    // A flag, a mark or a destination flag; the height it was placed at.
    std::function<float(GfxSprite* sprite, int32_t image, const SpritePlacement& at)> drawAt;
    // A figure with the two layered sprites of its model.
    std::function<float(GfxSprite* sprite, GfxSprite* const extras[2], int32_t image,
                        const SpritePlacement& at)>
        drawAtFrame;
    // Whether the screen point lies over the sprite placed at that height;
    // the distance that ranks overlapping hits.
    std::function<bool(GfxSprite* sprite, float height, POINT point, FixedVec2 position,
                       FixedPos& distance)>
        hitTest;
    // Shows the objective decal at the point this frame.
    std::function<void(FixedVec2 position)> placeDecal;
};

extern UnitDrawHooks UnitDraw;

// Puts the sprite drawing back.
void ResetUnitDrawHooks();

// The display state of the battle's draw pass.
struct UnitDisplayState {
    // The "toggleflags" switch: flags, marks, destination flags and way
    // points; off at the start of a battle.
    bool flagsOn = false;
    // The toggle that hides the flag marks.
    bool marksHidden = false;
    // The stamp of this frame that units drawn unselected keep.
    uint8_t frameMark = 1;
    // The camera's distance value; the player's own flag turns faint between
    // 1 and 30000.
    int32_t cameraDistance = 0;
};

extern UnitDisplayState UnitDisplay;
