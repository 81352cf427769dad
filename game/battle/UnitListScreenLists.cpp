// The screens' lists of units seen from one unit: casualties exchanged,
// enemies in sight, subordinates, peers and statistics; the item texts.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpPlayerQueries.h"
#include "game/battle/UnitScreenLists.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPanelText.h"

#include <algorithm>
#include <set>

namespace {

// Builds lists of unit ids with matching item texts, whose fields are separated by backslashes.
// The fill methods resolve the asked unit through ScreenUnit and append to the caller's ScreenList
// without clearing it. Subordinate, statistics and peer lists share HqListing, which walks a
// headquarters' unit lists and formats each entry through UnitListItemText. The casualty and
// target lists write their own texts, drawing on the roster, the attacker records and the enemies
// a unit has seen.
constexpr int kFatigueAttribute = 7;
constexpr int kMoraleAttribute = 8;
constexpr int kCompanyLevel = 5;

// A unit's name with the player holding it, during a multiplayer game.
std::string ItemName(const CUnit& unit) {
    std::string name = unit.Name();
    if (const MpPlayer* player = MpFindPlayerHolding(unit.m_key))
        name += " (" + player->name + ")";
    return name;
}

// Turns null into an empty string, since building a std::string from a null pointer or printing
// one with %s is undefined.
const char* Text(const char* text) {
    return text ? text : "";
}

std::string LevelName(const CUnit& unit, int attribute) {
    return Text(App.unitAttributes->LevelName(unit.AttributeLevel(attribute), attribute, false));
}

// The prefix of a tree line: a dash per command level down to `dashLevels`
// levels, below that the branch digit and one dash more.
std::string TreePrefix(const CUnit& unit, int dashLevels) {
    const int level = OobKey::Level(unit.m_key);
    // With dashLevels 4, a level 2 unit gets three dashes, while an infantry unit at level 4 or
    // deeper gets "1" and five dashes.
    if (level < dashLevels)
        return std::string(static_cast<size_t>(level) + 1, '-');
    const char digit = unit.BranchType() == kBranchArtillery ? '3'
                       : unit.BranchType() == kBranchCavalry ? '2'
                                                             : '1';
    return digit + std::string(static_cast<size_t>(dashLevels) + 1, '-');
}

std::string DefaultText(const CUnit& unit, const std::string& name, double points,
                        const char* status) {
    // A headquarters row has five fields: name, second name, points, head count and status. Other
    // units have seven, with men, morale, fatigue and rounds between points and status, so a
    // field's position means different things in the two kinds of row.
    if (const auto* hq = dynamic_cast<const CUnitBrig*>(&unit))
        return FormatBounded("%s\\%s\\%3.1f\\%d\\#{%s}", name.c_str(), unit.SecondName(), points,
                             hq->m_headCount, status);
    return FormatBounded("%s\\%3.1f\\%d\\#{%s}\\#{%s}\\%d\\#{%s}", name.c_str(), points,
                         unit.m_menNow, LevelName(unit, kMoraleAttribute).c_str(),
                         LevelName(unit, kFatigueAttribute).c_str(), unit.RoundsPerMan(), status);
}

bool AtBottom(const OobKey& key) {
    // The test starts at index 1 because index 0 holds the army. A single zero below it means the
    // unit stands higher in the order of battle.
    return std::all_of(key.levels + 1, key.levels + OobKey::LevelCount,
                       [](uint8_t b) { return b != 0; });
}

bool OtherSide(const CUnit& a, const CUnit& b) {
    return a.m_key.levels[0] != b.m_key.levels[0];
}

// Collects the units of a headquarters' lists for one screen list, each
// once.
class HqListing {
public:
    HqListing(ScreenList& out, int32_t style, const CUnit* skip)
        : out_(out), style_(style), skip_(skip) {}

    void All(const std::vector<CUnit*>& units) {
        for (const CUnit* unit : units)
            Put(unit);
    }
    void Combat(const std::vector<CUnit*>& units) {
        for (const CUnit* unit : units) {
            if (unit && screenlist::IsCombatBranch(*unit))
                Put(unit);
        }
    }
    // Subordinates, artillery commanders, routed and detached units of
    // combat branches and, with `attached`, attached units of combat branches.
    void Lists(const CUnitBrig& hq, bool attached) {
        All(hq.m_subordinates);
        All(hq.m_artillery);
        Combat(hq.m_routedUnits);
        Combat(hq.m_detachedUnits);
        if (attached)
            Combat(hq.m_hiddenUnits);
    }

private:
    void Put(const CUnit* unit) {
        // The insert fails for a unit already taken, so one that stands in several of the
        // headquarters' lists keeps its first place. The record of units seen belongs to this
        // object, so a new HqListing on the same output would not know what an earlier one added.
        if (!unit || unit == skip_ || !seen_.insert(unit).second)
            return;
        out_.Add(*unit, UnitListItemText(*unit, style_));
    }

    ScreenList& out_;
    int32_t style_;
    const CUnit* skip_;
    std::set<const CUnit*> seen_;
};

// The headquarters whose lists a subordinate or peer list shows; null when
// the unit lists nothing.
const CUnitBrig* ListingHq(const CUnit* unit) {
    // A unit with every key level filled has nothing below it to list, so it is turned away before
    // the cast.
    if (!unit || AtBottom(unit->m_key) || !screenlist::IsCombatBranch(*unit))
        return nullptr;
    return dynamic_cast<const CUnitBrig*>(unit);
}

} // namespace

