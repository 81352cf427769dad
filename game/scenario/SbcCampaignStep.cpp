// The campaign's time step: nights skipped, the campaign AI told what
// happened, meetings turned into battles, battles decided, settled and
// announced.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/VariableStore.h"
#include "game/app/shared/WorldFrame.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitListTick.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/PrintfCheck.h"
#include "game/map/BattleMap.h"
#include "game/scenario/CampaignFlows.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <filesystem>

namespace {

// A day has 24 hours of 1296000 ticks, so a second is 360 ticks.
constexpr uint32_t kCampaignTicksPerDay = 31104000;
constexpr uint32_t kSixAm = 7776000;
constexpr uint32_t kDayLength = 19440000; // 06:00:00 to 21:00:00
constexpr int32_t kHour = 1296000;
constexpr int32_t kAiPeriod = 648000;
constexpr int32_t kLoadLayout = 223;

uint32_t BattleBusyBits() {
    return kBattleClosed | kBattleResultMask | kBattleAnnounced;
}

// The announcement text, checked before it is used as a format.
std::string Announcement(const char* key, const CUnit* a, const CUnit* b) {
    std::string format = key;
    TranslateTags(format, false);
    TranslateTags(format, false);
    // The translated text decides the placeholders, so they are checked before two strings are
    // passed; on a mismatch it is returned without names.
    if (!PrintfFormatMatches(format, "ss")) {
        Log("Campaign: the battle text %s does not take two names", key);
        return format;
    }
    std::string out;
    return FormatString(out, format.c_str(), a ? a->LastName().c_str() : "",
                        b ? b->LastName().c_str() : "");
}

} // namespace

// False for a missing unit and, when the player's side is 0, for every unit, so the loops that
// filter with it then send the AI nothing.
bool SbcCampaign::IsEnemyArmy(int32_t unitIndex) const {
    const CUnit* unit = TheUnitList.GetUnit(unitIndex);
    const int playerSide = App.playerKey.levels[0];
    return unit && playerSide != 0 && unit->m_key.levels[0] != playerSide;
}

// Runs AI events, then battles, then the queued notes of stopped and attached armies, then rest
// and the objective. At night or in sky mode 2 it returns before that, so queued notes stay for a
// later step.
void SbcCampaign::Update(int32_t ticks) {
    const auto now = static_cast<uint32_t>(CurrentGameTime);
    uint32_t day = 0;
    uint32_t timeOfDay = now;
    if (CurrentGameTime > static_cast<int32_t>(kCampaignTicksPerDay)) {
        // Midnight belongs to the day that ends: at 62208000 the day is 1 and the time of day
        // 31104000; one tick later the day is 2 and the time 1.
        day = (now - kCampaignTicksPerDay - 1) / kCampaignTicksPerDay + 1;
        timeOfDay = now - day * kCampaignTicksPerDay;
    }
    // One unsigned test covers both ends: before 06:00 the subtraction wraps to a huge number, so
    // 05:00 counts as night, while 21:00:00 exactly is still day.
    if (timeOfDay - kSixAm > kDayLength) {
        SkipNight(day);
        return;
    }
    if (TheMap.skyMode == 2)
        return;
    RunAiEvents(ticks);
    UpdateBattles();
    for (int32_t unitIndex : stoppedArmies)
        if (IsEnemyArmy(unitIndex) && TownAtArmy(unitIndex, false) && !FindBattleOf(unitIndex))
            SendAi(3, unitIndex);
    stoppedArmies.clear();
    for (const auto& [unitIndex, unused] : attachedSet)
        if (IsEnemyArmy(unitIndex))
            SendAi(0, unitIndex);
    attachedSet.clear();
    for (CampaignArmy& army : armies)
        if (CUnit* unit = tick::CampaignArmyUnit(TheUnitList, army))
            RestStep(*unit, ticks, false);
    CheckObjective();
}

void SbcCampaign::SkipNight(uint32_t day) {
    if (TheMap.skyMode == 4) {
        BeginSunset(TheMap);
    } else if (TheMap.skyMode == 8) {
        // From the evening of day 0 this gives 31104000 + 7776000 = 38880000, 06:00 on day 1. The
        // clock moves before the rest and the sunrise, so both start from the morning time.
        CurrentGameTime =
            static_cast<int32_t>(day * kCampaignTicksPerDay + kCampaignTicksPerDay + kSixAm);
        RestOvernight();
        BeginSunrise(TheMap);
    }
}

