/*
 * Turns the rows of sfx.csv into a table of sound entries and plays them once at a point or at the
 * listener. Reading a row only finds the wave's path; GetSfx or EnsureSfxLoaded loads the wave
 * when the entry is wanted. The table owns the entries, while the random pool, the built-in list
 * and the slots hold bare pointers to them, so all three are emptied together with the table.
 */
#include "game/app/shared/SoundEffects.h"

#include "game/app/sound/SoundDevice.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>
#include <unordered_set>

SfxSystem Sfx;

namespace {

// Upper-cased names whose lookup or wave failed: each is logged once until
// the table is cleared, not at every volley that asks again.
std::unordered_set<std::string> ReportedSfx;

// The rule defines that name the built-in effects, by slot.
constexpr const char* kBuiltinDefines[kSfxBuiltinCount] = {
    "ButtonClick",    nullptr,         "FortEnterSide1", "FortExitSide1",
    "FortEnterSide2", "FortExitSide2", "Volley"};

// The path of the last copy of a wave in "Sounds\"; empty when there is none
// or the name would leave the folder.
std::string FindWave(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (!IsContentRelativeName(name)) {
        Log("Sound file %s refused: it leaves the Sounds folder", name.c_str());
        return {};
    }
    FileSearch search;
    MakeFileSearch(nullptr, name.c_str(), search, "Sounds\\", 0);
    return search.LastPath();
}

// The order of the Take calls is the column order: a first field that is dropped, then name, wave,
// two distances, loop, volume and the pool flag. A row whose wave is not found still makes an
// entry, with an empty path, so that GetSfx can report it by name.
void AddRow(std::string line) {
    TakeTextField(line);
    const std::string key = TakeKeyField(line);
    auto entry = std::make_unique<SfxEntry>();
    entry->path = FindWave(TakeTextField(line));
    entry->minDistance = TakeIntField(line);
    entry->maxDistance = TakeIntField(line);
    // Widened before multiplying: 50000 yards squared is 2,500,000,000, more than a signed 32-bit
    // integer holds.
    entry->maxDistanceSq = int64_t{entry->maxDistance} * entry->maxDistance;
    entry->loop = TakeIntField(line);
    entry->volume = TakeIntField(line);
    const bool pooled = TakeIntField(line) != 0;
    std::unique_ptr<SfxEntry>& slot = Sfx.table[key];
    // A later row of the same name replaces the earlier one. The old pointer must leave the pool
    // before the assignment below frees its entry.
    if (slot) {
        std::erase(Sfx.randomPool, slot.get());
    }
    slot = std::move(entry);
    if (pooled) {
        Sfx.randomPool.push_back(slot.get());
    }
}

// Loads the entry's wave; false with the device's reason.
bool LoadEntryWave(SfxEntry& entry, std::string& error) {
    entry.soundId = GameSoundDevice
                        ? GameSoundDevice->LoadWave(entry.path, error, entry.minDistance,
                                                    entry.maxDistance, entry.volume)
                        : -1;
    return entry.soundId >= 0;
}

FixedPos ToYards(FixedPos units) {
    return FixedDiv(units, UnitsPerYard);
}

} // namespace

void ReadSfxRows(CWFile& file) {
    std::string line;
    while (ReadTableRow(file, line)) {
        AddRow(line);
    }
}

void ClearSfxTable() {
    Sfx.table.clear();
    Sfx.randomPool.clear();
    Sfx.freeSlots.clear();
    Sfx.slots.clear();
    ReportedSfx.clear();
    Sfx.builtin.fill(nullptr);
    // Handles still in use number slots that are gone; the new generation makes them read as
    // empty.
    ++Sfx.generation;
}

void LoadSfxTable() {
    ClearSfxTable();
    ForEachRuleCopy("sfx.csv", ReadSfxRows);
    // The names resolve only once all rows are in the table. GetSfx also loads the wave, so a
    // built-in stays null when there is no sound device or its wave fails.
    for (int32_t slot = 0; slot < kSfxBuiltinCount; ++slot) {
        if (kBuiltinDefines[slot]) {
            Sfx.builtin[static_cast<size_t>(slot)] =
                GetSfx(GetDefine(kBuiltinDefines[slot], "Defines"));
        }
    }
}

// Returns only an entry whose wave is loaded. Null stands for an unknown name, no sound device or
// a wave that failed.
SfxEntry* GetSfx(const std::string& name) {
    const std::string key = UpperText(name);
    const auto found = Sfx.table.find(key);
    if (found == Sfx.table.end()) {
        if (!name.empty() && ReportedSfx.insert(key).second) {
            Log("Sound not found %s", key.c_str());
        }
        return nullptr;
    }
    SfxEntry& entry = *found->second;
    if (entry.soundId >= 0) {
        return &entry;
    }
    // Without a sound device (a headless game) nothing plays; the wave
    // loads once a device is there.
    if (!GameSoundDevice) {
        return nullptr;
    }
    if (entry.path.empty()) {
        if (ReportedSfx.insert(key).second) {
            Log("ERROR - Can't load sound %s", key.c_str());
        }
        return nullptr;
    }
    std::string error;
    if (!LoadEntryWave(entry, error)) {
        ReportedSfx.insert(key);
        Log("ERROR - Can't load sound %s, %s", entry.path.c_str(), error.c_str());
        // With the path empty, later calls end in the branch above, and the key inserted here
        // keeps that branch from logging. A failed wave is thus tried and reported once.
        entry.path.clear();
        return nullptr;
    }
    return &entry;
}

// Serves callers that already hold an entry, whose sound id StopAllSfx may have reset. Unlike
// GetSfx it keeps the path after a failure, so the next call tries again.
bool EnsureSfxLoaded(SfxEntry& entry) {
    if (entry.soundId >= 0) {
        return true;
    }
    std::string error;
    if (!LoadEntryWave(entry, error)) {
        Log("%s", error.c_str());
        return false;
    }
    return true;
}

// True means that the wave is loaded and a start was requested. The result of PlayInstance is
// dropped, so a start that found no buffer is not reported.
bool PlaySfx(SfxEntry* entry, const std::optional<FixedVec2>& point, float height) {
    if (!entry || !EnsureSfxLoaded(*entry)) {
        return false;
    }
    // Left empty without a point, which makes the device use the listener's position. Otherwise
    // the point and the height are both divided by UnitsPerYard, as the device works in yards.
    std::optional<FixedVec3> position;
    if (point) {
        const FixedPos x = FixedPos::FromFloat(FixedVec2::XToFloat(*point));
        const FixedPos y = FixedPos::FromFloat(FixedVec2::YToFloat(*point));
        position = FixedVec3{ToYards(x), ToYards(FixedPos::FromFloat(height)), ToYards(y)};
    }
    GameSoundDevice->PlayInstance(position, entry->soundId, false);
    return true;
}

// Returns true even for a slot out of range or without an effect, so the result says nothing about
// playback.
bool PlayBuiltinSfx(const std::optional<FixedVec2>& point, int32_t slot, float height) {
    if (slot >= 0 && slot < kSfxBuiltinCount && Sfx.builtin[static_cast<size_t>(slot)]) {
        PlaySfx(Sfx.builtin[static_cast<size_t>(slot)], point, point ? height : 0.0f);
    }
    return true;
}
