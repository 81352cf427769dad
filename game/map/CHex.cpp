/*
 * Keeps a square grid over the map in which each tile holds a few unit ids with mark bits saying
 * how the unit uses it. StampUnit writes a unit's marks and records its tiles in the unit's own
 * tile list; ClearUnit walks that list to take the unit out again. The other queries lay the
 * list's shape over a place and ask whether the unit could stand, enter or is crowded there. The
 * constructor reads MapSize and the AITileSize define, so both must be known before a grid is
 * built.
 */
#include "game/map/CHex.h"

#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/AiSmallOps.h"

#include <algorithm>
#include <cstdlib>

// The grid built last, or null once that one is destroyed.
CHex* TheHex = nullptr;

namespace {

constexpr int32_t kDefaultTileSize = 512;
constexpr int32_t kLargestSide = 4096;
constexpr int kFrontSteps = 3;
constexpr int kRings = 9;

int32_t Whole(FixedPos v) {
    return static_cast<int32_t>(FixedPos::ToInt(v));
}

// Slot value 0 means free, so id 0 matches nothing. Ids are stored in 16 bits and must fit them.
bool HasOccupant(const HexTile& tile, int32_t id) {
    return std::any_of(std::begin(tile.occupants), std::end(tile.occupants),
                       [id](uint16_t o) { return o != 0 && o == id; });
}

bool AnyMarks(const HexTile& tile) {
    return std::any_of(std::begin(tile.marks), std::end(tile.marks),
                       [](uint8_t m) { return m != 0; });
}

// Marks of the tile the unit stands on by its state code; false when the
// code stamps nothing at all.
bool CodeMarks(int32_t code, bool atDestination, bool isCommander, bool isArtillery,
               uint8_t& marks) {
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 11:
        marks = kMarkBody;
        break;
    case 6:
    case 7:
        marks = kMarkBody | kMarkFront;
        break;
    case 8:
        marks = kMarkBody | kMarkLyingDown;
        break;
    case 10:
    case 12:
        return false;
    case 13:
    case 14:
        marks = kMarkDestination;
        break;
    default:
        // Code 5 and codes outside the list count as standing on the tile only at the destination.
        // A commander with code 5 leaves no mark.
        if (isCommander && code == 5) {
            return false;
        }
        marks = atDestination ? kMarkBody : 0;
        break;
    }
    // The kind bits are added even when marks is still 0, so artillery with code 5 on its way
    // stamps a bare artillery mark, while a plain unit stamps nothing.
    if (code >= 1 && code <= 14) {
        marks |= (isCommander ? kMarkCommander : 0) | (isArtillery ? kMarkArtillery : 0);
    }
    return true;
}

// Code 7 is absent on purpose of this list: CodeMarks gives it the front mark on its own tile, but
// no tiles ahead are marked.
bool MarksFrontTiles(int32_t code) {
    return code == 2 || code == 3 || code == 4 || code == 6 || code == 9 || code == 11;
}

// Adds the tile to the unit's list unless it is there.
void RecordTile(HexTileList& list, HexXY at) {
    // The first tile is stored as it is and the others as offsets, first minus tile: after (10,
    // 10) the tile (9, 10) is stored as (1, 0).
    if (TileListEmpty(list)) {
        list[0] = at;
        return;
    }
    const HexXY offset{static_cast<int16_t>(list[0].x - at.x),
                       static_cast<int16_t>(list[0].y - at.y)};
    // A zero offset is the first tile itself. It must not be stored, because zero marks an unused
    // entry.
    if (offset == HexXY{}) {
        return;
    }
    // Entries fill from the front, so the first zero ends the search. When the list is full the
    // tile is left out.
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i] == offset) {
            return;
        }
        if (list[i] == HexXY{}) {
            list[i] = offset;
            return;
        }
    }
}

} // namespace

