// The battle unit list: the roster of every unit of the running battle (a
// unit's id is its index), and what the battle keeps per battle rather than
// per unit: the countdowns of the tick, the current selection, the player's
// unit, the spatial index, the map decorations, the highlights, the
// recording file, the replay snapshots and the top commanders. One static
// instance; the chain-of-command build fills it at level load and Clear
// empties it at level unload.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/oob/OobKey.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CUnit;
struct PoolJob;
class HighlightLog;
class MapDecor;
class UnitSpatialIndex;
struct UnitStartState;
struct UnitClassType;
struct FixedVec2;
struct FixedPose;
struct OrderOverlayRequest;
struct ScreenList;
struct SpriteRect;
namespace Quorvane {
class QVGameEntity;
}

// An objective as a replay frame draws it: the holding army (0 none), its
// facing and its position.
struct ObjectiveMarker {
    int32_t kind = 0;
    float facingX = 0.0f;
    float facingZ = 0.0f;
    float x = 0.0f;
    float z = 0.0f;
};

// One recorded moment of a replay.
struct ReplaySnapshot {
    ReplaySnapshot();
    ~ReplaySnapshot();
    int32_t gameTime = 0;
    std::vector<std::unique_ptr<ObjectiveMarker>> markers;
    // Unit id -> its recorded state; absent for units not recorded.
    std::unordered_map<int32_t, std::unique_ptr<UnitStartState>> states;
};

inline constexpr int kFlagEntityCount = 18;

class UnitList {
public:
    UnitList();
    ~UnitList();
    UnitList(const UnitList&) = delete;
    UnitList& operator=(const UnitList&) = delete;

    // --- Roster ---
    // Appends the unit, owned by the list; with `assignId` its id becomes its
    // index first. The new unit's index; -1 (logged) once the roster holds
    // the 32767 units that 16-bit ids can name.
    int32_t AddUnit(std::unique_ptr<CUnit> unit, bool assignId = true);
    // Null for an id off the roster.
    CUnit* GetUnit(int32_t id) const;
    CUnit* UnitAt(int32_t id) const { return GetUnit(id); }
    // 0 army ... 5 company by the unit's key; -1 without a battle map or for
    // an id off the roster.
    int32_t CommandLevelOf(int32_t id) const;
    // Whether the unit with the third id stands strictly nearer to the unit
    // with the first id than the unit with the second id does; false when any
    // of them is missing.
    bool IsThirdNearer(int32_t first, int32_t second, int32_t third) const;
    // The unit entered under the id name (any case); null when none.
    CUnit* FindUnitByName(const std::string& idName, int32_t* index = nullptr) const;
    // Enters the id name for the unit id; a later entry of the same name (in
    // any case) replaces the earlier one.
    void NameUnit(const std::string& idName, int32_t id);
    // Deletes every unit and empties the roster; the spatial index forgets
    // its points.
    void DeleteAllUnits();
    // At level unload: the units, the decorations, the highlights, the index,
    // the waiting pick and the replay snapshots go.
    void Clear();

    // --- The player's unit and the selection ---
    // `playerUnit`, else the first present unit with the player's key (any
    // present unit without a player side); null when none.
    CUnit* GetSelectedUnit(int32_t* id = nullptr) const;
    CUnit* CurrentUnit() const { return GetUnit(currentUnitId); }
    // 1 the player commands the current unit, 2 it is a friend (or no side is
    // the player's), 3 an enemy or no current unit.
    int32_t CurrentUnitAllegiance() const;
    // The id when the player may command that unit (a negative id: the
    // player's own unit), else the id of the player's own unit.
    int32_t CommandableUnitId(int32_t id) const;
    // Sets the two number variables to the ids of the first present top
    // commanders of armies 1 and 2.
    void SetSideCommanderVars(const std::string& side1, const std::string& side2) const;
    // Makes the unit the current one (its selected flag set, the old one's
    // cleared) and republishes the unit variables.
    void SelectUnit(CUnit& unit);
    void SelectUnitById(int32_t id);
    // Whether `currentUnitId` names a unit; a cursor of kind 3 or below goes
    // back to the game cursor.
    bool CheckCurrentUnit();
    // Republishes the screens' unit variables (id -1: the current unit).
    void UpdateUnitVars(int32_t id, bool refreshAll);

