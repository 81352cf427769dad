// Feeds arbitrary bytes to the sprite-table reader as one copy of each of the
// three tables, then looks every sprite up: rows from mods must neither
// crash the reader nor leave a sprite that draws outside its frames.
#include "game/app/shared/LocalizeText.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/map/GfxSprite.h"
#include "game/map/PackedSprite.h"
#include "game/map/SpriteTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

bool LocalizeText(std::string&, bool, bool) {
    return false;
}

namespace {

const char kList[] = "<plist><dict><key>frames</key><dict>"
                     "<key>MAN_0001.png</key><dict><string>{{0,0},{8,8}}</string>"
                     "<string/><string>{{0,0},{8,8}}</string><string>{8,8}</string></dict>"
                     "<key>MAN_0003.png</key><dict><string>{{8,0},{8,8}}</string>"
                     "<string/><string>{{0,0},{8,8}}</string><string>{8,8}</string></dict>"
                     "</dict></dict></plist>";

void ReadCopy(const uint8_t* data, size_t size, SpriteTableKind kind) {
    CWMemFile file;
    auto* copy = static_cast<uint8_t*>(std::malloc(size + 1));
    std::memcpy(copy, data, size);
    file.Attach(copy, static_cast<uint32_t>(size), false);
    ReadSpriteTableCopy(file, kind);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadPackedList("MEN.DDS", kList, sizeof kList - 1);
    for (const SpriteTableKind kind :
         {SpriteTableKind::UnitPack, SpriteTableKind::GfxPack, SpriteTableKind::Gfx}) {
        ReadCopy(data, size, kind);
    }
    std::vector<std::string> keys;
    for (const auto& entry : SpriteTable) {
        keys.push_back(entry.first);
    }
    for (const std::string& key : keys) {
        for (const bool unitPack : {false, true}) {
            if (GfxSprite* sprite = FindSprite("Graphics\\Units\\", key, unitPack)) {
                for (int32_t n = -1; n < 4; ++n) {
                    GfxSprite::GetFrame(sprite, n);
                    GfxSprite::CanDraw(sprite, n);
                }
            }
        }
    }
    FreeGraphics();
    return 0;
}
