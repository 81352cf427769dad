/*
 * Decides whether one position can see another by sampling the grid cells between them, and keeps
 * results per pair of ids in a cache split into locked parts. The view closes when ground rises
 * above the sight line or when the summed sight cost of tall cover reaches the limit. The
 * computation itself does not touch the cache: looking up and storing are left to the caller.
 */
#include "game/map/LineOfSight.h"

#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"

namespace {

// The sight cost that closes the view.
constexpr int32_t kClosedSight = 10000;
constexpr int32_t kEyeYards = 4;
constexpr int32_t kFortRiseYards = 20;
constexpr int32_t kStepYards = 10;
constexpr int32_t kNoFort = -1;

FixedPos Yards(int32_t yards) {
    return FixedPos::MulInt(UnitsPerYard, yards);
}

const MapCell* CellAt(CellXY cell) {
    const size_t index =
        static_cast<size_t>(cell.x) * static_cast<size_t>(GridWidth) + static_cast<size_t>(cell.y);
    return index < TheMap.cells.size() ? &TheMap.cells[index] : nullptr;
}

FixedPos EyeAt(FixedVec2 position) {
    FixedPos ground;
    return LosGroundHeightAt(TheMap, ground, position) + Yards(kEyeYards);
}

// A fort under the position raises the eye; its id, or kNoFort.
int32_t RaiseOnFort(FixedVec2 position, FixedPos& eye) {
    // Must run after the slope is computed, since it changes the eye passed in.
    const MapBrush& brush = TerrainAt(position, TheMap);
    if (!brush.IsFort()) {
        return kNoFort;
    }
    eye += Yards(kFortRiseYards);
    return brush.id;
}

} // namespace

// The order of the ids matters: (1, 2) gives 2 * 2^32 + 1, while (2, 1) gives 2^32 + 2. Going
// through uint32_t keeps a negative first id from filling the upper half with ones.
uint64_t LosCache::Key(int32_t firstId, int32_t secondId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(secondId)) << 32) |
           static_cast<uint32_t>(firstId);
}

bool LosCache::Find(int32_t firstId, int32_t secondId, LosCacheEntry& out) {
    const uint64_t key = Key(firstId, secondId);
    Part& part = PartOf(key);
    part.lock->Enter();
    const auto found = part.entries.find(key);
    const bool any = found != part.entries.end();
    if (any) {
        // Copied while the lock is held, because another thread may replace or clear the entry
        // right after Leave. On a miss `out` is untouched.
        out = found->second;
    }
    part.lock->Leave();
    return any;
}

void LosCache::Store(int32_t firstId, int32_t secondId, const LosCacheEntry& entry) {
    const uint64_t key = Key(firstId, secondId);
    Part& part = PartOf(key);
    part.lock->Enter();
    part.entries[key] = entry;
    part.lock->Leave();
}

void LosCache::Clear() {
    for (Part& part : parts_) {
        part.lock->Enter();
        part.entries.clear();
        part.lock->Leave();
    }
}

// Locks one part at a time, so the sum is not a snapshot while other threads store.
size_t LosCache::Size() {
    size_t size = 0;
    for (Part& part : parts_) {
        part.lock->Enter();
        size += part.entries.size();
        part.lock->Leave();
    }
    return size;
}

bool ComputeLineOfSight(FixedVec2 from, FixedVec2 to, FixedPos distance) {
    FixedPos eyeFrom = EyeAt(from);
    FixedPos eyeTo = EyeAt(to);
    // The slope between the eyes stays as the ground gives it.
    const FixedPos slope = FixedDiv(eyeTo - eyeFrom, distance);
    const int32_t fortFrom = RaiseOnFort(from, eyeFrom);
    const int32_t fortTo = RaiseOnFort(to, eyeTo);
    FixedVec2 dir = to - from;
    FixedVec2::Normalize(dir);
    const FixedPos step = Yards(kStepYards);
    // A step of 0 would keep the loop below from advancing.
    if (step.raw <= 0) {
        return true;
    }
    int32_t total = 0;
    bool anyCell = false;
    CellXY previous;
    for (FixedPos t = step; t.raw > 0 && t <= distance; t += step) {
        CellXY cell;
        PosToCell(cell, from + FixedVec2::Scaled(dir, t));
        // Samples in the same cell as the one before are skipped, so its sight cost counts once
        // however many steps fall in it.
        if (anyCell && cell.x == previous.x && cell.y == previous.y) {
            continue;
        }
        anyCell = true;
        previous = cell;
        const MapCell* stored = CellAt(cell);
        // Cells of a fort that either end stands on do not hinder the view. Cell brushes are not
        // negative, so kNoFort matches none.
        if (!stored || stored->brush == fortFrom || stored->brush == fortTo) {
            continue;
        }
        const FixedPos ground = FixedPos::FromInt(stored->height);
        // With the eye at 100 and a slope of 0.1, the line stands at 120 for t = 200, so ground at
        // 121 closes the view. A fort under `from` lifts the whole line.
        if (ground - eyeFrom > FixedMul(t, slope)) {
            return false;
        }
        const FixedPos top = FixedPos::FromInt(stored->height + stored->coverHeight);
        // Cover counts when it tops either eye, not the line between them. At a cost of 4000 per
        // cell, two such cells leave the view open and a third closes it.
        if (top > eyeFrom || top > eyeTo) {
            total += stored->sightCost;
        }
        if (total >= kClosedSight) {
            return false;
        }
    }
    return true;
}

void ClearLosCache() {
    TheMap.losCache.Clear();
}
