// The artillery battery: figure 0 is its officer, figures 1 and up are guns.
// It moves limbered, unlimbers (a timed change) before it fires, keeps its
// rounds in four ammunition slots and chooses targets by a fire mode.
#pragma once

#include "game/units/CUnit.h"

#include <array>

struct Munition;

// Limber states of a battery.
enum LimberStateCode : int {
    kLimbered = 0,
    kLimbering = 1,
    kUnlimbered = 2,
    kUnlimbering = 3,
};

// Fire modes of a battery.
enum ArtyFireMode : int {
    kFireAiChoice = 0,
    kFireTroops = 1,
    kFireBatteries = 2,
    kFireHold = 3,
    kFireCavalry = 4,
};

class CArty : public CUnit {
public:
    // The unit record, then the battery fields.
    void Serialize(SaveArchive& archive) override;
    CArty();

    int LimberState() const override { return m_limberState; }
    int MenPerSprite() const override;
    // Deployed and unlimbered: a mark per manned gun; else every manned
    // figure as a moving piece, with the destination reserved while moving.
    void UpdateMapCells() override;
    void LoadFromOob(const std::string& row) override;
    // Row 11 of the type while limbered, else row 10.
    int UnitTypeParam() const override;
    // No speed of its own while the limber changes.
    FixedPos MoveSpeed(FixedPos& out, FixedPos speed, int ticks, int ignoreTerrain) override;
    // The battery's fire: true when a round went off.
    bool Shoot(int figure) override;
    void ResetState() override;
    // The limber timing, then the common think step.
    void Think(int ticks, bool fullPass) override;
    int BranchType() const override { return kBranchArtillery; }
    // Within the canister's maximum range.
    bool WithinRange(FixedVec2 point) const override;
    // Rounds per gun; 0 with no gun left.
    int RoundsPerMan() const override;
    // Shares the rounds over the ammunition slots by the weapon's load; the
    // fullest slot.
    int AddAmmo(int rounds) override;
    // True when a slot of the load is empty or under 100 rounds are left;
    // `shortfall` is what a full load of 100 lacks.
    bool NeedsResupply(int& shortfall) const override;
    bool IsArtillery() const override { return true; }
    bool ExecuteCommand(GameCommand& command) override;
    // The squared minimum and maximum reach of the slot fired now.
    FixedPos MunitionRange(FixedPos& out) const override;
    FixedPos FireRangeSq(FixedPos& out) const override;
    // The line unit's panel with the battery's ranges, stocks and limber.
    void InfoPanel() override;
    // The limber states come before the common keys.
    const char* StatusTextId() const override;

    // Enters a limber state, switching class and formation when it crosses
    // between moving {0, 3} and firing {1, 2}.
    void SetLimberState(int state);
    void ToggleLimber();
    bool IsChangingLimber() const;
    // Ticks a limber change takes.
    int LimberTime() const;
    FixedPos CloseDefenceRange() const;
    // The fire mode now: the AI's choice when an enemy is closer than the
    // close-defence distance.
    int FireTarget() const;
    // Spreads c casualties over the figures of enemies in the impact zone;
    // whether a ground mark is wanted. `figure` receives the impact figure.
    bool ApplyHits(int casualties, CUnit& target, int& figure);
    // The visual and sound of a round's impact near the pose; whether it
    // leaves a ground mark. Engine random only.
    bool ImpactEffect(bool hit, bool ricochet, const FixedPose& pose) const;
    // The current slot's munition; null without one.
    const Munition* CurrentMunition() const;

    // The ammunition slot fired now: 0 canister, 1 shell, 2 shrapnel, 3 solid.
    int32_t m_munition = 3;
    std::array<int32_t, 4> m_ammoStock{};
    int32_t m_fireMode = kFireAiChoice;
    int32_t m_limberState = kLimbered;
    int32_t m_limberCountdown = 0;
    int32_t m_fixedMunition = -1;

private:
    // A hit on a battery: a gun lost, or the casualties spread and the
    // caisson perhaps blown; whether a ground mark is wanted.
    bool HitBattery(int casualties, CUnit& target, int targetFigure, bool& anyFell);
    int PreferredArm(int mode) const;
    void RecountAmmo();
};
