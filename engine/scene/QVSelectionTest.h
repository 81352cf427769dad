// The hub's picking of entities under a screen point or inside a screen
// region while the entities are transformed: selectable entities that pass
// are collected here.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVEntity;

enum QVSelectionMode : int32_t {
    QV_SELECT_POINT = 0,  // the nearest entity under pointA
    QV_SELECT_REGION = 1, // every entity overlapping pointA to pointB
};

class QVSelectionTest {
public:
    QVSelectionTest() = default;
    ~QVSelectionTest();
    QVSelectionTest(const QVSelectionTest&) = delete;
    QVSelectionTest& operator=(const QVSelectionTest&) = delete;

    // A region test is never precise.
    void SetMode(long testMode, long testPrecise);
    void SetTest(long on) { active = static_cast<int32_t>(on); }
    void SetPoint(long x, long y);
    void SetRegion(D3DXVECTOR3 a, D3DXVECTOR3 b);
    // Room for n entities (at least 1), emptied; the count is kept.
    void SetMaxEntities(long n);
    // Empties the selection for a new pass.
    void ClearList();
    long GetEntityCount() const { return count; }
    // Null outside 0 .. count - 1.
    QVEntity* GetEntity(long i) const;
    void FreeList();

    int32_t mode = QV_SELECT_POINT;
    // Non-zero: a candidate must also be hit by the ray under the point.
    int32_t precise = 0;
    int32_t active = 0;
    QVEntity** entities = nullptr;
    float nearestDepth = 0.0f;
    int32_t maxEntities = 0;
    int32_t count = 0;
    D3DXVECTOR3 pointA;
    D3DXVECTOR3 pointB;
};

} // namespace Quorvane
