// Command records made from arbitrary bytes, run through the headquarters of
// a small command (a division with an artillery commander and two brigades
// of regiments, a wagon and a courier): whatever they ask, including losing
// a commander, splitting, joining and hiding, every unit stays in one list of
// its own commander and each head count stays the men below it.
#include "game/app/shared/GameApp.h"
#include "game/battle/BrigadeServices.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CArty.h"
#include "game/units/CArtyOff.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitServices.h"
#include "tests/game/battle/fuzz/FuzzRoster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using fuzzroster::Add;
using fuzzroster::Link;
using fuzzroster::Quiet;

// Bytes of input per command record.
constexpr size_t kRecordBytes = 24;
constexpr int32_t kCodeSpan = 300;

void Build() {
    TheUnitList.Clear();
    auto* division = Add<CUnitDiv>("1,1,1,1,0,0", 1600, 0);
    auto* brigade = Add<CUnitBrig>("1,1,1,1,1,0", 1600, 1600);
    auto* second = Add<CUnitBrig>("1,1,1,1,2,0", 4800, 1600);
    auto* artyOff = Add<CArtyOff>("1,1,1,1,3,0", 3200, 0);
    Link(*division, {brigade, second, artyOff});
    Link(*artyOff, {Add<Quiet<CArty>>("1,1,1,1,3,1", 3200, 300)});
    Link(*brigade, {Add<Quiet<CUnit>>("1,1,1,1,1,1", 1300, 1900),
                    Add<Quiet<CUnit>>("1,1,1,1,1,2", 1600, 1900),
                    Add<Quiet<CUnit>>("1,1,1,1,1,3", 1900, 1900),
                    Add<Quiet<CSoldAmmo>>("1,1,1,1,1,8", 1600, 900),
                    Add<Quiet<CSoldCour>>("1,1,1,1,1,9", 1600, 1400)});
    Link(*second, {Add<Quiet<CUnit>>("1,1,1,1,2,1", 4500, 1900),
                   Add<Quiet<CUnit>>("1,1,1,1,2,2", 5100, 1900)});
}

// A copy of a headquarters as saved games make it: same class, fields and
// lists, the next id. Other units are not copied.
template <class T> CUnit* CopyAs(const CUnitBrig& hq) {
    auto made = std::make_unique<T>();
    made->m_key = hq.m_key;
    made->m_men = hq.m_men;
    made->m_destination = hq.m_destination;
    made->m_superior = hq.m_superior;
    made->m_scriptEvent = hq.m_scriptEvent;
    made->m_menNow = hq.m_menNow;
    made->m_menStart = hq.m_menStart;
    made->m_losses = hq.m_losses;
    made->m_headCount = hq.m_headCount;
    made->m_subordinates = hq.m_subordinates;
    made->m_artillery = hq.m_artillery;
    made->m_supportUnits = hq.m_supportUnits;
    made->m_routedUnits = hq.m_routedUnits;
    made->m_hiddenUnits = hq.m_hiddenUnits;
    made->m_detachedUnits = hq.m_detachedUnits;
    made->m_targets = hq.m_targets;
    return TheUnitList.GetUnit(TheUnitList.AddUnit(std::move(made)));
}

CUnit* Copy(CUnit& source) {
    const auto* hq = dynamic_cast<const CUnitBrig*>(&source);
    if (!hq)
        return nullptr;
    if (typeid(source) == typeid(CUnitDiv))
        return CopyAs<CUnitDiv>(*hq);
    if (typeid(source) == typeid(CArtyOff))
        return CopyAs<CArtyOff>(*hq);
    return typeid(source) == typeid(CUnitBrig) ? CopyAs<CUnitBrig>(*hq) : nullptr;
}

// The headquarters in play, new ones included.
std::vector<CUnitBrig*> Headquarters() {
    std::vector<CUnitBrig*> found;
    for (CUnit* unit : TheUnitList.roster) {
        auto* hq = dynamic_cast<CUnitBrig*>(unit);
        if (hq && !hq->m_outOfPlay)
            found.push_back(hq);
    }
    return found;
}

// Whether the unit stands in a counted list (main, artillery, detached) of
// its own superior.
bool Counted(const CUnit& unit) {
    const auto* hq = dynamic_cast<const CUnitBrig*>(unit.m_superior);
    if (!hq)
        return false;
    for (const auto* list : {&hq->m_subordinates, &hq->m_artillery, &hq->m_detachedUnits}) {
        if (std::find(list->begin(), list->end(), &unit) != list->end())
            return true;
    }
    return false;
}

// The next headquarters up the chain: the superior, or the replacement of
// a superior who lost his command to a new commander.
const CUnit* Above(const CUnit& unit) {
    const CUnit* at = unit.m_superior;
    if (at && at->m_outOfPlay && at->m_offshootId >= 0)
        if (const CUnit* replacement = TheUnitList.GetUnit(at->m_offshootId))
            return replacement;
    return at;
}

// The men below the headquarters: every line unit counted by its superior
// whose chain of superiors reaches it. A headquarters that left its
// superior's list (routed, hidden) still has its men there.
int64_t MenBelow(const CUnitBrig& hq) {
    int64_t men = 0;
    for (const CUnit* unit : TheUnitList.roster) {
        if (unit->IsCommander() || !Counted(*unit))
            continue;
        size_t steps = 0;
        for (const CUnit* at = Above(*unit); at && steps <= TheUnitList.roster.size();
             at = Above(*at), ++steps) {
            if (at == &hq) {
                men += unit->m_menNow;
                break;
            }
        }
    }
    return men;
}

// Each head count is the men below; a unit is listed once in all the four
// lists of the headquarters in play, under its own superior, and never also
// among that headquarters' hidden units.
void CheckInvariants() {
    std::set<const CUnit*> listed;
    for (const CUnitBrig* hq : Headquarters()) {
        if (hq->m_headCount != MenBelow(*hq))
            std::abort();
        for (const auto* list :
             {&hq->m_subordinates, &hq->m_artillery, &hq->m_supportUnits, &hq->m_detachedUnits}) {
            for (const CUnit* unit : *list) {
                const bool hidden =
                    std::count(hq->m_hiddenUnits.begin(), hq->m_hiddenUnits.end(), unit) != 0;
                if (!listed.insert(unit).second || unit->m_superior != hq || hidden)
                    std::abort();
            }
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
    ResetCombatServices();
    CombatServices.cloneUnit = Copy;
    InstallServices();
    Build();
    for (size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
        const std::vector<CUnitBrig*> headquarters = Headquarters();
        if (headquarters.empty())
            break;
        CUnitBrig* hq = headquarters[data[at + 23] % headquarters.size()];
        GameCommand record = Record(data + at, hq->m_id);
        hq->ExecuteCommand(record);
        hq->Think(data[at + 22] % 400, false);
        hq->SetOrder(nullptr, (data[at + 22] & 1) != 0);
        CheckInvariants();
        CurrentGameTime += 360;
    }
    App.commandQueue.RunCommandQueue(false, false, 0);
    TheUnitList.Clear();
    ResetCombatServices();
    return 0;
}
