// Loads arbitrary bytes as one saved record over a roster of three units:
// the first byte picks the record (a unit of each line class, a unit's, a
// headquarters' or a division's links, the battle script, the casualty
// sprites, a headquarters of each class or a courier unit with its riders)
// and the file version. Every list loaded must hold roster units only.
#include "game/app/shared/MapSettings.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/MapDecor.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/units/BattleScript.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Runs once for the whole process. The three units stay in the roster for all inputs, and loaded
// links and ids are checked against them.
void MakeRoster() {
    for (int i = 0; i < 3; ++i)
        TheUnitList.AddUnit(std::make_unique<CUnit>());
    CoarseGridSize = 1;
    BuildCoarseGrid(TheMap);
}

// Compares addresses and never reads through unit, so a dangling link ends in a failed check
// rather than in a read of freed memory.
bool InRoster(const CUnit* unit) {
    for (const CUnit* listed : TheUnitList.roster)
        if (listed == unit)
            return true;
    return false;
}

// A null entry aborts too, since InRoster doesn't find it; single links, by contrast, may be null.
void CheckList(const std::vector<CUnit*>& list) {
    for (const CUnit* unit : list)
        if (!InRoster(unit))
            std::abort();
}

// These lists hold ids, not pointers, so each is looked up in the roster. Only closestId may be
// -1, meaning no unit; an entry with an unknown id aborts.
void CheckNear(const NearUnitList& list) {
    for (const auto& [id, distance] : list.entries)
        if (!TheUnitList.GetUnit(id))
            std::abort();
    if (list.closestId != -1 && !TheUnitList.GetUnit(list.closestId))
        std::abort();
}

void CheckLinks(const CUnit& unit) {
    for (const CUnit* link : {unit.m_superior, unit.m_followUnit, unit.m_meleeTarget})
        if (link && !InRoster(link))
            std::abort();
    for (const NearUnitList* list : {&unit.m_targets, &unit.m_enemiesSeen, &unit.m_friendsNear})
        CheckNear(*list);
}

// Kinds 0 to 2 pick the plain unit, artillery and cavalry classes, and anything else the
// ammunition class. The unit lives only inside this call and never joins the roster.
void LoadUnit(SaveArchive& archive, int kind) {
    std::unique_ptr<CUnit> unit;
    switch (kind) {
    case 0:
        unit = std::make_unique<CUnit>();
        break;
    case 1:
        unit = std::make_unique<CArty>();
        break;
    case 2:
        unit = std::make_unique<CCav>();
        break;
    default:
        unit = std::make_unique<CSoldAmmo>();
        break;
    }
    unit->Serialize(archive);
    // A failed load is thrown away by every caller; a whole one must hold
    // its figures.
    if (archive.Failed())
        return;
    // The size is tested first, so by the time it is narrowed to int16_t it is at most 200 and the
    // cast can't change it.
    if (unit->m_men.size() < 2 || unit->m_men.size() > 200 ||
        unit->m_figureCount > static_cast<int16_t>(unit->m_men.size()))
        std::abort();
}

// Kind 0 loads a plain unit's links, 1 a brigade headquarters', 2 a division's. Unlike LoadUnit,
// it checks the links even when the archive has failed, so a broken record must not leave a stray
// pointer behind either.
void LoadLinks(SaveArchive& archive, int kind) {
    CUnitDiv hq;
    CUnit unit;
    CUnit& target = kind == 0 ? unit : hq;
    // The qualified name turns off virtual dispatch, so the brigade's version runs on a division
    // object; the call through target below takes the object's own version.
    if (kind == 1)
        hq.CUnitBrig::SerializeLinks(archive, 0);
    else
        target.SerializeLinks(archive, 0);
    CheckLinks(target);
    // For kind 0 the record went into unit, so hq is still as constructed and these checks pass
    // over its initial lists.
    for (const auto* list : {&hq.m_subordinates, &hq.m_artillery, &hq.m_supportUnits,
                             &hq.m_detachedUnits, &hq.m_routedUnits, &hq.m_hiddenUnits})
        CheckList(*list);
    for (const CUnit* link : {hq.m_engagedSub, hq.m_sightedEnemy})
        if (link && !InRoster(link))
            std::abort();
    for (const CUnit* link : hq.m_playLayout.assigned)
        if (link && !InRoster(link))
            std::abort();
}

