/*
 * Loads a scenario's objectives and waypoints, opens and closes them by game time, and decides
 * which army holds each one. Rows become locations in file order, and a location's index is its
 * place in the set, used by commands and events alike. ExpireObjectives handles activation, expiry
 * and the growth of hold time; UpdateObjectiveHold ranks the armies of a survey, records the
 * holder and, once TimeLeft runs out, calls Complete and then PayRewards. Events leave through the
 * replaceable hook in MapLocationServices.
 */
#include "game/battle/MapLocation.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/foundation/oob/OobKey.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/GfxSprite.h"
#include "game/map/RuleTableFiles.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

MapLocationSet* TheMapLocations = nullptr;

namespace {

constexpr const char* kMiscSpriteFolder = "Graphics\\Misc\\";

MapLocationHooks DefaultHooks() {
    MapLocationHooks hooks;
    // The script is named inside the lambda and reached only when an event is raised, so building
    // the hooks during static initialisation does not touch it.
    hooks.trigger = [](int32_t id, int32_t key, int32_t type) {
        return TheBattleScript.Trigger(id, key, type);
    };
    return hooks;
}

// The limit counts bytes, not characters.
std::string CutText(std::string text) {
    if (text.size() > kLocationTextMax)
        text.resize(kLocationTextMax);
    return text;
}

float FloatField(std::string& line) {
    float value = 0.0f;
    return CsvReadFloat(line, value);
}

FixedPos FixedField(std::string& line) {
    FixedPos value;
    return CsvReadFixed(line, value, ',');
}

int32_t TimeField(std::string& line) {
    return ParseGameTimeSaturated(TakeTextField(line));
}

// A name holding "IDS_" is a language key: "IDS_FORD" becomes "#{IDS_FORD}" before translation,
// while text that already starts with '#' is passed on unchanged. The cut comes last so that the
// limit applies to the translated name.
std::string NameOf(std::string text) {
    if (text.find("IDS_") != std::string::npos) {
        if (text.empty() || text[0] != '#')
            text = "#{" + text + "}";
        TranslateTags(text, true);
    }
    return CutText(std::move(text));
}

bool SameText(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

GfxSprite* SpriteOf(const std::string& name) {
    return FindSprite(kMiscSpriteFolder, name, false);
}

// Each helper takes one field off the front of the line, so the order of these statements is the
// column order of the file; moving one shifts every value after it.
void ReadRow(MapLocation& location, std::string& line) {
    location.name = NameOf(TakeTextField(line));
    std::string id = CutText(TakeTextField(line));
    location.id = StrToUpper(id);
    // Only the exact words "major" and "hold", in any case, select those values. Anything else, a
    // blank included, makes the location minor or a waypoint.
    location.minor = SameText(TakeTextField(line), "major") ? kLocationMajor : kLocationMinor;
    location.kind = SameText(TakeTextField(line), "hold") ? kLocationHold : kLocationWaypoint;
    location.army = TakeIntField(line);
    location.pose.position.x = FixedField(line);
    location.pose.position.y = FixedField(line);
    location.radius = TakeIntField(line);
    location.menNeeded = TakeIntField(line);
    location.points = FloatField(line);
    location.fatigueBonus = TakeIntField(line);
    location.moraleBonus = TakeIntField(line);
    location.ammoBonus = TakeIntField(line);
    location.occupationFactor = FloatField(line);
    location.begin = TimeField(line);
    location.end = TimeField(line);
    location.interval = TimeField(line);
    // The first sprite column fills entry 0 even when it is blank, so the list has at least one
    // entry; blank columns after it add none.
    location.sprites.push_back(SpriteOf(TakeTextField(line)));
    while (!line.empty()) {
        const std::string name = TakeTextField(line);
        if (!name.empty())
            location.sprites.push_back(SpriteOf(name));
    }
}

// Forgets the holder but leaves the active and completed flags alone. With the holder at 0, the
// next army to qualify starts its hold from zero.
void Close(MapLocation& location) {
    location.holderCommander = 0;
    location.holderArmy = 0;
    location.runnerUpArmy = 0;
    location.holdTime = 0;
    location.holderMen = 0;
    location.runnerUpMen = 0;
}

void Raise(int32_t key, int32_t type) {
    MapLocationServices.trigger(0, key, type);
}

// The strongest army and the runner-up (0 none); ties keep the earlier army.
void RankArmies(const ObjectiveSurvey& survey, int32_t count, int32_t& strongest,
                int32_t& runnerUp) {
    // Needs a count of 1 to kSurveyArmies, which UpdateObjectiveHold ensures. With 300, 500 and
    // 500 men, army 2 displaces army 1, then army 3 only ties it and replaces army 1 as runner-up,
    // giving 2 and 3. With a single army the runner-up stays 0.
    strongest = 1;
    runnerUp = 0;
    for (int32_t a = 2; a <= count; ++a) {
        if (survey.men[a] > survey.men[strongest]) {
            runnerUp = strongest;
            strongest = a;
        } else if (runnerUp == 0 || survey.men[a] > survey.men[runnerUp]) {
            runnerUp = a;
        }
    }
}

// Pays in full while the runner-up has fewer men than the location needs, otherwise only the
// occupation share. With 200 needed, a holder of 500 facing 220 still holds but is contested: at a
// factor of 0.5 a morale bonus of 5 becomes 2.5 and is paid as 2. If the commander's unit is not
// found, nothing is paid.
void PayRewards(const MapLocation& location, int32_t commanderId, int32_t runnerUpMen) {
    CUnit* holder = TheUnitList.GetUnit(commanderId);
    if (!holder)
        return;
    if (runnerUpMen < location.menNeeded) {
        holder->AddPoints(location.points);
        holder->ApplyEffect(10, 6, location.moraleBonus);
        holder->ApplyEffect(11, 7, location.fatigueBonus);
        holder->ApplyEffect(12, 28, location.ammoBonus);
        return;
    }
    const double factor = location.occupationFactor;
    holder->AddPoints(static_cast<float>(location.points * factor));
    holder->ApplyEffect(7, 6, TruncSaturated(location.moraleBonus * factor));
    holder->ApplyEffect(8, 7, TruncSaturated(location.fatigueBonus * factor));
    holder->ApplyEffect(9, 28, TruncSaturated(location.ammoBonus * factor));
}

// Only a waypoint is finished by this. A hold objective stays open with its hold time back at
// zero, so the same army can complete it and be paid again after another interval.
void Complete(MapLocation& location) {
    location.holdTime = 0;
    if (location.kind == kLocationWaypoint) {
        location.completed = true;
        location.active = false;
    }
    Raise(location.index, kEventObjectiveDone);
    // Armies 3 and 4 have no event of their own; for them only the general completion event is
    // raised.
    if (location.holderArmy == 1)
        Raise(location.index, kEventObjectiveArmy1);
    else if (location.holderArmy == 2)
        Raise(location.index, kEventObjectiveArmy2);
}

// Joins the two texts with a colon, "a" and "b" giving "a:b", and drops the message when both are
// empty. Argument 1 selects the sent list, any other value the received one.
void AddMessage(const GameCommand& command, MapLocationSet& set) {
    std::string message = CommandTextOf(command.text);
    const std::string second = CommandTextOf(command.text2);
    if (!second.empty())
        message += ":" + second;
    if (message.empty())
        return;
    auto& list = command.arg == 1 ? set.sentMessages : set.receivedMessages;
    list.insert(list.begin(), CutText(std::move(message)));
}

} // namespace

MapLocationHooks MapLocationServices = DefaultHooks();

void ResetMapLocationServices() {
    MapLocationServices = DefaultHooks();
}

// Converting an out-of-range double or a NaN to an integer is undefined in C++, so NaN is caught
// first and the rest is clamped before the cast.
int32_t TruncSaturated(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(
        std::clamp(std::trunc(value), double{INT32_MIN}, double{INT32_MAX}));
}

// Not a plain query: while the hold start lies ahead it also clears the hold time. With an
// interval of 600, a start at 1000 and the time at 900, the result is 600 + 100 - 0 = 700.
int32_t MapLocation::TimeLeft() {
    int64_t wait = 0;
    if (holdStart != 0 && holdStart > CurrentGameTime) {
        holdTime = 0;
        wait = int64_t{holdStart} - CurrentGameTime;
    }
    return SaturateTicks(int64_t{interval} + wait - holdTime);
}

MapLocationSet::MapLocationSet() {
    TheMapLocations = this;
    LoadMapLocations(*this);
}

MapLocationSet::~MapLocationSet() {
    Clear();
    // A newer set may have become current in the meantime; its pointer must survive the end of
    // this one.
    if (TheMapLocations == this)
        TheMapLocations = nullptr;
}

// Destroys the locations, so pointers obtained from At are invalid afterwards.
void MapLocationSet::Clear() {
    locations.clear();
    receivedMessages.clear();
}

// Gives null for an index outside the set. ExecLocationCommand and UpdateObjectiveHold rely on
// this for indexes they have not checked.
MapLocation* MapLocationSet::At(int32_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return locations[static_cast<size_t>(index)].get();
}

void LoadMapLocations(MapLocationSet& set) {
    set.receivedMessages.clear();
    if (!plat::IsBareFileName(CurrentScenarioName))
        return;
    FileSearch search;
    MakeFileSearch(CurrentScenarioName.c_str(), kMapLocationsFile, search, kScenariosFolder, 0);
    CWMemFile file;
    // Only the first file the search finds is read.
    if (search.NextFile(file, true, nullptr))
        ReadMapLocations(set, file);
}

void ReadMapLocations(MapLocationSet& set, CWFile& file) {
    std::string line;
    ReadTextLine(line, file, true);
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, true);
        // Blank lines and rows without a name get no index, so indexes follow the kept rows rather
        // than the lines of the file.
        if (line.empty() || line[0] == ',')
            continue;
        auto location = std::make_unique<MapLocation>();
        location->index = set.Count();
        ReadRow(*location, line);
        CheckLocationRow(*location);
        // The file has no column for facing, so each location gets the same one, which
        // WriteObjectiveLines later records.
        location->pose.facing = {FixedPos{}, FixedPos::FromInt(1)};
        // Locations that begin later stay inactive until ExpireObjectives or an activation command
        // opens them.
        location->active = location->begin <= 0;
        if (MpSession && location->army == 0)
            location->army = kLocationEverybody;
        set.locations.push_back(std::move(location));
    }
}