void SbcCampaign::RunAiEvents(int32_t ticks) {
    if (!(stateFlags & kSbcAiStarted)) {
        SendAi(0, armies.size() > 1 ? armies[1].unitIndex : -1);
        stateFlags |= kSbcAiStarted;
    }
    // The step that fires restarts the full period and subtracts nothing: with steps of 1000
    // ticks, 648 steps bring 648000 to 0 and the 649th fires.
    if (aiCountdown < 1) {
        aiCountdown = kAiPeriod;
        for (CampaignArmy& army : armies) {
            tick::CampaignArmyUnit(TheUnitList, army);
            if (IsEnemyArmy(army.unitIndex) && !FindBattleOf(army.unitIndex))
                SendAi(7, army.unitIndex);
        }
    } else {
        aiCountdown -= ticks;
    }
    for (const auto& [unitIndex, unused] : lostContact)
        if (IsEnemyArmy(unitIndex) && !FindBattleOf(unitIndex))
            SendAi(1, unitIndex);
    lostContact.clear();
}

// Takes open battles through their stages: asked, decided, pending, settled, closed. Result flags
// are tested before the pending flag, because a fought battle can still carry both.
void SbcCampaign::UpdateBattles() {
    for (size_t i = 0; i < battles.size(); ++i) {
        CampaignBattle& battle = battles[i];
        if (battle.flags & kBattleClosed)
            continue;
        if (battle.flags & kBattleResultMask) {
            if (CurrentGameTime >= battle.time)
                SettleResult(battle);
            continue;
        }
        if (battle.flags & (kBattlePending | kBattleDecided)) {
            if ((battle.flags & kBattlePending) && CurrentGameTime >= battle.time)
                App.SetPaused(true);
            continue;
        }
        // False means the battle was just closed for lack of contact; the battles after it wait
        // for the next step.
        if (!AskBattle(battles[i]))
            break;
    }
    MeetAtShortRange();
}

void SbcCampaign::SettleResult(CampaignBattle& battle) {
    const uint32_t result = battle.flags & kBattleResultMask;
    if (!(battle.flags & kBattleAnnounced)) {
        DeleteBattleSave(*this, battle);
        const char* key = "#{IDS_SBC_BATTLETIED}";
        if (result == kBattleLost) {
            key = "#{IDS_SBC_BATTLELOST}";
            RetreatArmy(battle.armyA);
        } else if (result == kBattleWon) {
            key = "#{IDS_SBC_BATTLEWON}";
            RetreatArmy(battle.armyB);
        } else {
            RetreatArmy(battle.armyA);
            RetreatArmy(battle.armyB);
        }
        battle.flags |= kBattleAnnounced;
        ShowMessage(Announcement(key, TheUnitList.GetUnit(battle.armyA),
                                 TheUnitList.GetUnit(battle.armyB)));
    } else if (CurrentGameTime > battle.time + kHour) {
        battle.flags |= kBattleClosed;
        SendAi(result == kBattleLost ? 4 : result == kBattleWon ? 5 : 6, battle.armyB);
    }
}

// An answer of -1 means not yet asked, 0 asked without an answer, above 0 answered. Army B's
// answer is what SendAi returns; army A's can arrive later through SetBattleAnswer. Returns false
// if a unit is gone or B is no longer among A's targets.
bool SbcCampaign::AskBattle(CampaignBattle& battle) {
    const CUnit* a = TheUnitList.GetUnit(battle.armyA);
    const CUnit* b = TheUnitList.GetUnit(battle.armyB);
    if (!a || !b || !a->m_targets.Contains(*b)) {
        battle.flags |= kBattleClosed | kBattleAvoided | kBattleDecided;
        return false;
    }
    // AddBattle can move the vector's elements, so the index is kept and the battle looked up
    // again after SendAi and the command.
    const size_t at = static_cast<size_t>(&battle - battles.data());
    if (battle.answerB == -1) {
        battle.answerB = 0;
        campaignOpponents[battle.armyB] = battle.armyA;
        const int32_t answer = SendAi(2, battle.armyB);
        battles[at].answerB = answer;
    }
    CampaignBattle& asked = battles[at];
    if (asked.answerA == -1) {
        asked.answerA = 0;
        if (App.variables) {
            App.variables->SetText("$sbcenoffID", std::to_string(asked.armyB));
            App.variables->SetText("$sbcmyoffID", std::to_string(asked.armyA));
        }
        App.SetPaused(true);
        GameCommand command = FreshGameCommand();
        command.code = kLoadLayout;
        std::snprintf(command.text, sizeof command.text, "%s", "SBCBattle");
        TheUnitList.HandleUserCommand(command, false);
    }
    if (battles[at].answerA > 0 && battles[at].answerB > 0 && !(battles[at].flags & kBattleDecided))
        DecideBattle(battles[at]);
    return true;
}

