// Command records made from arbitrary bytes, run through the headquarters of
// a small command (a division with an artillery commander and two brigades
// of regiments, a wagon and a courier): whatever they ask, every unit stays
// in one list of its commander and each head count stays the men below it.
#include "game/app/core/GameApp.h"
#include "game/battle/BrigadeServices.h"
#include "game/battle/CUnitBrig.h"
#include "game/battle/HqClasses.h"
#include "game/battle/UnitList.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/Couriers.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitServices.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Bytes of input per command record.
constexpr size_t kRecordBytes = 24;
constexpr int32_t kCodeSpan = 300;

// A unit that takes every command and changes nothing.
template <class Base> struct Quiet : Base {
    bool ExecuteCommand(GameCommand&) override { return true; }
};

struct Command {
    std::vector<CUnitBrig*> headquarters;
    std::vector<CUnit*> units;
};

template <class T> T* Add(Command& command, const char* key, int x, int y) {
    auto unit = std::make_unique<T>();
    std::string text = key;
    OobKey::Parse(text, unit->m_key);
    unit->m_men.resize(1);
    unit->m_men[0].pose = {{FixedPos::FromInt(x), FixedPos::FromInt(y)},
                           {FixedPos{}, FixedPos::FromInt(1)}};
    unit->m_destination = unit->m_men[0].pose;
    unit->m_menNow = 100 + x % 7;
    T* raw = unit.get();
    TheUnitList.AddUnit(std::move(unit));
    command.units.push_back(raw);
    if constexpr (std::is_base_of_v<CUnitBrig, T>)
        command.headquarters.push_back(raw);
    return raw;
}

void Link(CUnitBrig& hq, std::initializer_list<CUnit*> units) {
    for (CUnit* unit : units) {
        unit->m_superior = &hq;
        CUnitBrig::AddSub(hq, unit, true);
    }
}

Command Build() {
    TheUnitList.Clear();
    Command c;
    auto* division = Add<CUnitDiv>(c, "1,1,1,1,0,0", 1600, 0);
    auto* brigade = Add<CUnitBrig>(c, "1,1,1,1,1,0", 1600, 1600);
    auto* second = Add<CUnitBrig>(c, "1,1,1,1,2,0", 4800, 1600);
    auto* artyOff = Add<CArtyOff>(c, "1,1,1,1,3,0", 3200, 0);
    Link(*division, {brigade, second, artyOff});
    Link(*artyOff, {Add<Quiet<CArty>>(c, "1,1,1,1,3,1", 3200, 300)});
    Link(*brigade, {Add<Quiet<CUnit>>(c, "1,1,1,1,1,1", 1300, 1900),
                    Add<Quiet<CUnit>>(c, "1,1,1,1,1,2", 1600, 1900),
                    Add<Quiet<CUnit>>(c, "1,1,1,1,1,3", 1900, 1900),
                    Add<Quiet<CSoldAmmo>>(c, "1,1,1,1,1,8", 1600, 900),
                    Add<Quiet<CSoldCour>>(c, "1,1,1,1,1,9", 1600, 1400)});
    Link(*second, {Add<Quiet<CUnit>>(c, "1,1,1,1,2,1", 4500, 1900),
                   Add<Quiet<CUnit>>(c, "1,1,1,1,2,2", 5100, 1900)});
    return c;
}

// The men below the headquarters, as the lists say.
int64_t MenBelow(const CUnitBrig& hq) {
    int64_t men = 0;
    for (const auto* list : {&hq.m_subordinates, &hq.m_artillery, &hq.m_detachedUnits}) {
        for (const CUnit* unit : *list) {
            if (const auto* below = dynamic_cast<const CUnitBrig*>(unit))
                men += MenBelow(*below);
            else
                men += unit->m_menNow;
        }
    }
    return men;
}

void CheckInvariants(const Command& command) {
    for (const CUnitBrig* hq : command.headquarters) {
        if (hq->m_headCount != MenBelow(*hq))
            std::abort();
        for (const CUnit* unit : command.units) {
            int lists = 0;
            for (const auto* list :
                 {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits, &hq->m_detachedUnits})
                lists += static_cast<int>(std::count(list->begin(), list->end(), unit));
            if (lists > 1)
                std::abort();
        }
    }
}

int32_t Read32(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// One record from 24 bytes: code, argument, flags, map location, point,
// second point, amount and a text, which may fill its whole field.
GameCommand Record(const uint8_t* at, int32_t unitId) {
    GameCommand command = FreshGameCommand();
    command.code = static_cast<int32_t>(at[0] | (at[1] << 8)) % kCodeSpan - 10;
    command.arg = Read32(at + 2) % 16 == 0 ? Read32(at + 2) : at[2] % 8;
    command.flags = at[6];
    command.aux1 = static_cast<int8_t>(at[7]);
    command.unitId = unitId;
    command.point = {FixedPos::FromInt(at[8] * 40), FixedPos::FromInt(at[9] * 40)};
    command.point2 = {FixedPos::FromInt(at[10] * 40), FixedPos::FromInt(at[11] * 40)};
    command.amount = FixedPos::FromInt(static_cast<int8_t>(at[12]));
    const size_t fill = at[13] % 4 == 0 ? sizeof command.text : at[13] % 12;
    for (size_t i = 0; i < fill; ++i)
        command.text[i] = static_cast<char>(at[14 + i % 10]);
    return command;
}

void InstallServices() {
    BrigadeServices.mapLocationCount = [] { return 3; };
    BrigadeServices.mapLocation = [](int32_t index, MapLocationInfo& out) {
        if (index < 0 || index >= 3)
            return false;
        out.position = {FixedPos::FromInt(index * 1000), FixedPos::FromInt(500)};
        out.open = true;
        return true;
    };
    BrigadeServices.objectiveValue = [](const CUnitBrig&, int32_t index) { return index % 2; };
    BrigadeServices.addTimedCommand = [](int32_t, const GameCommand&) {};
    BrigadeServices.courierOnWay = [](CUnit&, CUnitBrig&, CUnit&) { return false; };
    BrigadeServices.sendCourierText = [](CUnit&, CUnitBrig&, CUnit&, const std::string&) {};
    BrigadeServices.sendCourierData = [](CUnit&, CUnitBrig&, CUnit&, int, const GameCommand*) {};
    BrigadeServices.startPickCommand = [](const GameCommand&) {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    App = GameApp{};
    UnitsPerYard = FixedPos::FromInt(16);
    CurrentGameTime = 0;
    ResetUnitServices();
    InstallServices();
    Command command = Build();
    for (size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
        CUnitBrig* hq = command.headquarters[data[at + 23] % command.headquarters.size()];
        GameCommand record = Record(data + at, hq->m_id);
        hq->ExecuteCommand(record);
        hq->Think(data[at + 22] % 400, false);
        hq->SetOrder(nullptr, (data[at + 22] & 1) != 0);
        CheckInvariants(command);
        CurrentGameTime += 360;
    }
    App.commandQueue.RunCommandQueue(false, false, 0);
    TheUnitList.Clear();
    return 0;
}
