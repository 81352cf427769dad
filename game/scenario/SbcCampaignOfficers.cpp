// Officers of a campaign army: detached to march as armies of their own,
// attached again when they are back with their army, and the army a unit
// belongs to. Walks up the chain of command stop after as many steps as the
// roster has units, so that a broken chain cannot hold them.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/ShowMessage.h"
#include "game/battle/SbcCampaign.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

namespace {

constexpr uint32_t kAltFormFlags = 0x1 | 0x4;

bool IsDetached(const CUnit& unit) {
    return (unit.m_unitFlags & kUnitDetached) != 0;
}

void ShowToPlayer(const CUnit& unit, const char* text) {
    if (unit.IsPlayerSide())
        ShowMessage(text);
}

// Both callers give the order for the unit itself, with a point near the army it leaves or joins.
// The command is executed directly on the unit and is aimed by its own id.
void ReForm(CUnit& unit, FixedVec2 position) {
    GameCommand form = FreshGameCommand();
    form.code = CmdAltForm;
    form.unitId = unit.m_id;
    form.point = position;
    form.flags = kAltFormFlags;
    unit.ExecuteCommand(form);
}

size_t ChainLimit() {
    return TheUnitList.roster.size();
}

// A commander of a regiment: corps to regiment levels set, no company.
bool IsRegimentKey(const OobKey& key) {
    // levels[0], the side, is not tested. A key of 1,2,1,3,2,0 passes; 1,2,1,3,0,0 stops one level
    // higher and fails, and so does 1,2,1,3,2,4, a company.
    return key.levels[1] && key.levels[2] && key.levels[3] && key.levels[4] && !key.levels[5];
}

} // namespace

// showMessages changes more than the messages. When it is false, the army and battle checks are
// skipped and nothing is added to armies, which suits StartOnMap, whose officers already have
// their entries there. The result is true once the detach command has been executed.
bool SbcCampaign::DetachOfficer(int32_t unitIndex, bool showMessages) {
    CUnit* unit = TheUnitList.GetUnit(unitIndex);
    if (!unit)
        return false;
    if (IsDetached(*unit)) {
        if (showMessages)
            ShowToPlayer(*unit, "#{IDS_SBC_OFF_ALREADY_DETACHED}");
        return false;
    }
    if (showMessages) {
        if (FindArmy(unitIndex)) {
            ShowToPlayer(*unit, "#{IDS_SBC_OFF_ALREADY_DETACHED}");
            return false;
        }
        if (FindBattleOf(unitIndex))
            return false;
    }
    if (!unit->m_superior)
        return false;
    // Looked up before the command runs, so that the place for the re-forming comes from the chain
    // of command as it stood. Without an army above, the unit re-forms where it is.
    const CUnit* army = ArmyOfUnit(unit->m_idName);
    if (showMessages && army && FindBattleOf(army->m_id))
        return false;
    GameCommand detach = FreshGameCommand();
    detach.code = CmdDetach;
    detach.unitId = unit->m_id;
    unit->ExecuteCommand(detach);
    if (showMessages) {
        // The push_back can invalidate iterators and references into armies, so a caller that
        // loops over armies must not come here with showMessages set.
        armies.push_back(CampaignArmy{unitIndex, 0, unit->m_key});
        ReForm(*unit, army ? army->Location() : unit->Location());
        attachedSet[unitIndex] = 1;
    }
    return true;
}

// The command and the re-forming run once the checks pass; the result tells whether an entry of
// armies was removed as well.
bool SbcCampaign::AttachOfficer(int32_t unitIndex) {
    CUnit* unit = TheUnitList.GetUnit(unitIndex);
    if (!unit)
        return false;
    if (!IsDetached(*unit)) {
        ShowToPlayer(*unit, "#{IDS_SBC_OFF_ALREADY_ATTACHED}");
        return false;
    }
    if (!unit->m_superior || FindBattleOf(unitIndex))
        return false;
    const CUnit* joined = nullptr;
    size_t steps = 0;
    // Looks for the nearest superior that is an army. A superior in a battle met on the way
    // refuses the attachment, but those above the army found are not looked at, as the loop ends
    // there.
    for (const CUnit* up = unit->m_superior; up && steps <= ChainLimit();
         up = up->m_superior, ++steps) {
        if (FindBattleOf(up->m_id))
            return false;
        if (FindArmy(up->m_id)) {
            joined = up;
            break;
        }
    }
    if (!joined)
        return false;
    if (FixedPos::GreaterThanInt(FixedVec2::DistanceYards(joined->Location(), unit->Location()),
                                 100)) {
        ShowToPlayer(*unit, "#{IDS_SBC_OFF_TOO_FAR}");
        return false;
    }
    bool removed = false;
    for (auto it = armies.begin(); it != armies.end(); ++it) {
        if (it->unitIndex == unitIndex) {
            // The erase invalidates the iterator, so the loop must end here.
            armies.erase(it);
            removed = true;
            break;
        }
    }
    unit->IssueCommand(CmdAttach, 0, false);
    // The place is that of the direct superior, not of the army whose distance was measured; the
    // two differ when the officer rejoins an army several levels up.
    ReForm(*unit, unit->m_superior->Location());
    return removed;
}

// The search starts at the superior, never at the unit itself, so an officer leading an army gets
// the army above. A name without a unit in the roster is looked up by its parent row in the order
// of battle. Null means that no army was found.
CUnit* SbcCampaign::ArmyOfUnit(const std::string& unitName) {
    const CUnit* named = TheUnitList.FindUnitByName(unitName);
    CUnit* start = named ? named->m_superior : nullptr;
    if (!named && oob_)
        start = TheUnitList.FindUnitByName(oob_->ParentRowId(unitName));
    size_t steps = 0;
    for (CUnit* up = start; up && steps <= ChainLimit(); up = up->m_superior, ++steps)
        if (FindArmy(up->m_id))
            return up;
    return nullptr;
}

void SbcCampaign::CollectRegiments(CUnit& unit, std::set<int32_t>& out) {
    CollectRegimentsFrom(unit, out, 0);
}

void SbcCampaign::CollectRegimentsFrom(CUnit& unit, std::set<int32_t>& out, size_t depth) {
    if (unit.IsCommander() && IsRegimentKey(unit.m_key)) {
        out.insert(unit.m_id);
        // Called for its side effect: it fills regimentRows_, where RestStep looks the regiment up
        // directly.
        RegimentRows(unit);
        return;
    }
    auto* hq = dynamic_cast<CUnitBrig*>(&unit);
    if (!hq || depth >= ChainLimit())
        return;
    for (const auto* list : {&hq->m_subordinates, &hq->m_artillery})
        for (CUnit* sub : *list)
            if (sub)
                CollectRegimentsFrom(*sub, out, depth + 1);
}

// The order of battle is asked once for each regiment id. The list is then kept as it is, even
// when it came out empty, so later changes to the rows do not show here.
const std::vector<std::string>& SbcCampaign::RegimentRows(const CUnit& regiment) {
    const auto found = regimentRows_.find(regiment.m_id);
    if (found != regimentRows_.end())
        return found->second;
    std::vector<std::string>& ids = regimentRows_[regiment.m_id];
    if (oob_)
        oob_->CollectSubordinateIds(regiment.m_idName, ids);
    return ids;
}
