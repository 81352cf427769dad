// Battle recordings and replays. Every battle that is not itself a replay is
// recorded in "_active_replay.log" of the replay folder: a header naming the
// scenario, then the unit and objective rows the tick appends. The player
// keeps it as "<scenario>-<date>.rep"; a kept file plays back by starting its
// scenario in replay mode, whose level load builds the units and snapshots.
#pragma once

#include <cstdint>
#include <string>

struct GameApp;

// Start mode of a scenario played back from a recording.
inline constexpr int32_t kStartReplay = 4;
// Replay lines longer than this are skipped.
inline constexpr size_t kMaxReplayLine = 8192;
// Replay files larger than this are refused.
inline constexpr uint32_t kMaxReplayBytes = 64u << 20;

// Deletes the recording and writes its header anew: version, scenario, map,
// start time, difficulty, the players' keys and the recording player's line.
void BeginReplayRecording(GameApp& app);

// "<folder><scenario>-<name>.rep".
void FormatReplayPath(std::string& out, const std::string& folder, const std::string& scenario,
                      const std::string& name);

// Keeps the running battle's recording as "<scenario>-<local date and
// time without '/' and ':'>.rep" in the replay folder (through a temporary
// file). False when the scenario name is not a plain file name or the copy
// failed.
bool SaveReplay();

// The scenario and map lines of a replay file of the replay folder; false
// for an empty name, a name that is not a plain file name, a file that
// cannot be read or is too large.
bool ReadReplayInfo(const std::string& name, std::string& scenario, std::string& map);

// Opens the replay file, takes its scenario and map names and starts the
// scenario in replay mode; the file stays open for the level load. False
// when the file cannot be read, its names are not plain file names or the
// start fails.
bool PlayReplay(GameApp& app, const std::string& name);

// The level load of a replay: the rest of the open replay file becomes units
// and snapshots, replay mode is set and playback starts at snapshot 0. False
// without an open replay file or when the file yields no snapshot (nothing
// made is kept).
bool LoadReplayUnits(GameApp& app);

// The engine object of the flag entity at index 0-17: per kind, the first
// side's and then the second side's.
std::string FlagEntityName(int index);
