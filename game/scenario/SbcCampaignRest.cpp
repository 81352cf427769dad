// Between battles the regiments' records tire on the march and recover at
// towns: fatigue every two hours, morale every four, wounded men every day.
// The rest clock counts in 64 bits and is kept within sixty days by whole
// days, so that its marks keep their phase and it never overflows.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/ShowMessage.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>

namespace {

constexpr int32_t kFatigueMarch = 17;
constexpr int32_t kFatigueMark = 2 * kTicksPerHour;
constexpr int32_t kMoraleMark = 4 * kTicksPerHour;
constexpr int32_t kOvernightTicks = 9 * kTicksPerHour;
constexpr int64_t kClockLimit = int64_t{60} * kTicksPerDay;
constexpr int32_t kRestTopLevel = 100000;

enum class ArmyState { Battle, Moving, Town, Elsewhere };

// Whole division numbers the marks gone by. With a mark of 120, going from 50 to 130 passes one (0
// < 1), while 120 to 130 passes none (1 < 1). A step over several marks still answers with a
// single true.
bool Passes(int64_t from, int64_t to, int64_t mark) {
    return from / mark < to / mark;
}

// Raises the raw value by the whole percent, to no more than the top.
int32_t Recovered(int32_t raw, int32_t percent, int32_t top) {
    // The gain is a share of the value itself: 50 at 10 percent becomes 55, but 5 at 10 percent
    // gains 0 and stays 5. The product is taken in 64 bits so that it cannot overflow.
    const int64_t raised = raw + int64_t{raw} * percent / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(raised, 0, top));
}

// The level is derived from the raw value, so this must follow each change of the raw value.
void Relevel(CampaignUnitRecord& record, int attribute) {
    record[static_cast<size_t>(kRecLevel + attribute)] =
        App.unitAttributes->LevelOf(attribute, record[static_cast<size_t>(kRecRaw + attribute)]);
}

// Moves men from the wounded to the ranks, so that the sum of both stays the same. At least one
// recovers: 50 wounded at 10 percent give 5, and 3 wounded give 1 although the share rounds to 0.
void HealWounded(CampaignUnitRecord& record, int32_t percent) {
    const int32_t wounded = record[kRecWounded];
    if (wounded <= 0 || percent <= 0)
        return;
    const int64_t share = int64_t{wounded} * percent / 100;
    const int32_t healed = static_cast<int32_t>(std::clamp<int64_t>(share, 1, wounded));
    record[kRecMen] += healed;
    record[kRecWounded] -= healed;
}

void MarchStep(CampaignUnitRecord& record, int64_t ticks) {
    // The first step after a rest ends the rest and restarts the clock; its own ticks are not
    // counted.
    if (record[kRecFlags] & kRecResting) {
        record[kRecFlags] &= ~kRecResting;
        record[kRecRestClock] = 0;
        return;
    }
    const int64_t before = record[kRecRestClock];
    int64_t after = before + ticks;
    // A step costs the fatigue value 17 points at most once, however many hours it spans, and the
    // value stops at 0. Lower means more tired.
    if (Passes(before, after, kTicksPerHour)) {
        record[kRecRaw + kAttrFatigue] =
            std::max(0, record[kRecRaw + kAttrFatigue] - kFatigueMarch);
        Relevel(record, kAttrFatigue);
    }
    // Takes off whole days, rounded up. One tick over sixty days takes off one day and leaves 59
    // days and one tick. The marks all divide a day evenly, so Passes gives the same answers
    // afterwards.
    if (after > kClockLimit)
        after -= (after - kClockLimit + kTicksPerDay - 1) / kTicksPerDay * kTicksPerDay;
    record[kRecRestClock] = static_cast<int32_t>(after);
}

