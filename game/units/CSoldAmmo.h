// The ammunition wagon: a stock of rounds for other units. It travels by
// road, runs from enemies, and is taken by enemy troops that reach it while
// no friend is near.
#pragma once

#include "game/units/CUnit.h"

class CSoldAmmo : public CUnit {
public:
    // Runs from the enemy, or gives itself up when surrounded.
    bool Retreat(int reason) override;
    bool IsLineUnit() const override { return false; }
    // Wagons stand for four men a figure.
    int MenPerSprite() const override { return 4; }
    // Only the tile of its formation anchor.
    void UpdateMapCells() override;
    // From the road place nearest the wagon to the one nearest its goal.
    int UpdatePath(int forced) override;
    // The capture check, then the common think step.
    void Think(int ticks, bool fullPass) override;
    int BranchType() const override { return kBranchAmmunition; }
    bool IsPresent() const override { return false; }
    void DebugLine(std::string& out) override;
    // The common variables with the wagon's load and its commander.
    void InfoPanel() override;

    // The pose the wagon flees along: away from a map edge it is near, else
    // the lead's pose turned by the escape bearing (degrees).
    FixedPose FlightPose(FixedPos bearing) const;

private:
    // The first enemy in reach that takes the wagon; true when it was taken.
    bool CheckTaken();
};
