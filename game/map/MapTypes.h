// The records of the battlefield map: grid cells, terrain brushes and forts,
// fort firing lines, objective points and collision objects.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <string>
#include <vector>

struct GfxSprite;

// One cell of the terrain grid. Heights are whole world units; the sight
// cost reaches at most 10000.
struct MapCell {
    uint8_t brush = 0;
    int32_t coverHeight = 0;
    int16_t sightCost = 0;
    int32_t height = 0;
};

// Brush flags.
enum MapBrushFlags : uint8_t {
    kBrushSolidTrees = 0x01,   // vegetation objects are never see-through
    kBrushFixedSpacing = 0x02, // spacing kept from the density option
    kBrushNoStanding = 0x04,   // no unit may stand here
    kBrushRoad = 0x08,
    kBrushDetailLow = 0x10,
    kBrushDetailHigh = 0x20,
    kBrushFort = 0x40,
    kBrushWater = 0x80, // the built-in brush 25
};

inline constexpr int kBrushCount = 256;
inline constexpr int kWaterBrush = 25;
inline constexpr int kLowDetailBrush = 255;
inline constexpr int kBrushSprites = 6;
inline constexpr int kFortSlots = 6;
// Slots of a fort that are manned, damaged and give cover.
inline constexpr int kFortActiveSlots = 5;
inline constexpr int kGarrisonSize = 5;
// Spacing of a brush that plants nothing.
inline constexpr int32_t kNoSpacing = 999999;

// A terrain brush or a fort (flag 0x40).
struct MapBrush {
    int32_t id = 0;
    uint8_t flags = 0;
    std::string name;
    int32_t cover = 0;
    // Terrain brushes.
    FixedPos speedMod;
    int32_t spacing = 0;
    FixedPos sightCost;
    int32_t terrainValue = 0;
    int32_t blocksLowDetail = 0;
    std::string spriteNames[kBrushSprites];
    // Vegetation state of the cell pass.
    int32_t spriteCount = 0;
    GfxSprite* sprites[kBrushSprites] = {};
    int32_t nextPlant = 0;
    int32_t plantCount = 0;
    // Forts.
    FixedPos fortX;
    FixedPos fortY;
    // The FORTS row's third column, kept for its users.
    int32_t fortValue = 0;
    int32_t holdingSide = 0;
    int32_t garrisonMen = 0;
    // Sum of the firing lines' capacities; for a vegetation brush the number
    // of objects the scatter placed.
    int32_t capacity = 0;
    int32_t maxDamage = 0;
    // Indices into FortLines; -1 for none.
    int32_t fortLines[kFortSlots] = {};

    bool IsFort() const { return (flags & kBrushFort) != 0; }
    // The movement modifier; 0 for a fort.
    static FixedPos SpeedMod(const MapBrush& brush);
};

// One firing line of a fort.
struct FortLine {
    int32_t fortId = 0;
    int32_t capacity = 0;
    // Whole units from end1 to the second end point.
    int32_t length = 0;
    int32_t damage = 0;
    int32_t maxDamage = 0;
    FixedVec2 end1;
    // Unit vectors along the line and toward its third point.
    FixedVec2 dir;
    FixedVec2 facing;
    // Unit ids; -1 empty.
    int32_t garrison[kGarrisonSize] = {-1, -1, -1, -1, -1};
};

struct MapObjectivePt {
    FixedVec2 position;
    std::string name;
};

// Collision object flags.
enum CollisionFlags : int32_t {
    kObjBlocking = 0x01,
    kObjWalkablePolygon = 0x02,
    kObjWalkableCircle = 0x04,
    kObjFortWork = 0x40,
};

// A map object's outline; a circle keeps its centre, then (radius², 0).
struct CollisionObj {
    int32_t index = 0;
    int32_t fortIdx = 0;
    int32_t flags = 0;
    FixedPos height;
    std::vector<FixedVec2> poly;
};
