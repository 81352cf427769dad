// The "-pathcheck" run: every road point must be reachable over the roads
// from one start on dry road and one on the water brush.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/BattleMap.h"
#include "game/map/GridPath.h"

#include <cstdarg>
#include <string>

namespace {

// Shown on the loading screen and logged.
[[gnu::format(printf, 1, 2)]] void Show(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    FormatStringV(text, format, args);
    va_end(args);
    App.ShowLoadingText(text.c_str(), true);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format.
    Log("%s", text.c_str());
}

// Indexes the cells unchecked; CheckRoadPaths compares the grid size before any point gets here.
bool OnWater(const RoadPoint& point) {
    const MapBrush* brush =
        TheMap.Brush(TheMap.cells[static_cast<size_t>(point.x * GridWidth + point.y)].brush);
    return brush && (brush->flags & kBrushWater);
}

// The cell's place in the map's array, also the key of visited_. With a grid width of 256, (2, 5)
// gives 517.
int32_t IndexOf(const RoadPoint& point) {
    return point.x * GridWidth + point.y;
}

// One set of visited cells is shared by all searches and the final report. The point list is held
// by reference and must outlive the check.
class RoadCheck {
public:
    explicit RoadCheck(const std::vector<RoadPoint>& points) : points_(points) {}

    // False at the first search that fails.
    bool Run() {
        bool dryDone = false;
        // Without road on water there is no water start to look for, so that half counts as done.
        bool waterDone = !AnyRoadOnWater();
        for (size_t i = 0; i < points_.size() && !(dryDone && waterDone); ++i) {
            const RoadPoint& point = points_[i];
            if (!(point.tag & kPointRoad) || visited_.count(IndexOf(point))) {
                continue;
            }
            bool& done = OnWater(point) ? waterDone : dryDone;
            if (done) {
                continue;
            }
            // Marked before the search, as each kind of ground gets one start at most; a failure
            // ends the run anyway.
            done = true;
            if (!FromStart(i)) {
                return false;
            }
        }
        return true;
    }

    // Road points that no route reached.
    int ReportUnchecked() const {
        // Meaningful only after Run, which fills visited_.
        int left = 0;
        for (const RoadPoint& point : points_) {
            if ((point.tag & kPointRoad) && !visited_.count(IndexOf(point))) {
                Show("Error point not checked - (%d,%d)", point.x, point.y);
                ++left;
            }
        }
        return left;
    }

private:
    bool AnyRoadOnWater() const {
        for (const RoadPoint& point : points_) {
            if ((point.tag & kPointRoad) && OnWater(point)) {
                return true;
            }
        }
        return false;
    }

    bool FromStart(size_t first) {
        const RoadPoint& start = points_[first];
        FixedVec2 from;
        CellToPos(from, {start.x, start.y});
        // Only later points are targets, since Run has already passed the earlier ones as visited
        // or not road. On success every later road point is marked visited.
        for (size_t i = first + 1; i < points_.size(); ++i) {
            const RoadPoint& target = points_[i];
            if (!(target.tag & kPointRoad) || visited_.count(IndexOf(target))) {
                continue;
            }
            // The finder gets 1 as soon as either end lies on water, otherwise 0.
            GridPathFinder finder(OnWater(start) || OnWater(target) ? 1 : 0);
            FixedVec2 to;
            CellToPos(to, {target.x, target.y});
            std::vector<FixedVec2> route;
            finder.Start(from, &route, to);
            // The same visited_ goes into each search, and targets already in it are skipped above
            // without a search.
            const bool found = FindPath(finder, nullptr, &visited_);
            Show("Path Check Option Selected - (%4d,%4d) to (%4d,%4d) : %u", start.x, start.y,
                 target.x, target.y, static_cast<unsigned>(points_.size()));
            if (!found) {
                Show("PathCheck Failed - no road from (%d,%d) to (%d,%d)", start.x, start.y,
                     target.x, target.y);
                return false;
            }
            // Both ends are marked here, so neither is searched for or reported later.
            visited_[IndexOf(target)] = 1;
            visited_[IndexOf(start)] = 1;
        }
        return true;
    }

    const std::vector<RoadPoint>& points_;
    VisitedCells visited_;
};

} // namespace

// The result becomes the program's exit code: 0 when every road point was reached, 1 otherwise.
int CheckRoadPaths() {
    // Static, so the reference below stays valid when the map has no road index. An empty list
    // passes the check.
    static const std::vector<RoadPoint> kNone;
    const std::vector<RoadPoint>& points = TheMap.roadPoints ? TheMap.roadPoints->points : kNone;
    Show("Path Check Option Selected - %u Road Pts to Path!", static_cast<unsigned>(points.size()));
    // Tested before RoadCheck runs, because its lookups rely on a full square grid.
    if (GridWidth <= 0 || TheMap.cells.size() != static_cast<size_t>(GridWidth) * GridWidth) {
        return 1;
    }
    RoadCheck check(points);
    if (!check.Run()) {
        return 1;
    }
    if (check.ReportUnchecked() > 0) {
        return 1;
    }
    Show("PathCheck Good - Map Clean!!!");
    return 0;
}
