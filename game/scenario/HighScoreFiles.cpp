/*
 * Turns the score tables into text rows and back, and keeps the text as the one entry of a data
 * package. Loading goes from ReadPackage, which checks the package and hands over the entry, to a
 * row reader that takes fields off the front of a line one by one. Storing runs the other way:
 * rows are written into a memory file, and WritePackage swaps the finished package in. Readers and
 * writers share no column list, so a change to a row's fields has to be made in both.
 */
#include "game/scenario/HighScoreFiles.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/DataPackage.h"
#include "game/foundation/files/PackageBuilder.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "game/scenario/BuiltinScenarios.h"
#include "platform/win32/Path.h"

#include <cinttypes>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

// A name fit for a quoted field: a double quote would end the field and a
// line break the row.
std::string RowText(std::string text) {
    for (char& c : text) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

bool DifficultyKnown(int32_t difficulty) {
    return difficulty >= 0 && difficulty <= kHighestDifficulty;
}

// The 64-bit time at the front of the line; its field then leaves the line.
int64_t TakeTime(std::string& line) {
    const int64_t time = std::strtoll(line.c_str(), nullptr, 10);
    CsvSkipField(line, ',');
    return time;
}

int32_t TakeInt(std::string& line) {
    int32_t value = 0;
    return CsvGetFieldInt(line, ',', value, 1);
}

// A text field, cut at a zero byte as the writer would cut it.
std::string TakeText(std::string& line) {
    std::string text;
    return CsvGetField(line, ',', text, 1);
}

// The order of the calls is the column order of FormatRow, because each call reads the field now
// at the front of the line. Multiplayer rows carry two more columns, player and game number,
// between commander and score, so reading with the wrong table kind would shift the later fields.
ScoreRow ParseRow(std::string& line, ScoreTable table) {
    ScoreRow row;
    row.name = TakeText(line);
    row.commander = TakeText(line);
    if (table == ScoreTable::Multi) {
        row.player = TakeText(line);
        row.gameNumber = TakeInt(line);
    }
    CsvReadFloat(line, row.score);
    row.time = TakeTime(line);
    row.difficulty = TakeInt(line);
    row.sandboxSize = TakeInt(line);
    row.army = TakeInt(line);
    row.ownDead = TakeInt(line);
    row.enemyDead = TakeInt(line);
    row.ownStart = TakeInt(line);
    row.enemyStart = TakeInt(line);
    return row;
}

// The score keeps two decimals: 1234.567 is stored as 1234.57, so a reloaded score can differ
// slightly from the one recorded.
std::string FormatRow(const ScoreRow& row, ScoreTable table) {
    std::string text;
    if (table == ScoreTable::Multi) {
        FormatString(text, "\"%s\",\"%s\",\"%s\",%d,%3.2f,%" PRId64 ",%d,%d,%d,%d,%d,%d,%d",
                     RowText(row.name).c_str(), RowText(row.commander).c_str(),
                     RowText(row.player).c_str(), row.gameNumber, static_cast<double>(row.score),
                     row.time, row.difficulty, row.sandboxSize, row.army, row.ownDead,
                     row.enemyDead, row.ownStart, row.enemyStart);
    } else {
        FormatString(text, "\"%s\",\"%s\",%3.2f,%" PRId64 ",%d,%d,%d,%d,%d,%d,%d",
                     RowText(row.name).c_str(), RowText(row.commander).c_str(),
                     static_cast<double>(row.score), row.time, row.difficulty, row.sandboxSize,
                     row.army, row.ownDead, row.enemyDead, row.ownStart, row.enemyStart);
    }
    return text;
}

// The entry of a package that opens, passes its integrity test and holds it.
bool ReadPackage(const char* fileName, CWMemFile& text) {
    const std::string path = UserDataFolder + fileName;
    if (!std::filesystem::exists(plat::ResolvePath(path)))
        return false;
    DataPackage package;
    if (!package.Open(path) || package.VerifySum(package.StoredSum()) != kSumGood)
        return false;
    const PackageEntry* entry = package.FindEntry(fileName);
    uint8_t* bytes = entry ? package.ReadEntry(*entry, true) : nullptr;
    // Also covers an entry that was not found, so entry is not null below.
    if (!bytes)
        return false;
    text.Attach(bytes, entry->unpackedSize, false);
    return true;
}

// Builds the package beside the file and moves it over the file.
bool WritePackage(const char* fileName, CWMemFile& text) {
    const std::string path = UserDataFolder + fileName;
    const std::string temporary = path + ".tmp";
    std::error_code error;
    // The old file stays in place until the rename, so a failed build or rename leaves the
    // previous scores readable.
    if (BuildPackage(temporary, fileName, {}, &text)) {
        std::filesystem::rename(plat::ResolvePath(temporary), plat::ResolvePath(path), error);
        if (!error)
            return true;
    }
    // Reached when either step failed; what was built must not stay behind as a stray file.
    std::filesystem::remove(plat::ResolvePath(temporary), error);
    Log("Could not write the high-score file %s", path.c_str());
    return false;
}

} // namespace

