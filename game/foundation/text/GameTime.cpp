/*
 * Converts game time between tick counts and text, and formats the local clock. Both parsers share
 * one 64-bit sum and differ only in how they bring it into 32 bits: one wraps, the other clamps.
 * FormatGameTime writes into the single GameTimeText, so a caller that needs two results must copy
 * the first before asking for the second.
 */
#include "game/foundation/text/GameTime.h"

#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/NumberText.h"
#include "game/foundation/text/FormatString.h"

#include <algorithm>
#include <ctime>

std::string GameTimeText;

namespace {

// Tick products wrap like the 32-bit counter they are stored in.
int32_t WrapTicks(int64_t ticks) {
    // Going through unsigned types keeps the low 32 bits without signed overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
}

// The parts of "h:m[:s]" summed in 64 bits; a text without ':' is a plain
// tick count.
int64_t GameTimeSum(const std::string& text) {
    const size_t colon = text.find(':');
    // A text that starts with ':' also lands here and gives 0, since no digit comes first.
    if (colon == std::string::npos || colon == 0)
        return DecimalToInt(text.c_str());
    std::string line = text;
    int32_t hours = 0, minutes = 0, seconds = 0;
    // Each call removes the field it read, so the next part is again field 1. "1:30:10" gives
    // 1296000 + 648000 + 3600 = 1947600 ticks.
    CsvGetFieldInt(line, ':', hours, 1);
    CsvGetFieldInt(line, ':', minutes, 1);
    CsvGetFieldInt(line, ',', seconds, 1);
    // The parts are int32, so the products stay below about 2.8e15 and the sum cannot overflow 64
    // bits.
    return int64_t{hours} * kTicksPerHour + int64_t{minutes} * kTicksPerMinute +
           int64_t{seconds} * kTicksPerSecond;
}

std::string TicksText(int64_t ticks) {
    std::string text;
    return FormatString(text, "%d", WrapTicks(ticks));
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

const char* FormatGameTime(int32_t ticks, bool withSeconds) {
    const int32_t t = ticks == -1 ? CurrentGameTime : ticks;
    // Each remainder drops the larger units before the division: 33051600 ticks are 1 day, 1 hour,
    // 30 minutes and 10 seconds, shown as "1 01:30:10".
    const int32_t days = t / kTicksPerDay;
    const int32_t hours = t % kTicksPerDay / kTicksPerHour;
    const int32_t minutes = t % kTicksPerHour / kTicksPerMinute;
    const int32_t seconds = t % kTicksPerMinute / kTicksPerSecond;
    if (withSeconds && days > 0)
        FormatString(GameTimeText, "%d %02d:%02d:%02d", days, hours, minutes, seconds);
    else if (withSeconds)
        FormatString(GameTimeText, "%02d:%02d:%02d", hours, minutes, seconds);
    else if (days > 0)
        FormatString(GameTimeText, "%d %02d:%02d", days, hours, minutes);
    else
        FormatString(GameTimeText, "%02d:%02d", hours, minutes);
    return GameTimeText.c_str();
}

// "2000:00" sums to 2592000000 ticks, which wraps to -1702967296 here and becomes 2147483647 in
// ParseGameTimeSaturated.
int32_t ParseGameTime(const std::string& text) {
    return WrapTicks(GameTimeSum(text));
}

int32_t SaturateTicks(int64_t ticks) {
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
}

int32_t ParseGameTimeSaturated(const std::string& text) {
    return SaturateTicks(GameTimeSum(text));
}

void ListTimeChoices(std::vector<std::string>& labels, std::vector<std::string>& values) {
    const int32_t now = CurrentGameTime;
    // The label is copied into the list at once, because the next FormatGameTime call overwrites
    // the shared text.
    labels.push_back(FormatGameTime(now, true));
    values.push_back(TicksText(now));
    int64_t hours = now / kTicksPerHour;
    int64_t minutes = now % kTicksPerHour / kTicksPerMinute;
    // From half past on, the list goes on at the next full hour: at 10:45 it continues with 11:00,
    // 11:30 and 12:00.
    if (minutes >= 30) {
        hours += 1;
        minutes = 0;
    }
    for (int i = 0; i < 10; ++i) {
        // Computed in 64 bits, since a late game time plus several hours can pass the int32 range.
        // Label and value then wrap the same way and stay in agreement.
        const int64_t ticks = (hours * 60 + minutes) * kTicksPerMinute;
        labels.push_back(FormatGameTime(WrapTicks(ticks), true));
        values.push_back(TicksText(ticks));
        if (minutes >= 30) {
            hours += 1;
            minutes = 0;
        } else {
            minutes = 30;
        }
    }
}

void MakeDateTimeStamp(std::string& out) {
    const std::tm local = LocalNow();
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the remainder that leaves two
    // digits.
    FormatString(out, "%02d-%02d-%02d_%02d-%02d-%02d", local.tm_mon + 1, local.tm_mday,
                 local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
}

void FormatLocalDateTime(std::string& out) {
    const std::tm local = LocalNow();
    FormatString(out, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                 local.tm_year + 1900 + 500, local.tm_hour, local.tm_min, local.tm_sec);
}