// Picks a tile size that gives at most 4096 tiles a side, counting a partly filled last tile. For
// an extent of 5000000 and size 512 there would be 9766 tiles, so the size becomes 1220 + 1 =
// 1221, which gives 4096.
int32_t CHex::FittedTileSize(int32_t asked, int32_t extent) {
    const int32_t size = asked < 1 ? kDefaultTileSize : asked;
    if (extent / size < kLargestSide || (extent / size == kLargestSide && extent % size == 0)) {
        return size;
    }
    const int32_t fitted = extent / kLargestSide + (extent % kLargestSide ? 1 : 0);
    Log("AI tile size %d gives over %d tiles a side; %d used", asked, kLargestSide, fitted);
    return fitted;
}

CHex::CHex() {
    const int32_t extent = std::max(MapSize, 0);
    tileSize = FittedTileSize(GetDefineInt("AITileSize", kDefaultTileSize, "Defines"), extent);
    // Rounded up so that a remainder at the map's far edge gets a tile as well. An extent of 0
    // leaves the grid without tiles.
    side = extent / tileSize + (extent % tileSize ? 1 : 0);
    tileCount = side * side;
    tiles.assign(static_cast<size_t>(tileCount), HexTile{});
    TheHex = this;
}

CHex::~CHex() {
    // A newer grid may already have taken over TheHex, and destroying the old one must not reset
    // it.
    if (TheHex == this) {
        TheHex = nullptr;
    }
}

// Tiles are stored column by column: with 100 tiles a side, tile (3, 7) has the index 307. A point
// off the grid gives 0, the same as tile (0, 0), so use TileAt where the difference matters.
int32_t CHex::TileIndexAt(FixedVec2 pos) const {
    const int32_t x = Whole(FixedPos::DivInt(pos.x, tileSize));
    const int32_t y = Whole(FixedPos::DivInt(pos.y, tileSize));
    if (x < 0 || y < 0 || x >= side || y >= side) {
        return 0;
    }
    return x * side + y;
}

// Null off the map; outXY is written just when a tile is found.
HexTile* CHex::TileAt(FixedVec2 pos, HexXY* outXY) {
    if (!IsPointOnMap(pos)) {
        return nullptr;
    }
    const int32_t x = Whole(FixedPos::DivInt(pos.x, tileSize));
    const int32_t y = Whole(FixedPos::DivInt(pos.y, tileSize));
    HexTile* tile = Tile(x, y);
    if (tile && outXY) {
        *outXY = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    return tile;
}

// Shares the bounds check of the const version; the cast is sound because this grid is not const
// here.
HexTile* CHex::Tile(int32_t x, int32_t y) {
    return const_cast<HexTile*>(static_cast<const CHex*>(this)->Tile(x, y));
}

const HexTile* CHex::Tile(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= side || y >= side) {
        return nullptr;
    }
    return &tiles[static_cast<size_t>(x * side + y)];
}

HexTile* CHex::TileOfIndex(int32_t index) {
    return index >= 0 && index < tileCount ? &tiles[static_cast<size_t>(index)] : nullptr;
}

// Does not check the coordinates. With tile size 512, tile (3, 7) has its centre at (1792, 3840).
FixedVec2 CHex::TileCentre(HexXY xy) const {
    const FixedPos half = FixedPos::DivInt(FixedPos::FromInt(tileSize), 2);
    return {FixedPos::FromInt(xy.x * tileSize) + half, FixedPos::FromInt(xy.y * tileSize) + half};
}

FixedVec2 CHex::TileCentre(int32_t index) const {
    return side > 0 ? TileCentre(HexXY{static_cast<int16_t>(index / side),
                                       static_cast<int16_t>(index % side)})
                    : FixedVec2{};
}

// Low x, low y, high x, high y. With 100 tiles a side of size 512, index 307 gives 1536, 3584,
// 2048 and 4096. The high edges are where the next tiles begin.
void CHex::TileBox(int32_t index, FixedPos (&box)[4]) const {
    const int32_t x = side > 0 ? index / side : 0;
    const int32_t y = side > 0 ? index % side : 0;
    box[0] = FixedPos::FromInt(x * tileSize);
    box[1] = FixedPos::FromInt(y * tileSize);
    box[2] = FixedPos::FromInt((x + 1) * tileSize);
    box[3] = FixedPos::FromInt((y + 1) * tileSize);
}

// Takes every unit off the grid; the tile lists held by the units are not touched.
void CHex::ClearAll() {
    std::fill(tiles.begin(), tiles.end(), HexTile{});
}