    // --- What the screens show of the battle ---
    // Draws the units on a 2D map widget; the icon under the mouse gives the
    // tooltip and its rectangle.
    void DrawOrderOverlays(const OrderOverlayRequest& request, std::string& tooltip,
                           SpriteRect& tooltipRect);
    // The first names and ids ("%d") of the units sharing the fort of the
    // unit (a negative id: the current unit); nothing outside a fort.
    void FillFortUnitList(std::vector<std::string>& names, int32_t id,
                          std::vector<std::string>& ids) const;
    // The screens' unit lists (id -1: the current unit), keys "%d" of the
    // unit ids. Every walk lists a unit once at most.
    void FillCasualtyList(int32_t unitId, ScreenList& out) const;
    void FillTargetList(int32_t unitId, ScreenList& out) const;
    void FillSubordinateList(int32_t unitId, bool all, ScreenList& out) const;
    void FillStatsList(int32_t unitId, ScreenList& out) const;
    void FillPeerList(int32_t unitId, bool all, ScreenList& out) const;
    void FillPeerSubList(int32_t unitId, ScreenList& out) const;
    void FillDetachList(int32_t unitId, ScreenList& out) const;
    // Mode 0 the open campaign's army commanders, 1 the unit's officer tree,
    // 2 the tree of the top of its chain, 3 every headquarters.
    void FillOfficerTree(int32_t mode, int32_t unitId, ScreenList& out) const;
    // The unit of a screen's id: -1 the current unit.
    CUnit* ScreenUnit(int32_t unitId) const;

    // --- Finding units by key and side ---
    // The first roster unit whose seven key bytes equal the key; null when none.
    CUnit* FindUnitByKey(const OobKey& key) const;
    // The top of the chain of command above the first listed unit of another
    // army; null when every unit is of that army. The climb stops after as
    // many steps as the roster has units.
    CUnit* EnemyTopCommander(int32_t army) const;

    // --- Chain of command ---
    // At level load: resets the battle, makes the units of the scenario and
    // links them into the chain of command.
    void BuildChainOfCommand();
    // Gives the unit at roster index `index` the nearest earlier commander
    // whose key is exactly one level above its own (with `shownOnly`, among
    // the commanders shown); false when none.
    bool LinkToSuperior(CUnit& unit, int32_t index, bool shownOnly = false);

    // --- Carried-over state and replays ---
    // Takes the state of the stored units of a carried-over state file (in
    // file order) over into the roster units they stand for; on return every
    // stored unit has been deleted, in list order, and the list is empty.
    void ApplyCarryOver(std::vector<std::unique_ptr<CUnit>>& stored);
    // After a recording was read into units and snapshots: the battle reset,
    // the flag entities, snapshot 0 shown and its chain of command linked.
    void RebuildAfterLoad();

    // --- Commands ---
    // Runs a battle command record (keys, widgets, scripts, peers); whether
    // it was handled.
    bool ExecuteCommand(GameCommand& command);
    // The player's order for a unit: by courier, through the network or at
    // once; whether it went out.
    bool IssueUnitCommand(GameCommand& command);
    // Sets the weather level (held within the weather attribute's levels),
    // the visibility and every unit's weather attribute.
    void SetWeather(int32_t level);
    // Parses the orders of the text (pieces split at backslashes) and sends them
    // with one courier from the sender to the recipient under the title;
    // `value` goes with them unchanged.
    void SendCommandTextByCourier(const std::string& text, int32_t senderId, int32_t recipientId,
                                  const std::string& title, int32_t value);

    // --- The battle view, selection, picking and camera ---
    // A command straight from the player (keys, widgets, mouse orders): the
    // view's own commands and the command queue are handled here; anything
    // else goes to the screens or, when the player may command the current
    // unit (always when `check` is false), out as its order. False when it
    // was passed on unhandled.
    bool HandleUserCommand(const GameCommand& command, bool check);
    // "rankup", "rankdown", "ranknext" or "rankprev" from the current unit;
    // whether the current unit changed.
    bool StepSelection(int32_t code);
    // Selects and returns the unit after (or before) `unit` among the
    // headquarters' units in play, wrapping round; null when `unit` is not
    // among them.
    CUnit* SelectSibling(CUnit* hq, bool forward, const CUnit* unit);
    // Keeps a copy of a command that waits for the player to pick a unit.
    void StartPickCommand(const GameCommand& command);
    // A click on the battle view; true when a unit was hit.
    bool PickUnitAtScreen(int32_t x, int32_t y);
    // Whether the screen point hits the current unit; with `openMenu` the
    // unit's menu is asked for.
    bool HitTestCurrentUnit(int32_t x, int32_t y, bool openMenu);
    // A ground click: the current unit moves (or adds a way point) to the
    // pose; false when the player may not command it.
    bool OrderMoveToPoint(const FixedPose& pose, uint32_t flags, bool addWaypoint);
    // 0: the player's own unit (selected), 1: the current unit.
    void CameraToUnit(int32_t which);
    void SetStartCamera();
    // Per frame while following; mode 1 also turns the camera.
    void UpdateFollowCamera(int32_t mode);
    // Orders for the player's own unit from the held keys; true when one
    // went out.
    bool DriveSelectedUnit(int32_t ticks);
    void FormatSelectionDebug(std::string& out) const;
    void ShowCurrentTargeting() const;

