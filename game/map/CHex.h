// The AI tile grid: a coarse square grid over the battlefield on which units
// mark the ground they hold, with the questions placement, movement and the
// AI ask of it (may a unit stand or step here, a walkable path between two
// points, troops in the line of sight). One global instance per map.
#pragma once

#include "game/foundation/fixed/FixedPose.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Mark bits of an occupant slot.
enum HexMark : uint8_t {
    kMarkSide1 = 0x01,
    kMarkOtherSide = 0x02,
    kMarkBody = 0x04,
    kMarkFront = 0x08,
    kMarkDestination = 0x10,
    kMarkLyingDown = 0x20,
    kMarkArtillery = 0x40,
    kMarkCommander = 0x80,
};

inline constexpr int kHexSlots = 4;
inline constexpr int kUnitTiles = 30;

// All fields zero when the tile is free; the search fields are left by the
// last path search that touched the tile.
struct HexTile {
    int32_t index = 0;
    uint8_t marks[kHexSlots] = {};
    uint16_t occupants[kHexSlots] = {};
    int32_t h = 0;
    int32_t g = 0;
    HexTile* parent = nullptr;
    HexTile* neighbours[8] = {};
};

struct HexXY {
    int16_t x = 0;
    int16_t y = 0;
    friend bool operator==(HexXY a, HexXY b) = default;
};

// A unit's occupied tiles: entry 0 is its first tile; every further entry
// is the offset (entry0 - tile) of another tile, up to the first (0, 0).
using HexTileList = std::array<HexXY, kUnitTiles>;

// Mark bit of a side index: side 1, or any other side.
constexpr uint8_t SideMark(int32_t side) {
    return side == 1 ? kMarkSide1 : kMarkOtherSide;
}

class CHex {
public:
    // Tile size from the define "AITileSize"; the grid covers the map.
    CHex();
    ~CHex();
    CHex(const CHex&) = delete;
    CHex& operator=(const CHex&) = delete;

    // The tile size used for a defined size over a map extent: 512 for a
    // size below 1, raised so that no more than 4096 tiles make a side.
    static int32_t FittedTileSize(int32_t asked, int32_t extent);

    // x x side + y of the position's tile; 0 off the grid.
    int32_t TileIndexAt(FixedVec2 pos) const;
    // Null off the map.
    HexTile* TileAt(FixedVec2 pos, HexXY* outXY = nullptr);
    // Null outside the grid.
    HexTile* Tile(int32_t x, int32_t y);
    const HexTile* Tile(int32_t x, int32_t y) const;
    HexTile* TileOfIndex(int32_t index);
    FixedVec2 TileCentre(int32_t index) const;
    FixedVec2 TileCentre(HexXY xy) const;
    // The tile's box: least x, least y, greatest x, greatest y.
    void TileBox(int32_t index, FixedPos (&box)[4]) const;
    void ClearAll();

    // Marks the tile of the pose for the unit by its state code (13 and 14
    // reserve a destination), with the tiles ahead of it for some codes, and
    // records the tile in the unit's list (not for code 13).
    void StampUnit(int32_t id, int32_t army, int32_t code, const FixedPose& pose,
                   HexTileList& tiles, bool atDestination, bool isCommander, bool isArtillery);
    // Takes the unit off every tile of its list.
    void ClearUnit(int32_t id, const HexTileList& tiles);

    bool IsFrontTile(FixedVec2 pos) const;
    bool CanStandAt(FixedVec2 pos, int32_t id, int32_t side, const HexTileList& tiles) const;
    bool FootprintFree(HexXY at, int32_t id, int32_t side, const HexTileList& tiles) const;
    bool CanEnterFootprint(FixedVec2 pos, int32_t id, int32_t side, const HexTileList& tiles,
                           bool isCommander) const;
    bool IsCrowded(FixedVec2 pos, int32_t id, int32_t side, const HexTileList& tiles) const;
    // Moves the position to the centre of the nearest tile (in ring order,
    // up to nine rings out) where the unit's footprint is free.
    bool FindFreeSpotNear(FixedVec2& pos, int32_t id, int32_t side, const HexTileList& tiles) const;
    static bool FootprintsOverlap(const HexTileList& a, const HexTileList& b);
    // Whole units between the closest pair of tile centres of the lists.
    FixedPos ListDistance(const HexTileList& a, const HexTileList& b) const;

    // Way points over the tiles from one position to another round units the
    // mover may not enter; true when a path of at least one step was found,
    // the way points then replacing the list's contents.
    bool BuildPath(std::vector<FixedVec2>& waypoints, FixedVec2 from, FixedVec2 to, int32_t id,
                   int32_t side, bool isCommander, const HexTileList& tiles);
    // Whether the walk tile by tile from one position through the way points
    // to the goal enters only tiles the mover may enter.
    bool IsPathClear(FixedVec2 from, FixedVec2 to, std::vector<FixedVec2>& waypoints, int32_t id,
                     int32_t side, bool isCommander, const HexTileList& tiles) const;

    // Outlines the marked tiles in red (front), white (body) or blue
    // (reserved destination).
    void DebugDraw() const;

    // Whether the single tile may be entered by the unit; false off the grid.
    bool Enterable(int32_t x, int32_t y, int32_t id, int32_t side, bool isCommander) const;
    // Every tile of the list placed with entry 0 at (x, y) lies on the grid
    // and may be entered.
    bool Walkable(int32_t x, int32_t y, int32_t id, int32_t side, bool isCommander,
                  const HexTileList& tiles) const;

    std::vector<HexTile> tiles;
    int32_t tileCount = 0;
    int32_t tileSize = 512;
    int32_t side = 0;

private:
    struct Search;
    bool FreeFor(const HexTile& tile, int32_t id, int32_t side) const;
    bool Counts(const HexTile& tile, int32_t id, int32_t side) const;
    void Mark(HexTile& tile, int32_t id, int32_t army, uint8_t marks);
    void MarkFrontTiles(HexXY at, FixedVec2 facing, int32_t id, int32_t army);
    bool SearchStep(Search& search);
    void Relax(Search& search, HexTile& from, HexTile& next, int slot, int32_t cost);
    HexTile* PopBest(Search& search);
    void SmoothInto(const Search& search, std::vector<FixedVec2>& waypoints);
    bool StraightWalkClear(const Search& search, HexXY a, HexXY b) const;
    int32_t Heuristic(HexXY at, HexXY goal) const;
    HexXY XYOf(const HexTile& tile) const;

    // Path search state, kept between searches.
    std::unordered_map<int32_t, HexTile*> open_;
    std::unordered_map<int32_t, HexTile*> closed_;
    std::vector<HexTile*> heap_;
    bool heapDirty_ = false;
};

// The grid of the loaded map, or null.
extern CHex* TheHex;

// Calls f(x, y) for each tile of the list placed with entry 0 at (x, y);
// stops early when f answers false and returns that.
template <class F> bool ForEachListTile(const HexTileList& list, int32_t x, int32_t y, F f) {
    if (!f(x, y)) {
        return false;
    }
    for (size_t i = 1; i < list.size() && !(list[i] == HexXY{}); ++i) {
        if (!f(x - list[i].x, y - list[i].y)) {
            return false;
        }
    }
    return true;
}

inline bool TileListEmpty(const HexTileList& list) {
    return list[0] == HexXY{};
}