bool screenlist::IsCombatBranch(const CUnit& unit) {
    const int branch = unit.BranchType();
    return branch == kBranchInfantry || branch == kBranchCavalry || branch == kBranchArtillery;
}

bool screenlist::IsListable(const CUnit& unit) {
    return !unit.m_outOfPlay && !unit.IsPlaceholder();
}

void ScreenList::Add(const CUnit& unit, std::string text) {
    // Both vectors grow together, so one index gives a unit's id and its text; adding to just one
    // would shift the entries that follow.
    keys.push_back(std::to_string(unit.m_id));
    texts.push_back(std::move(text));
}

std::string UnitListItemText(const CUnit& unit, int32_t style) {
    const std::string name = ItemName(unit);
    const double points = unit.m_points;
    const char* status = Text(unit.StatusTextId());
    switch (style) {
    case kItemPoints:
        return FormatBounded("%s\\%3.1f", name.c_str(), points);
    case kItemName:
        return name;
    case kItemTree:
        return TreePrefix(unit, 4) + name;
    case kItemDeepTree:
        return TreePrefix(unit, 5) + name;
    case kItemStatus:
        return FormatBounded("%s\\%3.1f\\#{%s}", name.c_str(), points, status);
    default:
        return DefaultText(unit, name, points, status);
    }
}

CUnit* UnitList::ScreenUnit(int32_t unitId) const {
    // Only -1 stands for the current unit; other ids, negative ones included, go to GetUnit.
    return unitId == -1 ? CurrentUnit() : GetUnit(unitId);
}

// Works in two passes. The first takes enemies with a company number in their key that hold an
// attacker record for this unit; the second adds attackers of this unit not yet listed. The fields
// are the name, the kills in the enemy's record of this unit, and the kills in this unit's record
// of the enemy: 12 and 5 give "name\12\5".
void UnitList::FillCasualtyList(int32_t unitId, ScreenList& out) const {
    const CUnit* unit = ScreenUnit(unitId);
    if (!unit)
        return;
    std::set<int32_t> listed;
    for (const CUnit* enemy : roster) {
        if (!enemy || enemy->m_key.levels[kCompanyLevel] == 0 || !OtherSide(*enemy, *unit))
            continue;
        const auto theirs = enemy->m_attackers.find(unit->m_id);
        if (theirs == enemy->m_attackers.end() || !listed.insert(enemy->m_id).second)
            continue;
        const auto ours = unit->m_attackers.find(enemy->m_id);
        // Without a record in the other direction the last field is a literal 0, so the row keeps
        // its three fields.
        out.Add(*enemy, ours == unit->m_attackers.end()
                            ? FormatBounded("%s\\%d\\0", enemy->Name(), theirs->second.kills)
                            : FormatBounded("%s\\%d\\%d", enemy->Name(), theirs->second.kills,
                                            ours->second.kills));
    }
    // The listed set keeps out those the first pass already wrote. Ids that no longer resolve to a
    // unit are passed over, and no side or company test applies here.
    for (const auto& [id, record] : unit->m_attackers) {
        const CUnit* other = GetUnit(id);
        if (other && listed.insert(id).second)
            out.Add(*other, FormatBounded("%s\\0\\%d", other->Name(), record.kills));
    }
}

void UnitList::FillTargetList(int32_t unitId, ScreenList& out) const {
    CUnit* unit = ScreenUnit(unitId);
    if (!unit)
        return;
    // The position of the walk is kept in the list itself, so it must be rewound first; otherwise
    // the walk would go on from where an earlier one stopped.
    unit->m_enemiesSeen.ResetCursor();
    CUnit* enemy = nullptr;
    FixedPos distance;
    while (unit->m_enemiesSeen.Next(enemy, distance)) {
        if (enemy->m_key.levels[kCompanyLevel] != 0 && OtherSide(*enemy, *unit))
            out.Add(*enemy, enemy->Name());
    }
}

void UnitList::FillSubordinateList(int32_t unitId, bool all, ScreenList& out) const {
    if (const CUnitBrig* hq = ListingHq(ScreenUnit(unitId)))
        HqListing(out, kItemDefault, nullptr).Lists(*hq, all);
}

void UnitList::FillStatsList(int32_t unitId, ScreenList& out) const {
    // Passing false leaves out the attached units, so the statistics list can be shorter than the
    // subordinate list of the same headquarters.
    if (const CUnitBrig* hq = ListingHq(ScreenUnit(unitId)))
        HqListing(out, kItemStatus, nullptr).Lists(*hq, false);
}

void UnitList::FillPeerList(int32_t unitId, bool all, ScreenList& out) const {
    const CUnit* unit = ScreenUnit(unitId);
    if (!unit || !screenlist::IsCombatBranch(*unit))
        return;
    // The unit itself is passed as the one to skip, so it does not show among its peers. ListingHq
    // is not used because a unit at the bottom of the order of battle has peers even though it has
    // no subordinates.
    if (const auto* superior = dynamic_cast<const CUnitBrig*>(unit->m_superior))
        HqListing(out, kItemDefault, unit).Lists(*superior, all);
}

void MpCollectPlayerUnitIds(const UnitList& list, std::vector<int32_t>& ids) {
    if (!MpSession)
        return;
    for (const MpPlayer& player : MpSession->players) {
        // A player whose key matches no roster unit adds nothing, so positions in ids need not
        // line up with positions in the player list.
        if (const CUnit* unit = list.FindUnitByKey(player.key))
            ids.push_back(unit->m_id);
    }
}
