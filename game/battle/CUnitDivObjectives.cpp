// How a division shares the objectives of its quadrant out: the division
// takes the best one with the first brigades, the others are detached to the
// lesser ones by a drawn share; and the march of every brigade to a point.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/BrigadeServices.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitTypes.h"

#include <vector>

namespace {

constexpr int kReasonMarch = 23;
constexpr int kReasonDetachedObjective = 25;
constexpr int kReasonWithDivision = 26;
constexpr int kShareTag = 118;
constexpr int32_t kTaskTakeObjective = 1;
constexpr int32_t kTaskProtectAndTake = 3;
constexpr size_t kMarchFormation = 1;
constexpr int kFirstShare = 2;

// The order name for a subordinate: halfway between how boldly the division
// commands and the subordinate's own attribute 5.
void NameOrder(GameCommand& command, const CUnitDiv& division, const CUnit& subordinate) {
    const int32_t value = (CommandAimValue(division) + subordinate.AttributeValue(kAttrStyle)) / 2;
    SetCommandText(command.text, UnitRules.orders.NearestByValue(value, division.BranchType()));
}

const char* LocationName(int32_t index) {
    const MapLocation* location = TheMapLocations ? TheMapLocations->At(index) : nullptr;
    return location ? location->name.c_str() : "";
}

void QueueFor(const CUnit& unit, int32_t code, uint32_t flags, int32_t arg) {
    GameCommand command = CommandFor(unit, code, flags);
    command.arg = arg;
    App.QueueCommands(1, &command);
}

// Where the shares of the brigades stand: the objective (an index into the
// scored list) that takes the next brigade, and how many more it takes.
struct ShareWalk {
    int current = 0;
    int quota = 0;
};

// Down the list from the current objective to the next with a drawn share
// above 0; past the lowest, the best one takes every brigade left.
void NextShare(ShareWalk& walk, int best, int left) {
    while (--walk.current >= 0) {
        walk.quota = LoggedRand(0, left - 1, kShareTag);
        if (walk.quota > 0)
            return;
    }
    walk.current = best;
    walk.quota = left;
}

// The subordinate goes with the division to the best objective, or is
// detached to take its own.
void SendShare(CUnitDiv& division, CUnit& subordinate, int32_t objective, bool withDivision) {
    if (withDivision) {
        GameCommand orders = CommandFor(subordinate, CmdOrders, 0);
        NameOrder(orders, division, subordinate);
        DebugLog("BRIG: %s OBJ(%s) with DIV %s", subordinate.Name(), LocationName(objective),
                 division.Name());
        division.SendOrders(kReasonWithDivision, &subordinate, 1, &orders, false, {});
        return;
    }
    if (!(subordinate.m_unitFlags & kUnitDetached))
        QueueFor(subordinate, CmdDetach, 0, 0);
    DebugLog("BRIG: %s DET OBJ(%s)", subordinate.Name(), LocationName(objective));
    GameCommand tactics = CommandFor(subordinate, CmdTactics, 0);
    tactics.arg = kTaskTakeObjective;
    tactics.aux1 = objective;
    NameOrder(tactics, division, subordinate);
    division.SendOrders(kReasonDetachedObjective, &subordinate, 1, &tactics, false, {});
}

} // namespace

void OrderBrigadesTo(FixedVec2 position, CUnitDiv& division) {
    for (size_t i = 0; i < division.m_subordinates.size(); ++i) {
        CUnit* subordinate = division.m_subordinates[i];
        GameCommand orders = CommandFor(*subordinate, CmdOrders, 0);
        orders.point = position;
        NameOrder(orders, division, *subordinate);
        division.SendOrders(kReasonMarch, subordinate, 1, &orders, false, {});
    }
    division.MoveHeadquartersTo(position);
}

void CUnitDiv::ReEvalTactics() {
    CBench bench("ReEvalTactics,All");
    m_taskAreaSet = 0;
    const std::vector<std::pair<int32_t, int32_t>> objectives = ScoreObjectives();
    if (objectives.empty() || m_subordinates.size() == 1) {
        m_taskIndex = -1;
        return;
    }
    const int best = static_cast<int>(objectives.size()) - 1;
    const int32_t top = objectives.back().second;
    GameCommand tactics = CommandFor(*this, CmdTactics, 0);
    tactics.arg = kTaskProtectAndTake;
    tactics.aux1 = top;
    App.QueueCommands(1, &tactics);
    DebugLog("DIV: %s OBJ(%s)", Name(), LocationName(top));

    std::vector<int> ids;
    for (const CUnit* subordinate : m_subordinates)
        ids.push_back(subordinate->m_id);
    ShuffleInts(ids.data(), static_cast<int>(ids.size()));
    ShareWalk walk{best, kFirstShare};
    for (size_t i = 0; i < ids.size(); ++i) {
        if (CUnit* subordinate = TheUnitList.GetUnit(ids[i]))
            SendShare(*this, *subordinate, objectives[static_cast<size_t>(walk.current)].second,
                      walk.current == best);
        if (--walk.quota == 0)
            NextShare(walk, best, static_cast<int>(ids.size() - i - 1));
    }

    MapLocationInfo location;
    BrigadeServices.mapLocation(top, location);
    GameCommand march = CommandFor(*this, CmdRoadMarch, 0);
    march.point = location.position;
    App.QueueCommands(1, &march);
    const bool listed = m_classType && m_classType->formations.size() > kMarchFormation;
    QueueFor(*this, CmdForm, CommandFlagPassDown,
             listed ? m_classType->formations[kMarchFormation] : -1);
}