// Two fights halt both armies and leave the battle pending from now, so UpdateBattles pauses the
// game in the next step. Otherwise the battle is closed as avoided; if both retreat, the message
// speaks of the enemy.
void SbcCampaign::DecideBattle(CampaignBattle& battle) {
    battle.flags |= kBattleDecided;
    if (battle.answerA == kAnswerFight && battle.answerB == kAnswerFight) {
        HaltArmy(battle.armyB);
        HaltArmy(battle.armyA);
        battle.flags |= kBattlePending;
        battle.time = CurrentGameTime;
        return;
    }
    // With a copy, nothing read after the retreats depends on the vector staying in place; number
    // finds the battle again because AddBattle sets it to the index.
    const CampaignBattle decided = battle;
    if (decided.answerA == kAnswerRetreat)
        RetreatArmy(decided.armyA);
    if (decided.answerB == kAnswerRetreat)
        RetreatArmy(decided.armyB);
    battles[static_cast<size_t>(decided.number)].flags |= kBattleAvoided | kBattleClosed;
    ShowMessage(decided.answerB == kAnswerRetreat ? "#{IDS_SBC_ENEMY_RETREATING}"
                                                  : "#{IDS_SBC_FORCES_RETREATING}");
}

void SbcCampaign::MeetAtShortRange() {
    for (size_t i = 0; i < armies.size(); ++i) {
        const CUnit* unit = tick::CampaignArmyUnit(TheUnitList, armies[i]);
        if (!unit || FindBattleOf(unit->m_id))
            continue;
        const CUnit* other = unit->m_targets.ClosestUnit();
        if (!other || unit->m_targets.entries.empty())
            continue;
        const FixedPos yards = FixedDiv(unit->m_targets.closestDistance, UnitsPerYard);
        if (yards > FixedPos::FromInt(200) || FindBattleOf(other->m_id))
            continue;
        // With both answers given, the next AskBattle skips the questions and goes straight to
        // DecideBattle.
        if (CampaignBattle* battle = AddBattle(unit->m_id, other->m_id))
            battle->answerA = battle->answerB = kAnswerFight;
    }
}

// Puts the player's army in A, whose answer is asked of the player, by swapping when x is of
// another side. Null if either army already has a battle; the returned pointer lasts only until
// the vector next grows.
CampaignBattle* SbcCampaign::AddBattle(int32_t x, int32_t y) {
    const int playerSide = App.playerKey.levels[0];
    const CUnit* first = TheUnitList.GetUnit(x);
    if (playerSide != 0 && first && first->m_key.levels[0] != playerSide)
        std::swap(x, y);
    if (FindBattleOf(x) || FindBattleOf(y))
        return nullptr;
    CampaignBattle battle;
    battle.time = CurrentGameTime;
    battle.armyA = x;
    battle.armyB = y;
    battle.number = static_cast<int32_t>(battles.size());
    // A town at army A takes precedence over one at B; the random draw, roughly four in five for
    // the first kind, happens only without a town.
    if (TownAtArmy(x, false))
        battle.flags = kBattleTownA;
    else if (TownAtArmy(y, false))
        battle.flags = kBattleTownB;
    else
        battle.flags = RandRange(0, 1000) < 800 ? kBattleOpenField : kBattleOpenField2;
    battles.push_back(battle);
    return &battles.back();
}

void SbcCampaign::SetBattleAnswer(int32_t unitIndex, int32_t answer) {
    CampaignBattle* battle = FindBattleOf(unitIndex);
    if (!battle)
        return;
    (battle->armyA == unitIndex ? battle->answerA : battle->answerB) = answer;
}

// Refuses while a pending battle whose time has come lacks a result, and pauses the game again if
// it is running.
bool SbcCampaign::CanResume() {
    for (const CampaignBattle& battle : battles) {
        if ((battle.flags & kBattlePending) && !(battle.flags & BattleBusyBits()) &&
            CurrentGameTime >= battle.time) {
            if (!App.paused)
                App.SetPaused(true);
            return false;
        }
    }
    return true;
}

void SbcCampaign::NoteArmyStopped(int32_t unitIndex) {
    if (IsCampaignMap && RunningSbcCampaign)
        stoppedArmies.push_back(unitIndex);
}
