/*
 * Keeps sounds attached to owners that may move. A handle names a slot in `Sfx.slots`, and the
 * slot ties a sound entry to the owner's position and to the device's instance id, which is -1
 * while nothing is started. PlaySfxOnHandle only binds; UpdateSfx starts, moves and stops the
 * instances by their distance from the camera, so nothing bound is heard until it runs. Each
 * handle also carries the generation of the slot list, so that handles from before the list was
 * cleared count as empty.
 */
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/sound/SoundDevice.h"
#include "game/map/BattleMap.h"

namespace {

SfxSlot* SlotAt(int32_t number) {
    if (number < 0 || static_cast<size_t>(number) >= Sfx.slots.size()) {
        return nullptr;
    }
    return &Sfx.slots[static_cast<size_t>(number)];
}

bool IsBound(const SfxSlot& slot) {
    return slot.entry && slot.owner;
}

// An engine position (x, height, z) in yards.
FixedVec3 YardsOf(const float* engine) {
    return {FixedDiv(FixedPos::FromFloat(engine[0]), UnitsPerYard),
            FixedDiv(FixedPos::FromFloat(engine[1]), UnitsPerYard),
            FixedDiv(FixedPos::FromFloat(engine[2]), UnitsPerYard)};
}

// Squared distance in whole yards, summed in 64 bits.
int64_t WholeYardsSq(const FixedVec3& a, const FixedVec3& b) {
    // Each square is turned into whole yards before it is added: differences of 3, 4 and 0 yards
    // give 9 + 16 + 0 = 25.
    int64_t sum = 0;
    for (const FixedPos d : {a.x - b.x, a.height - b.height, a.y - b.y}) {
        sum += FixedPos::ToInt(FixedMul(d, d));
    }
    return sum;
}

void StopPlaying(SfxSlot& slot) {
    if (slot.instanceId >= 0 && GameSoundDevice) {
        GameSoundDevice->StopInstance(slot.instanceId);
    }
    slot.instanceId = -1;
}

void MoveListener(Quorvane::QVCamera& camera, const FixedVec3& position) {
    if (!GameSoundDevice) {
        return;
    }
    const D3DXVECTOR3& front = camera.direction;
    const D3DXVECTOR3& top = camera.up;
    GameSoundDevice->SetListener(position, D3DVECTOR{front.x, front.y, front.z},
                                 D3DVECTOR{top.x, top.y, top.z});
}

// Growing the vector can move the slots, so an SfxSlot pointer taken before this call must be
// fetched again.
int32_t TakeSlot() {
    if (!Sfx.freeSlots.empty()) {
        const int32_t number = Sfx.freeSlots.back();
        Sfx.freeSlots.pop_back();
        return number;
    }
    Sfx.slots.emplace_back();
    return static_cast<int32_t>(Sfx.slots.size()) - 1;
}

} // namespace

SfxHandle::SfxHandle(SfxHandle&& other) noexcept
    : slot_(other.slot_), generation_(other.generation_) {
    // Otherwise the source's destructor would release the slot that now belongs to this handle.
    other.slot_ = -1;
}

SfxHandle& SfxHandle::operator=(SfxHandle&& other) noexcept {
    if (this != &other) {
        ReleaseSfxInstance(*this);
        slot_ = other.slot_;
        generation_ = other.generation_;
        other.slot_ = -1;
    }
    return *this;
}

SfxHandle::~SfxHandle() {
    ReleaseSfxInstance(*this);
}

// After the list is cleared, an old slot number may already belong to another handle; reading it
// as -1 keeps this handle from stopping or freeing that slot.
int32_t SfxHandle::Slot() const {
    return generation_ == Sfx.generation ? slot_ : -1;
}

void SfxHandle::Assign(int32_t slot) {
    slot_ = slot;
    generation_ = Sfx.generation;
}

// True means there is nothing to start: the same sound is already on the handle, or there is no
// entry. False means the entry is now bound for UpdateSfx to start. The owner pointer is stored
// and read at every update, so its three floats must stay valid while the slot is bound.
bool PlaySfxOnHandle(SfxEntry* entry, SfxHandle& handle, const float* owner) {
    SfxSlot* slot = SlotAt(handle.Slot());
    if (slot && IsBound(*slot) && slot->instanceId >= 0 && entry) {
        // Dividing by 1000 drops the buffer number: instance 3002 and sound id 3000 both give 3,
        // so the running instance goes on with the owner it has.
        if (entry->soundId >= 0 && slot->instanceId / 1000 == entry->soundId / 1000) {
            return true;
        }
        StopSfxInstance(handle.Slot());
    }
    if (!slot) {
        handle.Assign(TakeSlot());
        slot = SlotAt(handle.Slot());
    }
    if (!entry) {
        StopPlaying(*slot);
    }
    slot->owner = owner;
    slot->entry = entry;
    if (!entry) {
        return true;
    }
    EnsureSfxLoaded(*entry);
    return false;
}

