// The running battle script of a scenario: events read from its
// battlescript.csv that run a command of the command vocabulary at a game time
// or when something happens to a unit or an objective, with delays,
// continuation chains, random choice and deletion. Fired commands go to the
// command queue, in a multiplayer game into the lockstep frame; only the
// multiplayer host runs the script.
#pragma once

#include "game/app/shared/GameCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CWFile;

// Event types are the slots of a unit's pending script events
// (ScriptEventSlot). The type of a name compared with ASCII case folded; -1 when none. A name
// that starts with "evtran" in exactly these letters is evtran, and `ranName`
// (when given) receives the rest.
int32_t BattleEventTypeFromName(const std::string& name, std::string* ranName = nullptr);
// Whether a multiplayer game keeps events of the type.
bool BattleEventTypeInMultiplayer(int32_t type);

class SaveArchive;

struct BattleEvent {
    BattleEvent();

    // The event and its command through the archive.
    void Serialize(SaveArchive& archive);

    int32_t id = 0; // below 1: no event
    int32_t type = 0;
    // The map location of evtobjdone, evtobjarmy1 and evtobjarmy2; -1 else.
    int16_t key = 0;
    // The rest of an evtran name (at most 255 characters).
    std::string name;
    // Ticks to wait once raised or due before running; 0 runs at once.
    int32_t delay = 0;
    // Game time at which a timed event is due.
    int32_t time = 0;
    std::unique_ptr<GameCommand> command;
};

using BattleEventPtr = std::unique_ptr<BattleEvent>;

class BattleScript {
public:
    // Firing may nest ("ranevt" inside a chain) at most this deep; deeper
    // "ranevt" commands are dropped.
    static constexpr int kMaxRanevtDepth = 16;

    // A new timed event (a copy of the command) before the first timed event
    // that is due later; in a multiplayer game only "endscenario" stays.
    void AddTimed(int32_t time, const GameCommand& command);
    // Fires every timed event that is due, in list order.
    void RunDueEvents();
    // Runs an event already taken out of its list; the event is consumed.
    void Fire(BattleEventPtr event);
    // Raises the triggered event with the id, or (type >= 0) the first of the
    // type whose key or unit id is `key`, with the evtcont events after it.
    // Returns the next pending event of the same type for the same unit; 0
    // when none.
    int32_t Trigger(int32_t id, int32_t key, int32_t type);
    // Null for ids below 1 and ids that no triggered event has.
    BattleEvent* FindTriggered(int32_t id) const;
    // The triggered event exists, is evtgrade and the grade reached the X of
    // its command's position.
    bool GradeReached(int32_t id, float grade) const;
    // Timed events for the unit `oldId` go to `newId` (a replaced commander).
    void RetargetTimed(int32_t oldId, int32_t newId);
    void Clear();
    // The pending events through the archive; loading replaces them all.
    void Serialize(SaveArchive& archive);

    // A fresh id; ids only grow for the life of the program.
    int32_t NewId() { return nextId++; }
    // Whether this computer runs the script: outside multiplayer, or as host.
    static bool Runs();
    // Whether an event survives in the running game: everything outside
    // multiplayer, in it only multiplayer types ending the scenario.
    static bool Keeps(const BattleEvent& event);
    // Appends a loaded event to its list (timed when `timed`).
    void Append(BattleEventPtr event, bool timed);

    std::vector<BattleEventPtr> timed;
    std::vector<BattleEventPtr> triggered;

private:
    void InsertTimed(BattleEventPtr event);
    void FireRandom(const BattleEvent& event);
    void FireDelete(const BattleEvent& event);
    void Dispatch(const BattleEvent& event);

    int32_t nextId = 1;
    int32_t ranevtDepth = 0;
};

extern BattleScript TheBattleScript;

// Reads the running scenario's battlescript.csv into the script and fills the
// units' pending script events.
void LoadBattleScript();
// Reads a battlescript.csv (its first line is the header) into the script
// and fills the units' pending script events.
void ReadBattleScript(CWFile& file, BattleScript& script);
// Writes why the battle ends when the event's command ends it.
void LogEndReason(const BattleEvent& event);

// Ticks of game time as the script sums them: saturated to the 32-bit range.
int32_t SaturatedTicks(int64_t ticks);
