// The sound effects of "sfx.csv": effects by name, played once at a map point
// or at the listener, or bound to a handle whose owner plays the effect while
// it is within the effect's range of the listener. Waves load on first use;
// positions reach the device in yards.
#pragma once

#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedVec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct SfxEntry {
    // Full path of the wave file; emptied after a failed load.
    std::string path;
    int32_t loop = 0;
    // Hundredths of a decibel, 0 = full.
    int32_t volume = 0;
    // The loaded sound's id; -1 until the wave is loaded.
    int32_t soundId = -1;
    int32_t minDistance = 0;
    int32_t maxDistance = 0;
    int64_t maxDistanceSq = 0;

    // Whether the entry exists and loops.
    static bool IsFlagged(const SfxEntry* entry) { return entry && entry->loop != 0; }
};

// One playing place of a handle.
struct SfxSlot {
    // Engine position (x, height, z) of the owner; null = slot free.
    const float* owner = nullptr;
    // Squared distance to the listener in whole yards.
    int64_t distanceSq = 0;
    SfxEntry* entry = nullptr;
    // -1 = not playing.
    int32_t instanceId = -1;
};

// The built-in effects, bound through the rule defines of the same names.
enum SfxBuiltin : int32_t {
    kSfxButtonClick = 0,
    kSfxDecoration = 1, // set by the map decorations on first use
    kSfxFortEnterSide1 = 2,
    kSfxFortExitSide1 = 3,
    kSfxFortEnterSide2 = 4,
    kSfxFortExitSide2 = 5,
    kSfxVolley = 6,
    kSfxBuiltinCount = 7,
};

struct SfxSystem {
    // Upper-cased name -> effect.
    std::unordered_map<std::string, std::unique_ptr<SfxEntry>> table;
    // Released slot numbers, reused last first.
    std::vector<int32_t> freeSlots;
    std::vector<SfxEntry*> randomPool;
    std::array<SfxEntry*, kSfxBuiltinCount> builtin{};
    std::vector<SfxSlot> slots;
    // Counts the times the slot table was emptied; handles made before read -1.
    uint32_t generation = 0;
};

extern SfxSystem Sfx;

// A slot owned by a unit or map object. Dropping the handle releases its
// slot, so no slot keeps an owner position that is gone.
class SfxHandle {
public:
    SfxHandle() = default;
    SfxHandle(const SfxHandle&) = delete;
    SfxHandle& operator=(const SfxHandle&) = delete;
    SfxHandle(SfxHandle&& other) noexcept;
    SfxHandle& operator=(SfxHandle&& other) noexcept;
    ~SfxHandle();

    // The slot number; -1 without a slot or after the slot table was emptied.
    int32_t Slot() const;
    void Assign(int32_t slot);
    void Clear() { slot_ = -1; }

private:
    int32_t slot_ = -1;
    uint32_t generation_ = 0;
};

// Reads every "sfx.csv" of the content sources (later rows replace earlier
// effects of the same name) and binds the built-in effects.
void LoadSfxTable();
// Adds the rows of one copy of "sfx.csv" to the table.
void ReadSfxRows(CWFile& file);
// Drops every effect and slot; the device's sounds stay loaded.
void ClearSfxTable();
// The effect of a name in any case, its wave loaded; null when it is unknown
// or its wave cannot be loaded (logged).
SfxEntry* GetSfx(const std::string& name);
// Loads the entry's wave unless it is loaded; false with the device's
// reason logged.
bool EnsureSfxLoaded(SfxEntry& entry);
// Plays the effect once at the map point (height in world units), or at the
// listener without a point; false without an entry or a loadable wave.
bool PlaySfx(SfxEntry* entry, const std::optional<FixedVec2>& point, float height);
// Plays a built-in effect with PlaySfx; nothing for an empty slot.
bool PlayBuiltinSfx(const std::optional<FixedVec2>& point, int32_t slot, float height);
// Binds the effect to the handle's slot (a new one when the handle has none)
// with the owner's position; it sounds from the next UpdateSfx while the
// owner is in range. True when the slot already held this sound or was
// cleared (null entry).
bool PlaySfxOnHandle(SfxEntry* entry, SfxHandle& handle, const float* owner);
// Binds a random effect of the pool, unless the "ambientsnd" option is off.
bool PlayRandomSfxOnHandle(SfxHandle& handle, const float* owner);
// Stops the slot's playing instance and unbinds its effect; whether one played.
bool StopSfxInstance(int32_t slot);
// Frees the handle's slot for reuse and clears the handle.
void ReleaseSfxInstance(SfxHandle& handle);
// Without reset every sound stops and slots start again when in range; with
// reset the sounds are deleted, the slots emptied and the waves loaded anew.
void StopAllSfx(SfxSystem& system, bool reset);
// Moves the listener to the active camera and starts, stops and moves the
// slot sounds by their owners' distances.
void UpdateSfx();
// Moves the listener only (to the origin while no level is loaded).
void UpdateSfxListener();