void CheckLocationRow(MapLocation& location) {
    if (!std::isfinite(location.points))
        location.points = 0.0f;
    if (!std::isfinite(location.occupationFactor))
        location.occupationFactor = 0.0f;
    // Squaring would turn a negative radius into a positive reach, so it is raised to 0 first.
    location.radius = std::max(location.radius, 0);
    const FixedPos radius = FixedMulSaturated(FixedPos::FromInt(location.radius), UnitsPerYard);
    location.radiusSq = FixedMulSaturated(radius, radius);
}

int32_t FindMapLocation(const std::string& text, const MapLocationSet& set) {
    for (const auto& location : set.locations) {
        if (strcasecmp(location->id.c_str(), text.c_str()) == 0)
            return location->index;
    }
    return -1;
}

int32_t CountOpenObjectives(const MapLocationSet& set) {
    return static_cast<int32_t>(std::count_if(set.locations.begin(), set.locations.end(),
                                              [](const auto& l) { return l->IsOpen(); }));
}

int32_t OpenObjectiveIndex(const MapLocationSet& set, int32_t n) {
    for (int32_t i = 0; i < set.Count(); ++i) {
        // The short circuit lets n count down at open locations only. With 0, 2 and 3 open and n =
        // 1, location 0 uses up the one step and 2 is returned.
        if (set.locations[static_cast<size_t>(i)]->IsOpen() && n-- == 0)
            return i;
    }
    return -1;
}

