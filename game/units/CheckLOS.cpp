/*
 * Decides whether friendly troops hide a target by walking the viewer's footprint tile by tile
 * toward it. IsBlocked picks the settings, draws a sight line between the two first tiles and
 * fills the public fields of a SightWalk, which must be done before the first step. At each step
 * the walk lays the footprint over the sample point, judges the tiles under it and adds to its
 * running counts. Those counts can end the walk early, and their ratio gives the answer at the
 * end.
 */
#include "game/units/CheckLOS.h"

#include "engine/core/CBench.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/units/UnitList.h"

#include <unordered_map>

namespace {

// The brace lists in SettingsFor fill these in order. With thresholdStep -1 no step blocks at
// once, as steps count from 0; with 3, steps 0, 1 and 2 do.
struct Settings {
    int32_t eyeYards = 4;
    int32_t thresholdStep = -1;
    int32_t ratio = 7;
};

Settings SettingsFor(bool targetInRange, bool viewerIsArtillery) {
    // Range is tested first, so artillery with a target in range gets the stricter ratio of 20,
    // not 7.
    if (targetInRange) {
        return {0, 3, 20};
    }
    if (viewerIsArtillery) {
        return {0, 3, 7};
    }
    return {};
}

FixedPos Yards(int32_t yards) {
    return FixedPos::MulInt(UnitsPerYard, yards);
}

FixedPos SightGround(FixedVec2 at) {
    FixedPos height;
    return LosGroundHeightAt(TheMap, height, at);
}

class SightWalk {
public:
    SightWalk(const CHex& grid, const HexTileList& viewer, int32_t viewerId, int32_t targetId,
              int32_t army, bool widened)
        : grid_(grid), viewer_(viewer), viewerId_(viewerId), targetId_(targetId),
          sideMark_(SideMark(army)), widened_(widened) {}

    // Sight line at the sample: from the eye, rising by slope per unit.
    FixedPos eye;
    FixedPos slope;
    FixedVec2 from;
    int32_t thresholdStep = -1;
    // Counts tile visits, not different tiles: a tile under the footprint at three steps adds
    // three.
    int32_t counted = 0;
    int32_t blocked = 0;
    bool overFriends = false;

    // True when the view is blocked at once.
    bool VisitStep(int32_t k, FixedVec2 sample) {
        // Puts the viewer's footprint on the tile under the sample. Returning false from the
        // lambda ends the pass over the footprint, which happens when a tile blocks at once.
        const auto sx =
            static_cast<int32_t>(FixedPos::ToInt(FixedPos::DivInt(sample.x, grid_.tileSize)));
        const auto sy =
            static_cast<int32_t>(FixedPos::ToInt(FixedPos::DivInt(sample.y, grid_.tileSize)));
        bool atOnce = false;
        ForEachListTile(viewer_, sx, sy, [&](int32_t x, int32_t y) {
            // Counted before the lookup, so tiles off the grid still weigh against the blocked
            // share.
            ++counted;
            const HexTile* tile = grid_.Tile(x, y);
            if (!tile) {
                return true;
            }
            const int32_t index = x * grid_.side + y;
            // The first verdict on a tile stands for the rest of the walk. Later visits add to the
            // counts again but do not test the occupants against the line at the new sample.
            const auto seen = visited_.find(index);
            if (seen != visited_.end()) {
                blocked += seen->second ? 1 : 0;
                return true;
            }
            const int verdict = Occupants(*tile, k, sample);
            atOnce = verdict < 0;
            visited_[index] = verdict > 0;
            blocked += verdict > 0 ? 1 : 0;
            return !atOnce;
        });
        return atOnce;
    }

private:
    // -1 blocked at once, 1 the tile blocks, 0 it does not.
    int Occupants(const HexTile& tile, int32_t k, FixedVec2 sample) {
        const bool holdsViewer = HoldsViewer(tile);
        // The first occupant to pass the filters settles the tile; those in later slots are not
        // looked at.
        for (int i = 0; i < kHexSlots; ++i) {
            const uint16_t who = tile.occupants[i];
            const uint8_t m = tile.marks[i];
            if (who == 0 || who == viewerId_ || who == targetId_) {
                continue;
            }
            if (((m & kMarkLyingDown) && !widened_) || !(m & kMarkBody) || !(m & sideMark_)) {
                continue;
            }
            // Asked only on a tile the viewer also stands in, where the step number cannot tell
            // who is in front.
            if (holdsViewer && TheUnitList.IsThirdNearer(targetId_, viewerId_, who)) {
                continue;
            }
            if (k < thresholdStep) {
                return -1;
            }
            // Troops reach 8 yards above their ground. With the eye at 4 yards, a slope of 0.1 and
            // ground at 0, the line is at 8 yards after 40 yards and the tile blocks; after 100
            // yards it is at 14 and the view passes over.
            const FixedPos line = eye + FixedMul(slope, FixedVec2::Distance(from, sample));
            if (Yards(8) + SightGround(sample) >= line) {
                return 1;
            }
            overFriends = true;
            return 0;
        }
        return 0;
    }

