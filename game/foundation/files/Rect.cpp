/*
 * Does rectangle and point arithmetic in 64 bits and cuts the results back to 32, so extreme edges
 * wrap instead of overflowing a signed integer.
 */
#include "game/foundation/files/Rect.h"

#include <utility>

namespace {

// Edges move with 32-bit wrap-around, as the platform's integer arithmetic does.
int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

void RectClear(RECT& r) {
    r = RECT{};
}

void RectSet(RECT& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r = RECT{left, top, right, bottom};
}

void RectCopy(RECT& to, const RECT& from) {
    to = from;
}

int32_t RectWidth(const RECT& r) {
    // Edges from -1 to 2147483647 give 2147483648, which wraps to -2147483648.
    return Wrap(int64_t{r.right} - r.left);
}

int32_t RectHeight(const RECT& r) {
    return Wrap(int64_t{r.bottom} - r.top);
}

bool RectContainsPoint(const POINT& p, const RECT& r) {
    // With edges 0 and 10, x = 9 is inside and x = 10 outside, so adjoining rectangles share no
    // point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void RectInflate(RECT& r, int32_t dx, int32_t dy) {
    // Each side moves by the full amount, so the width grows by 2 * dx; negative values shrink it.
    r = RECT{Wrap(int64_t{r.left} - dx), Wrap(int64_t{r.top} - dy), Wrap(int64_t{r.right} + dx),
             Wrap(int64_t{r.bottom} + dy)};
}

void RectOffset(RECT& r, int32_t dx, int32_t dy) {
    r = RECT{Wrap(int64_t{r.left} + dx), Wrap(int64_t{r.top} + dy), Wrap(int64_t{r.right} + dx),
             Wrap(int64_t{r.bottom} + dy)};
}

void RectNormalize(RECT& r) {
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
}

POINT RectCenter(const RECT& r) {
    // Half the size is rounded toward zero: edges 0 and 5 give 2, edges 5 and 0 give 3.
    return POINT{Wrap(r.left + (int64_t{r.right} - r.left) / 2),
                 Wrap(r.top + (int64_t{r.bottom} - r.top) / 2)};
}

void PointClear(POINT& p) {
    p = POINT{};
}

void PointSet(POINT& p, int32_t x, int32_t y) {
    p = POINT{x, y};
}
