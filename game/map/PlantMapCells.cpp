/*
 * Walks the whole terrain grid once, brush state first and cells second. PrepareVegetation finds
 * each brush's sprites and its first planting turn; PassCell then sets a cell's height, may swap
 * its brush, records road points and plants. Planting counts are kept in the brush, so they run on
 * across cells in visiting order. The road index is built after the pass, and then either the road
 * check or the collision objects follow.
 */
#include "game/map/PlantMapCells.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/AiSmallOps.h"
#include "game/map/BattleMap.h"
#include "game/map/CollisionPolys.h"
#include "game/map/GfxSprite.h"
#include "game/map/GridPath.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapDecor.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int16_t kLargestSightCost = 10000;

bool HasVegetation(const MapBrush& brush) {
    return !brush.IsFort() && brush.sprites[0] != nullptr;
}

// Looks up the brush's sprites, kept without gaps so that a missing name is
// never picked, and starts its planting count when any was found.
void PrepareVegetation(MapBrush& brush) {
    // Cleared first so that no sprite pointer from an earlier pass survives.
    brush.spriteCount = 0;
    std::fill(std::begin(brush.sprites), std::end(brush.sprites), nullptr);
    for (const std::string& name : brush.spriteNames) {
        if (GfxSprite* sprite = FindSprite("Graphics\\Terrain\\", name, false)) {
            brush.sprites[brush.spriteCount++] = sprite;
        }
    }
    if (brush.spriteCount > 0) {
        brush.plantCount = 0;
        // Counted in cells of this brush, not in distance. With spacing 10 a random 25 gives 25 %
        // 21 + 10 = 14, so the brush's first object waits for its fifteenth cell.
        brush.nextPlant = QV.math.GetRand() % 21 + brush.spacing;
    }
}

// Handed to the road index as a callback, so it reads the fort's side, men and capacity at the
// moment of the call.
KdFortCell FortCellAt(int32_t x, int32_t y) {
    const MapBrush& brush = TerrainAtCell({x, y});
    return {brush.holdingSide, brush.garrisonMen, brush.capacity};
}

// Built-up ground without sprites stands in as brush 255 at low detail.
MapBrush* LowDetailSubstitute(MapCell& cell, MapBrush* brush) {
    if (OptionValue("objlevel") < 2 && brush->terrainValue != 0 && brush->cover != 0 &&
        brush->blocksLowDetail != 0 && brush->spriteNames[0].empty()) {
        // The change is written into the cell and lasts beyond this pass. Brush 255 may be absent,
        // which is why PassCell tests for null only afterwards.
        cell.brush = kLowDetailBrush;
        return TheMap.Brush(kLowDetailBrush);
    }
    return brush;
}

// Bits combine, so a road brush with cover 30 is both road and cover. Zero keeps the cell out of
// the road index.
uint8_t RoadKind(const MapBrush& brush) {
    uint8_t kind = 0;
    kind |= (brush.flags & kBrushRoad) ? kPointRoad : 0;
    kind |= (brush.flags & kBrushWater) ? kPointWater : 0;
    kind |= (brush.flags & kBrushFort) ? kPointFort : 0;
    kind |= brush.cover >= 30 ? kPointCover : 0;
    return kind;
}

// Clamped before the cast, so a large value ends at the int32 limit instead of wrapping.
int32_t WholeUnits(FixedPos value) {
    return static_cast<int32_t>(std::clamp<int64_t>(FixedPos::ToInt(value), INT32_MIN, INT32_MAX));
}

void SetCover(MapCell& cell, const MapBrush& brush) {
    if (brush.sightCost.raw <= 0) {
        cell.sightCost = 0;
        cell.coverHeight = 0;
        return;
    }
    // Doubled and then capped: 3 gives 6, while 7000 gives 10000 instead of 14000. The cap also
    // keeps the value within int16.
    const int64_t sight = 2 * FixedPos::ToInt(brush.sightCost);
    cell.sightCost = static_cast<int16_t>(std::min<int64_t>(sight, kLargestSightCost));
    cell.coverHeight = WholeUnits(FixedCeil(FixedPos::MulInt(UnitsPerYard, brush.terrainValue)));
    // A terrain value of 0 gives no height, so the sight cost, taken as yards, stands in for it.
    if (cell.coverHeight == 0) {
        cell.coverHeight = WholeUnits(FixedCeil(FixedMul(brush.sightCost, UnitsPerYard)));
    }
}

void Plant(MapBrush& brush, int32_t x, int32_t y) {
    if (brush.plantCount == brush.nextPlant) {
        ScatterBrushObject(y, x, brush);
        const int32_t s = brush.spacing;
        // Half the spacing plus a random part of up to the spacing: for spacing 10 and a random 7
        // the gap is 5 + 7 = 12. The 64-bit sums cannot overflow.
        const int64_t gap = s / 2 + QV.math.GetRand() % (int64_t{s} + 1);
        const int64_t next = int64_t{brush.plantCount} + gap;
        brush.nextPlant =
            gap == 0 || next > INT32_MAX ? brush.plantCount + 1 : static_cast<int32_t>(next);
    }
    ++brush.plantCount;
}

void PassCell(int32_t x, int32_t y, KdTree& roads) {
    MapCell& cell = TheMap.cells[static_cast<size_t>(x) * static_cast<size_t>(GridWidth) +
                                 static_cast<size_t>(y)];
    FixedPos height;
    GroundHeightAtXY(FixedPos::MulInt(GridCellSize, x), FixedPos::MulInt(GridCellSize, y), height,
                     TheMap);
    // Stored before the brush is looked up, so cells without a brush get a height too.
    cell.height = WholeUnits(height);
    MapBrush* brush = TheMap.Brush(cell.brush);
    if (brush) {
        brush = LowDetailSubstitute(cell, brush);
    }
    if (!brush) {
        return;
    }
    // Judged by the substitute brush when one was put in.
    if (const uint8_t kind = RoadKind(*brush)) {
        roads.points.push_back({x, y, kind});
    }
    if (HasVegetation(*brush)) {
        SetCover(cell, *brush);
        Plant(*brush, x, y);
    }
}

} // namespace

void PlantMapCells() {
    App.ShowLoadingText("#{IDS_Buying_Shrubbery}", 0);
    TheMap.roadPoints = std::make_unique<KdTree>();
    KdTree& roads = *TheMap.roadPoints;
    roads.terrainAtCell = FortCellAt;
    for (const auto& brush : TheMap.brushes) {
        // Brushes without a first sprite name or with spacing below 1 are not prepared, so their
        // planting state stays as it was.
        if (brush && !brush->spriteNames[0].empty() && brush->spacing >= 1) {
            PrepareVegetation(*brush);
        }
    }
    App.ShowLoadingText("#{IDS_Planting_Shrubbery}", 0);
    const auto cellCount = static_cast<int64_t>(GridWidth) * GridWidth;
    // PassCell indexes the cells without a check of its own; a grid whose size does not match is
    // left out entirely.
    if (GridWidth > 0 && static_cast<int64_t>(TheMap.cells.size()) == cellCount) {
        for (int32_t x = 0; x < GridWidth; ++x) {
            for (int32_t y = 0; y < GridWidth; ++y) {
                PassCell(x, y, roads);
            }
        }
    }
    if (!roads.points.empty()) {
        roads.Build();
    }
    // A path check run ends here with its result as the exit code, before the collision objects
    // are built.
    if (App.pathCheck) {
        App.exitCode = CheckRoadPaths();
        App.quitRequested = true;
        return;
    }
    BuildCollisionPolys();
    Log("Total Collision Objs:%zu\n", TheMap.collisionObjs.size());
}
