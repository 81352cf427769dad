#include "game/battle/UnitList.h"

#include "game/foundation/text/FormatString.h"
#include "game/units/CUnit.h"

#include <cstddef>

UnitList TheUnitList;

UnitList::UnitList() = default;
UnitList::~UnitList() = default;
UnitList::UnitList(UnitList&&) noexcept = default;
UnitList& UnitList::operator=(UnitList&&) noexcept = default;

CUnit* UnitList::GetUnit(int32_t id) const {
    return id >= 0 && static_cast<size_t>(id) < roster.size() ? roster[static_cast<size_t>(id)]
                                                              : nullptr;
}

bool UnitList::IsSecondNearer(int32_t a, int32_t b, int32_t c) const {
    const CUnit* ua = GetUnit(a);
    const CUnit* ub = GetUnit(b);
    const CUnit* uc = GetUnit(c);
    if (!ua || !ub || !uc) {
        return false;
    }
    return FixedVec2::DistanceSq(ua->Location(), ub->Location()) <
           FixedVec2::DistanceSq(ua->Location(), uc->Location());
}

CUnit* UnitList::AddUnit(std::unique_ptr<CUnit> unit) {
    unit->m_id = static_cast<int16_t>(roster.size());
    roster.push_back(unit.get());
    owned_.push_back(std::move(unit));
    return roster.back();
}

CUnit* UnitList::FindUnitByName(const std::string& idName, int32_t* index) const {
    std::string key = idName;
    StrToUpper(key);
    const auto found = idNames.find(key);
    if (found == idNames.end())
        return nullptr;
    if (index)
        *index = found->second;
    return GetUnit(found->second);
}

void UnitList::NameUnit(const std::string& idName, int32_t id) {
    std::string key = idName;
    StrToUpper(key);
    idNames[key] = id;
}

void UnitList::Clear() {
    roster.clear();
    owned_.clear();
    idNames.clear();
    sightRangeSq = FixedPos{};
    fatigueCountdown = 1800;
    fatiguePhase = 0;
    aiCallCount = 0;
}
