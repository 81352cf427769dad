/*
 * Lays a grid over a quadrant, refuses points off the terrain or on too slow ground, and keeps
 * those at or above the mean height. GatherArtyPts walks the grid and sums the heights of the
 * accepted points; KeepHighest then needs that sum and the complete list to find the mean.
 */
#include "game/map/ArtyPoints.h"

#include "engine/core/CBench.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"

#include <algorithm>

namespace {

// Rows run back from the front edge, columns to the right.
int32_t Zone(int32_t row, int32_t column, int32_t rows3, int32_t columns3) {
    // With 10 rows and 10 columns both thirds are 3: columns 0-2 and 7-9 are flanks, rows 0-2 the
    // front, 3-5 the middle and 6-9 the rear. What the division leaves over goes to the centre and
    // the rear.
    const bool flank = column < columns3 || column > 2 * columns3;
    if (row < rows3) {
        return 2;
    }
    if (row < 2 * rows3) {
        return flank ? 2 : 1;
    }
    return flank ? 1 : 0;
}

bool OnSampleGrid(FixedVec2 samples, FixedPos count) {
    return samples.x.raw > 0 && samples.x < count && samples.y.raw > 0 && samples.y < count;
}

// The point on usable ground at the grid point, or false.
bool Candidate(FixedVec2 gridPoint, ArtyPoint& point) {
    FixedPos height;
    FixedVec2 samples;
    WorldToSamples(gridPoint, height, samples);
    if (!OnSampleGrid(samples, FixedPos::FromInt(TerrainSampleCount()))) {
        return false;
    }
    SamplesToWorld(point.pose.position, height, samples);
    // SpeedMod gives 0 for a fort, so forts pass this test whatever their brush says.
    if (MapBrush::SpeedMod(TerrainAt(point.pose.position, TheMap)) < FixedPos::FromDouble(-0.1)) {
        return false;
    }
    point.value = FixedPos::FromFloat(FixedPos::ToFloat(height));
    return true;
}

int32_t Steps(FixedVec2 from, FixedVec2 to, FixedPos step) {
    return static_cast<int32_t>(FixedPos::ToInt(FixedDiv(FixedVec2::Length(to - from), step)));
}

// Keeps the points at least as high as their mean, highest first; equal
// heights stay in grid order.
void KeepHighest(std::vector<ArtyPoint>& points, int64_t sum) {
    // Needs at least one point, or this divides by zero. The size is made signed because the sum
    // can be negative. Raw heights 30, 20 and 10 have the mean 20, so 30 and 20 stay.
    const FixedPos mean = FixedPos::FromRaw(sum / static_cast<int64_t>(points.size()));
    std::stable_sort(points.begin(), points.end(), [](const ArtyPoint& a, const ArtyPoint& b) {
        return a.value != b.value ? a.value > b.value : a.key < b.key;
    });
    // After the sort everything from the first point below the mean onwards is below it too, so
    // one cut is enough.
    const auto low = std::find_if(points.begin(), points.end(),
                                  [mean](const ArtyPoint& p) { return p.value < mean; });
    points.erase(low, points.end());
}

} // namespace

void GatherArtyPts(std::vector<ArtyPoint>& points, const FixedVec2 (&corners)[4],
                   FixedVec2 facing) {
    CBench bench("GatherArtyPts,--All--");
    points.clear();
    const FixedPos step = FixedPos::FromInt(2 * TerrainSampleCount());
    // Without terrain samples the step is 0, and Steps would divide by it.
    if (step.raw <= 0) {
        return;
    }
    const int32_t columns = Steps(corners[0], corners[1], step);
    const int32_t rows = Steps(corners[0], corners[2], step);
    int64_t sum = 0;
    for (int32_t i = 0; i < rows; ++i) {
        // Each row starts afresh from the corner, so the sideways moves of one row do not carry
        // into the next.
        FixedPose at{FixedPose::PointBehind({corners[0], facing}, FixedPos::MulInt(step, i)),
                     facing};
        for (int32_t j = 0; j < columns; ++j) {
            // The move comes before the test, so a refused point still advances the row.
            if (j > 0) {
                at.position = FixedPose::PointRight(at, step);
            }
            ArtyPoint point;
            if (!Candidate(at.position, point)) {
                continue;
            }
            point.pose.facing = facing;
            point.kind = Zone(i, j, rows / 3, columns / 3);
            sum += point.value.raw;
            points.push_back(point);
        }
    }
    if (!points.empty()) {
        KeepHighest(points, sum);
    }
}
