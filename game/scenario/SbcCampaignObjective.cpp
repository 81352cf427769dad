// The campaign objective: its bookkeeping in the record, its title and
// progress texts for the screens, and the end of the campaign once a side has
// reached it. Progress texts come from the language files and are used as
// formats only when they convert exactly the values passed.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"
#include "game/foundation/text/PrintfCheck.h"
#include "game/map/MapDecor.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <algorithm>

namespace {

struct ObjectiveTexts {
    const char* title;
    const char* progress;
    // One letter for each value passed to the format, in order: s for a string, d for an integer.
    // It must change together with the matching FormatString call.
    const char* kinds;
};

// Indexed by the objective kind, so the order of the rows is fixed. CheckObjective refuses kinds
// outside 0 to 3 before it indexes here.
constexpr ObjectiveTexts kObjectiveTexts[] = {
    {"IDS_SBC_Take_One_Town", "IDS_SBC_Take_One_Town_Res", "sss"},
    {"IDS_SBC_Take_Majority_Towns", "IDS_SBC_Take_Majority_Towns_Res", "dddd"},
    {"IDS_SBC_Destroy_Enemy", "IDS_SBC_Destroy_Enemy_Res", "dddddd"},
    {"IDS_SBC_Take_Enemy_Start_Town", "IDS_SBC_Take_Enemy_Start_Town_Res", "ssssss"},
};

int PlayerSide() {
    return App.playerKey.levels[0];
}

// 0 for the player's side (any side when none is set), 1 for the other.
int32_t SideOf(const CUnit& unit) {
    return PlayerSide() != 0 && unit.m_key.levels[0] != PlayerSide() ? 1 : 0;
}

int32_t CommandHeadCount(const CUnit* unit) {
    // The cast also yields null for a null unit, which then counts as 0 men below.
    if (const auto* hq = dynamic_cast<const CUnitBrig*>(unit))
        return hq->m_headCount;
    return unit ? unit->m_menNow : 0;
}

std::string Localized(const std::string& id) {
    return GetLocalizedText(id);
}

std::string TownDisplayName(const CampaignTown* town) {
    if (!town)
        return std::string();
    // A name that already starts with "#" is taken as a tag; any other is wrapped first, so
    // "TOWN_1" becomes "#{TOWN_1}".
    return Localized(town->name.starts_with("#") ? town->name : "#{" + town->name + "}");
}

std::string LastNameOf(const CUnit* unit) {
    return unit ? unit->LastName() : std::string();
}

// The hold time still needed as "hh:mm" (a full day when nobody holds).
std::string RemainingHold(int32_t heldSince, bool held) {
    // The result is held at 0, so a side past its full day does not show a negative time.
    const int32_t heldTicks = held ? CurrentGameTime - heldSince : 0;
    return FormatGameTime(std::max(0, kTicksPerDay - heldTicks), false);
}

// The progress format of the kind; empty (logged) when its conversions do
// not fit the values.
std::string ProgressFormat(const ObjectiveTexts& texts) {
    std::string format = Localized(texts.progress);
    if (!PrintfFormatMatches(format, texts.kinds)) {
        Log("Campaign: %s does not fit its %zu values; shown unformatted", texts.progress,
            std::string(texts.kinds).size());
        return std::string();
    }
    return format;
}

void PublishTexts(const ObjectiveTexts& texts, std::string progress) {
    if (!App.variables)
        return;
    // Language texts spell a line break as a backslash and an n; the pair is turned into a real
    // break here.
    StrReplaceAll(progress, "\\n", "\n");
    App.variables->SetText("$sbctype", Localized(texts.title));
    App.variables->SetText("$sbcobjvals", progress);
}

// c as a share of s in percent, through 28 fraction bits; 0 without a start.
int32_t Percent(int32_t c, int32_t s) {
    if (s <= 0)
        return 0;
    // Widened to 64 bits before the shift, which would overflow an int32. Both divisions drop the
    // remainder: 1 of 3 gives 33 and 999 of 1000 gives 99.
    const int64_t share = (int64_t{c} << 28) / s;
    return static_cast<int32_t>(share * 100 / (int64_t{1} << 28));
}

} // namespace

CampaignTown* SbcCampaign::ObjectiveTown() const {
    const MapDecor* decor = TheUnitList.mapDecor.get();
    return decor ? decor->FindTown(objectiveTown) : nullptr;
}

