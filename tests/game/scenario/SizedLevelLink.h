// A map level link whose levels all report one size, so that sandbox maps
// need no level file.
#pragma once

#include "game/app/shared/MapSettings.h"

#include <cstdint>
#include <string>

class SizedLevelLink : public MapLevelLink {
public:
    bool GetLevelInfo(const std::string&, int32_t& size) override {
        size = levelSize;
        return true;
    }
    int32_t levelSize = 16384;
};
