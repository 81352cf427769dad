/*
 * Gives the rows of a cut order of battle a facing and a position. PlaceSandboxArmies picks a
 * placement index for each army, and that index decides both where the search for points starts
 * and which way the army faces. The point searches keep no state between calls: each restarts from
 * the same centre, and the army's skip counter says which steps are used up, so the caller raises
 * it by one before asking for another point. The cell size must be positive, and army and rank are
 * read from the rows' keys.
 */
#include "game/scenario/SandboxPlacement.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/text/FormatString.h"
#include "game/scenario/OobRows.h"

#include <cmath>

namespace {

constexpr float kDiagonal = 0.7071f;
// Facing of the eight border positions.
constexpr MapFraction kBorderFacings[8] = {
    {0.0f, -1.0f}, {-kDiagonal, -kDiagonal}, {-1.0f, 0.0f}, {-kDiagonal, kDiagonal},
    {0.0f, 1.0f},  {kDiagonal, kDiagonal},   {1.0f, 0.0f},  {kDiagonal, -kDiagonal}};

// Both bounds are exclusive, so a point on the map's edge is not usable. Grid index 42 on an
// 8-cell grid starts at x = 0, for example, and the walk has to go on to the first ring.
bool Usable(const FixedVec2& p, int32_t mapSize) {
    return FixedPos::GreaterThanInt(p.x, 0) && FixedPos::LessThanInt(p.x, mapSize) &&
           FixedPos::GreaterThanInt(p.y, 0) && FixedPos::LessThanInt(p.y, mapSize);
}

// Walks the steps of a square spiral in order, remembering the first usable
// one at or after the skip counter.
class SpiralWalk {
public:
    SpiralWalk(const SandboxSetup& setup, int32_t skip) : mapSize_(setup.mapSize), skip_(skip) {}
    // False once a usable step at or after the skip counter was found.
    bool Visit(const FixedVec2& p) {
        const bool usable = Usable(p, mapSize_);
        // Also set by usable steps below the skip counter: a ring that is merely used up must not
        // look like one that lies off the map.
        ringUsable_ |= usable;
        if (usable && step_ >= skip_) {
            found_ = p;
            return false;
        }
        // Unusable steps count too, so a step has the same number in each walk from the same
        // start. The found step is not counted, so Step() returns its own number.
        ++step_;
        return true;
    }
    // Starts a ring; false when the previous one had no usable step.
    bool NextRing() {
        const bool any = ringUsable_;
        ringUsable_ = false;
        return any;
    }
    int32_t Step() const { return step_; }
    const FixedVec2& Found() const { return found_; }

private:
    int32_t mapSize_;
    int32_t skip_;
    int32_t step_ = 0;
    bool ringUsable_ = false;
    FixedVec2 found_;
};

// One ring of the spiral from its corner (start + ring cells on both axes):
// down z, down x, up z, up x short of the corner. False when a step was found.
bool WalkRing(SpiralWalk& walk, const FixedVec2& start, int32_t ring, FixedPos cell) {
    // A ring has 8 * ring steps: the corner, three legs of `side`, and a last leg one short
    // because its final step would be the corner again. Ring 1 gives 1 + 2 + 2 + 2 + 1 = 8.
    const int32_t side = 2 * ring;
    FixedVec2 p{start.x + FixedPos::MulInt(cell, ring), start.y + FixedPos::MulInt(cell, ring)};
    if (!walk.Visit(p))
        return false;
    const struct {
        FixedPos* axis;
        FixedPos delta;
        int32_t steps;
    } legs[] = {
        {&p.y, -cell, side}, {&p.x, -cell, side}, {&p.y, cell, side}, {&p.x, cell, side - 1}};
    for (const auto& leg : legs) {
        for (int32_t k = 0; k < leg.steps; ++k) {
            *leg.axis += leg.delta;
            if (!walk.Visit(p))
                return false;
        }
    }
    return true;
}

// Whether the ring's square holds the whole map: it and every later ring
// then lie off the map.
bool RingEnclosesMap(const FixedVec2& start, int32_t ring, FixedPos cell, int32_t mapSize) {
    const FixedPos reach = FixedPos::MulInt(cell, ring);
    const FixedPos size = FixedPos::FromInt(mapSize);
    // Equality is enough because Usable rejects the edges. With a start at 30000 on both axes,
    // cells of 10000 and a map of 80000, ring 5 is the first to qualify: 30000 + 50000 = 80000.
    return start.x - reach <= FixedPos{} && start.y - reach <= FixedPos{} &&
           start.x + reach >= size && start.y + reach >= size;
}

// Grid indexes count along x first: with 8 grid cells the width is 7, so index 16 is column 2 of
// row 2. A border index outside 0..7 falls back to the origin.
FixedVec2 SpiralStart(int32_t index, const SandboxSetup& setup, bool grid) {
    if (grid) {
        const int32_t width = setup.gridCells - 1;
        return {FixedPos::FromInt(index % width * setup.cellSize),
                FixedPos::FromInt(index / width * setup.cellSize)};
    }
    return index >= 0 && index < 8 ? MapPoint(setup, kBorderPositions[index]) : FixedVec2{};
}

// Moves a grid coordinate L cells towards the inside, either way in the
// middle.
int32_t StepAway(int32_t value, int32_t cells, int32_t gridCells) {
    if (value < cells + 1)
        return value + cells;
    if (value > gridCells - cells + 1)
        return value - cells;
    return RandRange(0, 1) == 1 ? value + cells : value - cells;
}

// The nearest grid coordinate of a position, within 1..grid cells - 1.
int32_t NearestGridLine(FixedPos position, int32_t cell, int32_t gridCells) {
    // Rounds in float, then checks in fixed point whether the next line is nearer after all.
    // Position 2600 with cells of 1000 gives g = 3; below is -400 and above 1400, so 3 stands.
    // Position 300 gives 0, which the clamp lifts to 1.
    const float quotient = FixedPos::ToFloat(FixedPos::DivInt(position, cell));
    int32_t g = static_cast<int32_t>(std::floor(quotient + 0.5f));
    const FixedPos below = position - FixedPos::FromInt(g * cell);
    const FixedPos above = FixedPos::FromInt((g + 1) * cell) - position;
    if (below > above)
        ++g;
    return g < 1 ? 1 : (g > gridCells - 1 ? gridCells - 1 : g);
}

// With more than 100 rows the attacker starts in a corner; on a grid 7 wide these are 0, 6, 42 and
// 48. The draw is between the two corners next to the objective's own, leaving out that one and
// the one opposite: an objective high on x and low on z lies towards 6, so the attacker gets 0 or
// 48.
int32_t AttackerIndex(const SandboxSetup& setup, const FixedVec2& objective, int32_t gx,
                      int32_t gz) {
    const size_t rows = setup.store.rows.size();
    if (rows > 100) {
        const float half = static_cast<float>(setup.mapSize) * 0.5f;
        const int32_t r = RandRange(0, 1);
        const bool highX = FixedPos::GreaterOrEqualFloat(objective.x, half);
        const bool highZ = FixedPos::GreaterOrEqualFloat(objective.y, half);
        if (highX && highZ)
            return r == 1 ? 6 : 42;
        if (!highX && !highZ)
            return r == 1 ? 42 : 6;
        return r == 1 ? 0 : 48;
    }
    const int32_t cells = rows > 70 ? 4 : (rows > 40 ? 3 : 2);
    const int32_t x = StepAway(gx, cells, setup.gridCells);
    const int32_t z = StepAway(gz, cells, setup.gridCells);
    return x + z * setup.gridCells;
}

void ChooseIndexes(const SandboxSetup& setup, int32_t type, int32_t variant, FixedVec2& objective,
                   int32_t (&indexes)[2]) {
    if (type == 1 || type == 2) {
        AttackPlacement(setup, type, objective, indexes);
    } else if (type == 3) {
        // The two indexes are the two sides of one line, and the draw decides which army gets
        // which: variant 4 gives 8 and 9 in either order.
        const bool odd = QV.math.GetRand() % 2 == 1;
        indexes[0] = odd ? 2 * variant : 2 * variant + 1;
        indexes[1] = odd ? 2 * variant + 1 : 2 * variant;
    } else {
        indexes[0] = QV.math.GetRand() % 8;
        // Keeps the armies apart: the second stands at least three positions further round the
        // border when the size is above 2, otherwise at least two. Positions wrap at 8, so 6 with
        // an offset of 3 makes 9 and becomes 1.
        int32_t other =
            setup.size > 2 ? indexes[0] + 3 + RandRange(0, 2) : indexes[0] + 2 + RandRange(0, 4);
        indexes[1] = other >= 8 ? other - 8 : other;
    }
}

void NextPoint(int32_t type, int32_t index, FixedVec2& point, const SandboxSetup& setup,
               int32_t& skip) {
    if (type == 3)
        NextLinePlacement(index, point, setup, skip);
    else
        NextGridPlacement(index, point, setup, skip, type == 1 || type == 2);
}

// Yards that a command row stands ahead of its army's point.
int32_t LeadYards(const OobKey& key) {
    // The first zero level tells the rank: 50 yards for an army row, 35 for a corps, 20 for a
    // division. Brigades and rows below them stand on the point itself.
    if (key.levels[1] == 0)
        return 50;
    if (key.levels[2] == 0)
        return 35;
    return key.levels[3] == 0 ? 20 : 0;
}

FixedPos Lead(int32_t yards, const SandboxSetup& setup, float facing) {
    return FixedMul(FixedPos::FromInt(yards * setup.unitsPerYard), FixedPos::FromFloat(facing));
}

std::string PlacedRow(const std::string& row, const OobKey& key, float dirX, float dirZ,
                      const FixedVec2& at) {
    std::string text;
    FormatString(text, "%d,%d,%d,%d,%d,%d,", key.levels[0], key.levels[1], key.levels[2],
                 key.levels[3], key.levels[4], key.levels[5]);
    // Columns are rebuilt by position: the key fills 0 to 5, 6 to 13 are copied, and facing and
    // place become 14 to 17. A short row gets empty fields so that the later columns do not shift.
    const std::vector<std::string> fields = SplitRowFields(row);
    for (size_t f = 6; f < 14; ++f)
        text += (f < fields.size() ? fields[f] : std::string()) + ",";
    std::string place;
    FormatString(place, "%3.4f,%3.4f,%3.4f,%3.4f,", static_cast<double>(dirX),
                 static_cast<double>(dirZ), FixedPos::ToDouble(at.x), FixedPos::ToDouble(at.y));
    return text + place + RowTextAfter(row, 18);
}

} // namespace