void CHex::Mark(HexTile& tile, int32_t id, int32_t army, uint8_t marks) {
    for (int i = 0; i < kHexSlots; ++i) {
        // Occupied slots are kept without gaps, so a unit's own slot is met before a free one and
        // the unit does not get a second. New marks add to the old ones. If other units hold every
        // slot, the mark is dropped.
        if (tile.occupants[i] == 0 || tile.occupants[i] == id) {
            tile.occupants[i] = static_cast<uint16_t>(id);
            tile.marks[i] |= static_cast<uint8_t>(marks | SideMark(army));
            return;
        }
    }
}

void CHex::MarkFrontTiles(HexXY at, FixedVec2 facing, int32_t id, int32_t army) {
    // Works in tile units, so each step adds the facing once: from (10, 10) facing (0, -1) it
    // marks (10, 9), (10, 8) and (10, 7). Steps off the grid are skipped, and these tiles do not
    // enter the unit's list.
    FixedVec2 p = FixedVec2::FromInts(at.x, at.y);
    for (int k = 0; k < kFrontSteps; ++k) {
        p = p + facing;
        if (HexTile* tile = Tile(Whole(p.x), Whole(p.y))) {
            Mark(*tile, id, army, kMarkFront);
        }
    }
}

void CHex::StampUnit(int32_t id, int32_t army, int32_t code, const FixedPose& pose,
                     HexTileList& list, bool atDestination, bool isCommander, bool isArtillery) {
    HexXY at;
    HexTile* tile = TileAt(pose.position, &at);
    if (!tile) {
        return;
    }
    // Code 13 marks a place the unit is not standing on, so it stays out of the list. For other
    // codes the tile is recorded before the marks are decided, so codes that stamp nothing still
    // record it.
    if (code != 13) {
        RecordTile(list, at);
    }
    uint8_t marks = 0;
    if (!CodeMarks(code, atDestination, isCommander, isArtillery, marks)) {
        return;
    }
    if (marks != 0) {
        Mark(*tile, id, army, marks);
    }
    if (MarksFrontTiles(code)) {
        MarkFrontTiles(at, pose.facing, id, army);
    }
    // Lays the shape of the unit's list around the marked tile, so the whole footprint is claimed
    // as destination. The tile itself was marked above and is passed over.
    if (code == 13) {
        ForEachListTile(list, at.x, at.y, [&](int32_t x, int32_t y) {
            HexTile* other = Tile(x, y);
            if (other && other != tile) {
                Mark(*other, id, army, marks);
            }
            return true;
        });
    }
}

void CHex::ClearUnit(int32_t id, const HexTileList& list) {
    if (TileListEmpty(list)) {
        return;
    }
    ForEachListTile(list, list[0].x, list[0].y, [&](int32_t x, int32_t y) {
        HexTile* tile = Tile(x, y);
        // Also guards the search below, which would run past the slots if the id were not there.
        if (!tile || !HasOccupant(*tile, id)) {
            return true;
        }
        // A sole occupant allows the whole tile to be reset.
        if (tile->occupants[0] == id && tile->occupants[1] == 0) {
            *tile = HexTile{};
            return true;
        }
        int at = 0;
        while (tile->occupants[at] != id) {
            ++at;
        }
        // Closes the gap, moving ids and marks together: 5, 7, 9 without 7 becomes 5, 9 and a free
        // slot. Mark relies on this packing. The slot freed at the end must be zeroed, or the last
        // unit would appear twice.
        for (; at + 1 < kHexSlots; ++at) {
            tile->occupants[at] = tile->occupants[at + 1];
            tile->marks[at] = tile->marks[at + 1];
        }
        tile->occupants[kHexSlots - 1] = 0;
        tile->marks[kHexSlots - 1] = 0;
        return true;
    });
}

// True for a front mark of either side, including the unit's own.
bool CHex::IsFrontTile(FixedVec2 pos) const {
    HexXY at;
    const HexTile* tile = const_cast<CHex*>(this)->TileAt(pos, &at);
    if (!tile) {
        return false;
    }
    uint8_t all = 0;
    for (const uint8_t m : tile->marks) {
        all |= m;
    }
    return (all & kMarkFront) != 0;
}

