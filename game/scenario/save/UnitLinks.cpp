/*
 * Turns the pointers between units into ids for the save archive and back into pointers through
 * the roster. Each SerializeLinks override runs its base class first and then adds its own links,
 * so a division's record is the unit part, the brigade part and the play layout in that order. The
 * same calls store and load, which makes their order the file layout. Loading resolves an id at
 * once, so the units it names must already be in the roster.
 */
#include "game/scenario/save/UnitLinks.h"

#include "game/scenario/save/SaveFields.h"
#include "game/units/HqClasses.h"
#include "game/units/SightList.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace SaveFields;

namespace {

constexpr int32_t kMaxListUnits = 1 << 16;
// An 8-byte distance and an int32 id.
constexpr uint32_t kNearEntryBytes = 12;

int32_t IdOf(const CUnit* unit) {
    return unit ? int32_t{unit->m_id} : -1;
}

CUnit* RosterUnit(int32_t id) {
    return TheUnitList.GetUnit(id);
}

constexpr int32_t kLayoutCountVersion = 3;
// Two taken words, two points, two fill bytes and two links per position.
constexpr uint32_t kLayoutEntryBytes = 2 * 4 + 2 * 16 + 2 + 2 * 4;

// Positions per wing in files that do not store the count.
int32_t LegacyLayoutCount(int32_t version) {
    // Asked for versions below 3 alone, so the final 8 is the count of version 2.
    return version <= 0 ? 5 : version == 1 ? 12 : 8;
}

// One raw block of `count` elements of `size` bytes, element i at i x size;
// `put` encodes element i when storing, `get` decodes it when loading, for
// the elements the layout keeps.
template <class Put, class Get>
void LayoutBlock(SaveArchive& archive, int32_t count, uint32_t size, Put put, Get get) {
    // The block is sized by the file's count, not by the layout's, so that a longer wing is read
    // whole and the next field starts at the right byte.
    std::vector<uint8_t> block(static_cast<size_t>(count) * size);
    if (block.empty())
        return;
    for (int32_t i = 0; i < count && archive.storing; ++i)
        put(&block[static_cast<size_t>(i) * size], static_cast<size_t>(i));
    archive.Bytes(block.data(), static_cast<uint32_t>(block.size()), 0);
    if (archive.storing || archive.Failed())
        return;
    // Elements past kWing are dropped. With fewer than kWing in the file, the remaining elements
    // keep the values they had, as do all of them after a failed read.
    for (int32_t i = 0; i < std::min(count, PlayLayout::kWing); ++i)
        get(&block[static_cast<size_t>(i) * size], static_cast<size_t>(i));
}

void TakenBlock(SaveArchive& archive, int32_t count,
                std::array<int32_t, PlayLayout::kWing>& taken) {
    LayoutBlock(
        archive, count, 4,
        [&](uint8_t* out, size_t i) { PutWord(out, static_cast<uint32_t>(taken[i])); },
        [&](const uint8_t* in, size_t i) { taken[i] = static_cast<int32_t>(GetWord(in)); });
}

void PositionBlock(SaveArchive& archive, int32_t count, FixedVec2* positions) {
    LayoutBlock(
        archive, count, 16,
        [&](uint8_t* out, size_t i) {
            PutFixed(out, positions[i].x);
            PutFixed(out + 8, positions[i].y);
        },
        [&](const uint8_t* in, size_t i) {
            positions[i] = FixedVec2{GetFixed(in), GetFixed(in + 8)};
        });
}

void FilledBlock(SaveArchive& archive, int32_t count, uint8_t* filled) {
    LayoutBlock(
        archive, count, 1, [&](uint8_t* out, size_t i) { *out = filled[i]; },
        [&](const uint8_t* in, size_t i) { filled[i] = *in; });
}

// Loading a damaged file with more positions than the layout holds reads the
// extra links and drops them.
void AssignedLink(SaveArchive& archive, PlayLayout& layout, int32_t slot) {
    // The extra id still has to be read, or the links after it would be taken from the wrong
    // place.
    CUnit* dropped = nullptr;
    SerializeLink(archive, slot < 2 * PlayLayout::kWing ? layout.assigned[static_cast<size_t>(slot)]
                                                        : dropped);
}

void SerializePlayLayout(SaveArchive& archive, PlayLayout& layout) {
    int32_t count = PlayLayout::kWing;
    if (archive.storing || archive.version >= kLayoutCountVersion)
        archive.Int(count, 0);
    else
        count = LegacyLayoutCount(archive.version);
    // A position takes 50 bytes over all the blocks and links, so a count of 8 needs 400 bytes. A
    // refused count leaves the layout untouched.
    if (!CountFits(archive, count, kLayoutEntryBytes))
        return;
    TakenBlock(archive, count, layout.leftTaken);
    TakenBlock(archive, count, layout.rightTaken);
    PositionBlock(archive, count, layout.positions.data());
    // In memory the second wing starts at kWing whatever count the file has; in the file its block
    // directly follows the first wing's.
    PositionBlock(archive, count, layout.positions.data() + PlayLayout::kWing);
    FilledBlock(archive, count, layout.filled.data());
    FilledBlock(archive, count, layout.filled.data() + PlayLayout::kWing);
    Vec2(archive, layout.facing);
    Byte(archive, layout.aiByte);
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        // Links alternate between the wings: slot i, then slot kWing + i. From i = kWing on, both
        // calls get a slot past the array, so the link is dropped; slot i itself would fall into
        // the second wing. If kWing were 8, i = 7 would give slots 7 and 15, and i = 8 would give
        // 24 twice, beyond the 16 kept.
        AssignedLink(archive, layout, i < PlayLayout::kWing ? i : 2 * PlayLayout::kWing + i);
        AssignedLink(archive, layout,
                     i < PlayLayout::kWing ? PlayLayout::kWing + i : 2 * PlayLayout::kWing + i);
    }
}

} // namespace