FixedVec2 MapPoint(const SandboxSetup& setup, const MapFraction& fraction) {
    const float size = static_cast<float>(setup.mapSize);
    return {FixedPos::FromFloat(size * fraction.x), FixedPos::FromFloat(size * fraction.z)};
}

void NextGridPlacement(int32_t index, FixedVec2& point, const SandboxSetup& setup, int32_t& skip,
                       bool grid) {
    const FixedVec2 start = SpiralStart(index, setup, grid);
    const FixedPos cell = FixedPos::FromInt(setup.cellSize);
    SpiralWalk walk(setup, skip);
    bool searching = walk.Visit(start);
    // Called only to clear the flag the start may have set. The result is ignored because a start
    // on the map's edge is unusable while the first ring can still reach inside.
    walk.NextRing();
    for (int32_t ring = 1; searching; ++ring) {
        searching = WalkRing(walk, start, ring, cell);
        // NextRing must run after each full ring, as it also resets the flag. An empty ring alone
        // does not end the search: from a start off the map, a later ring may still reach it.
        if (searching && !walk.NextRing() && RingEnclosesMap(start, ring, cell, setup.mapSize))
            return;
    }
    point = walk.Found();
    skip = walk.Step();
}

void NextLinePlacement(int32_t index, FixedVec2& point, const SandboxSetup& setup, int32_t& skip) {
    if (setup.cellSize <= 0 || index < 0 || index >= 12)
        return;
    // A map of 80000 with cells of 10000 gives rows 6 points wide and 36 steps. Once skip reaches
    // that number, the point is left as it was.
    const int32_t width = setup.mapSize / setup.cellSize - 2;
    const int32_t steps = width * width;
    if (width <= 0 || skip >= steps)
        return;
    const FixedVec2 centre = MapPoint(setup, kLineCentres[index / 2]);
    const FixedPos cell = FixedPos::FromInt(setup.cellSize);
    const bool alongX = index <= 5;
    // Even indexes stand on the high side of a line along x but on the low side of a line along z.
    // The type 3 facings follow the same rule, so a change here must be made there too.
    const int32_t away = alongX ? (index % 2 == 1 ? -1 : 1) : (index % 2 == 0 ? -1 : 1);
    for (int32_t n = skip; n < steps; ++n) {
        FixedVec2 p = centre;
        FixedPos& across = alongX ? p.y : p.x;
        FixedPos& along = alongX ? p.x : p.y;
        // With a width of 6, n = 8 lies 8 / 6 + 1 = 2 cells from the line, and o = 2 puts it one
        // cell back along it. Offsets run 0, +1, -1, +2, -2, +3, filling each row from its centre.
        across += FixedPos::MulInt(cell, away * (n / width + 1));
        const int32_t o = n % width;
        if (o > 0) {
            const int32_t t = (o - 1) / 2 + 1;
            along += FixedPos::MulInt(cell, (o - 1) % 2 == 1 ? -t : t);
        }
        if (Usable(p, setup.mapSize)) {
            point = p;
            skip = n;
            return;
        }
    }
    skip = steps;
}

