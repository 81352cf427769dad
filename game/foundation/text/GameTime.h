// Game time (ticks of 1/360 second) as texts, the start-time choices of the
// time pickers, and the two wall-clock texts of file names and headers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kTicksPerSecond = 360;
constexpr int32_t kTicksPerMinute = 21600;
constexpr int32_t kTicksPerHour = 1296000;
constexpr int32_t kTicksPerDay = 31104000;

// The text that FormatGameTime overwrites and returns.
extern std::string GameTimeText;

// "hh:mm:ss" or "hh:mm", with "d " in front once a day has passed; -1 means
// the current game time.
const char* FormatGameTime(int32_t ticks, bool withSeconds);
// "h:m[:s]" (the day form is not read back) or a plain tick count.
int32_t ParseGameTime(const std::string& text);
// The same for files from outside the game: the parts are summed in 64 bits
// and the result is held in the int32 range instead of wrapping.
int32_t ParseGameTimeSaturated(const std::string& text);
// A tick count held in the int32 range.
int32_t SaturateTicks(int64_t ticks);
// Eleven choices: now, then whole and half hours from the next step on.
void ListTimeChoices(std::vector<std::string>& labels, std::vector<std::string>& values);
// Local time as "MM-DD-YY_HH-MM-SS".
void MakeDateTimeStamp(std::string& out);
// Local time as "MM/DD/YYYY HH:MM:SS" with 500 added to the year.
void FormatLocalDateTime(std::string& out);
