// Units for the battle fuzz targets: each made at a point facing +y (its men
// varying with the point), entered in the roster, and linked under its
// headquarters.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/oob/OobKey.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace fuzzroster {

// A unit that takes every command and changes nothing.
template <class Base> struct Quiet : Base {
    bool ExecuteCommand(GameCommand&) override { return true; }
};

template <class T> T* Add(const char* key, int x, int y) {
    auto unit = std::make_unique<T>();
    std::string text = key;
    OobKey::Parse(text, unit->m_key);
    unit->m_men.resize(1);
    unit->m_men[0].pose = {{FixedPos::FromInt(x), FixedPos::FromInt(y)},
                           {FixedPos{}, FixedPos::FromInt(1)}};
    unit->m_destination = unit->m_men[0].pose;
    unit->m_extremes.fill(unit->m_men[0].pose.position);
    unit->m_menNow = 100 + x % 7;
    T* raw = unit.get();
    TheUnitList.AddUnit(std::move(unit));
    return raw;
}

inline void Link(CUnitBrig& hq, std::initializer_list<CUnit*> units) {
    for (CUnit* unit : units) {
        unit->m_superior = &hq;
        CUnitBrig::AddSub(hq, unit, true);
    }
}

} // namespace fuzzroster
