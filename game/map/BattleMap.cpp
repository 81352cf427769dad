/*
 * Defines the shared battlefield globals and two small brush lookups.
 */
#include "game/map/BattleMap.h"

BattleMap TheMap;
std::array<int32_t, kBrushCount> RoadTable = {};
std::vector<FortLine> FortLines;
std::vector<MapObjectivePt> MapObjectives;
std::vector<std::vector<std::vector<std::string>>> ReplacementRoster;
MessagePanelColours MessageColours;

// A fort counts as speed 0, whatever speedMod its brush holds.
FixedPos MapBrush::SpeedMod(const MapBrush& brush) {
    return brush.IsFort() ? FixedPos{} : brush.speedMod;
}

// An id in range can still give null.
MapBrush* BattleMap::Brush(int32_t id) const {
    if (id < 0 || id >= static_cast<int32_t>(brushes.size())) {
        return nullptr;
    }
    return brushes[static_cast<size_t>(id)].get();
}
