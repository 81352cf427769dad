// The battle's highlights: notable events (routs, captures, deaths, lost
// messengers) in the order they happened, and the report built from them
// for the whole battle or for one unit, newest first, with the player's
// unit in a highlight font.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct HighlightEvent {
    uint8_t kind = 0;
    int16_t unitId = 0;
    int32_t time = 0;
    // The units that caused the event; -1 = empty slot.
    std::array<int16_t, 4> actors{-1, -1, -1, -1};
};

class HighlightLog {
public:
    void Clear();

    std::vector<HighlightEvent> events;
    // The report as built so far (kept between calls for the whole battle).
    std::list<std::string> lines;
};

// The font of a report: its name, style character and three byte values.
struct HighlightFont {
    std::string name;
    char style = 'N';
    uint8_t values[3] = {};
};

// Report views: the player's current unit, and the whole battle.
inline constexpr int32_t kHighlightsCurrentUnit = -1;
inline constexpr int32_t kHighlightsWholeBattle = -100;

// The battle's log; null outside a battle.
extern std::unique_ptr<HighlightLog> Highlights;

// Appends an event at the current game time.
void AddHighlight(int32_t unitId, int32_t kind);
// The unit into the first empty actor slot of the last event; the slot, or
// -1 when there is no event or no free slot.
int32_t AddHighlightActor(int32_t unitId);
// The report lines for a unit or one of the views above.
void BuildHighlights(const HighlightFont* normal, std::list<std::string>& out, int32_t unitId,
                     const HighlightFont* highlight);
