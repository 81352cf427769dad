// The running battle's unit list as the command parser reads it: each unit
// of the roster behind the roster interface, the top commanders as armies.
#pragma once

#include "game/app/shared/UnitRoster.h"

#include <memory>
#include <vector>

class CUnit;
class UnitList;

class BattleRosterUnit : public RosterUnit {
public:
    explicit BattleRosterUnit(CUnit& unit) : unit_(&unit) {}
    void Rebind(CUnit& unit) { unit_ = &unit; }

    int16_t Id() const override;
    int16_t SuperiorId() const override;
    OobKey Key() const override;
    float Points() const override;
    FixedPose Destination() const override;
    FixedPose OwnDestination() const override;
    FixedPose Location() const override;
    FormationExtent FormationPosition() const override;
    bool IsCommander() const override;
    bool IsEliminated() const override;

private:
    CUnit* unit_;
};

class BattleRoster : public UnitRoster {
public:
    explicit BattleRoster(const UnitList& list) : list_(list) {}

    int32_t Size() const override;
    RosterUnit* UnitAt(int32_t id) const override;
    bool NameIndex(const std::string& upperName, int32_t& index) const override;
    int32_t ArmyCount() const override;
    RosterUnit* ArmyAt(int32_t index) const override;

private:
    // The view of a unit; views stay put while the battle's units do.
    RosterUnit* ViewOf(CUnit* unit) const;

    const UnitList& list_;
    mutable std::vector<std::unique_ptr<BattleRosterUnit>> views_;
};
