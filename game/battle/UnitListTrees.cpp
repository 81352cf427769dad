// The screens' trees of units: detachable units, peers with their
// subordinates, the officer trees, and the list variables that name them.
// Saved games may link units into cycles: a walk lists each unit once and
// goes no deeper from a unit it has met before.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitScreenLists.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <set>

namespace {

enum WalkFlags : int32_t {
    kWalkDeeper = 1,
    kWalkDetached = 2,
};

// One walk down a headquarters' command.
class TreeWalk {
public:
    TreeWalk(ScreenList& out, int32_t style, int32_t excludedId)
        : out_(out), style_(style), excludedId_(excludedId) {}

    // A unit listed on its own, counting for the walk's once-only rule.
    bool Put(const CUnit& unit) {
        if (!seen_.insert(&unit).second)
            return false;
        out_.Add(unit, UnitListItemText(unit, style_));
        return true;
    }
    // Subordinates and artillery commanders; with kWalkDeeper each
    // headquarters among them is followed by its own walk; with
    // kWalkDetached the detached units of combat branches follow.
    void Walk(const CUnitBrig& hq, int32_t flags) {
        for (const auto* units : {&hq.m_subordinates, &hq.m_artillery}) {
            for (const CUnit* unit : *units) {
                if (!Eligible(unit) || !Put(*unit))
                    continue;
                const auto* sub = dynamic_cast<const CUnitBrig*>(unit);
                if ((flags & kWalkDeeper) && sub)
                    Walk(*sub, flags);
            }
        }
        if (!(flags & kWalkDetached))
            return;
        for (const CUnit* unit : hq.m_detachedUnits) {
            if (Eligible(unit) && screenlist::IsCombatBranch(*unit))
                Put(*unit);
        }
    }

private:
    bool Eligible(const CUnit* unit) const {
        return unit && unit->m_id != excludedId_ && screenlist::IsListable(*unit);
    }

    ScreenList& out_;
    int32_t style_;
    int32_t excludedId_;
    std::set<const CUnit*> seen_;
};

// The flags of the tree walk by its type: type 2 goes deeper, every type
// but 3 lists the detached units.
int32_t TypeFlags(int32_t type) {
    return (type == 2 ? kWalkDeeper : 0) | (type != 3 ? kWalkDetached : 0);
}

void WalkType(ScreenList& out, int32_t type, int32_t excludedId, const CUnitBrig& hq) {
    TreeWalk(out, kItemName, excludedId).Walk(hq, TypeFlags(type));
}

const CUnitBrig* CombatHq(const CUnit* unit) {
    if (!unit || !screenlist::IsCombatBranch(*unit))
        return nullptr;
    return dynamic_cast<const CUnitBrig*>(unit);
}

bool OnPlayerSide(const CUnit& unit) {
    const uint8_t side = App.playerKey.levels[0];
    return side == 0 || unit.m_key.levels[0] == side;
}

void ListPlayerOfficers(const UnitList& list, ScreenList& out) {
    std::vector<int32_t> ids;
    MpCollectPlayerUnitIds(list, ids);
    for (const int32_t id : ids) {
        const CUnit* unit = list.GetUnit(id);
        if (unit && OnPlayerSide(*unit) && !OobKey::Equals(unit->m_key, App.playerKey))
            out.Add(*unit, UnitListItemText(*unit, kItemName));
    }
}

// The top of the unit's chain of superiors; the climb stops after as many
// steps as the roster has units.
const CUnit* TopOfChain(const UnitList& list, const CUnit* unit) {
    for (size_t steps = 0; unit->m_superior && steps < list.roster.size(); ++steps)
        unit = unit->m_superior;
    return unit;
}

void CampaignOfficers(const UnitList& list, ScreenList& out) {
    if (!RunningSbcCampaign)
        return;
    for (const CampaignArmy& army : RunningSbcCampaign->armies) {
        const CUnit* unit = list.GetUnit(army.unitIndex);
        if (unit && OnPlayerSide(*unit))
            out.Add(*unit, unit->Name());
    }
}

void TreeFromTop(const UnitList& list, const CUnit* unit, ScreenList& out) {
    if (unit && !OnPlayerSide(*unit))
        unit = list.GetSelectedUnit();
    if (!unit)
        return;
    const CUnit* top = TopOfChain(list, unit);
    TreeWalk walk(out, kItemDeepTree, -1);
    walk.Put(*top);
    if (const auto* hq = dynamic_cast<const CUnitBrig*>(top))
        walk.Walk(*hq, kWalkDeeper | kWalkDetached);
}

// The officer tree mode a list variable names; -1 for none.
int32_t OfficerTreeMode(const std::string& name) {
    static const char* const kNames[] = {"&listsbcoff", "&treesbcseloff", "&treeseloff",
                                         "&treealloob"};
    for (int32_t mode = 0; mode < 4; ++mode) {
        if (name == kNames[mode])
            return mode;
    }
    return -1;
}

} // namespace

