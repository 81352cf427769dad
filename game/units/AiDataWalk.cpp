/*
 * Collects pointers to the records of a module's arrays up to each array's end mark. The records
 * are not copied, so the arrays must outlive the returned vectors.
 */
#include "game/units/AiDataWalk.h"

#include "game/foundation/log/GameLog.h"

#include <cstring>

namespace {

template <class Record, class IsEnd>
std::vector<const Record*> Walk(const Record* records, const char* what, IsEnd isEnd) {
    std::vector<const Record*> out;
    if (!records)
        return out;
    for (size_t i = 0;; ++i) {
        // Tested before the record is read, so nothing at or past the limit is touched. The
        // records collected so far are still returned.
        if (i == VUX_AI_MAX_RECORDS) {
            Log("AI %s array has no end within %d records", what, VUX_AI_MAX_RECORDS);
            break;
        }
        // The end record itself is left out, and an array that starts with it gives an empty
        // result, as null does.
        if (isEnd(records[i]))
            break;
        out.push_back(&records[i]);
    }
    return out;
}

} // namespace

std::vector<const VuxPlayRecord*> WalkPlays(const VuxPlayRecord* plays) {
    return Walk(plays, "play", [](const VuxPlayRecord& r) { return r.value < 0; });
}

std::vector<const VuxPersonality*> WalkPersonalities(const VuxPersonality* personalities) {
    return Walk(personalities, "personality",
                [](const VuxPersonality& r) { return r.values[0] == 0; });
}

std::vector<const VuxOrderRecord*> WalkOrders(const VuxOrderRecord* orders) {
    return Walk(orders, "order",
                [](const VuxOrderRecord& r) { return !r.name || r.name[0] == '\0'; });
}

std::string AiName(const char* text) {
    // strnlen stops at the limit, so the text needs no terminator within it.
    return text ? std::string(text, strnlen(text, VUX_AI_MAX_NAME)) : std::string();
}