// Each location takes at most one branch per call, so one activated now gains hold time, or can
// expire, only from the next call on. Completed locations are skipped and are not opened again
// here.
void ExpireObjectives(MapLocationSet& set, int32_t ticks) {
    for (int32_t i = 0; i < set.Count(); ++i) {
        MapLocation& location = *set.locations[static_cast<size_t>(i)];
        if (location.completed)
            continue;
        // The end tick itself still counts: an end of 1000 closes at 1001. Expiry clears the
        // holder and raises only the general event, with no army event and no reward.
        if (location.active && CurrentGameTime > location.end) {
            Close(location);
            location.completed = true;
            location.active = false;
            Raise(i, kEventObjectiveDone);
        } else if (location.active) {
            location.holdTime = SaturateTicks(int64_t{location.holdTime} + ticks);
        } else if (CurrentGameTime > location.begin) {
            location.active = true;
        }
    }
}

int32_t UpdateObjectiveHold(MapLocationSet& set, int32_t index, int32_t ticks, int32_t armyCount,
                            const ObjectiveSurvey& survey) {
    MapLocation* location = set.At(index);
    // The survey has entries for kSurveyArmies armies only; a larger army count would read past
    // its arrays.
    const int32_t count = std::min(armyCount, kSurveyArmies);
    if (!location || count < 1)
        return 0;
    int32_t s = 0, r = 0;
    RankArmies(survey, count, s, r);
    const int32_t runnerUpMen = r == 0 ? 0 : survey.men[r];
    // Holding takes a commander, enough men and a runner-up of at most half the holder's strength:
    // 400 men hold against 200 but not against 201. Failing any of these drops the current hold
    // and its time.
    if (survey.commanders[s] == 0 || survey.men[s] < location->menNeeded ||
        runnerUpMen > survey.men[s] * 0.5) {
        Close(*location);
        return 0;
    }
    // Must come before holderArmy is overwritten below, as the comparison needs the previous
    // holder. A change of holder starts again at 0, even if time had been added between surveys.
    location->holdTime =
        s == location->holderArmy ? SaturateTicks(int64_t{location->holdTime} + ticks) : 0;
    // The survey stores unit ids plus one so that 0 can mean none; the one is taken off again here
    // and for the rewards.
    location->holderCommander = survey.commanders[s] - 1;
    location->holderArmy = s;
    location->runnerUpArmy = r;
    location->holderMen = survey.men[s];
    location->runnerUpMen = runnerUpMen;
    const int32_t left = location->TimeLeft();
    if (left > 0)
        return left;
    Complete(*location);
    PayRewards(*location, survey.commanders[s] - 1, runnerUpMen);
    return 0;
}

