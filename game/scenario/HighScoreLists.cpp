/*
 * Builds the display texts of the score tables and the score variables from files that are loaded
 * afresh on each call. The built-in list follows the order of BuiltinScenarios, and a scenario
 * without scores still gets its lines; custom, add-on and multiplayer rows become one item each
 * and are sorted. IsScoreTimeDated decides whether a date is shown and, in the built-in list,
 * whether a slot counts as filled. The list functions append to the vector they are given.
 */
#include "game/scenario/HighScoreLists.h"

#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvSort.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/PrintfCheck.h"
#include "game/scenario/BuiltinScenarios.h"
#include "game/scenario/HighScoreFiles.h"

#include <ctime>

// FillHighScoreList reads this and BuiltinScenarios with the same index, so a moved scenario needs
// its target moved too.
const std::array<float, kBuiltinScenarioCount> kBuiltinTargetScores = {
    0,    1000, 2500, 500,  3000, 1000, 1000, 2000, 2000, 10000,  10000,
    2000, 4000, 1000, 1000, 1000, 5000, 1500, 500,  1000, 100000,
};

namespace {

// Indexed by the stored difficulty number, so the order is tied to the score files.
constexpr const char* kDifficultyKeys[kHighestDifficulty + 1] = {
    "#{IDS_Untrained}", "#{IDS_Militia}",    "#{IDS_Normal}",   "#{IDS_Seasoned}",
    "#{IDS_Veteran}",   "#{IDS_Historical}", "#{IDS_Grognard}", "#{IDS_Custom}",
};

const char* DifficultyKey(int32_t difficulty) {
    return difficulty >= 0 && difficulty <= kHighestDifficulty ? kDifficultyKeys[difficulty] : "";
}

std::string Translated(const char* key) {
    std::string text = std::string("#{") + key + "}";
    TranslateTags(text, true);
    return text;
}

// The line on the target: the text of a language file is used as a format
// only when it converts exactly the values passed.
std::string TargetLine(float target, float best) {
    std::string text;
    // With target 2500 and best 1800 the first text gets 2500 and 700.0; from a best of 2500 on,
    // the second text gets the target alone.
    if (target > best) {
        const std::string format = Translated("IDS_HS_LINE1");
        // Conversions that do not fit the arguments would be undefined behaviour, so such a text
        // is shown unformatted.
        if (PrintfFormatMatches(format, "df"))
            return FormatString(text, format.c_str(), static_cast<int>(target),
                                static_cast<double>(target - best));
        Log("The text of IDS_HS_LINE1 does not take a whole number and a number: %s",
            format.c_str());
        return format;
    }
    const std::string format = Translated("IDS_HS_LINE2");
    if (PrintfFormatMatches(format, "d"))
        return FormatString(text, format.c_str(), static_cast<int>(target));
    Log("The text of IDS_HS_LINE2 does not take one whole number: %s", format.c_str());
    return format;
}

// Builds one item: date, title with a star in front when the target is reached, difficulty and
// score. An undated slot gives a blank date and lacks the last two columns. The caller learns
// through dated whether a difficulty slot is worth listing.
std::string SlotItem(const HighScoreEntry& entry, size_t slot, const std::string& title,
                     float target, bool& dated) {
    struct tm local {};
    dated = IsScoreTimeDated(entry.time[slot], &local);
    // The difficulty at which the best score was made would repeat the first item, so it is
    // reported as undated and AddScenarioItems leaves it out.
    if (slot != kBestScoreSlot && entry.score[slot] == entry.score[kBestScoreSlot])
        dated = false;
    std::string text;
    if (dated)
        FormatString(text, "%02d/%02d/%04d %02d:%02d\\", local.tm_mon + 1, local.tm_mday,
                     local.tm_year + 1900, local.tm_hour, local.tm_min);
    else
        text = " \\";
    if (entry.score[slot] >= target)
        text += "*";
    text += title;
    if (dated) {
        std::string score;
        text += std::string("\\") + DifficultyKey(entry.difficulty[slot]) + "\\" +
                FormatString(score, "%1.0f", static_cast<double>(entry.score[slot]));
    }
    return text;
}

void AddScenarioItems(const HighScoreEntry& entry, const std::string& title, float target,
                      std::vector<std::string>& items) {
    bool dated = false;
    items.push_back(SlotItem(entry, kBestScoreSlot, title, target, dated));
    // Taken before the loop, which reuses dated. An undated best counts as 0 in the target line.
    const float best = dated ? entry.score[kBestScoreSlot] : 0.0f;
    for (size_t slot = 0; slot < kBestScoreSlot; ++slot) {
        std::string item = SlotItem(entry, slot, title, target, dated);
        if (dated)
            items.push_back(std::move(item));
    }
    items.push_back(TargetLine(target, best));
}

// The row's date column: month, day and year, or a blank when undated.
std::string DateColumn(int64_t time) {
    struct tm local {};
    std::string text;
    if (!IsScoreTimeDated(time, &local))
        return " \\";
    return FormatString(text, "%02d/%02d/%04d\\", local.tm_mon + 1, local.tm_mday,
                        local.tm_year + 1900);
}

std::string CustomItem(const ScoreRow& row) {
    std::string text = DateColumn(row.time) + row.name;
    // Army 1 gives F, 2 gives BP and other numbers give A, whereas MultiItem has no third case.
    text += row.army == 1 ? "\\F\\" : row.army == 2 ? "\\BP\\" : "\\A\\";
    std::string rest;
    return text + FormatString(rest, "%d/%d\\%d/%d\\%s\\%s\\%1.0f", row.ownDead, row.ownStart,
                               row.enemyDead, row.enemyStart, row.commander.c_str(),
                               DifficultyKey(row.difficulty), static_cast<double>(row.score));
}

std::string MultiItem(const ScoreRow& row) {
    std::string text = DateColumn(row.time) + row.name;
    text += row.army == 1 ? "\\F\\" : "\\BP\\";
    text += row.player;
    std::string rest;
    // Here enemyDead and enemyStart are a percentage and a kill count, so they are not paired as
    // in CustomItem.
    return text + FormatString(rest, "\\%d\\%d/%d\\%s\\%d\\%1.0f", row.enemyDead, row.ownDead,
                               row.ownStart, row.commander.c_str(), row.enemyStart,
                               static_cast<double>(row.score));
}

} // namespace

