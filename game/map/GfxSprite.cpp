#include "game/map/GfxSprite.h"

#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"

std::unordered_map<std::string, std::unique_ptr<GfxSprite>> SpriteTable;

GfxSprite* FindSprite(const char* folder, const std::string& name, bool wantUnitPack) {
    if (name.empty()) {
        return nullptr;
    }
    std::string key = name;
    StrToUpper(key);
    const auto found = SpriteTable.find(key);
    if (found == SpriteTable.end()) {
        Log("Graphic not found %s", name.c_str());
        return nullptr;
    }
    GfxSprite* sprite = found->second.get();
    if ((sprite->unitFrame != -1) != wantUnitPack) {
        Log("Could not load sprite %s at %s", name.c_str(), folder);
        return nullptr;
    }
    return sprite;
}
