// Feeds arbitrary bytes to the ground grayscale reader over a 1024-unit map
// with brushes 0 to 249 (fewer unknown ids keep the log short).
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundGrayscale.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapSize = 1024;
    if (TheMap.brushes.empty()) {
        TheMap.brushes.resize(kBrushCount);
        for (size_t id = 0; id < 250; ++id) {
            TheMap.brushes[id] = std::make_unique<MapBrush>();
        }
    }
    ReadGrayscaleImage(std::string(reinterpret_cast<const char*>(data), size));
    TheMap.cells.clear();
    return 0;
}