const char* ScoreTableFileName(ScoreTable table) {
    switch (table) {
    case ScoreTable::Custom:
        return "CustHighScore.dat";
    case ScoreTable::AddOn:
        return "AddOnHighScore.dat";
    case ScoreTable::Multi:
        return "MultiHighScore.dat";
    }
    return "";
}

bool IsScoreTimeDated(int64_t time, struct tm* local) {
    struct tm converted {};
    const std::time_t seconds = static_cast<std::time_t>(time);
    if (!localtime_r(&seconds, &converted))
        return false;
    if (local)
        *local = converted;
    // tm_year counts from 1900, so 100 is the year 2000. A zero time falls around 1970 and is
    // undated, which makes a default HighScoreEntry slot count as empty. An undated time that
    // converts still fills local.
    return converted.tm_year >= 100;
}

void ReadHighScoreFile(CWFile& file, HighScoreMap& map) {
    std::string line;
    // The first line holds a scenario title put there by WriteHighScoreText, not a row, and is
    // dropped.
    ReadTextLine(line, file, false);
    while (ReadTextLine(line, file, false) > 0) {
        const std::string title = TakeText(line);
        const int32_t slot = TakeInt(line);
        float score = 0.0f;
        CsvReadFloat(line, score);
        const int64_t time = TakeTime(line);
        const int32_t difficulty = TakeInt(line);
        // The slot indexes the arrays of the entry below, so a number outside 0 to 8 has to be
        // dropped first.
        if (slot < 0 || slot >= kScoreSlots || !DifficultyKnown(difficulty))
            continue;
        // At the limit new titles are skipped, while rows for titles already in the map still fill
        // their slots.
        if (!map.contains(title) && map.size() >= kMaxScoreRows)
            continue;
        // The rows of a title meet in one entry; a repeated title and slot overwrites the earlier
        // values.
        HighScoreEntry& entry = map[title];
        const auto s = static_cast<size_t>(slot);
        entry.score[s] = score;
        entry.time[s] = time;
        entry.difficulty[s] = difficulty;
    }
}

void WriteHighScoreText(const HighScoreMap& map, CWFile& file) {
    WriteTextLine(RowText(BuiltinScenarios[0]), file);
    std::string text;
    for (const auto& [title, entry] : map) {
        // Slots without a score are written too; their zero time reads back as undated.
        for (size_t s = 0; s < kScoreSlots; ++s) {
            FormatString(text, "\"%s\",%d,%3.2f,%" PRId64 ",%d", RowText(title).c_str(),
                         static_cast<int>(s), static_cast<double>(entry.score[s]), entry.time[s],
                         entry.difficulty[s]);
            WriteTextLine(text, file);
        }
    }
}

void ReadScoreRows(CWFile& file, ScoreTable table, std::vector<ScoreRow>& rows) {
    std::string line;
    ReadTextLine(line, file, false);
    const unsigned long long claimed = std::strtoull(line.c_str(), nullptr, 10);
    // The count comes from the file, so it is capped: a first line of 500000 reads at most 100000
    // rows, and one that is not a number gives 0 and reads none.
    const uint64_t count = claimed < kMaxScoreRows ? claimed : kMaxScoreRows;
    ReadTextLine(line, file, false);
    for (uint64_t i = 0; i < count && ReadTextLine(line, file, false) > 0; ++i) {
        ScoreRow row = ParseRow(line, table);
        // A dropped row still uses up one of the claimed count.
        if (DifficultyKnown(row.difficulty))
            rows.push_back(std::move(row));
    }
}

void WriteScoreRows(const std::vector<ScoreRow>& rows, ScoreTable table, CWFile& file) {
    std::string text;
    WriteTextLine(FormatString(text, "%u", static_cast<unsigned>(rows.size())), file);
    WriteTextLine(kScoreRowsVersion, file);
    for (const ScoreRow& row : rows)
        WriteTextLine(FormatRow(row, table), file);
}

void LoadHighScores(HighScoreMap& map) {
    map.clear();
    CWMemFile text;
    if (ReadPackage(kHighScoreFileName, text))
        ReadHighScoreFile(text, map);
}

bool StoreHighScores(const HighScoreMap& map) {
    CWMemFile text;
    WriteHighScoreText(map, text);
    return WritePackage(kHighScoreFileName, text);
}

void LoadScoreRows(ScoreTable table, std::vector<ScoreRow>& rows) {
    rows.clear();
    CWMemFile text;
    if (ReadPackage(ScoreTableFileName(table), text))
        ReadScoreRows(text, table, rows);
}

bool StoreScoreRows(const std::vector<ScoreRow>& rows, ScoreTable table) {
    CWMemFile text;
    WriteScoreRows(rows, table, text);
    return WritePackage(ScoreTableFileName(table), text);
}
