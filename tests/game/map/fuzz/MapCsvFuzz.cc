// Feeds arbitrary bytes to the map definition reader as one copy of the map
// CSV, then lays out the roads.
#include "game/map/BattleMap.h"
#include "game/map/MapDefinition.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CWMemFile file;
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), false);
    TheMap.brushes.clear();
    TheMap.brushes.resize(kBrushCount);
    MapSectionRows rows;
    ReadMapCopy(file, rows);
    ApplyMapRows(rows);
    ApplyMapLayout();
    TheMap.brushes.clear();
    FortLines.clear();
    MapObjectives.clear();
    return 0;
}
