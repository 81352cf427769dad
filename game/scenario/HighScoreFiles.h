// The four high-score files of the user data folder: the table of the
// built-in scenarios (best score per difficulty), the custom and add-on
// tables (one row per scenario and commander) and the multiplayer table (one
// row per player per game). Each file is a data package holding one text
// entry named as the file; a file that is missing, damaged or altered reads
// as empty.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/files/CWMemFile.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr int kScoreSlots = 9;
// The slot of the best score at any difficulty; 0..7 are the difficulties.
inline constexpr int kBestScoreSlot = 8;
inline constexpr int32_t kHighestDifficulty = 7;
// The most rows (or scenario entries) a file is read with.
inline constexpr uint32_t kMaxScoreRows = 100000;

inline constexpr const char* kHighScoreFileName = "HighScore.dat";
inline constexpr const char* kScoreRowsVersion = "1.0106";

// One built-in scenario's best scores; a slot made before 2000 is empty.
struct HighScoreEntry {
    std::array<float, kScoreSlots> score{};
    std::array<int64_t, kScoreSlots> time{};
    std::array<int32_t, kScoreSlots> difficulty{};
};

// Title -> entry, ordered by the title's bytes.
using HighScoreMap = std::map<std::string, HighScoreEntry>;

// One row of the custom, add-on or multiplayer table. In the multiplayer
// table `enemyDead` holds the player's percentage value and `enemyStart` the
// enemy men the commander killed.
struct ScoreRow {
    std::string name;
    std::string commander;
    std::string player;
    int32_t gameNumber = 0;
    int32_t sandboxSize = 0;
    int32_t army = 0;
    int32_t ownDead = 0;
    int32_t enemyDead = 0;
    int32_t ownStart = 0;
    int32_t enemyStart = 0;
    float score = 0.0f;
    int64_t time = 0;
    int32_t difficulty = 0;
};

enum class ScoreTable { Custom, AddOn, Multi };

const char* ScoreTableFileName(ScoreTable table);

// Whether a score time lies in a year from 2000 on in local time; false when
// the calendar cannot convert it. `local` receives the converted time.
bool IsScoreTimeDated(int64_t time, struct tm* local = nullptr);

// The entry texts, read from and written to a text file.
void ReadHighScoreFile(CWFile& file, HighScoreMap& map);
void WriteHighScoreText(const HighScoreMap& map, CWFile& file);
void ReadScoreRows(CWFile& file, ScoreTable table, std::vector<ScoreRow>& rows);
void WriteScoreRows(const std::vector<ScoreRow>& rows, ScoreTable table, CWFile& file);

// The files in the user data folder. Loading leaves the output empty for a
// file that does not read; storing replaces the file only when the whole new
// package was written.
void LoadHighScores(HighScoreMap& map);
bool StoreHighScores(const HighScoreMap& map);
void LoadScoreRows(ScoreTable table, std::vector<ScoreRow>& rows);
bool StoreScoreRows(const std::vector<ScoreRow>& rows, ScoreTable table);