void SerializeLink(SaveArchive& archive, CUnit*& link) {
    int32_t id = IdOf(link);
    archive.Int(id, 0);
    // After a failed read the link keeps its former value.
    if (!archive.storing && !archive.Failed())
        link = RosterUnit(id);
}

void SerializeLinkList(SaveArchive& archive, std::vector<CUnit*>& list) {
    auto count = static_cast<int32_t>(list.size());
    if (!Count(archive, count, kMaxListUnits, 4))
        return;
    if (archive.storing) {
        for (CUnit* unit : list) {
            int32_t id = IdOf(unit);
            archive.Int(id, 0);
        }
        return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        int32_t id = -1;
        archive.Int(id, 0);
        // The list can end up shorter than the count: stored ids 4, -1 and 9 with units 4 and 9 in
        // the roster add two entries. Nothing is cleared first, so the caller must pass an empty
        // list to get just the stored one.
        if (CUnit* unit = RosterUnit(id))
            list.push_back(unit);
    }
}

void SerializeNearUnitList(SaveArchive& archive, NearUnitList& list) {
    int32_t closest = list.closestId;
    archive.Int(closest, 0);
    Fixed(archive, list.closestDistance);
    auto count = static_cast<int32_t>(list.entries.size());
    // The id is narrowed to 16 bits for both the lookup and the field, so the unit checked is the
    // one recorded. An id without a unit becomes -1.
    if (!archive.storing)
        list.closestId =
            RosterUnit(static_cast<int16_t>(closest)) ? static_cast<int16_t>(closest) : int16_t{-1};
    if (!Count(archive, count, kMaxListUnits, kNearEntryBytes))
        return;
    if (archive.storing) {
        for (auto& [unitId, distance] : list.entries) {
            int32_t id = unitId;
            // Distance comes before id, and the loading loop below must read them in that order.
            Fixed(archive, distance);
            archive.Int(id, 0);
        }
        return;
    }
    for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
        FixedPos distance;
        int32_t id = -1;
        Fixed(archive, distance);
        archive.Int(id, 0);
        if (const CUnit* unit = RosterUnit(static_cast<int16_t>(id)))
            SightList::AddUnit(list, *unit, distance);
    }
}

void CUnit::SerializeLinks(SaveArchive& archive, int registerName) {
    SerializeLink(archive, m_followUnit);
    SerializeLink(archive, m_superior);
    // The cell is not in the record; it is worked out afresh when loading.
    if (!archive.storing)
        m_cell = BrushUnder();
    SerializeNearUnitList(archive, m_targets);
    SerializeNearUnitList(archive, m_enemiesSeen);
    SerializeNearUnitList(archive, m_friendsNear);
    // No sound is stored either: CUnit::Serialize clears both sound slots when loading, and this
    // call comes after it.
    if (!archive.storing)
        UpdateStateSound();
    SerializeLink(archive, m_meleeTarget);
    // The name and id must be final by now, so Serialize has to run first. CloneUnit sets the
    // copy's new id before this call, and passes 0 when it will name the copy itself.
    if (!archive.storing && registerName && !archive.Failed())
        TheUnitList.NameUnit(m_idName, m_id);
}

void CUnitBrig::SerializeLinks(SaveArchive& archive, int registerName) {
    CUnit::SerializeLinks(archive, registerName);
    SerializeLink(archive, m_engagedSub);
    for (auto* list : {&m_subordinates, &m_artillery, &m_supportUnits, &m_detachedUnits,
                       &m_routedUnits, &m_hiddenUnits})
        SerializeLinkList(archive, *list);
    // One pointer is stored in the form of a list, with a count of 0 or 1. Loading accepts a
    // larger count and reads each id into the same pointer, so the last one stands: 7 then 9
    // leaves unit 9. A count of 0 leaves the pointer as it was.
    int32_t count = m_sightedEnemy ? 1 : 0;
    if (!Count(archive, count, kMaxListUnits, 4))
        return;
    for (int32_t i = 0; i < count; ++i)
        SerializeLink(archive, m_sightedEnemy);
}

void CUnitDiv::SerializeLinks(SaveArchive& archive, int registerName) {
    CUnitBrig::SerializeLinks(archive, registerName);
    SerializePlayLayout(archive, m_playLayout);
}
