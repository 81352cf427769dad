// Small operations on the platform's rectangle and point records. A rectangle
// holds its left and top edges but not its right and bottom ones.
#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>

void RectClear(RECT& r);
void RectSet(RECT& r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void RectCopy(RECT& to, const RECT& from);
int32_t RectWidth(const RECT& r);
int32_t RectHeight(const RECT& r);
bool RectContainsPoint(const POINT& p, const RECT& r);
void RectInflate(RECT& r, int32_t dx, int32_t dy);
void RectOffset(RECT& r, int32_t dx, int32_t dy);
// Swaps top and bottom, then left and right, where they are the wrong way round.
void RectNormalize(RECT& r);
POINT RectCenter(const RECT& r);
void PointClear(POINT& p);
void PointSet(POINT& p, int32_t x, int32_t y);
