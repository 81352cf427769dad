// The event-type table, reading battlescript.csv and the end-reason line.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandServices.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"

#include <cstddef>
#include <iterator>

namespace {

// What the script knows of one event type; endReason is null for types that have no text for the
// end of a game.
struct EventTypeRow {
    const char* name;
    bool multiplayer;
    const char* endReason;
};

// The row index is the event type itself, so the rows must stay in the order of the kEvt
// constants. The same number also picks a unit's slot in m_scriptEvent.
constexpr EventTypeRow kEventTypes[kScriptEventSlots] = {
    {"evttime", true, "Time limit reached."},
    {"evtgiveup", false, "Player decimated and gave up."},
    {"evtcont", false, nullptr},
    {"evtseetarg", false, nullptr},
    {"evtcourier", false, nullptr},
    {"evtobjdone", true, "Objective Completed."},
    {"evtarrived", false, nullptr},
    {"evtdeath", false, "Player died."},
    {"evtintrouble", false, nullptr},
    {"evtfighting", false, nullptr},
    {"evtgrade", true, "Win/Fail grade reached."},
    {"evtobjarmy1", true, "Objective for Side1 Won."},
    {"evtobjarmy2", true, "Objective for Side2 Won."},
    {"evtfailcheck", true, "Commanding officer fail grade reached."},
    {"evtiarrived", false, nullptr},
    {"evtran", false, nullptr},
    {"evtdisttarg", false, nullptr},
};

constexpr size_t kMaxText = 255;
constexpr char kRanPrefix[] = "evtran";

bool IsObjectiveType(int32_t type) {
    return type == kEvtObjectiveDone || type == kEvtObjectiveArmy1 || type == kEvtObjectiveArmy2;
}

// Types that no unit raises: they never enter a pending table.
bool IsUnitBound(int32_t type) {
    return type != kEvtTime && type != kEvtCont && type != kEvtRan && !IsObjectiveType(type);
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The next column, cut to 255 characters.
std::string TakeText(std::string& line) {
    std::string text;
    CsvGetField(line, ',', text, 1);
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    return text;
}

std::string TakeName(std::string& line) {
    std::string name = TakeText(line);
    return StrToUpper(name);
}

int32_t TakeInt(std::string& line, char separator) {
    int32_t value = 0;
    return CsvGetFieldInt(line, separator, value, 1);
}

// "h:m:s" as ticks, summed in 64 bits.
int32_t TakeGameTime(std::string& line) {
    // The three reads are separate statements because each takes its part off the line; inside one
    // expression their order would not be fixed.
    const int64_t hours = TakeInt(line, ':');
    const int64_t minutes = TakeInt(line, ':');
    const int64_t seconds = TakeInt(line, ',');
    // A second has 360 ticks, so "0:01:30" gives 21600 + 10800 = 32400.
    return SaturatedTicks(hours * 1296000 + minutes * 21600 + seconds * 360);
}

int32_t UnitIdByName(const std::string& name) {
    int32_t index = -1;
    return TheUnitList.FindUnitByName(name, &index) ? index : -1;
}

int16_t LocationKey(const std::string& name) {
    const int32_t index = ActiveCommandServices().FindMapLocation(name);
    // An index too large for 16 bits becomes -1, the same as a place that was not found, instead
    // of wrapping to another location.
    return index >= 0 && index <= INT16_MAX ? static_cast<int16_t>(index) : -1;
}

// The position columns, kept only when the command has no position of its own.
void TakePosition(std::string& line, GameCommand& command) {
    FixedVec2 point = command.point;
    if (point.x.raw != 0 || point.y.raw != 0) {
        // Both columns must still be passed over, since the delay is read from the column after
        // them.
        CsvSkipField(line, ',');
        CsvSkipField(line, ',');
        return;
    }
    CsvReadFixed(line, point.x, ',');
    CsvReadFixed(line, point.y, ',');
    command.point = point;
}

// The columns after the Event column; false when the event is dropped.
bool ReadColumns(std::string& line, BattleEvent& event) {
    const std::string toId = TakeName(line);
    const std::string text = TakeText(line);
    const std::string fromId = TakeName(line);
    int32_t receiver = -1;
    // For objective types the first column names a map location, which becomes the key, and the
    // command has no receiving unit.
    if (IsObjectiveType(event.type)) {
        event.key = LocationKey(toId);
    } else {
        receiver = UnitIdByName(toId);
        // An unknown unit is only logged and the event goes on with receiver -1; an empty column
        // means no unit and is not reported.
        if (receiver < 0 && !toId.empty())
            Log("Battlescript ERROR - unit %s not found.", toId.c_str());
    }
    GameCommand& command = *event.command;
    command.unitId = receiver;
    ParseCommand(command, text, UnitIdByName(fromId), receiver);
    // The class is looked up only for a code that is not negative. This test needs the result of
    // ParseCommand and so must follow it.
    if (command.code >= 0 && CommandClassOf(command.code) == CommandClass::File) {
        Log("Battlescript: event %d dropped, its command %s touches files", event.id, text.c_str());
        return false;
    }
    TakePosition(line, command);
    // The delay is given in seconds, so 5 becomes 1800 ticks. The product is formed in 64 bits and
    // then limited, so a large number cannot overflow.
    event.delay = SaturatedTicks(int64_t{TakeInt(line, ',')} * 360);
    command.flags |= CommandFlagForced;
    return true;
}

// One line as an event; null when it is dropped.
BattleEventPtr ReadEvent(std::string& line, BattleScript& script, bool& isTimed) {
    auto event = std::make_unique<BattleEvent>();
    // The id is taken before the line is parsed, so a dropped line uses one up and the kept ids
    // may have gaps.
    event->id = script.NewId();
    event->key = -1;
    // A line starting with a letter names an event type, as in "evtdeath"; any other start is
    // taken as a time, as in "0:05:00". The line must not be empty, which ReadBattleScript sees
    // to.
    isTimed = !IsAsciiLetter(line[0]);
    if (isTimed) {
        event->time = TakeGameTime(line);
        event->type = kEvtTime;
    } else {
        const std::string name = TakeText(line);
        event->type = BattleEventTypeFromName(name, &event->name);
        if (event->type < 0) {
            Log("ERROR - Could not find Event Type: %s", name.c_str());
            return nullptr;
        }
    }
    if (!ReadColumns(line, *event))
        return nullptr;
    return event;
}

// Each unit starts with the first event of each type that names it.
void FillPendingEvents(const BattleScript& script) {
    for (const BattleEventPtr& event : script.triggered) {
        const int32_t unitId = event->command->unitId;
        CUnit* unit = unitId >= 0 ? TheUnitList.GetUnit(unitId) : nullptr;
        if (!unit || !IsUnitBound(event->type))
            continue;
        int32_t& pending = unit->m_scriptEvent[static_cast<size_t>(event->type)];
        // Zero marks a free slot, so an event found later in the list does not replace the one
        // already there.
        if (pending == 0)
            pending = event->id;
    }
}

} // namespace

void ReadBattleScript(CWFile& file, BattleScript& script) {
    std::string line;
    // The first line is read and thrown away; events start on the second.
    ReadTextLine(line, file, true);
    while (ReadTextLine(line, file, true) > 0) {
        // A line with an empty first column is no event. This also lets ReadEvent look at the
        // first character.
        if (line.empty() || line[0] == ',')
            continue;
        bool isTimed = false;
        BattleEventPtr event = ReadEvent(line, script, isTimed);
        if (event && BattleScript::Keeps(*event))
            script.Append(std::move(event), isTimed);
    }
    // Runs after the last line, when the list of triggered events is complete.
    FillPendingEvents(script);
}

int32_t BattleEventTypeFromName(const std::string& name, std::string* ranName) {
    for (int32_t type = 0; type < kScriptEventSlots; ++type) {
        if (EqualsNoCase(name, kEventTypes[type].name)) {
            if (ranName)
                ranName->clear();
            return type;
        }
    }
    // Reached only when no full name matched, so plain "evtran" has already returned with an empty
    // ranName. Here the prefix must be in lower case.
    if (!name.starts_with(kRanPrefix))
        return -1;
    // The array size counts the closing zero, hence 7 - 1 = 6: "evtranAmbush" gives kEvtRan and
    // "Ambush".
    if (ranName)
        *ranName = name.substr(std::size(kRanPrefix) - 1);
    return kEvtRan;
}

bool BattleEventTypeInMultiplayer(int32_t type) {
    return type >= 0 && type < kScriptEventSlots && kEventTypes[type].multiplayer;
}

void LoadBattleScript() {
    if (!BattleScript::Runs())
        return;
    // The scenario name becomes part of the file search, so one that is more than a plain name
    // ends the load here.
    if (!plat::IsBareFileName(CurrentScenarioName)) {
        Log("Battlescript: scenario name \"%s\" is not a plain file name; no script read",
            CurrentScenarioName.c_str());
        return;
    }
    FileSearch search;
    MakeFileSearch(CurrentScenarioName.c_str(), kBattleScriptFile, search, kScenariosFolder, 0);
    App.ShowLoadingText("#{IDS_Loading_Battle_Events}");
    CWMemFile file;
    // Only the first file found is read; without one the script stays as it was.
    if (!search.NextFile(file, true, nullptr))
        return;
    ReadBattleScript(file, TheBattleScript);
}

void LogEndReason(const BattleEvent& event) {
    const int32_t code = event.command->code;
    if (code != CmdEndScenario && code != CmdResign)
        return;
    // The range is tested before the table is indexed. A type without a text, such as
    // "evtcourier", is reported as "Unknown reason".
    const bool known = event.type >= 0 && event.type < kScriptEventSlots &&
                       kEventTypes[event.type].endReason != nullptr;
    const char* reason = known ? kEventTypes[event.type].endReason : "Unknown reason";
    Log("Game Ended because: %s\n", reason);
    if (MpSession)
        MpLog("Game Ended because: %s\n", reason);
}