    bool HoldsViewer(const HexTile& tile) const {
        for (const uint16_t who : tile.occupants) {
            if (who != 0 && who == viewerId_) {
                return true;
            }
        }
        return false;
    }

    // Both are references, so the grid and the viewer's list must outlive the walk.
    const CHex& grid_;
    const HexTileList& viewer_;
    int32_t viewerId_;
    int32_t targetId_;
    uint8_t sideMark_;
    // The range or artillery settings apply: men lying down count too.
    bool widened_;
    std::unordered_map<int32_t, bool> visited_;
};

} // namespace

namespace CheckLOS {

bool IsBlocked(const HexTileList& viewerTiles, const HexTileList& targetTiles, int32_t viewerId,
               int32_t targetId, int32_t viewerArmy, bool& overFriends, bool targetInRange,
               bool viewerIsArtillery) {
    CBench bench("CheckLOS,IsBlocked");
    overFriends = false;
    const CHex* grid = TheHex;
    if (!grid || TileListEmpty(viewerTiles) || TileListEmpty(targetTiles)) {
        return false;
    }
    const Settings settings = SettingsFor(targetInRange, viewerIsArtillery);
    SightWalk walk(*grid, viewerTiles, viewerId, targetId, viewerArmy,
                   targetInRange || viewerIsArtillery);
    walk.from = grid->TileCentre(viewerTiles[0]);
    const FixedVec2 to = grid->TileCentre(targetTiles[0]);
    walk.eye = Yards(settings.eyeYards) + SightGround(walk.from);
    const FixedPos top = Yards(4) + SightGround(to);
    const FixedPos distance = FixedVec2::Distance(walk.from, to);
    // Two units on the same first tile have no distance to divide by; the line is then level.
    walk.slope = distance.raw == 0 ? FixedPos{} : FixedDiv(top - walk.eye, distance);
    walk.thresholdStep = settings.thresholdStep;
    FixedVec2 direction = to - walk.from;
    FixedVec2::Normalize(direction);
    const FixedPos tileYards = FixedDiv(FixedPos::FromInt(grid->tileSize), UnitsPerYard);
    const FixedPos tilesApart = FixedDiv(FixedDiv(distance, UnitsPerYard), tileYards);
    // Half a tile is taken off the length. Units on the same first tile get no steps at all, so
    // nothing is counted and the view is open.
    const int64_t steps = FixedPos::ToInt(tilesApart - FixedPos::DivInt(FixedPos::FromInt(1), 2));
    const FixedVec2 stride = FixedVec2::Scaled(direction, FixedPos::FromInt(grid->tileSize));
    FixedVec2 sample = walk.from;
    bool result = false;
    for (int32_t k = 0; k < steps && !result; ++k) {
        if (walk.VisitStep(k, sample)) {
            result = true;
        } else if (walk.counted > 3 && walk.blocked * 2 >= walk.counted) {
            // Stops early once at least half of four or more visits are blocked, for example 2 of
            // 4.
            result = true;
        }
        sample = sample + stride;
    }
    // The comparison is strict. With ratio 7, one blocked visit in 6 closes the view but one in 7
    // does not; with ratio 20 the same holds for 19 and 20.
    result = result || settings.ratio * walk.blocked > walk.counted;
    overFriends = walk.overFriends;
    return result;
}

} // namespace CheckLOS
