// A small battle for the carry-over and replay fuzz targets: the demo rule
// tables, a flat map with a fort and a brigade of two regiments.
#pragma once

#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "tests/support/DemoRuleTables.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace fuzzbattle {

// An 8 x 8 cell map whose one fort has the given number of firing lines.
inline void MakeMap(int fortLines = 1) {
    MapSize = 8000;
    GridWidth = 8;
    GridCellSize = FixedPos::FromInt(1000);
    TheMap.cells.assign(64, MapCell{});
    TheMap.brushes.clear();
    TheMap.brushes.push_back(std::make_unique<MapBrush>());
    auto fort = std::make_unique<MapBrush>();
    fort->id = 1;
    fort->flags = kBrushFort;
    std::fill(std::begin(fort->fortLines), std::end(fort->fortLines), -1);
    for (int line = 0; line < fortLines; ++line)
        fort->fortLines[line] = line;
    TheMap.brushes.push_back(std::move(fort));
    FortLines.assign(static_cast<size_t>(fortLines), FortLine{});
}

inline void Add(const char* unitClass, const OobKey& key, const char* name, int men) {
    std::unique_ptr<CUnit> unit = CreateUnit(unitClass, key, true);
    if (!unit)
        std::abort();
    unit->m_name = unit->m_idName = name;
    unit->m_menStart = unit->m_menNow = men;
    unit->m_attrLevel.assign(16, 0);
    unit->m_attrValue.assign(16, 0);
    unit->AllocMen(0, FixedPose{});
    CUnit* added = unit.get();
    TheUnitList.AddUnit(std::move(unit));
    TheUnitList.LinkToSuperior(*added, added->m_id);
}

inline void MakeBattle() {
    TheUnitList.Clear();
    Add("BRIGADEHQ", OobKey{{1, 1, 1, 1, 1, 0}, 0}, "B1", 10);
    Add("LINEINF", OobKey{{1, 1, 1, 1, 1, 1}, 0}, "R1", 500);
    Add("LINEINF", OobKey{{1, 1, 1, 1, 1, 2}, 0}, "R2", 400);
}

inline std::string TempFolder(const char* pattern) {
    std::string folder = pattern;
    if (!mkdtemp(folder.data()))
        std::abort();
    return folder + "/";
}

inline bool InRoster(const CUnit* unit) {
    return unit && TheUnitList.GetUnit(unit->m_id) == unit;
}

// Every superior and every listed unit is a roster unit.
inline void CheckLinks() {
    for (size_t i = 0; i < TheUnitList.roster.size(); ++i) {
        const CUnit& unit = *TheUnitList.roster[i];
        if (unit.m_id != static_cast<int16_t>(i) || (unit.m_superior && !InRoster(unit.m_superior)))
            std::abort();
        if (const auto* hq = dynamic_cast<const CUnitBrig*>(&unit))
            for (const auto* list : {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits})
                for (const CUnit* member : *list)
                    if (!InRoster(member))
                        std::abort();
    }
}

} // namespace fuzzbattle