bool CHex::FreeFor(const HexTile& tile, int32_t id, int32_t side) const {
    const uint8_t own = SideMark(side);
    const uint8_t other = own == kMarkSide1 ? kMarkOtherSide : kMarkSide1;
    for (int i = 0; i < kHexSlots; ++i) {
        if (tile.occupants[i] == 0) {
            continue;
        }
        const uint8_t m = tile.marks[i];
        // An enemy body blocks the tile; enemy front or destination marks alone do not.
        if ((m & kMarkBody) && (m & other)) {
            return false;
        }
        // The first slot of the own side met settles the answer. It blocks with a body, front or
        // destination mark, unless the asking unit already has a slot on this tile.
        if (m & own) {
            return !(m & (kMarkBody | kMarkFront | kMarkDestination)) || HasOccupant(tile, id);
        }
    }
    return true;
}

// A footprint reaching beyond the grid is not free, as the walk ends with false at the first tile
// that fails.
bool CHex::FootprintFree(HexXY at, int32_t id, int32_t side, const HexTileList& list) const {
    return ForEachListTile(list, at.x, at.y, [&](int32_t x, int32_t y) {
        const HexTile* tile = Tile(x, y);
        return tile && FreeFor(*tile, id, side);
    });
}

bool CHex::CanStandAt(FixedVec2 pos, int32_t id, int32_t side, const HexTileList& list) const {
    HexXY at;
    return InPlayArea(pos) && const_cast<CHex*>(this)->TileAt(pos, &at) &&
           FootprintFree(at, id, side, list);
}

bool CHex::Enterable(int32_t x, int32_t y, int32_t id, int32_t side, bool isCommander) const {
    const HexTile* tile = Tile(x, y);
    if (!tile) {
        return false;
    }
    // A unit may always stay on or return to a tile where it has a slot.
    if (!AnyMarks(*tile) || HasOccupant(*tile, id)) {
        return true;
    }
    const uint8_t own = SideMark(side);
    for (int i = 0; i < kHexSlots; ++i) {
        const uint8_t m = tile->marks[i];
        // Front marks of either side stop a commander, while other units may walk through them.
        if (isCommander && (m & kMarkFront)) {
            return false;
        }
    }
    for (int i = 0; i < kHexSlots; ++i) {
        const uint8_t m = tile->marks[i];
        // Bodies alone decide from here on, and commanders' bodies block nobody.
        if (tile->occupants[i] == 0 || (m & kMarkCommander) || !(m & kMarkBody)) {
            continue;
        }
        const bool ownSide = (m & own) != 0;
        // An enemy body stops commanders but not other units. A friendly body does the reverse,
        // except that artillery lets its own side through.
        if (!ownSide && isCommander) {
            return false;
        }
        if (ownSide && !isCommander && !(m & kMarkArtillery)) {
            return false;
        }
    }
    return true;
}

bool CHex::Walkable(int32_t x, int32_t y, int32_t id, int32_t side, bool isCommander,
                    const HexTileList& list) const {
    return ForEachListTile(list, x, y, [&](int32_t tx, int32_t ty) {
        return Enterable(tx, ty, id, side, isCommander);
    });
}

bool CHex::CanEnterFootprint(FixedVec2 pos, int32_t id, int32_t side, const HexTileList& list,
                             bool isCommander) const {
    HexXY at;
    if (!InPlayArea(pos) || !const_cast<CHex*>(this)->TileAt(pos, &at)) {
        return false;
    }
    return Walkable(at.x, at.y, id, side, isCommander, list);
}

// Tells whether a tile adds to the crowding: it must hold friends alone, none of the others with a
// body or front mark, and at least one of lower id that is neither a commander nor marking a
// destination.
bool CHex::Counts(const HexTile& tile, int32_t id, int32_t side) const {
    if (!AnyMarks(tile)) {
        return false;
    }
    const uint8_t own = SideMark(side);
    bool lowerFriend = false;
    for (int i = 0; i < kHexSlots; ++i) {
        const uint8_t m = tile.marks[i];
        const uint16_t who = tile.occupants[i];
        if (who == 0) {
            continue;
        }
        if (!(m & own)) {
            return false;
        }
        if (who == id) {
            continue;
        }
        if (m & (kMarkBody | kMarkFront)) {
            return false;
        }
        // Comparing ids makes the answer one-sided: where units 12 and 30 share a tile, it can
        // count for 30 but not for 12.
        lowerFriend |= !(m & (kMarkDestination | kMarkCommander)) && who < id;
    }
    return lowerFriend;
}

