/*
 * Records battle events and turns them into report lines. AddHighlight appends an event and
 * AddHighlightActor then fills the slots of that newest event, so its actors must be added before
 * the next event. BuildHighlights passes events through EventLine, which takes unit names from the
 * frame services and wording from the kind table. The whole-battle report stays in the log and
 * grows from call to call; a unit's report is built from nothing and uses the same line list, so
 * it discards the kept one.
 */
#include "game/app/shared/Highlights.h"

#include "game/app/shared/FrameServices.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/GameTime.h"

#include <cstdio>

std::unique_ptr<HighlightLog> Highlights;

namespace {

struct KindText {
    int32_t kind;
    const char* alone;
    const char* withActors;
};

constexpr KindText kKindTexts[] = {
    {1, " is ROUTED.", " is ROUTED by "},
    {2, " orders a RETREAT.", " is pressured to RETREAT by "},
    {4, " CAPTURED.", " was CAPTURED by "},
    {5, " orders an ADVANCE.", " UNKNOWN HIGHLIGHT by "},
    {6, " orders a FALLBACK.", " is pressured to FALLBACK by "},
    {9, " has been killed.", " has been killed by "},
    {10, " has been put in charge.", " has replaced the deceased "},
    {11, " has left the field of battle because all of his men are gone.",
     " has left the field of battle because all of his men are gone."},
    {12, "'s Messenger has been killed.", "'s Messenger has been killed by "},
};

const KindText& TextOf(int32_t kind) {
    // Static, because the function returns a reference that must outlive the call.
    static constexpr KindText unknown{0, " UNKNOWN HIGHLIGHT.", " UNKNOWN HIGHLIGHT by "};
    // The kinds have gaps (3, 7 and 8 are absent), so the table is searched by number and not
    // indexed.
    for (const KindText& text : kKindTexts) {
        if (text.kind == kind) {
            return text;
        }
    }
    return unknown;
}

// A null font gives an empty tag, which leaves the text unmarked. Name "X", style 'N' and values
// 1, 2, 3 give "<FONT=X,N,1,2,3>".
std::string FontTag(const HighlightFont* font) {
    if (!font) {
        return {};
    }
    char tag[160];
    std::snprintf(tag, sizeof(tag), "<FONT=%s,%c,%d,%d,%d>", font->name.c_str(), font->style,
                  font->values[0], font->values[1], font->values[2]);
    return tag;
}

struct Tags {
    std::string normal;
    std::string highlight;
    // The normal tag after the name ends the highlight, so the rest of the line returns to the
    // report's font.
    std::string Wrap(const std::string& name) const { return highlight + name + normal; }
};

// The event's line; `relevant` tells whether it concerns the unit.
std::string EventLine(const HighlightEvent& event, int32_t unitId, const Tags& tags,
                      bool& relevant) {
    FrameServices& services = ActiveFrameServices();
    const bool subject = event.unitId == unitId;
    relevant = unitId == kHighlightsWholeBattle || subject;
    std::string line = std::string(FormatGameTime(event.time, true)) + " - ";
    const std::string name = services.UnitName(event.unitId);
    line += subject ? tags.Wrap(name) : name;
    std::string actors;
    for (const int16_t actor : event.actors) {
        if (actor < 0) {
            continue;
        }
        const std::string actorName = services.UnitName(actor);
        relevant = relevant || actor == unitId;
        // The joiner goes in only once a name is present: actors A and B give "A AND B".
        actors += actors.empty() ? "" : " AND ";
        actors += actor == unitId ? tags.Wrap(actorName) : actorName;
    }
    const KindText& text = TextOf(event.kind);
    line += actors.empty() ? text.alone : std::string(text.withActors) + actors;
    return line;
}

} // namespace

// Both lists go together, because the number of kept lines marks how many events the whole-battle
// report has converted.
void HighlightLog::Clear() {
    events.clear();
    lines.clear();
}

void AddHighlight(int32_t unitId, int32_t kind) {
    if (!Highlights) {
        Highlights = std::make_unique<HighlightLog>();
    }
    HighlightEvent event;
    event.kind = static_cast<uint8_t>(kind);
    event.unitId = static_cast<int16_t>(unitId);
    event.time = CurrentGameTime;
    Highlights->events.push_back(event);
}

int32_t AddHighlightActor(int32_t unitId) {
    if (!Highlights || Highlights->events.empty()) {
        return -1;
    }
    std::array<int16_t, 4>& actors = Highlights->events.back().actors;
    // Slots fill from the front: the third actor gets slot 2, and a fifth finds none free.
    for (size_t slot = 0; slot < actors.size(); ++slot) {
        if (actors[slot] < 0) {
            actors[slot] = static_cast<int16_t>(unitId);
            return static_cast<int32_t>(slot);
        }
    }
    return -1;
}

void BuildHighlights(const HighlightFont* normal, std::list<std::string>& out, int32_t unitId,
                     const HighlightFont* highlight) {
    if (!Highlights) {
        Highlights = std::make_unique<HighlightLog>();
    }
    HighlightLog& log = *Highlights;
    // The current unit is resolved first, so the tests below see the final id.
    if (unitId == kHighlightsCurrentUnit) {
        unitId = ActiveFrameServices().CurrentUnitId();
    }
    const Tags tags{FontTag(normal), FontTag(highlight)};
    const bool wholeBattle = unitId == kHighlightsWholeBattle;
    if (!wholeBattle) {
        log.lines.clear();
    }
    if (log.lines.empty()) {
        log.lines.push_back(wholeBattle
                                ? "HIGHLIGHTS HIGHLIGHTS"
                                : "HIGH" + tags.normal + "-----------------------------------");
    }
    bool anyRelevant = false;
    // The whole battle converts only the events added since its last call.
    const size_t first = wholeBattle ? log.lines.size() - 1 : 0;
    // In the whole-battle view every event is relevant and adds one line, so the line count less
    // the title is the next event's index: a title and three lines resume at index 3.
    for (size_t i = first; i < log.events.size(); ++i) {
        bool relevant = false;
        const std::string line = EventLine(log.events[i], unitId, tags, relevant);
        if (relevant) {
            // Inserting just below the title puts later events above earlier ones; the title must
            // therefore already be in the list.
            log.lines.insert(std::next(log.lines.begin()), line);
            anyRelevant = true;
        }
    }
    if (!wholeBattle && !anyRelevant) {
        log.lines.push_back("No highlights for this unit.");
    }
    out = log.lines;
    // Emptying the shared list makes the next whole-battle call start again at event 0, with its
    // own title.
    if (!wholeBattle) {
        log.lines.clear();
    }
}
