#include "game/scenario/save/UnitLinks.h"

#include "game/battle/CUnitBrig.h"
#include "game/battle/UnitList.h"
#include "game/scenario/save/SaveFields.h"
#include "game/units/SightList.h"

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

} // namespace

void SerializeLink(SaveArchive& archive, CUnit*& link) {
    int32_t id = IdOf(link);
    archive.Int(id, 0);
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
        if (CUnit* unit = RosterUnit(id))
            list.push_back(unit);
    }
}

void SerializeNearUnitList(SaveArchive& archive, NearUnitList& list) {
    int32_t closest = list.closestId;
    archive.Int(closest, 0);
    Fixed(archive, list.closestDistance);
    auto count = static_cast<int32_t>(list.entries.size());
    if (!archive.storing)
        list.closestId =
            RosterUnit(static_cast<int16_t>(closest)) ? static_cast<int16_t>(closest) : int16_t{-1};
    if (!Count(archive, count, kMaxListUnits, kNearEntryBytes))
        return;
    if (archive.storing) {
        for (auto& [unitId, distance] : list.entries) {
            int32_t id = unitId;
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
    if (!archive.storing)
        m_cell = BrushUnder();
    SerializeNearUnitList(archive, m_targets);
    SerializeNearUnitList(archive, m_enemiesSeen);
    SerializeNearUnitList(archive, m_friendsNear);
    if (!archive.storing)
        UpdateStateSound();
    SerializeLink(archive, m_meleeTarget);
    if (!archive.storing && registerName && !archive.Failed())
        TheUnitList.NameUnit(m_idName, m_id);
}

void CUnitBrig::SerializeLinks(SaveArchive& archive, int registerName) {
    CUnit::SerializeLinks(archive, registerName);
    SerializeLink(archive, m_engagedSub);
    for (auto* list : {&m_subordinates, &m_artillery, &m_supportUnits, &m_detachedUnits,
                       &m_routedUnits, &m_hiddenUnits})
        SerializeLinkList(archive, *list);
    int32_t count = m_sightedEnemy ? 1 : 0;
    if (!Count(archive, count, kMaxListUnits, 4))
        return;
    for (int32_t i = 0; i < count; ++i)
        SerializeLink(archive, m_sightedEnemy);
}
