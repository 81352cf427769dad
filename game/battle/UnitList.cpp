#include "game/battle/UnitList.h"

#include "game/units/CUnit.h"

#include <cstddef>

UnitList TheUnitList;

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
