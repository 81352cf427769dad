/*
 * Moves the smaller pieces of a unit record between memory and a SaveArchive, mostly with the same
 * calls for storing and loading, so the order of the calls is the file layout. Each list passes
 * its size through Count first, and the function ends there if the number is refused.
 * SerializeTiles packs its entries into words and leaves the rest to SerializeBlock. Loading
 * attributes reads App.unitAttributes, so that table must be set up before. FindStoredSprite
 * stands apart and turns a loaded name into a sprite.
 */
#include "game/scenario/save/UnitRecordParts.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/GfxSprite.h"
#include "game/map/UnitAttributeTable.h"
#include "game/scenario/save/SaveFields.h"

#include <algorithm>
#include <limits>

using namespace SaveFields;

namespace {

// Upper limits handed to Count, so that a damaged number is refused before a list is sized from
// it.
constexpr int32_t kMaxWaypoints = 1 << 20;
constexpr int32_t kMaxAttributes = 1 << 12;
constexpr int32_t kMaxCasualtySources = 1 << 16;
constexpr int32_t kMaxBlockValues = 1 << 12;
constexpr size_t kFixedAttributeRoles = 9;
// int16 killer id, int32 time, int16 casualties.
constexpr uint32_t kCasualtySourceBytes = 8;

// Holds the value at the int16 limits instead of letting the cast wrap: 40000 becomes 32767, not
// -25536.
int16_t SaturatedShort(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// With five levels the top index is 4, so 7 becomes 4 and -1 becomes 0. The empty test must come
// first: no levels would give a top of -1, and std::clamp needs a low bound that is not above the
// high one.
int16_t ClampedLevel(size_t attribute, int16_t level) {
    const auto& attributes = App.unitAttributes->attributes;
    if (attribute >= attributes.size() || attributes[attribute].levels.empty())
        return level;
    const auto top = static_cast<int16_t>(attributes[attribute].levels.size() - 1);
    return std::clamp<int16_t>(level, 0, top);
}

} // namespace

uint32_t ManRecordBytes(const SaveArchive& archive) {
    // 4 bytes, 4 shorts, 4 ints, a FixedPos, a FixedVec2 and a FixedPose;
    // the last byte only since version 6.
    const uint32_t bytes = 3 + 4 * 2 + 4 * 4 + 8 + 16 + 32;
    // That is 83 bytes before version 6 and 84 from then on, and it must stay equal to what
    // SerializeManRecord moves.
    return archive.storing || archive.version >= 6 ? bytes + 1 : bytes;
}

void SerializeManRecord(SaveArchive& archive, ManRecord& man) {
    Byte(archive, man.flags);
    Int16(archive, man.men);
    Int16(archive, man.frame);
    Byte(archive, man.state);
    Int16(archive, man.meleePartner);
    Int16(archive, man.spriteSet);
    archive.Int(man.animTime, 0);
    Fixed(archive, man.baseSpeed);
    Vec2(archive, man.stepVector);
    Pose(archive, man.pose);
    archive.Int(man.reloadTicks, 0);
    Byte(archive, man.pendingState);
    archive.Int(man.holdTicks, 0);
    archive.Int(man.meleeTicks, 0);
    // The 6 is the first file version with this field, the same limit that ManRecordBytes tests.
    Byte(archive, man.fortSlot, 6);
}

void SerializeFootprint(SaveArchive& archive, std::array<FixedVec2, 4>& points) {
    uint8_t block[64];
    // Runs in both directions. Point i starts at byte 16 * i with x first, so the y of point 2 is
    // at byte 40.
    for (size_t i = 0; i < points.size(); ++i) {
        PutFixed(block + 16 * i, points[i].x);
        PutFixed(block + 16 * i + 8, points[i].y);
    }
    archive.Bytes(block, sizeof block, 0);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = FixedVec2{GetFixed(block + 16 * i), GetFixed(block + 16 * i + 8)};
}

void SerializeWaypoints(SaveArchive& archive, std::vector<FixedVec2>& points) {
    auto count = static_cast<int32_t>(points.size());
    if (!Count(archive, count, kMaxWaypoints, 16))
        return;
    // The loop below walks the list itself, so a load must size it first.
    if (!archive.storing)
        points.assign(static_cast<size_t>(count), FixedVec2{});
    for (FixedVec2& point : points)
        Vec2(archive, point);
}

void SerializeAttributes(SaveArchive& archive, std::vector<int16_t>& levels,
                         std::vector<int16_t>& values) {
    auto count = static_cast<int32_t>(std::min(levels.size(), values.size()));
    if (!Count(archive, count, kMaxAttributes, 4))
        return;
    if (!archive.storing) {
        const size_t size =
            std::max(static_cast<size_t>(App.unitAttributes->Count()), kFixedAttributeRoles);
        levels.assign(size, 0);
        values.assign(size, 0);
    }
    // Runs over the stored pairs, not the arrays, to keep the archive in step: with 12 pairs and
    // arrays of 10, pairs 10 and 11 are read and dropped. With fewer pairs the remaining
    // attributes stay 0.
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        int16_t level = i < levels.size() ? levels[i] : 0;
        int16_t value = i < values.size() ? values[i] : 0;
        Int16(archive, level);
        Int16(archive, value);
        if (archive.storing || i >= levels.size())
            continue;
        levels[i] = ClampedLevel(i, level);
        values[i] = value;
    }
}

