/*
 * Holds the settings and the result list of a picking pass. The mode and the point or region are
 * set first, SetMaxEntities provides the room, and ClearList resets the count and depth before
 * candidates are collected. The object owns the array of pointers but not the entities they point
 * to.
 */
#include "engine/scene/QVSelectionTest.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVArrays.h"

namespace Quorvane {
namespace {

constexpr float kFarthestDepth = 100000000.0f;

} // namespace

QVSelectionTest::~QVSelectionTest() {
    FreeList();
}

void QVSelectionTest::SetMode(long testMode, long testPrecise) {
    mode = static_cast<int32_t>(testMode);
    precise = static_cast<int32_t>(testPrecise);
    if (testMode == QV_SELECT_REGION) {
        precise = 0;
    }
}

// Shares pointA with SetRegion, so a later point overwrites the region's first corner.
void QVSelectionTest::SetPoint(long x, long y) {
    pointA.x = static_cast<float>(x);
    pointA.y = static_cast<float>(y);
}

void QVSelectionTest::SetRegion(D3DXVECTOR3 a, D3DXVECTOR3 b) {
    pointA = a;
    pointB = b;
}

void QVSelectionTest::SetMaxEntities(long n) {
    // Zero and negative requests become 1, which ClearList relies on when it writes entities[0].
    const auto capacity = static_cast<int32_t>(n < 1 ? 1 : (n > INT32_MAX ? INT32_MAX : n));
    FreeList();
    entities = AllocArray<QVEntity*>(capacity);
    maxEntities = capacity;
}

void QVSelectionTest::ClearList() {
    count = 0;
    // Starts far away so that nearer candidates can replace it.
    nearestDepth = kFarthestDepth;
    if (!entities) {
        QV.LogMessage(QV_LOG_ERROR, "ClearList: the selection has no room for entities");
        maxEntities = 0;
        return;
    }
    entities[0] = nullptr;
}

QVEntity* QVSelectionTest::GetEntity(long i) const {
    return i >= 0 && i < count && entities ? entities[i] : nullptr;
}

// The count stays as it was; GetEntity still returns null because it also tests the array.
void QVSelectionTest::FreeList() {
    QV.free(entities);
    entities = nullptr;
}

} // namespace Quorvane