void UnitList::FillDetachList(int32_t unitId, ScreenList& out) const {
    if (const CUnitBrig* hq = CombatHq(ScreenUnit(unitId)))
        WalkType(out, 3, -1, *hq);
}

void UnitList::FillPeerSubList(int32_t unitId, ScreenList& out) const {
    const CUnitBrig* hq = CombatHq(ScreenUnit(unitId));
    if (!hq)
        return;
    if (MpSession)
        ListPlayerOfficers(*this, out);
    if (const auto* superior = dynamic_cast<const CUnitBrig*>(hq->m_superior)) {
        if (screenlist::IsListable(*superior))
            out.Add(*superior, UnitListItemText(*superior, kItemName));
        WalkType(out, 1, hq->m_id, *superior);
    }
    WalkType(out, 2, -1, *hq);
}

void UnitList::FillOfficerTree(int32_t mode, int32_t unitId, ScreenList& out) const {
    const CUnit* unit = ScreenUnit(unitId);
    switch (mode) {
    case 0:
        CampaignOfficers(*this, out);
        break;
    case 1:
        if (unit) {
            TreeWalk walk(out, kItemTree, -1);
            walk.Put(*unit);
            if (const auto* hq = dynamic_cast<const CUnitBrig*>(unit))
                walk.Walk(*hq, kWalkDeeper);
        }
        break;
    case 2:
        TreeFromTop(*this, unit, out);
        break;
    case 3:
        for (const CUnit* each : roster) {
            if (each && each->IsCommander() && screenlist::IsListable(*each))
                out.Add(*each, UnitListItemText(*each, kItemTree));
        }
        break;
    default:
        break;
    }
}

bool FillUnitListVariable(const UnitList& list, const std::string& name, int32_t unitId,
                          ScreenList& out) {
    if (name == "&listcas") {
        list.FillCasualtyList(unitId, out);
    } else if (name == "&listtarg") {
        list.FillTargetList(unitId, out);
    } else if (name == "&listsubs" || name == "&listallsubs") {
        list.FillSubordinateList(unitId, name == "&listallsubs", out);
    } else if (name == "&listoffsubs") {
        const CUnit* unit = list.ScreenUnit(unitId);
        if (unit && unit->m_superior)
            list.FillSubordinateList(unit->m_superior->m_id, true, out);
    } else if (name == "&listpeers" || name == "&listallpeers") {
        list.FillPeerList(unitId, name == "&listallpeers", out);
    } else if (name == "&listpeersub") {
        list.FillPeerSubList(unitId, out);
    } else if (name == "&listdetach") {
        list.FillDetachList(unitId, out);
    } else if (name == "&liststats") {
        list.FillStatsList(unitId, out);
    } else {
        const int32_t mode = OfficerTreeMode(name);
        if (mode < 0)
            return false;
        list.FillOfficerTree(mode, unitId, out);
    }
    return true;
}
