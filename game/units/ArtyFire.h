// Artillery fire over the application's tables: the munition a battery picks
// for a target and the casualties of its rounds.
#pragma once
#include "game/foundation/fixed/FixedPos.h"
#include "game/map/ArtyTables.h"

#include <cstdint>

// Target arms of the munition choice.
enum TargetArm : int {
    kArmInfantry = 1,
    kArmCavalry = 2,
    kArmArtillery = 3,
};

// The munition in that slot of the weapon; the first munition of the list
// when the weapon is unknown or the slot holds none (null without munitions).
const Munition* ArtyMunitionFor(int weapon, int slot);
// The first slot of the weapon that holds the munition; 0 when none does.
int WeaponSlotOfMunition(int weapon, int munition);
// The munition a battery fires at a target `distance` (world units) away:
// the best-scoring slot in range with rounds left, the fixed slot ("setammo",
// -1 none) before all. `currentSlot` holds the slot fired before and becomes
// the chosen slot (-1 with no munition loaded, when the answer is null).
const Munition* ChooseArtyMunition(const int32_t (&stocks)[kMunitionKinds], FixedPos distance,
                                   int targetArm, bool allowCanister, int& currentSlot, int weapon,
                                   int fixedSlot, int experience);
// Area and diameter of a round's spread from the application's fire tables.
FireSpread FireTableSpread(FixedPos distance, int table, int entry);
// Men lost to one solid, shell or shrapnel round (logged draws); `spacing` is
// the target formation's mean spacing in yards. A round without effect sets
// `moraleOut` to the munition's morale hit, an effective one to 0.
int32_t ArtyCasualtiesInfantry(FixedPos spacing, const Munition& munition, int experience,
                               FixedPos distance, int table, int32_t& moraleOut);
int32_t ArtyCasualtiesCavalry(FixedPos spacing, const Munition& munition, int experience,
                              FixedPos distance, int table, int32_t& moraleOut);
int32_t ArtyCasualtiesBattery(const Munition& munition, int experience, FixedPos distance,
                              int table, int32_t& moraleOut);
// Men lost to a canister round at a distance; a double shot takes 8 times as
// many.
int32_t CanisterCasualties(FixedPos distance, const Munition& munition, bool doubleShot);
int32_t CanisterCasualtiesCavalry(FixedPos distance, const Munition& munition, bool doubleShot);