// Unlike a march after a rest, the first step in town counts its ticks from a clock at zero. A
// forced rest sets fatigue to its top at once, while morale and the wounded still wait for their
// marks: nine hours heal wounded when the clock goes from 16 to 25 hours, but not from 10 to 19.
void TownStep(CampaignUnitRecord& record, const CampaignTown& town, int64_t ticks, bool forced) {
    if (!(record[kRecFlags] & kRecResting)) {
        record[kRecFlags] |= kRecResting;
        record[kRecRestClock] = 0;
    }
    const int64_t before = record[kRecRestClock];
    int64_t after = before + ticks;
    const int32_t topFatigue = App.unitAttributes->LevelValue(kAttrFatigue, kRestTopLevel);
    const int32_t topMorale = App.unitAttributes->LevelValue(kAttrMorale, kRestTopLevel);
    int32_t& fatigue = record[kRecRaw + kAttrFatigue];
    if (forced)
        fatigue = topFatigue;
    else if (Passes(before, after, kFatigueMark))
        fatigue = Recovered(fatigue, town.fatigueRecovery, topFatigue);
    Relevel(record, kAttrFatigue);
    if (Passes(before, after, kMoraleMark)) {
        int32_t& morale = record[kRecRaw + kAttrMorale];
        morale = Recovered(morale, town.moraleRecovery, topMorale);
        Relevel(record, kAttrMorale);
    }
    if (Passes(before, after, kTicksPerDay))
        HealWounded(record, town.woundedRecovery);
    if (after > kClockLimit)
        after -= (after - kClockLimit + kTicksPerDay - 1) / kTicksPerDay * kTicksPerDay;
    record[kRecRestClock] = static_cast<int32_t>(after);
}

} // namespace

void SbcCampaign::RestStep(CUnit& army, int32_t ticks, bool forced) {
    std::set<int32_t> regiments;
    // Also fills regimentRows_, which the loop below reads.
    CollectRegiments(army, regiments);
    const CampaignTown* town = nullptr;
    ArmyState state = ArmyState::Elsewhere;
    // The first case that holds wins: battle before march, march before town. The one state goes
    // for all regiments of the army. Elsewhere leaves the records alone, so the clock neither runs
    // nor restarts.
    if (FindBattleOf(army.m_id))
        state = ArmyState::Battle;
    else if (army.IsMoving(false))
        state = ArmyState::Moving;
    else if ((town = TownAtArmy(army.m_id, false)) != nullptr)
        state = ArmyState::Town;
    // Negative ticks count as none, so the clock cannot run backwards.
    const int64_t step = std::max(0, ticks);
    for (const int32_t regiment : regiments) {
        const auto rows = regimentRows_.find(regiment);
        if (rows == regimentRows_.end())
            continue;
        for (const std::string& id : rows->second) {
            CampaignUnitRecord& record = UnitRecordFor(id, 0);
            if (state == ArmyState::Battle) {
                // A battle breaks the rest, so the day of rest that TrainUnit asks for starts anew
                // afterwards.
                record[kRecFlags] &= ~kRecResting;
                record[kRecRestClock] = 0;
            } else if (state == ArmyState::Moving) {
                MarchStep(record, step);
            } else if (state == ArmyState::Town) {
                TownStep(record, *town, step, forced);
            }
        }
    }
}

// Gives nine hours of forced rest to the armies that stand at a town and are in no battle.
void SbcCampaign::RestOvernight() {
    for (size_t i = 0; i < armies.size(); ++i) {
        const int32_t index = armies[i].unitIndex;
        CUnit* unit = TheUnitList.GetUnit(index);
        if (unit && !FindBattleOf(index) && TownAtArmy(index, false))
            RestStep(*unit, kOvernightTicks, true);
    }
}

// All checks come before the first change, so a refusal costs no level point.
void SbcCampaign::TrainUnit(const std::string& unitName) {
    const CUnit* army = ArmyOfUnit(unitName);
    if (!army)
        return;
    CampaignUnitRecord& record = UnitRecordFor(unitName, 0);
    const CampaignTown* town = TownAtArmy(army->m_id, false);
    if (!town) {
        ShowMessage("#{IDS_SBC_Unit_Not_In_Town}");
        return;
    }
    if (record[kRecLevelPoints] < 1) {
        ShowMessage("#{IDS_SBC_Unit_Has_No_Level_Pts}");
        return;
    }
    // A day of rest at the town, as the town's tip promises.
    if (!(record[kRecFlags] & kRecResting) || record[kRecRestClock] < kTicksPerDay) {
        ShowMessage("#{IDS_SBC_Unit_Has_Not_Rested}");
        return;
    }
    // The number picks one of the eight skill slots of the record, 0 to 7; any other would write
    // outside them.
    if (town->trainingSkill < 0 || town->trainingSkill > 7) {
        Log("Campaign: town %s trains no skill (%d)", town->name.c_str(), town->trainingSkill);
        return;
    }
    // One level point buys one skill level, so these two lines belong together.
    ++record[static_cast<size_t>(kRecSkillLevel + town->trainingSkill)];
    --record[kRecLevelPoints];
}