CampaignTown* SbcCampaign::StartTown(int i) const {
    const MapDecor* decor = TheUnitList.mapDecor.get();
    return decor && (i == 0 || i == 1) ? decor->FindTown(startTownNames[static_cast<size_t>(i)])
                                       : nullptr;
}

// Refreshes the start values, runs the check for the objective kind, publishes its texts and ends
// the campaign when a side has won. Once kSbcDecided is set it does nothing, so the end is
// announced once.
void SbcCampaign::CheckObjective() {
    if (stateFlags & kSbcDecided)
        return;
    // Until the campaign AI has started, each call takes start towns and strengths anew from the
    // first two armies. Later calls keep them, as they are the baseline for the destroy and start
    // town objectives.
    if (!(stateFlags & kSbcAiStarted)) {
        for (size_t i = 0; i < 2 && i < armies.size(); ++i) {
            const CampaignTown* town = TownAtArmy(armies[i].unitIndex, true);
            startTownNames[i] = town ? town->name : std::string();
            startStrengths[i] = CommandHeadCount(TheUnitList.GetUnit(armies[i].unitIndex));
        }
    }
    if (objectiveKind < 0 || objectiveKind > 3) {
        Log("Campaign: objective kind %d is unknown", objectiveKind);
        return;
    }
    std::string progress;
    // The checks return -1 for no winner yet, 0 for the player's side and 1 for the other.
    int32_t winner = -1;
    switch (objectiveKind) {
    case 0:
        winner = CheckTakeOneTown(progress);
        break;
    case 1:
        winner = CheckMajority(progress);
        break;
    case 2:
        winner = CheckDestroy(progress);
        break;
    default:
        winner = CheckStartTowns(progress);
        break;
    }
    // Published before the campaign ends, so the final texts belong to the state that decided it.
    PublishTexts(kObjectiveTexts[objectiveKind], progress);
    if (winner != -1)
        EndCampaign(winner);
}

int32_t SbcCampaign::CheckTakeOneTown(std::string& progress) {
    const CampaignTown* town = ObjectiveTown();
    const CUnit* holder = town ? ArmyAtTown(*town) : nullptr;
    // An empty town loses its hold time entirely. A change of side starts the clock again, while
    // another army of the same side taking over in time keeps it running.
    if (!holder) {
        holdStartTimes[0] = 0;
        holderSides[0] = -1;
    } else if (holderSides[0] != SideOf(*holder)) {
        holderSides[0] = SideOf(*holder);
        holdStartTimes[0] = CurrentGameTime;
    }
    int32_t winner = -1;
    // The side is tested first because a start time of 0 also stands for no holder. A town taken
    // at tick 1000 wins at 1000 + kTicksPerDay exactly.
    if (holderSides[0] != -1 && CurrentGameTime - holdStartTimes[0] >= kTicksPerDay)
        winner = holderSides[0];
    const std::string format = ProgressFormat(kObjectiveTexts[0]);
    // Set before formatting, so the raw text is still shown when ProgressFormat returns an empty
    // string.
    progress = Localized(kObjectiveTexts[0].progress);
    if (!format.empty())
        FormatString(progress, format.c_str(), TownDisplayName(town).c_str(),
                     RemainingHold(holdStartTimes[0], holder != nullptr).c_str(),
                     LastNameOf(holder).c_str());
    return winner;
}

int32_t SbcCampaign::CheckStartTowns(std::string& progress) {
    int32_t winner = -1;
    std::array<std::string, 6> texts;
    for (int i = 0; i < 2; ++i) {
        const size_t at = static_cast<size_t>(i);
        const CampaignTown* town = StartTown(i);
        const CUnit* unit = town ? ArmyAtTown(*town) : nullptr;
        // The player's town falls to the other side, the enemy's to the
        // player's side (to anyone when no player side is set).
        const bool taken =
            unit && (i == 0 ? PlayerSide() != 0 && SideOf(*unit) == 1 : SideOf(*unit) == 0);
        if (!taken) {
            holdStartTimes[at] = 0;
            holderSides[at] = -1;
        } else if (holderSides[at] == -1) {
            holdStartTimes[at] = CurrentGameTime;
            // Here the value just marks the town as taken, so that the next call does not restart
            // the clock; it is the town's index, not the side that holds it.
            holderSides[at] = i;
        }
        // Losing town 0 makes side 1 win, and losing town 1 makes side 0 win. If both have been
        // held for a day in the same call, town 0 decides, being checked first.
        if (taken && CurrentGameTime - holdStartTimes[at] >= kTicksPerDay && winner == -1)
            winner = i == 0 ? 1 : 0;
        // The opposing side's town fills the first three texts and the player's town the last
        // three, the reverse of the loop order.
        const size_t first = i == 1 ? 0 : 3;
        texts[first] = TownDisplayName(town);
        texts[first + 1] = taken ? LastNameOf(unit) : std::string();
        texts[first + 2] = RemainingHold(holdStartTimes[at], taken);
    }
    const std::string format = ProgressFormat(kObjectiveTexts[3]);
    progress = Localized(kObjectiveTexts[3].progress);
    if (!format.empty())
        FormatSixStrings(progress, format.c_str(), texts[0], texts[1], texts[2], texts[3], texts[4],
                         texts[5]);
    return winner;
}

