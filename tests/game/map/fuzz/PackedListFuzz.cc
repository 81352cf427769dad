// Feeds arbitrary bytes to the packed-sheet reader as one property list,
// then binds a row of every shape to each packed sprite it made and asks for
// every frame's page: nothing may read outside the lists.
#include "game/app/shared/LocalizeText.h"
#include "game/map/GfxSprite.h"
#include "game/map/PackedSprite.h"
#include "game/map/SpriteTables.h"

#include <cstddef>
#include <cstdint>

bool LocalizeText(std::string&, bool, bool) {
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadPackedList("PAGE.DDS", data, size);
    const int16_t shapes[][3] = {{1, 1, 1}, {0, 2, 3}, {-1, 1, 1}, {5, 4, 2}};
    for (const auto& [name, packed] : PackedSpriteTable) {
        for (const auto& shape : shapes) {
            GfxSprite row;
            row.key = "ROW";
            row.file = name;
            row.baseFrame = shape[0];
            row.directions = shape[1];
            row.variants = shape[2];
            BindPackedSprite(&row);
            for (int32_t n = -1; n <= packed->FrameCount(); ++n) {
                GfxSprite::GetFrame(&row, n);
                GfxSprite::CanDraw(&row, n);
            }
        }
    }
    FreeGraphics();
    return 0;
}
