/*
 * Decides which table a finished battle belongs to, merges the score into it and writes the table
 * back. RecordHighScore tries a multiplayer session first, then a built-in scenario, then the
 * add-on or custom table. The recorders load the whole table, change it in memory and store it
 * whole, so no scores are held here between calls. The file is rewritten even when the score did
 * not improve; the result is true only when a score went in and the write succeeded.
 */
#include "game/scenario/HighScoreRecord.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/DataPackage.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/BuiltinScenarios.h"
#include "game/scenario/HighScoreFiles.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <climits>
#include <ctime>

namespace {

int32_t Difficulty() {
    return OptionValue("difficulty");
}

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Stores the score in the slot when it beats the slot's score or the slot is
// empty.
bool Improve(HighScoreEntry& entry, size_t slot, float score, int32_t difficulty) {
    // Both conditions must hold to keep the old score. A dated slot with 1200 refuses 1200 and
    // takes 1201, while an empty slot takes even 0 or less.
    if (score <= entry.score[slot] && IsScoreTimeDated(entry.time[slot]))
        return false;
    entry.score[slot] = score;
    entry.time[slot] = Now();
    entry.difficulty[slot] = difficulty;
    return true;
}

bool RecordBuiltinHighScore(int index, float score) {
    HighScoreMap map;
    LoadHighScores(map);
    HighScoreEntry& entry = map[BuiltinScenarios[static_cast<size_t>(index)]];
    const int32_t difficulty = Difficulty();
    bool stored = Improve(entry, kBestScoreSlot, score, difficulty);
    // Improve stands on the left of the "or" so that it runs even when the best slot was already
    // stored; the other order would then skip the difficulty slot.
    if (difficulty >= 0 && difficulty <= kHighestDifficulty)
        stored = Improve(entry, static_cast<size_t>(difficulty), score, difficulty) || stored;
    return StoreHighScores(map) && stored;
}

// The counters of the player's commander and of the enemy's top commander.
void FillBattleCounters(const GameApp& app, ScoreRow& row) {
    // Set first because the search for the enemy commander below uses it. When a unit is not
    // found, its fields keep their zero or empty defaults.
    row.army = app.playerKey.levels[0];
    if (const CUnit* own = TheUnitList.GetSelectedUnit()) {
        row.commander = own->LastName();
        row.ownDead = own->m_losses;
        row.ownStart = own->m_menStart;
    }
    if (const CUnit* enemy = TheUnitList.EnemyTopCommander(row.army)) {
        row.enemyDead = enemy->m_losses;
        row.enemyStart = enemy->m_menStart;
    }
}

// Relies on rows being appended game by game, so the last row has the latest number: 41 gives 42,
// and no rows give 1. The highest value is repeated, since adding 1 would overflow.
int32_t NextGameNumber(const std::vector<ScoreRow>& rows) {
    const int32_t last = rows.empty() ? 0 : rows.back().gameNumber;
    return last == INT32_MAX ? last : last + 1;
}

} // namespace

bool RecordHighScore(GameApp& app, float score) {
    if (DebugAlphaOmega != 0 || OptionLimits.noAi != 0)
        return false;
    // The score passed in is not used here: each player's row takes the points of that player's
    // unit.
    if (MpSession)
        return RecordMultiHighScore();
    const int index = FindBuiltinScenario(CurrentScenarioName);
    // A built-in title goes to the built-in table only while SearchBaseOnly is set.
    if (index < 0 || !SearchBaseOnly)
        return RecordCustomHighScore(app, score, IsAddOnScenario(CurrentScenarioName));
    return RecordBuiltinHighScore(index, score);
}

bool RecordCustomHighScore(GameApp& app, float score, bool addOn) {
    const ScoreTable table = addOn ? ScoreTable::AddOn : ScoreTable::Custom;
    std::vector<ScoreRow> rows;
    LoadScoreRows(table, rows);
    ScoreRow row;
    row.name = CurrentScenarioName;
    row.score = score;
    row.time = Now();
    row.difficulty = Difficulty();
    row.sandboxSize = app.sandboxSize;
    // Must come before the search, which compares the commander's name filled in here.
    FillBattleCounters(app, row);
    // Points into rows, so it must not be used after a push_back; the branches below keep the two
    // apart. An equal score keeps the older row.
    ScoreRow* match = nullptr;
    for (ScoreRow& kept : rows) {
        if (kept.name == row.name && kept.commander == row.commander)
            match = &kept;
    }
    bool stored = true;
    if (!match)
        rows.push_back(std::move(row));
    else if (score > match->score)
        *match = std::move(row);
    else
        stored = false;
    return StoreScoreRows(rows, table) && stored;
}

bool RecordMultiHighScore() {
    if (!MpSession)
        return false;
    std::vector<ScoreRow> rows;
    LoadScoreRows(ScoreTable::Multi, rows);
    // Taken once before rows are added, so the players of one game share a number.
    const int32_t gameNumber = NextGameNumber(rows);
    bool stored = false;
    for (size_t i = 0; const MpPlayer* player = MpPlayerAt(MpSession->players, i); ++i) {
        const CUnit* unit = TheUnitList.FindUnitByKey(player->key);
        if (!unit)
            continue;
        ScoreRow row;
        row.name = MpSession->title;
        row.commander = unit->LastName();
        row.player = player->name;
        row.gameNumber = gameNumber;
        row.score = unit->m_points;
        row.time = Now();
        row.difficulty = Difficulty();
        row.army = player->key.levels[0];
        row.ownDead = unit->m_losses;
        row.enemyDead = player->percentage;
        row.ownStart = unit->m_menStart;
        row.enemyStart = unit->m_kills;
        rows.push_back(std::move(row));
        stored = true;
    }
    return StoreScoreRows(rows, ScoreTable::Multi) && stored;
}

bool IsAddOnScenario(const std::string& scenarioName) {
    std::vector<std::string> packages;
    ListAddOnPackages(packages);
    for (const std::string& path : packages) {
        DataPackage package;
        std::vector<std::string> folders;
        if (package.Open(path))
            package.MatchEntries("Scenarios\\*.", folders);
        // The list is empty for a package that did not open. Only the last part of a folder path
        // is compared, so Scenarios\Ridge matches the name ridge.
        for (const std::string& folder : folders) {
            const size_t cut = folder.find_last_of('\\');
            if (EqualNoCase(cut == std::string::npos ? folder : folder.substr(cut + 1),
                            scenarioName))
                return true;
        }
    }
    return false;
}
