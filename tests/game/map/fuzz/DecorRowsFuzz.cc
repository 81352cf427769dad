// Feeds arbitrary bytes to the decorations as SOUNDS rows (one a line, on a
// battle map and on a campaign map) and as one casfx.csv copy, then draws,
// settles and writes them: rows from mods must neither crash the readers nor
// leave an object outside the coarse grid.
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"
#include "game/map/SpriteTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

// Each input is used twice, with IsCampaignMap at 0 and then at 1, each time on a fresh MapDecor.
// Its lines go through ParseSoundsRow and then the same bytes through ReadCasualtyRows, so the
// drawing and writing that follow work on what both readers left. The sprite table, terrain grid
// and coarse cells are globals that SetUpMap builds for the first input and later inputs reuse.
bool LocalizeText(std::string&, bool, bool) {
    return false;
}

namespace {

void AddSprite(const std::string& key, int16_t variants, int32_t value, bool unitPack) {
    auto sprite = std::make_unique<GfxSprite>();
    sprite->key = key;
    sprite->flags = kSpriteLoaded;
    sprite->variants = variants;
    sprite->directions = 1;
    sprite->value = value;
    sprite->unitFrame = unitPack ? 0 : -1;
    SpriteTable[key] = std::move(sprite);
}

void SetUpMap() {
    // The filled table marks the setup as done, since the process runs many inputs over the same
    // globals.
    if (!SpriteTable.empty()) {
        return;
    }
    AddSprite("HOUSE", 1, 0, false);
    AddSprite("FIRE", 4, 30, false);
    AddSprite("FALLEN", 3, 10, true);
    AddSprite("SABRE", 0, 0, true);
    MapSize = 32768;
    CoarseGridSize = 2;
    InitTerrainGrid(8);
    BuildCoarseGrid(TheMap);
    for (CoarseCell& cell : TheMap.coarseCells) {
        cell.visible = 1;
    }
    // The corners at 40000 lie beyond the map's 32768 units, so the view reaches past its far
    // edges.
    TheMap.viewQuad[1] = FixedVec2::FromInts(0, 40000);
    TheMap.viewQuad[2] = FixedVec2::FromInts(40000, 40000);
    TheMap.viewQuad[3] = FixedVec2::FromInts(40000, 0);
}

void ParseRows(const std::string& text, MapDecor& decor) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto ms = std::make_unique<MapSprite>();
        std::unique_ptr<CampaignTown> town;
        // The town lives for one row only, while the sprite is kept whatever the row held, so
        // malformed rows are drawn as well.
        MapSprite::ParseSoundsRow(*ms, line, town);
        decor.soundSources.push_back(std::move(ms));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpMap();
    // The explicit size keeps zero bytes inside the text instead of ending it at the first one.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const int32_t campaign : {0, 1}) {
        IsCampaignMap = campaign;
        MapDecor decor;
        ParseRows(text, decor);
        CWMemFile file;
        // The extra byte keeps the request above zero for an empty input, as malloc(0) may return
        // null; Attach still gets the true size.
        auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
        std::memcpy(copy, data, size);
        file.Attach(copy, static_cast<uint32_t>(size), false);
        decor.ReadCasualtyRows(file);
        for (int frame = 0; frame < 4; ++frame) {
            decor.Draw(11);
        }
        if (FILE* sink = std::fopen("/dev/null", "w")) {
            WriteCasFxRows(sink, decor);
            std::fclose(sink);
        }
    }
    IsCampaignMap = 0;
    return 0;
}