float PlacementFacingX(int32_t index, int32_t type) {
    switch (type) {
    case 3:
        if (index == 6 || index == 8 || index == 10)
            return 1.0f;
        return index == 7 || index == 9 || index == 11 ? -1.0f : 0.0f;
    case 4:
        return index >= 0 && index < 8 ? kBorderFacings[index].x : 0.0f;
    case 1:
    case 2:
        if (index == 0 || index == 42)
            return kDiagonal;
        if (index == 6 || index == 48)
            return -kDiagonal;
        // Indexes 14 to 34 are rows 2 to 4 of a grid 7 wide and face along x only: 16 is column 2
        // and gives 1, 17 is column 3 and gives -1.
        if (index >= 14 && index <= 34)
            return index % 7 < 3 ? 1.0f : -1.0f;
        return 0.0f;
    default:
        return 0.0f;
    }
}

float PlacementFacingZ(int32_t index, int32_t type) {
    switch (type) {
    case 3:
        if (index == 0 || index == 2 || index == 4)
            return -1.0f;
        return index == 1 || index == 3 || index == 5 ? 1.0f : 0.0f;
    case 4:
        return index >= 0 && index < 8 ? kBorderFacings[index].z : 0.0f;
    case 1:
    case 2:
        if (index == 0 || index == 6)
            return kDiagonal;
        if (index == 42 || index == 48)
            return -kDiagonal;
        // The corners are tested first because 0 and 6 would otherwise match here and lose their
        // diagonal facing.
        if (index <= 13)
            return 1.0f;
        return index >= 35 ? -1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void AttackPlacement(const SandboxSetup& setup, int32_t type, FixedVec2& objective,
                     int32_t (&indexes)[2]) {
    const int32_t cell = setup.cellSize;
    const int32_t gx = NearestGridLine(objective.x, cell, setup.gridCells);
    const int32_t gz = NearestGridLine(objective.y, cell, setup.gridCells);
    const int32_t defender = gx + gz * (setup.gridCells - 1);
    // The defender stands at the objective, so the objective moves to the defender's grid point
    // before the attacker is measured from it.
    objective = {FixedPos::FromInt(gx * cell), FixedPos::FromInt(gz * cell)};
    const int32_t attacker = AttackerIndex(setup, objective, gx, gz);
    // The type names the attacking army, so with type 2 the defender's index goes to army 1, the
    // first entry.
    indexes[0] = type == 1 ? attacker : defender;
    indexes[1] = type == 1 ? defender : attacker;
}

// The objective is a copy: moving it to a grid point for types 1 and 2 does not reach the caller.
void PlaceSandboxArmies(GameApp& app, SandboxSetup& setup, int32_t variant, FixedVec2 objective) {
    const int32_t type = app.sandBox;
    int32_t indexes[2] = {};
    ChooseIndexes(setup, type, variant, objective, indexes);
    FixedVec2 points[2];
    int32_t skips[2] = {};
    for (int a = 0; a < 2; ++a)
        NextPoint(type, indexes[a], points[a], setup, skips[a]);
    for (std::string& row : setup.store.rows) {
        const OobKey key = RowKey(row);
        const int a = key.levels[0] == 2 ? 1 : 0;
        const float dirX = PlacementFacingX(indexes[a], type);
        const float dirZ = PlacementFacingZ(indexes[a], type);
        const int32_t yards = LeadYards(key);
        const FixedVec2 at{points[a].x + Lead(yards, setup, dirX),
                           points[a].y + Lead(yards, setup, dirZ)};
        row = PlacedRow(row, key, dirX, dirZ, at);
        // A brigade row keeps the current point and only then moves its army on, so the rows after
        // it, up to and including the next brigade row, take the new point. Row order therefore
        // matters. When the search finds nothing more, the army's later rows share the last point.
        if (key.levels[1] != 0 && key.levels[2] != 0 && key.levels[3] != 0 && key.levels[4] == 0) {
            ++skips[a];
            NextPoint(type, indexes[a], points[a], setup, skips[a]);
        }
    }
}
