// The casualty sprites of the map in saved games: every settled casualty of
// the coarse cells and of the pending list. Loading replaces them; one cell
// of 100 map units keeps only the first sprite read for it.
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"
#include "game/scenario/save/SaveFields.h"
#include "game/scenario/save/UnitRecordParts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

using namespace SaveFields;

namespace {

constexpr const char* kUnitSpritesFolder = "Graphics\\Units\\";
constexpr int32_t kMaxCasualtySprites = 1 << 20;
constexpr int32_t kExtraSlots = 2;
// Variant, flags word, position, direction and name (the extra sprite count
// of version 19 on comes with each).
constexpr uint32_t kSpriteBytes = 1 + 4 + 12 + 16 + kNameSize;
// Beyond this a map coordinate has no FixedPos.
constexpr double kLargestCoordinate = 34359738368.0;

bool IsCasualty(const MapSprite& ms) {
    return (ms.flags & kDecorSettled) != 0;
}

bool PlaceableAt(const MapSprite& ms) {
    return std::isfinite(ms.x) && std::isfinite(ms.z) && std::fabs(ms.x) < kLargestCoordinate &&
           std::fabs(ms.z) < kLargestCoordinate;
}

void SerializePosition(SaveArchive& archive, MapSprite& ms) {
    uint8_t bytes[12];
    float* const values[3] = {&ms.x, &ms.height, &ms.z};
    for (int i = 0; i < 3; ++i)
        PutWord(bytes + 4 * i, std::bit_cast<uint32_t>(*values[i]));
    archive.Bytes(bytes, sizeof bytes, 0);
    for (int i = 0; i < 3; ++i)
        *values[i] = std::bit_cast<float>(GetWord(bytes + 4 * i));
}

std::string SpriteName(const GfxSprite* sprite) {
    return sprite ? sprite->key : "";
}

// The extra sprites in slot order: those set when storing; loading fills
// the slots from the first and reads and drops names past the two.
void SerializeExtras(SaveArchive& archive, MapSprite& ms) {
    int32_t count = 0;
    for (const GfxSprite* extra : ms.extraSprites)
        count += extra ? 1 : 0;
    if (archive.version < 19 && !archive.storing)
        return;
    if (!Count(archive, count, kMaxCasualtySprites, 4))
        return;
    if (archive.storing) {
        for (const GfxSprite* extra : ms.extraSprites) {
            std::string name = SpriteName(extra);
            if (extra)
                archive.Text(name, 19);
        }
        return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        std::string name;
        archive.Text(name, 19);
        if (i < kExtraSlots)
            ms.extraSprites[i] = FindStoredSprite(kUnitSpritesFolder, name, true);
    }
}

// Deletes the casualties of the cells and every pending sprite; the keys of
// the deleted sprites leave the key map.
void DropCasualties(MapDecor& decor) {
    std::erase_if(decor.settled, [](const auto& entry) { return IsCasualty(*entry.second); });
    for (CoarseCell& cell : TheMap.coarseCells) {
        std::erase_if(cell.items, [](void* item) {
            auto* ms = static_cast<MapSprite*>(item);
            if (!IsCasualty(*ms))
                return false;
            delete ms;
            return true;
        });
    }
    decor.pending.clear();
}

// Puts a loaded sprite on its cell; false when it has no place there.
bool Place(MapDecor& decor, MapSprite* ms) {
    if (!PlaceableAt(*ms))
        return false;
    const std::string key = CasualtyCellKey(ms->x, ms->z);
    if (decor.settled.contains(key) ||
        !AddToCoarseCell(TheMap, FixedVec2::FromFloats(ms->x, ms->z), ms))
        return false;
    decor.settled[key] = ms;
    return true;
}

} // namespace

void MapSprite::Serialize(SaveArchive& archive) {
    archive.Bytes(&variant, 1, 0);
    archive.Int(phase, 0);
    SerializePosition(archive, *this);
    Vec2(archive, facing);
    flags = kDecorSettled;
    std::string name = SpriteName(sprite);
    Name(archive, name);
    if (!archive.storing && !archive.Failed()) {
        sprite = FindStoredSprite(kUnitSpritesFolder, name, true);
        if (sprite)
            variant = static_cast<uint8_t>(sprite->variants - 1);
    }
    SerializeExtras(archive, *this);
}

void MapDecor::SerializeCasualtySprites(SaveArchive& archive) {
    std::vector<MapSprite*> stored;
    if (archive.storing) {
        for (CoarseCell& cell : TheMap.coarseCells)
            for (void* item : cell.items)
                if (IsCasualty(*static_cast<MapSprite*>(item)))
                    stored.push_back(static_cast<MapSprite*>(item));
        for (const auto& ms : pending)
            if (IsCasualty(*ms))
                stored.push_back(ms.get());
    } else {
        DropCasualties(*this);
    }
    auto count = static_cast<int32_t>(stored.size());
    if (!Count(archive, count, kMaxCasualtySprites, kSpriteBytes))
        return;
    if (archive.storing) {
        for (MapSprite* ms : stored)
            ms->Serialize(archive);
        return;
    }
    if (!archive.carryOver)
        settled.clear();
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        auto ms = std::make_unique<MapSprite>();
        ms->Serialize(archive);
        if (!archive.Failed() && !archive.carryOver && Place(*this, ms.get()))
            ms.release();
    }
}