void SerializeCasualtySources(SaveArchive& archive, std::map<int16_t, AttackerRecord>& sources) {
    auto count = static_cast<int32_t>(sources.size());
    if (!Count(archive, count, kMaxCasualtySources, kCasualtySourceBytes))
        return;
    if (archive.storing) {
        for (auto& [killer, record] : sources) {
            // Copies, because the map key is const and the saturated number must not change the
            // live record.
            int16_t id = killer;
            int16_t casualties = SaturatedShort(record.kills);
            Int16(archive, id);
            archive.Int(record.lastKillTime, 0);
            Int16(archive, casualties);
        }
        return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        int16_t id = 0;
        int16_t casualties = 0;
        AttackerRecord record;
        Int16(archive, id);
        archive.Int(record.lastKillTime, 0);
        Int16(archive, casualties);
        record.kills = casualties;
        sources[id] = record;
    }
}

void SerializeBlock(SaveArchive& archive, int32_t* block, int32_t size, bool zeroFirst) {
    int32_t count = size;
    // Cleared before Count, so that a refused count still leaves zeros.
    if (!archive.storing && zeroFirst)
        std::fill(block, block + size, 0);
    if (!Count(archive, count, kMaxBlockValues, 4))
        return;
    for (int32_t i = 0; i < count; ++i) {
        // Both operands below are lvalues, so Int works directly on the block's element or on this
        // throwaway.
        int32_t dropped = 0;
        archive.Int(i < size ? block[i] : dropped, 0);
    }
}

void SerializeTiles(SaveArchive& archive, HexTileList& tiles) {
    std::array<int32_t, kUnitTiles> words{};
    // Going through uint16_t stops the sign of x from filling the high half: x = -1 and y = 2 give
    // 0x0002FFFF.
    for (size_t i = 0; i < tiles.size(); ++i)
        words[i] =
            static_cast<int32_t>(static_cast<uint16_t>(tiles[i].x) |
                                 static_cast<uint32_t>(static_cast<uint16_t>(tiles[i].y)) << 16);
    // The words already hold the current tiles and are not cleared, so a shorter stored block
    // leaves the later tiles as they were.
    SerializeBlock(archive, words.data(), kUnitTiles, false);
    if (archive.storing)
        return;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const auto word = static_cast<uint32_t>(words[i]);
        tiles[i] = HexXY{static_cast<int16_t>(word & 0xFFFF), static_cast<int16_t>(word >> 16)};
    }
}

GfxSprite* FindStoredSprite(const char* folder, const std::string& name, bool wantUnitPack) {
    if (name.empty())
        return nullptr;
    if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
        Log("Saved sprite name is not a file name: %s", name.c_str());
        return nullptr;
    }
    return FindSprite(folder, name, wantUnitPack);
}