bool ExecLocationCommand(const GameCommand& command, MapLocationSet& set) {
    if (command.code == CmdObjActivate) {
        // A bad index changes nothing, yet the command still counts as handled.
        if (MapLocation* location = set.At(command.arg))
            location->active = true;
        return true;
    }
    if (command.code == CmdLogMsg) {
        AddMessage(command, set);
        return true;
    }
    return false;
}

void WriteObjectiveLines(const MapLocationSet& set, CWFile& file) {
    // The text of a default key is the same for every line, so it is built once; the holder's army
    // number, 0 for nobody, follows it directly.
    std::string key;
    OobKey::PrependTo(key, OobKey{});
    std::string line;
    for (const auto& location : set.locations) {
        if (!location->active)
            continue;
        const FixedPose& pose = location->pose;
        FormatString(line, "%d,%s%d,OBJ,%3.4f,%3.4f,%3.0f,%3.0f,\n", CurrentGameTime, key.c_str(),
                     location->holderArmy, FixedPos::ToFloat(pose.facing.x),
                     FixedPos::ToFloat(pose.facing.y), FixedPos::ToFloat(pose.position.x),
                     FixedPos::ToFloat(pose.position.y));
        file.Write(line.data(), static_cast<uint32_t>(line.size()));
    }
}
