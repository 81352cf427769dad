// What the fighting code asks of parts built elsewhere: the copy of a unit
// (saved games), the casualty sprites of the unit list, the commander's lists
// of subordinates, roster names, fort cover and the single figure step. Each
// is a settable hook so that tests can stand in; the casualty sprites log
// once that they are not available until their code arrives.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <functional>
#include <string>

class CUnit;

// Kinds of casualty sprite left where a man fell.
enum CasualtyKind : int {
    kCasualtyPartial = 0,
    kCasualtyFull = 1,
    kCasualtyDeadGun = 2,
};

struct CombatServiceHooks {
    // A new unit of the list copied from `source`; null when none was made.
    std::function<CUnit*(CUnit& source)> cloneUnit;
    // A casualty sprite of the class's set `spriteSet` (-1 the default set)
    // at the figure; a partial one only where the camera sees the figure.
    std::function<void(const CUnit& unit, int figure, int spriteSet, CasualtyKind kind)>
        placeCasualty;
    // Takes the unit off its commander's subordinates (with its head count)
    // and enters it in the commander's routed list.
    std::function<void(CUnit& unit)> leaveCommander;
    // Adds the unit to the commander's subordinates with its head count.
    std::function<void(CUnit& commander, CUnit& unit)> joinCommander;
    // The artillery commander up the unit's chain; null when none.
    std::function<CUnit*(CUnit& unit)> findArtyOffUpChain;
    // The commander's next free subordinate index.
    std::function<int(CUnit& commander)> nextSubIndex;
    // A name from the side's roster for the unit.
    std::function<std::string(CUnit& unit)> takeRosterName;
    // The cover (percent) of the figure where it stands.
    std::function<int(const CUnit& unit, int figure)> manCover;
    // Moves one figure by `step` toward where it faces.
    std::function<void(CUnit& unit, int figure, FixedPos step)> stepFigure;
};

extern CombatServiceHooks CombatServices;

// Puts the defaults back.
void ResetCombatServices();
