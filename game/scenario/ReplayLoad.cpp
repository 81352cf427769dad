// The level load of a replay: the recording's rows become units and
// snapshots. Rows that cannot be placed (a bad key, a row for a unit that
// was never made, a second first row) are skipped without opening a
// snapshot; numbers that do not read are 0 and every value is held within
// its field.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/scenario/Replay.h"
#include "game/scenario/ReplayFile.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace {

// Fields between the class name and the state in a unit's first row; later rows lack both the name
// and these fields.
constexpr int kFirstRowFields = 6;
// Both coordinates of a unit that is not on the field from the start.
constexpr float kOffField = -1.0f;

// Cuts the first field off the line, so the order of the Take calls is the column order of the
// row.
std::string Take(std::string& line) {
    std::string out;
    CsvGetField(line, ',', out, 1);
    return out;
}

bool OnlySpaces(const char* text) {
    return std::all_of(text, text + std::char_traits<char>::length(text),
                       [](char c) { return c == ' ' || c == '\t'; });
}

// The whole field must be a number, apart from blanks: "12 " gives 12, "12x" and an empty field
// give 0.
int64_t ToInt(const std::string& field) {
    char* end = nullptr;
    const long long value = std::strtoll(field.c_str(), &end, 10);
    return end == field.c_str() || !OnlySpaces(end) ? 0 : value;
}

float ToFloat(const std::string& field) {
    char* end = nullptr;
    const float value = std::strtof(field.c_str(), &end);
    // Text such as "nan" or "inf", and numbers too large for a float, also end as 0.
    return end == field.c_str() || !OnlySpaces(end) || !std::isfinite(value) ? 0.0f : value;
}

// Clamps in 64 bits before narrowing: 70000 held as int16_t gives 32767, where a bare cast would
// give 4464.
template <typename T> T Held(const std::string& field, int64_t low, int64_t high) {
    return static_cast<T>(std::clamp(ToInt(field), low, high));
}

struct RowHead {
    int32_t time = 0;
    OobKey key;
    bool keyValid = true;
    int32_t recordedId = 0;
    std::string marker;
};

RowHead ReadHead(std::string& line) {
    RowHead head;
    head.time = Held<int32_t>(Take(line), INT32_MIN, INT32_MAX);
    for (uint8_t& level : head.key.levels) {
        const int64_t value = ToInt(Take(line));
        // The flag has to be kept because the cast below wraps: level 300 would turn into 44 and
        // name another unit. Reading goes on after a bad level so that the id and marker are still
        // taken from their own columns.
        head.keyValid = head.keyValid && value >= 0 && value <= 255;
        level = static_cast<uint8_t>(value);
    }
    head.recordedId = Held<int32_t>(Take(line), INT32_MIN, INT32_MAX);
    head.marker = Take(line);
    return head;
}

std::unique_ptr<UnitStartState> ReadState(std::string& line) {
    auto state = std::make_unique<UnitStartState>();
    state->ammo = Held<int16_t>(Take(line), INT16_MIN, INT16_MAX);
    state->facingX = ToFloat(Take(line));
    state->facingY = ToFloat(Take(line));
    state->positionX = ToFloat(Take(line));
    state->positionY = ToFloat(Take(line));
    state->state = Held<uint8_t>(Take(line), 0, UINT8_MAX);
    state->menNow = Held<int16_t>(Take(line), 0, INT16_MAX);
    state->fatigueLevel = Held<uint8_t>(Take(line), 0, UINT8_MAX);
    state->moraleLevel = Held<uint8_t>(Take(line), 0, UINT8_MAX);
    state->points = ToFloat(Take(line));
    state->menLost = Held<int16_t>(Take(line), 0, INT16_MAX);
    state->kills = Held<int16_t>(Take(line), 0, INT16_MAX);
    const int formation = App.drills->IdByName(Take(line));
    // 255 stands for a formation name that was not found, so real ids are capped at 254 to stay
    // apart from it.
    state->formationId = static_cast<uint8_t>(formation < 0 ? UINT8_MAX : std::min(formation, 254));
    return state;
}

// Turns recorded rows into units and snapshots in TheUnitList. ids_ leads from a recorded id to
// the id given by this load's roster, and reference_ is the time of the first unit made.
class ReplayReader {
public:
    void Read(CWFile& file) {
        std::string line;
        while (NextReplayLine(file, line))
            ReadLine(line);
    }

private:
    void ReadLine(std::string& line) {
        if (line.starts_with("SP,") || line.starts_with("MP,"))
            return;
        const RowHead head = ReadHead(line);
        if (!head.keyValid)
            return;
        if (OobKey::IsEmpty(head.key) && head.marker == "OBJ") {
            Snapshot(head.time).markers.push_back(ReadMarker(head, line));
        } else if (head.marker == "ME") {
            // Opens a snapshot for this time even if no unit or objective row shares it.
            Snapshot(head.time);
            OobKey::CopyLevels(App.playerKey, head.key);
        } else {
            ReadUnitRow(head, line);
        }
    }

