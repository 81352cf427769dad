// What the demo's units show of the fight so far: the men of each side and
// the rounds left in the batteries. The armies have met once the batteries
// have fired and both sides have lost men.
#pragma once

#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <array>
#include <cstdint>
#include <string>

struct DemoFight {
    std::array<int32_t, 3> men{};
    int32_t gunRounds = 0;

    static DemoFight Survey() {
        DemoFight fight;
        for (const CUnit* unit : TheUnitList.roster) {
            const int side = unit->m_key.levels[0];
            if (side == 1 || side == 2)
                fight.men[static_cast<size_t>(side)] += unit->m_menNow;
            if (unit->IsArtillery())
                fight.gunRounds += unit->m_ammo;
        }
        return fight;
    }

    // Empty once the fight since `start` shows every sign of contact, else
    // the first sign missing.
    std::string MissingSince(const DemoFight& start) const {
        if (gunRounds >= start.gunRounds)
            return "no battery fired";
        if (men[1] >= start.men[1])
            return "side 1 lost nobody";
        if (men[2] >= start.men[2])
            return "side 2 lost nobody";
        return {};
    }

    // Whether men have fallen since `start`, on either side.
    bool MenLostSince(const DemoFight& start) const {
        return men[1] + men[2] < start.men[1] + start.men[2];
    }
};