    // --- Sight jobs (worker pool) ---
    // Job words: data[0] the UnitList, data[1] the unit. A job rewrites only
    // its own unit (and a courier's riders).
    static void UnitSightJob(PoolJob* job);
    static void CourierSightJob(PoolJob* job);
    // The unit is seen when the enemy that sees it is not routed. Only the
    // seen flag is set: other jobs read its copy, which the tick takes
    // before the pass.
    static void MarkSeenBy(CUnit& unit, const CUnit& enemy);

    // --- Simulation tick ---
    // Advances the battle by one frame of `ticks` game ticks (main thread,
    // once per drawn frame): think, move, draw, survey the objectives,
    // record, and spread the sight jobs over frames and the worker pool.
    void Update(int32_t ticks, bool paused);
    // One step of replay playback.
    void StepReplay(int32_t ticks);

    // --- Output files of the running battle ---
    // Each writes the whole file beside its target and moves it over the
    // target once written; a file that cannot be written keeps the old one.
    // Every unit's start location: "startlocs_<stamp>.csv" in the user data
    // folder.
    void WriteStartLocations() const;
    // The casualty sprites on the ground as rows of a scenario's casfx.csv:
    // "casfx.csv" in the user data folder.
    void WriteCasualtyEffects() const;
    // Per unit its losses and who caused them: "VuxKT_gamedb_<stamp>.csv" in
    // the user data folder.
    void WriteBattleResults() const;
    // The battle as a sandbox-form order of battle (detachments merged into
    // their regiments, captured units written as their successors) in
    // "Scenarios\ScenSave\scenario.csv" of the user data folder.
    void SaveSandboxOob() const;
    // The battle as short scenario rows under an empty master line, in the
    // same file.
    void SaveScenarioPositions() const;

    // --- Fields ---
    int32_t aiCursor = -1;
    int32_t currentUnitId = -1;
    int32_t sideCount = 0;
    int32_t sightCursor = -1;
    int32_t objectiveCountdown = 3600;
    // The 1800-tick beat: 0 in the frame it expired; fatigue applies then,
    // tiring only in phase 0 of four.
    int32_t beatCountdown = 1800;
    int32_t recordCountdown = 1800;
    int32_t beatPhase = 0;
    int32_t replayStep = 1;
    int32_t replaySnapshot = 0;
    // The snapshot whose chain of command is linked; -1 none.
    int32_t linkedSnapshot = -1;
    // Visibility in yards and its square (0: not computed yet).
    FixedPos visibility;
    FixedPos visibilitySq;
    std::unique_ptr<GameCommand> pendingPick;
    // The global highlights log of this battle.
    HighlightLog* highlightLog = nullptr;
    CUnit* playerUnit = nullptr;
    std::string savedWeatherText;
    // Indexed by unit id.
    std::vector<CUnit*> roster;
    std::unique_ptr<MapDecor> mapDecor;
    std::unique_ptr<UnitSpatialIndex> spatialIndex;
    CWStdioFile recordFile;
    std::list<GameCommand> commQueue;
    std::vector<std::unique_ptr<ReplaySnapshot>> snapshots;
    // Units without a superior, in roster order.
    std::vector<CUnit*> topCommanders;
    std::array<Quorvane::QVGameEntity*, kFlagEntityCount> flagEntities{};
    // Upper-cased id name -> unit id.
    std::unordered_map<std::string, int32_t> unitIdsByName;
    // Decisions handed to the AI plug-ins.
    int32_t aiCallCount = 0;

private:
    // HandleUserCommand's path for commands that are not the view's own.
    bool PassOnUserCommand(const GameCommand& command, bool check);
    void IssueOwnCommand(const GameCommand& command);

    void ResetForBattle();
    // The surrender flag, the map decorations and the visibility of a new
    // battle; false when the program is quitting.
    bool PrepareField();
    // The chain of command of the units the shown replay snapshot holds.
    void RelinkShownUnits();
    void LinkRoster();
    void RollUpHeadCounts();
    void ApplyDifficulty();
    void PlaceSandboxBrigades();

    std::vector<std::unique_ptr<CUnit>> owned_;
};

extern UnitList TheUnitList;

// Whether two command records are equal byte for byte.
bool GameCommandEquals(const GameCommand& a, const GameCommand& b);

// Leaves a sprite of a unit-global record on the map near the position: the
// default set (variant < 0) or variant set `variant` (6 and above: set 0);
// state s >= 0 takes state sprite s, -1 the default sprite, below -1 the
// alternate (else the default) sprite, likewise in the two linked sets.
void PlaceUnitGlobalSprite(int32_t variant, const UnitClassType& record, const FixedVec2& position,
                           int32_t state, bool settle);
