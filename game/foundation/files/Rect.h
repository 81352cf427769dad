// Rectangle and point records of the game (signed 32-bit fields) and their
// small operations, with the platform's rules: a rectangle holds its left and
// top edges but not its right and bottom ones.
#pragma once
#include <cstdint>

struct GameRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct GamePoint {
    int32_t x = 0;
    int32_t y = 0;
};

void RectClear(GameRect& r);
void RectSet(GameRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void RectCopy(GameRect& to, const GameRect& from);
int32_t RectWidth(const GameRect& r);
int32_t RectHeight(const GameRect& r);
bool RectContainsPoint(const GamePoint& p, const GameRect& r);
void RectInflate(GameRect& r, int32_t dx, int32_t dy);
void RectOffset(GameRect& r, int32_t dx, int32_t dy);
// Swaps top and bottom, then left and right, where they are the wrong way round.
void RectNormalize(GameRect& r);
GamePoint RectCenter(const GameRect& r);
void PointClear(GamePoint& p);
void PointSet(GamePoint& p, int32_t x, int32_t y);
