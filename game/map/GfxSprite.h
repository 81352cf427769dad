// Named sprites and the sprite table, keyed by the upper-cased name. For now
// the table is only looked up; the sprite tables' loader fills it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct GfxSprite {
    // The upper-cased table key.
    std::string name;
    // The fire frame of a unitpack.csv sprite; -1 for the other tables' rows.
    int16_t unitFrame = -1;
};

// Upper-cased name -> sprite; a key given again replaces the earlier sprite.
extern std::unordered_map<std::string, std::unique_ptr<GfxSprite>> SpriteTable;

// The sprite of that name (any case) whose kind the caller accepts (a
// unitpack.csv sprite or any other); null for an empty or unknown name
// ("Graphic not found %s") or the wrong kind ("Could not load sprite %s at %s").
GfxSprite* FindSprite(const char* folder, const std::string& name, bool wantUnitPack);
