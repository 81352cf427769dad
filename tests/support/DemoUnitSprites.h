// The figure sprites of the demo content's unitpack.csv as loaded unit
// sprites without pictures (their directions, frames, frame time and fire
// frame as the rows give them), for tests that build units from the demo
// tables without a device to load the packed sheets on. FreeGraphics drops
// them.
#pragma once

#include "game/map/GfxSprite.h"
#include "game/map/RuleTableFiles.h"

#include <fstream>
#include <memory>
#include <string>

inline void RegisterDemoUnitSprites() {
    std::ifstream in(VUX_FIXTURES_DIR "/../../content/Base/Logistics/unitpack.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ',')
            continue;
        auto sprite = std::make_unique<GfxSprite>();
        sprite->key = TakeKeyField(line);
        sprite->file = TakeTextField(line);
        sprite->baseFrame = static_cast<int16_t>(TakeIntField(line) - 1);
        TakeTextField(line);
        sprite->directions = static_cast<int16_t>(TakeIntField(line));
        sprite->variants = static_cast<int16_t>(TakeIntField(line));
        sprite->value = TakeIntField(line);
        sprite->heightOffset = TakeIntField(line);
        sprite->unitFrame = static_cast<int16_t>(TakeIntField(line));
        sprite->flags = kSpriteLoaded;
        const std::string key = sprite->key;
        SpriteTable[key] = std::move(sprite);
    }
}
