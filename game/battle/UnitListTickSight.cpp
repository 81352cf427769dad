// The sight phases of the battle tick: on the battle map a share of the
// units' sight jobs each frame, run on the worker pool when the pass is large
// (inline in multiplayer); on the campaign map the armies' contacts.
#include "engine/core/CBench.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitListTick.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/units/CUnit.h"
#include "game/units/Couriers.h"
#include "game/units/SightList.h"
#include "game/units/UnitList.h"

#include <cstdint>

namespace {

// A pass over fewer unit pairs than this (its budget times the roster) takes
// less time than waking a worker and waiting for its end, so it runs on the
// calling thread; the jobs read only what stood when the pass began, so
// where they run does not change what they find.
constexpr int32_t kPoolSightPairs = 4096;

// Sight jobs read other units' seen flags as they stood when the pass
// began, so the pass gives the same bits with any number of workers.
void RecordSeenFlags(const UnitList& list) {
    for (CUnit* unit : list.roster) {
        unit->m_seenAtPass = unit->m_seen;
        if (auto* courier = dynamic_cast<CSoldCour*>(unit))
            for (const auto& rider : courier->m_couriers)
                rider->m_seenAtPass = rider->m_seen;
    }
}

// The job function of the unit and its weight in the frame's budget; no
// function for a unit that needs no sight.
void (*JobFor(const CUnit& unit, int32_t& weight))(PoolJob*) {
    weight = 0;
    if (unit.m_outOfPlay)
        return nullptr;
    if (unit.BranchType() == kBranchCourier) {
        weight = 1;
        return &UnitList::CourierSightJob;
    }
    if (unit.m_hidden || (unit.m_unitFlags & kUnitEliminated) || unit.IsPlaceholder())
        return nullptr;
    weight = unit.IsArtillery() ? 2 : 1;
    return &UnitList::UnitSightJob;
}

void HandOut(UnitList& list, CUnit& unit, void (*function)(PoolJob*), bool inline_) {
    PoolJob* job = WorkerPool.NewJob();
    job->data[0] = reinterpret_cast<uintptr_t>(&list);
    job->data[1] = reinterpret_cast<uintptr_t>(&unit);
    job->function = function;
    if (inline_)
        function(job);
}

// `owner` lost sight of `other`: noted for the campaign and dropped.
void LoseContact(NearUnitList& list, const CUnit& owner, const CUnit& other) {
    if (!list.Contains(other))
        return;
    RunningSbcCampaign->lostContact[owner.m_id] = other.m_id;
    list.Remove(other);
}

void MatchArmies(const UnitList& list, CUnit& a, CUnit& b) {
    const int32_t armyA = a.m_key.levels[0];
    const int32_t armyB = b.m_key.levels[0];
    if (armyB == 0 || armyB == armyA)
        return;
    const FixedPos d = FixedVec2::Distance(a.Location(), b.Location());
    const FixedPos yards = FixedVec2::DistanceYards(a.Location(), b.Location());
    const bool sighted = yards < FixedPos::MulInt(list.visibility, 7);
    if (sighted) {
        CUnit::SetSeen(a, true);
        CUnit::SetSeen(b, true);
        SightList::AddUnit(a.m_targets, b, d);
        SightList::AddUnit(b.m_targets, a, d);
        if (yards < list.visibility) {
            if (!a.m_enemiesSeen.Contains(b) || !b.m_enemiesSeen.Contains(a))
                RunningSbcCampaign->AddBattle(a.m_id, b.m_id);
            SightList::AddUnit(a.m_enemiesSeen, b, d);
            SightList::AddUnit(b.m_enemiesSeen, a, d);
            return;
        }
    }
    LoseContact(a.m_enemiesSeen, a, b);
    LoseContact(b.m_enemiesSeen, b, a);
    if (!sighted) {
        LoseContact(a.m_targets, a, b);
        LoseContact(b.m_targets, b, a);
    }
}

} // namespace

void tick::RunSightPass(UnitList& list, const TickFrame& frame) {
    CBench bench("UnitList,Check LOS All");
    const int32_t n = static_cast<int32_t>(list.roster.size());
    if (n == 0)
        return;
    RecordSeenFlags(list);
    const int32_t budget = frame.multiplayer ? kMultiplayerSightBudget : OptionLimits.losTicks;
    const bool here = frame.multiplayer || budget * n < kPoolSightPairs;
    const int32_t stop = list.sightCursor;
    int32_t cost = 0;
    for (int32_t i = 0; i < n; ++i) {
        ++App.losCount;
        list.sightCursor = list.sightCursor + 1 >= n ? 0 : list.sightCursor + 1;
        CUnit& unit = *list.roster[static_cast<size_t>(list.sightCursor)];
        ReceivePackets(frame);
        int32_t weight = 0;
        if (auto function = JobFor(unit, weight))
            HandOut(list, unit, function, here);
        cost += weight;
        if (cost >= budget || list.sightCursor == stop)
            break;
    }
    WorkerPool.RunAll(here);
}

void tick::RunCampaignSightPass(UnitList& list) {
    CBench bench("UnitList,Check LOS All");
    if (!RunningSbcCampaign)
        return;
    std::vector<CUnit*> units;
    for (CampaignArmy& entry : RunningSbcCampaign->armies)
        units.push_back(CampaignArmyUnit(list, entry));
    for (CUnit* unit : units) {
        if (unit)
            CUnit::SetSeen(*unit, DebugAlphaOmega != 0);
    }
    for (size_t i = 0; i < units.size(); ++i) {
        for (size_t j = i + 1; j < units.size(); ++j) {
            if (units[i] && units[j])
                MatchArmies(list, *units[i], *units[j]);
        }
    }
}
