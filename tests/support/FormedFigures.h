// Deals a unit's men out over its figures and stands them in their slots
// around the lead figure: the re-forming the state code does, done by hand
// for tests and benchmarks of the march.
#pragma once

#include "game/app/shared/MapSettings.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"

#include <algorithm>
#include <vector>

inline void FormUpFigures(CUnit& unit) {
    const FormationDef* formation = unit.EffectiveFormation();
    if (!formation || unit.m_men.empty())
        return;
    int32_t left = unit.m_menNow;
    unit.m_figureCount = 1;
    unit.m_men[0].men = 1;
    unit.m_men[0].state = 1;
    std::vector<FixedPose> slots(unit.m_men.size(), unit.m_men[0].pose);
    for (size_t i = 1; i < unit.m_men.size(); ++i) {
        ManRecord& figure = unit.m_men[i];
        figure.men = static_cast<int16_t>(std::min(left, unit.MenPerSprite()));
        left -= figure.men;
        if (figure.men <= 0)
            continue;
        ++unit.m_figureCount;
        const int n = static_cast<int>(i);
        const FixedPose& anchor = slots[static_cast<size_t>(formation->AnchorSlot(n))];
        slots[i] = {formation->SlotPosition(n, anchor, {}, {}, MapSize), anchor.facing};
        figure.pose = slots[i];
        figure.state = 1;
    }
}
