// The lists of units under a headquarters, kept in the order units were
// added: the order in which they are given orders and placed.
#include "game/units/CUnitBrig.h"
#include "game/units/UnitCreation.h"

#include <algorithm>
#include <initializer_list>

namespace {

// A unit sits in one of several lists according to its flags, branch and the depth of the
// headquarters' key, and AddSub makes that choice. RemoveSub undoes it, and both pass head count
// changes up the chain of command. DetachUnit only moves a unit between lists. None of them sets
// m_superior, so callers that move a unit must do that themselves.
constexpr int kDivisionDepth = 4;

// Erasing in place keeps the order of the rest, which decides who gets which formation slot.
bool EraseFirst(std::vector<CUnit*>& list, const CUnit* unit) {
    const auto at = std::find(list.begin(), list.end(), unit);
    if (at == list.end())
        return false;
    list.erase(at);
    return true;
}

void AppendOnce(std::vector<CUnit*>& list, CUnit* unit) {
    if (std::find(list.begin(), list.end(), unit) == list.end())
        list.push_back(unit);
}

bool IsArtilleryCommander(const CUnit* unit) {
    return unit->BranchType() == kBranchArtillery && unit->IsCommander();
}

} // namespace

// The first matching test decides, so a detached battery goes to the detached list even under a
// division. Support units and commanders add no head count. There is no check for duplicates:
// adding a unit twice lists and counts it twice.
void CUnitBrig::AddSub(CUnitBrig& hq, CUnit* unit, bool addHeadCount) {
    if (!unit)
        return;
    const int branch = unit->BranchType();
    bool counts = true;
    if (unit->m_unitFlags & kUnitDetached) {
        hq.m_detachedUnits.push_back(unit);
    } else if (KeyDepth(hq.m_key) == kDivisionDepth && branch == kBranchArtillery) {
        hq.m_artillery.push_back(unit);
    } else if (branch == kBranchAmmunition || branch == kBranchCourier) {
        hq.m_supportUnits.push_back(unit);
        counts = false;
    } else {
        hq.m_subordinates.push_back(unit);
    }
    if (counts && addHeadCount && !unit->IsCommander())
        AddHeadCountUpChain(&hq, unit->m_menNow);
    EraseFirst(hq.m_hiddenUnits, unit);
}

void CUnitBrig::RemoveSub(CUnitBrig& hq, CUnit* unit, bool subtractHeadCount) {
    if (!unit)
        return;
    // Head count is taken off only when the unit was found in one of these lists. Support units
    // never added any, so they are removed without a change.
    for (auto* list : {&hq.m_subordinates, &hq.m_detachedUnits, &hq.m_artillery}) {
        if (EraseFirst(*list, unit)) {
            if (subtractHeadCount && !unit->IsCommander())
                AddHeadCountUpChain(&hq, -unit->m_menNow);
            return;
        }
    }
    EraseFirst(hq.m_supportUnits, unit);
}

// Changes neither the kUnitDetached flag nor the head count. A unit missing from the source list
// is not added to the other, so a repeated call has no effect.
void CUnitBrig::DetachUnit(CUnitBrig& hq, CUnit* unit, bool reattach) {
    if (!unit)
        return;
    std::vector<CUnit*>& own = IsArtilleryCommander(unit) ? hq.m_artillery : hq.m_subordinates;
    std::vector<CUnit*>& from = reattach ? hq.m_detachedUnits : own;
    std::vector<CUnit*>& to = reattach ? own : hq.m_detachedUnits;
    if (EraseFirst(from, unit))
        to.push_back(unit);
}

void CUnitBrig::AddRouted(CUnitBrig& hq, CUnit* unit) {
    if (unit)
        AppendOnce(hq.m_routedUnits, unit);
}

void CUnitBrig::AddHidden(CUnitBrig& hq, CUnit* unit) {
    if (unit)
        AppendOnce(hq.m_hiddenUnits, unit);
}

// The climb goes on only past a headquarters that has neither a detached artillery commander nor
// any subordinate.
CUnit* CUnitBrig::FindArtyOffUpChain(CUnitBrig& hq) {
    for (CUnitBrig* at = &hq; at; at = dynamic_cast<CUnitBrig*>(at->m_superior)) {
        const auto arty =
            std::find_if(at->m_detachedUnits.begin(), at->m_detachedUnits.end(),
                         [](const CUnit* unit) { return IsArtilleryCommander(unit); });
        if (arty != at->m_detachedUnits.end())
            return *arty;
        if (!at->m_subordinates.empty())
            return at->m_subordinates.front();
    }
    return nullptr;
}

int32_t CUnitBrig::NextSubIndex(const CUnitBrig& hq) {
    const int level = OobKey::Level(hq.m_key) + 1;
    if (level < 0 || level >= OobKey::LevelCount)
        return 1;
    int32_t highest = 0;
    // Routed, hidden and detached units count too, so their numbers are not given out again. Gaps
    // stay open: 1, 2 and 5 give 6, and empty lists give 1.
    for (const auto* list : {&hq.m_subordinates, &hq.m_artillery, &hq.m_supportUnits,
                             &hq.m_routedUnits, &hq.m_hiddenUnits, &hq.m_detachedUnits}) {
        for (const CUnit* unit : *list)
            highest = std::max<int32_t>(highest, unit->m_key.levels[level]);
    }
    return highest + 1;
}

// A negative coordinate means that no safe place is set; out is then left untouched.
bool CUnitBrig::GetSafePlace(const CUnitBrig& hq, FixedVec2& out) {
    if (hq.m_safePlace.x < FixedPos{} || hq.m_safePlace.y < FixedPos{})
        return false;
    out = hq.m_safePlace;
    return true;
}
