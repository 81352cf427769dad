/*
 * Turns the campaign's state into rows for its list screens. A token picks the list, and each row
 * adds one display text, its columns split by backslashes, and one value at the same index, so the
 * two vectors must grow together. Units are looked up by index in the global unit list and may be
 * gone, in which case a battle row keeps an empty column and the other lists skip the unit. Unit
 * rows pass from the town through its armies and their regiments to the campaign's unit records.
 */
#include "game/scenario/CampaignLists.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/MapDecor.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

namespace {

// Index of the variable whose text names the town for the unit list.
constexpr int kTownIdVariable = 127;

std::string LastName(int32_t unitIndex) {
    const CUnit* unit = TheUnitList.GetUnit(unitIndex);
    return unit ? unit->LastName() : std::string();
}

// Lost is tested before won, and flags with neither bit read as a draw.
const char* ResultWord(uint32_t flags) {
    if (flags & kBattleLost)
        return "#{IDS_SBC_ENEMYWIN}";
    if (flags & kBattleWon)
        return "#{IDS_SBC_ALLIEDWIN}";
    return "#{IDS_SBC_DRAW}";
}

std::string BattleStatus(const CampaignBattle& battle) {
    const uint32_t flags = battle.flags;
    // An avoided battle is worded by the answers: A staying reads as the enemy's retreat without a
    // look at B, both retreating has its own text, and A alone retreating is the allied one.
    if ((flags & kBattleClosed) && (flags & kBattleAvoided)) {
        if (battle.answerA != kAnswerRetreat)
            return "#{IDS_SBC_ENEMYRETREAT}";
        return battle.answerB == kAnswerRetreat ? "#{IDS_SBC_BOTHRETREAT}"
                                                : "#{IDS_SBC_ALLIEDRETREAT}";
    }
    if (flags & kBattleClosed)
        return ResultWord(flags);
    // Added in 64 bits so that a late battle time cannot overflow. An announced battle shows its
    // result and this hour until the time is reached; at exactly busyUntil the test fails and the
    // pending or deciding text follows.
    const int64_t busyUntil = int64_t{battle.time} + kTicksPerHour;
    if ((flags & kBattleAnnounced) && CurrentGameTime < busyUntil)
        return std::string(ResultWord(flags)) + " #{IDS_SBC_BUSYUNTIL}" +
               FormatGameTime(static_cast<int32_t>(busyUntil), false);
    return flags & kBattlePending ? "#{IDS_SBC_ONBATTLEFIED}" : "#{IDS_SBC_DECIDING}";
}

void ListBattles(std::vector<std::string>& texts, std::vector<std::string>& values,
                 const SbcCampaign& campaign) {
    for (auto it = campaign.battles.rbegin(); it != campaign.battles.rend(); ++it) {
        texts.push_back(std::string(FormatGameTime(it->time, false)) + "\\" + LastName(it->armyA) +
                        "\\" + LastName(it->armyB) + "\\" + BattleStatus(*it));
        // The battle's own number is handed back, not its row, because the list runs backwards.
        values.push_back(std::to_string(it->number));
    }
}

void ListTowns(std::vector<std::string>& texts, std::vector<std::string>& values,
               const SbcCampaign& campaign) {
    const MapDecor* decor = TheUnitList.mapDecor.get();
    if (!decor)
        return;
    // The side is compared with the holder's top key level; a town without a holder is never
    // compared.
    const int playerSide = App.playerKey.levels[0];
    for (const auto& [cell, town] : decor->towns) {
        const CUnit* holder = campaign.ArmyAtTown(*town);
        std::string text = "#{" + town->name + "}\\";
        if (!holder)
            text += "#{IDS_SBC_UNOCCUPIED}";
        else
            text +=
                holder->m_key.levels[0] != playerSide ? "#{IDS_SBC_ENEMY}" : "#{IDS_SBC_ALLIED}";
        // Translated twice, so that tags still present after the first pass are replaced as well.
        TranslateTags(text, false);
        TranslateTags(text, false);
        texts.push_back(text);
        values.push_back(town->name);
    }
}

void ListTownUnits(std::vector<std::string>& texts, std::vector<std::string>& values,
                   SbcCampaign& campaign) {
    const MapDecor* decor = TheUnitList.mapDecor.get();
    // Without map decor or variables there is no town to look up, and the list stays empty.
    const CampaignTown* town = decor && App.variables
                                   ? decor->FindTown(App.variables->GetTextByIndex(kTownIdVariable))
                                   : nullptr;
    if (!town)
        return;
    const int playerSide = App.playerKey.levels[0];
    for (const CampaignArmy& army : campaign.armies) {
        // A player side of 0 lets the armies of all sides through. The town test compares
        // pointers, so both lookups have to yield the same town object.
        CUnit* unit = TheUnitList.GetUnit(army.unitIndex);
        if (!unit || (playerSide != 0 && unit->m_key.levels[0] != playerSide) ||
            campaign.TownAtArmy(army.unitIndex, false) != town)
            continue;
        campaign.ListArmyUnits(texts, values, *unit, town->trainingSkill);
    }
}

} // namespace

// Rows are appended and the vectors are not cleared, so a caller that wants a fresh list passes
// empty ones.
void FillCampaignLists(std::vector<std::string>& texts, std::vector<std::string>& values,
                       const std::string& token, SbcCampaign& campaign) {
    if (token == "&listsbcbattles")
        ListBattles(texts, values, campaign);
    else if (token == "&listsbctowns")
        ListTowns(texts, values, campaign);
    else if (token == "&listtownunits")
        ListTownUnits(texts, values, campaign);
}

std::string FormatUnitLine(SbcCampaign& campaign, const std::string& unitName,
                           const std::string& regimentName, int32_t trainingSkill) {
    const CampaignUnitRecord& record = campaign.UnitRecordFor(unitName, 0);
    std::string text = std::string(GetLocalizedText(unitName)) + "\\" + regimentName;
    // The town's training skill selects which skill level is shown: with trainingSkill 2 the
    // column reads the record at kRecSkillLevel + 2.
    const int skill = kRecSkillLevel + trainingSkill;
    // The order here is the order of the columns, twelve numbers after the name and the regiment,
    // so a change has to match the screen that shows them.
    const int fields[] = {kRecLevel + 6,   kRecVictoryPoints, kRecLevel + 8,
                          kRecLevel + 7,   kRecAmmo,          skill,
                          kRecLevelPoints, kRecMen,           kRecWounded,
                          kRecKilled,      kRecSurrendered,   kRecInflicted};
    for (const int field : fields) {
        // The skill index depends on data from the town; an index outside the record shows 0
        // instead of reading past its end.
        const bool inRecord = field >= 0 && field < kRecValues;
        text += "\\" + std::to_string(inRecord ? record[static_cast<size_t>(field)] : 0);
    }
    return text;
}

void SbcCampaign::ListArmyUnits(std::vector<std::string>& texts, std::vector<std::string>& values,
                                CUnit& army, int32_t trainingSkill) {
    // A set, so a regiment collected twice is listed once, and the regiments come in rising order
    // of their ids.
    std::set<int32_t> regiments;
    CollectRegiments(army, regiments);
    for (const int32_t id : regiments) {
        const CUnit* regiment = TheUnitList.GetUnit(id);
        if (!regiment)
            continue;
        const std::string commander = regiment->LastName();
        for (const std::string& name : RegimentRows(*regiment)) {
            // Every unit of a regiment repeats its commander's name, and the unlocalized unit name
            // is the value.
            texts.push_back(FormatUnitLine(*this, name, commander, trainingSkill));
            values.push_back(name);
        }
    }
}