    ReplaySnapshot& Snapshot(int32_t time) {
        auto& snapshots = TheUnitList.snapshots;
        // Compared with the newest snapshot alone, so rows of one time must stand together: times
        // 100, 100, 130 give two snapshots, while 100, 130, 100 give three.
        if (snapshots.empty() || snapshots.back()->gameTime != time) {
            snapshots.push_back(std::make_unique<ReplaySnapshot>());
            snapshots.back()->gameTime = time;
            // The first snapshot's time replaces the start time that LoadReplayUnits took from the
            // header.
            if (snapshots.size() == 1)
                ScenarioStartTime = time;
        }
        return *snapshots.back();
    }

    static std::unique_ptr<ObjectiveMarker> ReadMarker(const RowHead& head, std::string& line) {
        auto marker = std::make_unique<ObjectiveMarker>();
        // Objective rows carry their kind in the column where unit rows have the id.
        marker->kind = head.recordedId;
        marker->facingX = ToFloat(Take(line));
        marker->facingZ = ToFloat(Take(line));
        marker->x = ToFloat(Take(line));
        marker->z = ToFloat(Take(line));
        return marker;
    }

    // The new unit's id; -1 when the class is unknown or the roster full.
    int32_t MakeUnit(const RowHead& head, std::string& line) {
        const std::string className = Take(line);
        std::unique_ptr<CUnit> made = CreateUnit(className, head.key, true);
        if (!made || TheUnitList.roster.size() >= kMaxUnits) {
            Log("Replay unit %d of class %s not made", head.recordedId, className.c_str());
            return -1;
        }
        // The pointer is taken before the move, since made is empty once AddUnit has the unit.
        CUnit* unit = made.get();
        const int32_t id = TheUnitList.AddUnit(std::move(made));
        if (id < 0)
            return -1;
        unit->LoadFromReplayRow(line, head.key);
        // Moves the line on to the ammo column, where ReadState begins.
        for (int i = 0; i < kFirstRowFields; ++i)
            CsvSkipField(line, ',');
        return id;
    }

    void ReadUnitRow(const RowHead& head, std::string& line) {
        const bool first = head.marker == "0";
        const auto found = ids_.find(head.recordedId);
        // Both sides are equal for a first row whose id is already known and for a later row whose
        // id is not; either is dropped.
        if (first == (found != ids_.end()))
            return;
        const int32_t id = first ? MakeUnit(head, line) : found->second;
        if (id < 0)
            return;
        if (first) {
            // A unit that could not be made gets no entry, so its later rows are dropped by the
            // test above.
            ids_[head.recordedId] = id;
            if (!reference_)
                reference_ = head.time;
        }
        std::unique_ptr<UnitStartState> state = ReadState(line);
        // A unit that first appears after the reference time starts off the field at -1, -1, in
        // its start location as well as in this snapshot. With a reference of 100, that holds for
        // a unit whose first row is at 130.
        if (first && head.time != *reference_)
            state->positionX = state->positionY = kOffField;
        // The start location is applied while state still owns the data; the next step hands it to
        // the snapshot.
        if (first)
            TheUnitList.GetUnit(id)->ApplyStartLocation(state.get());
        Snapshot(head.time).states[id] = std::move(state);
    }

    std::unordered_map<int32_t, int32_t> ids_;
    std::optional<int32_t> reference_;
};

// Called before the units are made and again after RebuildAfterLoad, so the values hold during the
// load and also if the rebuild changes them.
void ReplayDebugSwitches() {
    PlayerRadius = PlayerRadiusSq = FixedPos{};
    PlayerRadiusF = 0.0f;
    OptionLimits.noAi = 1;
    DebugAlphaOmega = 1;
}

} // namespace

// Goes on where PlayReplay stopped, with the start time and difficulty lines, and hands the
// remaining lines to ReplayReader. TheUnitList should hold no snapshots beforehand: the reader
// would add to them, and the empty test below would no longer tell whether the file gave any.
bool LoadReplayUnits(GameApp& app) {
    std::unique_ptr<CWFile>& file = ReplayPlaybackFile();
    if (!file)
        return false;
    std::string line;
    NextReplayLine(*file, line);
    ScenarioStartTime = Held<int32_t>(line, INT32_MIN, INT32_MAX);
    // Read even when there is no difficulty option, so that the reader starts behind the header's
    // fixed lines.
    NextReplayLine(*file, line);
    if (OptionRow* difficulty = FindOption("difficulty"))
        difficulty->value = Held<int32_t>(line, INT32_MIN, INT32_MAX);
    // The key stays all zero unless an ME row sets it.
    OobKey::FillLevels(app.playerKey, 0);
    ReplayDebugSwitches();
    app.ShowLoadingText("#{IDS_Loading_Replay_Units}");
    ReplayReader().Read(*file);
    // The playback file is used up here; another load needs a new PlayReplay.
    file.reset();
    if (TheUnitList.snapshots.empty()) {
        Log("Replay holds no snapshot; not played");
        TheUnitList.DeleteAllUnits();
        return false;
    }
    // Set after the snapshot test, so a replay that yields nothing does not switch the game to
    // replay mode.
    app.replayMode = true;
    TheUnitList.RebuildAfterLoad();
    ReplayDebugSwitches();
    return true;
}