// A headquarters record of each class: nothing past the record's bounds is
// kept.
void LoadHeadquarters(SaveArchive& archive, int kind) {
    std::unique_ptr<CUnitBrig> hq;
    switch (kind) {
    case 0:
        hq = std::make_unique<CUnitBrig>();
        break;
    case 1:
        hq = std::make_unique<CUnitDiv>();
        break;
    case 2:
        hq = std::make_unique<CUnitCorp>();
        break;
    default:
        hq = std::make_unique<CUnitSide>();
        break;
    }
    hq->Serialize(archive);
    // The last byte of the fixed array must be zero whatever the record held, or reading the label
    // as text would run past its end. This is checked after a failed load as well.
    if (hq->m_taskLabel[sizeof hq->m_taskLabel - 1] != '\0')
        std::abort();
}

void LoadCourier(SaveArchive& archive, bool carryOver) {
    CSoldCour courier;
    // The flag belongs to the archive, not to the courier, so it is set just for this one record
    // and cleared again afterwards.
    archive.carryOver = carryOver;
    courier.Serialize(archive);
    archive.carryOver = false;
    // A carry-over load must end with no riders, whatever the bytes say. In a normal load each
    // rider kept has to respect the order limit and have a message text that ends inside its
    // buffer.
    if (carryOver && !courier.m_couriers.empty())
        std::abort();
    for (const auto& rider : courier.m_couriers)
        if (rider->m_orders.size() > static_cast<size_t>(kMaxCourierRecords) ||
            rider->m_messageText[kCourierTextSize - 1] != '\0')
            std::abort();
}

// Makes no check of its own: the load just has to get through any bytes, with or without the
// carry-over flag.
void LoadSprites(SaveArchive& archive, bool carryOver) {
    MapDecor decor;
    archive.carryOver = carryOver;
    decor.SerializeCasualtySprites(archive);
    archive.carryOver = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma operator runs the steps from left to right once, so the log is open before the
    // roster and the coarse grid are made.
    static const bool ready = (OpenGameLog("/dev/null"), MakeRoster(), true);
    (void)ready;
    if (size == 0)
        return 0;
    // Holds size - 1 bytes of record, but asks for size, so an input of only the pick byte still
    // requests a nonzero block.
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(copy, data + 1, size - 1);
    CWMemFile file;
    file.Attach(copy, static_cast<uint32_t>(size - 1), false);
    SaveArchive archive;
    const int pick = data[0] % 16;
    // With the top bit set the record is read as the current version, otherwise as version 0 to
    // 21. Pick and version come from the same byte: 37 gives pick 5 and version 15. As 16 and 22
    // are both even, an even pick meets only even older versions and an odd pick only odd ones.
    archive.Begin(false, file, (data[0] & 0x80) ? SaveArchive::kVersion : data[0] % 22);
    // Picks 0 to 3 load a unit, 4, 5 and 8 links, 6 the script, 7 the sprites, 9 to 12 a
    // headquarters and 13 to 15 couriers. A new record type has to take over one of these values
    // or widen the remainder above.
    if (pick < 4)
        LoadUnit(archive, pick);
    else if (pick == 4 || pick == 5 || pick == 8)
        LoadLinks(archive, pick == 4 ? 0 : pick == 5 ? 1 : 2);
    else if (pick == 6) {
        BattleScript script;
        script.Serialize(archive);
    } else if (pick == 7) {
        LoadSprites(archive, (data[0] & 0x40) != 0);
    } else if (pick < 13) {
        // Subtracting 9 turns picks 9 to 12 into kinds 0 to 3, from brigade up to side.
        LoadHeadquarters(archive, pick - 9);
    } else {
        LoadCourier(archive, (data[0] & 0x40) != 0);
    }
    archive.End();
    return 0;
}
