#include "game/foundation/files/Rect.h"

#include <utility>

namespace {

// Edges move with 32-bit wrap-around, as the platform's integer arithmetic does.
int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

void RectClear(GameRect& r) {
    r = GameRect{};
}

void RectSet(GameRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r = GameRect{left, top, right, bottom};
}

void RectCopy(GameRect& to, const GameRect& from) {
    to = from;
}

int32_t RectWidth(const GameRect& r) {
    return Wrap(int64_t{r.right} - r.left);
}

int32_t RectHeight(const GameRect& r) {
    return Wrap(int64_t{r.bottom} - r.top);
}

bool RectContainsPoint(const GamePoint& p, const GameRect& r) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void RectInflate(GameRect& r, int32_t dx, int32_t dy) {
    r = GameRect{Wrap(int64_t{r.left} - dx), Wrap(int64_t{r.top} - dy), Wrap(int64_t{r.right} + dx),
                 Wrap(int64_t{r.bottom} + dy)};
}

void RectOffset(GameRect& r, int32_t dx, int32_t dy) {
    r = GameRect{Wrap(int64_t{r.left} + dx), Wrap(int64_t{r.top} + dy), Wrap(int64_t{r.right} + dx),
                 Wrap(int64_t{r.bottom} + dy)};
}

void RectNormalize(GameRect& r) {
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
}

GamePoint RectCenter(const GameRect& r) {
    return GamePoint{Wrap(r.left + (int64_t{r.right} - r.left) / 2),
                     Wrap(r.top + (int64_t{r.bottom} - r.top) / 2)};
}

void PointClear(GamePoint& p) {
    p = GamePoint{};
}

void PointSet(GamePoint& p, int32_t x, int32_t y) {
    p = GamePoint{x, y};
}