bool PlayRandomSfxOnHandle(SfxHandle& handle, const float* owner) {
    if (Sfx.randomPool.empty()) {
        return true;
    }
    const size_t size = Sfx.randomPool.size();
    // The draw comes before the option is tested, so GetRand is called equally often whether
    // ambient sounds are on or off.
    const size_t index = size == 1 ? 0 : static_cast<size_t>(QV.math.GetRand()) % size;
    if (OptionValue("ambientsnd") == 0) {
        return true;
    }
    return PlaySfxOnHandle(Sfx.randomPool[index], handle, owner);
}

// Dropping the entry unbinds the slot, or the next UpdateSfx would start the sound again. The slot
// itself stays with its handle.
bool StopSfxInstance(int32_t number) {
    SfxSlot* slot = SlotAt(number);
    if (!slot || !IsBound(*slot) || slot->instanceId < 0) {
        return false;
    }
    StopPlaying(*slot);
    slot->entry = nullptr;
    return true;
}

void ReleaseSfxInstance(SfxHandle& handle) {
    SfxSlot* slot = SlotAt(handle.Slot());
    handle.Clear();
    if (!slot) {
        return;
    }
    StopPlaying(*slot);
    *slot = SfxSlot{};
    Sfx.freeSlots.push_back(static_cast<int32_t>(slot - Sfx.slots.data()));
}

void StopAllSfx(SfxSystem& system, bool reset) {
    // The bindings survive a plain stop, so the next UpdateSfx starts the sounds in range afresh.
    // The instance ids must go because the device has dropped the duplicates they may name.
    if (!reset) {
        if (GameSoundDevice) {
            GameSoundDevice->ResetAllSounds();
        }
        for (SfxSlot& slot : system.slots) {
            slot.instanceId = -1;
        }
        return;
    }
    if (GameSoundDevice) {
        GameSoundDevice->DeleteAllSounds();
    }
    system.builtin.fill(nullptr);
    system.freeSlots.clear();
    system.slots.clear();
    // The sounds are deleted, so old ids would point at whatever loads next in their place. Old
    // handles become empty through the new generation, and each entry loads again when next used.
    ++system.generation;
    for (auto& [name, entry] : system.table) {
        entry->soundId = -1;
    }
}

void UpdateSfx() {
    Quorvane::QVCamera* camera = QV.activeCamera;
    if (!camera) {
        return;
    }
    const float* eye = &camera->GetPosition()->x;
    const FixedVec3 listener = YardsOf(eye);
    // Everything out of range stops before anything starts, so the second pass can take the
    // buffers freed here instead of making duplicates. With a maximum of 50 yards a sound stops at
    // 2500 and plays at 2499.
    for (SfxSlot& slot : Sfx.slots) {
        if (!IsBound(slot)) {
            continue;
        }
        slot.distanceSq = WholeYardsSq(YardsOf(slot.owner), listener);
        if (slot.distanceSq >= slot.entry->maxDistanceSq && slot.instanceId >= 0) {
            StopPlaying(slot);
        }
    }
    for (SfxSlot& slot : Sfx.slots) {
        if (!IsBound(slot) || slot.distanceSq >= slot.entry->maxDistanceSq || !GameSoundDevice) {
            continue;
        }
        // A sound that does not loop keeps its id after it ends, so it starts again only after
        // leaving the range and coming back. A failed start leaves -1 and is tried again at the
        // next update.
        if (slot.instanceId < 0) {
            slot.instanceId = GameSoundDevice->PlayInstanceReusing(
                YardsOf(slot.owner), slot.entry->soundId, slot.entry->loop != 0);
        } else {
            GameSoundDevice->SetInstancePosition(slot.instanceId, YardsOf(slot.owner));
        }
    }
    // This comes last because SetListener commits the deferred positions written above.
    MoveListener(*camera, listener);
}

void UpdateSfxListener() {
    Quorvane::QVCamera* camera = QV.activeCamera;
    if (!camera) {
        return;
    }
    MoveListener(*camera, TheMap.terrain ? YardsOf(&camera->GetPosition()->x) : FixedVec3{});
}