void FillHighScoreList(std::vector<std::string>& items) {
    HighScoreMap map;
    LoadHighScores(map);
    for (size_t i = 0; i < kBuiltinScenarioCount; ++i) {
        const std::string& title = BuiltinScenarios[i];
        const auto found = map.find(title);
        // A missing title gives a zeroed entry, which yields an undated best item and the target
        // line.
        const HighScoreEntry entry = found == map.end() ? HighScoreEntry{} : found->second;
        AddScenarioItems(entry, title, kBuiltinTargetScores[i], items);
    }
}

void FillCustomHighScoreList(std::vector<std::string>& items, bool addOn) {
    std::vector<ScoreRow> rows;
    LoadScoreRows(addOn ? ScoreTable::AddOn : ScoreTable::Custom, rows);
    for (const ScoreRow& row : rows)
        items.push_back(CustomItem(row));
    // Sorts the whole vector, including items that were in it before the call.
    SortStrings(items);
}

void FillMultiHighScoreList(std::vector<std::string>& items) {
    std::vector<ScoreRow> rows;
    LoadScoreRows(ScoreTable::Multi, rows);
    for (const ScoreRow& row : rows)
        items.push_back(MultiItem(row));
    SortStrings(items);
}

void SetHighScoreVars(VariableStore& variables) {
    HighScoreMap map;
    LoadHighScores(map);
    std::string name;
    std::string value;
    for (int i = 0; i < kBuiltinScenarioCount; ++i) {
        const auto found = map.find(BuiltinScenarios[static_cast<size_t>(i)]);
        const float best = found == map.end() ? 0.0f : found->second.score[kBestScoreSlot];
        FormatString(name, "$high%02dscore", i);
        // Setting a blank overwrites a value left by an earlier call.
        if (best == 0.0f)
            value = " ";
        else
            FormatString(value, "%1.0f", static_cast<double>(best));
        variables.SetText(name, value);
    }
}
