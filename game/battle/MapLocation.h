// The scenario's named places: objectives that a side takes and holds and
// waypoints that a side reaches, read from the scenario's maplocations.csv.
// The set keeps their run state (active, held, completed), applies the hold
// rule at each survey of the battle tick, pays the holder's rewards, raises
// the battle-script events of completion, runs the two location commands and
// keeps the two scripted message lists they fill.
#pragma once

#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/fixed/FixedPose.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWFile;
struct GameCommand;
struct GfxSprite;

inline constexpr int32_t kLocationMajor = 0;
inline constexpr int32_t kLocationMinor = 1;
inline constexpr int32_t kLocationHold = 2;
inline constexpr int32_t kLocationWaypoint = 3;
// The army value of an objective that counts for everybody.
inline constexpr int32_t kLocationEverybody = 100;
// The armies a hold survey reports (entries 1..4 of its rows).
inline constexpr int32_t kSurveyArmies = 4;
// The longest name, identifier or message kept.
inline constexpr size_t kLocationTextMax = 255;
// Battle-script event types that locations raise.
inline constexpr int32_t kEventObjectiveDone = 5;
inline constexpr int32_t kEventObjectiveArmy1 = 11;
inline constexpr int32_t kEventObjectiveArmy2 = 12;

// Men and commanders per army at one survey; entry a is army a (1..4), and
// a commander is its unit id + 1 (0 none).
struct ObjectiveSurvey {
    std::array<int32_t, kSurveyArmies + 1> men{};
    std::array<int32_t, kSurveyArmies + 1> commanders{};
};

struct MapLocation {
    MapLocation() = default;
    MapLocation(const MapLocation&) = delete;
    MapLocation& operator=(const MapLocation&) = delete;

    // Ticks still to hold: the interval, plus the wait while the hold start
    // lies ahead (hold time counts as 0 until then), less the hold time.
    int32_t TimeLeft();
    bool IsOpen() const { return active && !completed; }

    std::string name;
    // Upper case; what scripts and commands name the location by.
    std::string id;
    int32_t index = 0;
    int32_t minor = kLocationMinor;
    int32_t kind = kLocationWaypoint;
    int32_t fatigueBonus = 0;
    int32_t moraleBonus = 0;
    int32_t ammoBonus = 0;
    // 0 the player's command, 1 or 2 that army, 100 everybody.
    int32_t army = kLocationEverybody;
    int32_t radius = 0;
    int32_t menNeeded = 200;
    FixedPose pose;
    float points = 0.0f;
    // Share of the rewards paid when the hold is contested.
    float occupationFactor = 0.0f;
    FixedPos radiusSq;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t interval = 0;
    // No hold time counts before it; 0 none.
    int32_t holdStart = 0;
    // Entry n is drawn while army n holds the location (0 nobody); the
    // sprites belong to the sprite table.
    std::vector<GfxSprite*> sprites;
    int32_t holderCommander = 0;
    int32_t holderArmy = 0;
    int32_t runnerUpArmy = 0;
    bool active = false;
    bool completed = false;
    int32_t holderMen = 0;
    int32_t runnerUpMen = 0;
    int32_t holdTime = 0;
};

class MapLocationSet {
public:
    // Becomes the current set and loads the running scenario's locations.
    MapLocationSet();
    ~MapLocationSet();
    MapLocationSet(const MapLocationSet&) = delete;
    MapLocationSet& operator=(const MapLocationSet&) = delete;

    // Deletes every location and the received messages.
    void Clear();
    MapLocation* At(int32_t index) const;
    int32_t Count() const { return static_cast<int32_t>(locations.size()); }

    // Replay marker sprite names: "AnyMaj", "BlueMaj", "RedMaj" from the
    // rule defines; empty until the first marker is drawn.
    std::array<std::string, 3> markerSprites;
    std::vector<std::unique_ptr<MapLocation>> locations;
    // "logmsg" texts, newest first.
    std::vector<std::string> receivedMessages;
    std::vector<std::string> sentMessages;
};

// The current set; null when none exists.
extern MapLocationSet* TheMapLocations;

// Reads the running scenario's maplocations.csv into the set (nothing for a
// scenario name that is not a plain folder name).
void LoadMapLocations(MapLocationSet& set);
// Reads the rows of one maplocations.csv after its header line.
void ReadMapLocations(MapLocationSet& set, CWFile& file);
// The derived fields of a location read from a file or a saved game: rewards
// that are not finite become 0, a negative radius 0, and the squared radius
// in world units is held at the fixed-point maximum.
void CheckLocationRow(MapLocation& location);

// The value truncated toward zero and held in the int32 range; NaN gives 0.
int32_t TruncSaturated(double value);

// The first location whose identifier equals the text in any case; -1 none.
int32_t FindMapLocation(const std::string& text, const MapLocationSet& set);
int32_t CountOpenObjectives(const MapLocationSet& set);
// The index of the n-th (from 0) open location; -1 when there are fewer.
int32_t OpenObjectiveIndex(const MapLocationSet& set, int32_t n);

// Per frame in which game time advances: activation, expiry and hold time.
void ExpireObjectives(MapLocationSet& set, int32_t ticks);
// The hold rule for one open location at a survey; the ticks still to hold
// (0 when it is not held or has just completed).
int32_t UpdateObjectiveHold(MapLocationSet& set, int32_t index, int32_t ticks, int32_t armyCount,
                            const ObjectiveSurvey& survey);

// "objactivate" and "logmsg"; false for any other command.
bool ExecLocationCommand(const GameCommand& command, MapLocationSet& set);

// One objective line of the battle recording per active location.
void WriteObjectiveLines(const MapLocationSet& set, CWFile& file);

// How completed locations raise battle-script events (id, key, type → the
// next pending id); the default hands them to the battle script, tests
// record them.
struct MapLocationHooks {
    std::function<int32_t(int32_t id, int32_t key, int32_t type)> trigger;
};
extern MapLocationHooks MapLocationServices;
void ResetMapLocationServices();