int32_t SbcCampaign::CheckMajority(std::string& progress) const {
    const MapDecor* decor = TheUnitList.mapDecor.get();
    const int32_t towns = decor ? static_cast<int32_t>(decor->towns.size()) : 0;
    std::array<int32_t, 2> held{};
    int32_t winner = -1;
    if (decor) {
        for (const auto& [cell, town] : decor->towns) {
            const int32_t side = TownHolderSide(*town);
            // A town without an army gives -1, which must be skipped before it is used as an
            // index.
            if (side < 0)
                continue;
            // More than half is needed: of 7 towns a side must hold 4, of 8 it must hold 5. The
            // loop stops at that town, so the counts shown may leave out towns not yet visited.
            if (++held[static_cast<size_t>(side)] > towns / 2) {
                winner = side;
                break;
            }
        }
    }
    const std::string format = ProgressFormat(kObjectiveTexts[1]);
    progress = Localized(kObjectiveTexts[1].progress);
    if (!format.empty())
        FormatString(progress, format.c_str(), held[0], towns, held[1], towns);
    return winner;
}

int32_t SbcCampaign::CheckDestroy(std::string& progress) const {
    std::array<int32_t, 2> now{};
    for (size_t i = 0; i < 2 && i < armies.size(); ++i)
        now[i] = CommandHeadCount(TheUnitList.GetUnit(armies[i].unitIndex));
    int32_t winner = -1;
    // A side below half its start strength has lost; a start of 0 decides
    // nothing.
    if (int64_t{now[0]} * 2 < startStrengths[0])
        winner = 1;
    // Runs after the first test and overrides it, so side 0 wins when both have dropped below
    // half. With a start of 1000, 499 men lose and 500 do not; doubling in 64 bits avoids
    // overflow.
    if (int64_t{now[1]} * 2 < startStrengths[1])
        winner = 0;
    const std::string format = ProgressFormat(kObjectiveTexts[2]);
    progress = Localized(kObjectiveTexts[2].progress);
    if (!format.empty())
        FormatString(progress, format.c_str(), now[0], startStrengths[0],
                     Percent(now[0], startStrengths[0]), now[1], startStrengths[1],
                     Percent(now[1], startStrengths[1]));
    return winner;
}

void SbcCampaign::EndCampaign(int32_t winner) {
    // Set first, so that a later CheckObjective returns at once and does not end the campaign
    // again.
    stateFlags |= kSbcDecided;
    std::string text = winner == 0 ? "#{IDS_SBC_CAMP_WON}" : "#{IDS_SBC_CAMP_LOST}";
    TranslateTags(text, false);
    // The second pass works on the result of the first, so a tag contained in the translated text
    // is translated too.
    TranslateTags(text, false);
    if (App.variables)
        App.variables->SetTextByIndex(kVarSbccampover, text);
    GameCommand end = FreshGameCommand();
    end.code = CmdLoadLayout;
    end.unitId = -1;
    SetCommandText(end.text, "SBCEnd");
    TheUnitList.HandleUserCommand(end, true);
}

int32_t SbcCampaign::ObjectiveHoldTicks(const CampaignTown& town) const {
    if (!IsCampaignMap)
        return 0;
    int32_t ticks = 0;
    // A start time of 0 means that nobody holds the town, so it gives 0 ticks and not the whole
    // game time.
    if (objectiveKind == 0 && town.name == objectiveTown && holdStartTimes[0] > 0)
        ticks = CurrentGameTime - holdStartTimes[0];
    if (objectiveKind == 3)
        for (size_t i = 0; i < startTownNames.size(); ++i)
            if (town.name == startTownNames[i] && holdStartTimes[i] > 0)
                ticks = CurrentGameTime - holdStartTimes[i];
    return ticks;
}