bool CHex::IsCrowded(FixedVec2 pos, int32_t id, int32_t side, const HexTileList& list) const {
    HexXY at;
    if (!InPlayArea(pos) || !const_cast<CHex*>(this)->TileAt(pos, &at)) {
        return false;
    }
    int counted = 0;
    ForEachListTile(list, at.x, at.y, [&](int32_t x, int32_t y) {
        const HexTile* tile = Tile(x, y);
        if (!tile) {
            // Leaving the grid ends the walk, but the tiles counted so far still stand.
            return false;
        }
        counted += Counts(*tile, id, side) ? 1 : 0;
        return true;
    });
    // Crowded from the fourth counted tile on.
    return counted > 3;
}

// Searches square rings of tiles outwards, up to 9 tiles away, and moves pos to the centre of the
// first tile where the footprint fits. The starting tile itself is not tried, and pos stays
// unchanged on failure.
bool CHex::FindFreeSpotNear(FixedVec2& pos, int32_t id, int32_t side,
                            const HexTileList& list) const {
    HexXY at;
    if (!InPlayArea(pos) || !const_cast<CHex*>(this)->TileAt(pos, &at)) {
        return false;
    }
    auto tryTile = [&](int32_t x, int32_t y) {
        // Checked before the narrowing to 16 bits, as rings near the edge reach outside the grid.
        if (!Tile(x, y)) {
            return false;
        }
        const HexXY xy{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        if (!FootprintFree(xy, id, side, list)) {
            return false;
        }
        pos = TileCentre(xy);
        return true;
    };
    for (int32_t r = 1; r <= kRings; ++r) {
        // The top and bottom rows include the corners and the side columns below leave them out,
        // so no tile is tried twice: ring 1 has 6 + 2 = 8 tiles.
        for (int32_t x = at.x - r; x <= at.x + r; ++x) {
            if (tryTile(x, at.y + r) || tryTile(x, at.y - r)) {
                return true;
            }
        }
        for (int32_t y = at.y - r + 1; y <= at.y + r - 1; ++y) {
            if (tryTile(at.x + r, y) || tryTile(at.x - r, y)) {
                return true;
            }
        }
    }
    return false;
}

bool CHex::FootprintsOverlap(const HexTileList& a, const HexTileList& b) {
    if (TileListEmpty(a) || TileListEmpty(b)) {
        return false;
    }
    // Each callback returns false to stop. A shared tile ends the inner walk with false, which
    // ends the outer one too, so the result is negated.
    return !ForEachListTile(a, a[0].x, a[0].y, [&](int32_t ax, int32_t ay) {
        return ForEachListTile(b, b[0].x, b[0].y,
                               [&](int32_t bx, int32_t by) { return ax != bx || ay != by; });
    });
}

// Distance between the closest tile centres of two footprints: 0 when they share a tile, 1024 when
// the nearest are two tiles of 512 apart in a straight line. It compares each pair, so the cost
// grows with the product of the list lengths.
FixedPos CHex::ListDistance(const HexTileList& a, const HexTileList& b) const {
    FixedPos best = FixedMax;
    ForEachListTile(a, a[0].x, a[0].y, [&](int32_t ax, int32_t ay) {
        const FixedVec2 pa = TileCentre(HexXY{static_cast<int16_t>(ax), static_cast<int16_t>(ay)});
        ForEachListTile(b, b[0].x, b[0].y, [&](int32_t bx, int32_t by) {
            const FixedVec2 pb =
                TileCentre(HexXY{static_cast<int16_t>(bx), static_cast<int16_t>(by)});
            best = std::min(best, FixedVec2::DistanceSq(pa, pb));
            return true;
        });
        return true;
    });
    // One root at the end is enough, since squares order the same way as distances.
    return FixedSqrt(best);
}
