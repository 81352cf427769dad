// Callbacks 280-297 and command records sent to a division in random order:
// a division of four brigades, an artillery commander with two batteries,
// two cavalry regiments and a courier, facing an enemy brigade, with a play
// table made from the input. Nothing may break, and every brigade a play
// assigns is one of the division's own.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/BrigadeServices.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/CArty.h"
#include "game/units/CArtyOff.h"
#include "game/units/CCav.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitServices.h"
#include "tests/game/battle/fuzz/FuzzRoster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzroster::Add;
using fuzzroster::Link;
using fuzzroster::Quiet;

// Step numbers below this go to CallEntry, one per callback; the two above it, 18 and 19, go to
// SendCommand, so about one step in ten is a command. A new callback needs a larger count and its
// own case, since number 17 is handled by the default branch.
constexpr int kEntries = 18;
// 156 bytes, the smallest input accepted. FillPlays reads first, one byte per pair, and only what
// is left over drives the steps.
constexpr size_t kTableBytes = 2 * 13 * 6;
constexpr std::array<int32_t, 12> kCodes = {
    CmdForm, CmdTakeCommand, CmdTcOn, CmdTcOff,  21,        22,
    23,      CmdOrders,      CmdStop, CmdMoveTo, CmdDetach, CmdAttach};
// The order matters: FillPlays indexes all four entries with the top two bits of a byte, while
// SendCommand uses only the first two, so a null name reaches the play table but not a command's
// text.
const char* const kOrderNames[] = {"ATTACK", "HOLD", nullptr, ""};

// The input read byte by byte; zeros once it runs out.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool More() const { return at < size; }
    // Mostly small numbers from -2 to 27, so that ids and indexes often hit something real. A
    // first byte of 240 or more gives a large negative number instead: 240 then 5 makes
    // 0xF0000005, or -268435451. Exhausted input gives -2.
    int32_t Int() {
        const uint8_t pick = Byte();
        return pick < 240 ? pick % 30 - 2 : static_cast<int32_t>(pick) << 24 | Byte();
    }
};

// The pointers do not own anything: Add hands each unit to TheUnitList, so they hold only until
// the list is cleared.
struct Command {
    CUnitDiv* division = nullptr;
    std::vector<CUnit*> units;
};

Command Build() {
    TheUnitList.Clear();
    Command c;
    c.division = Add<CUnitDiv>("1,1,1,1,0,0", 3200, 1600);
    std::vector<CUnit*> under;
    // Four brigades in a row at x = 1600, 2600, 3600 and 4600, each with one regiment. The
    // regiments are Quiet, so an order passed down stops there, while the headquarters run their
    // real code.
    for (int i = 0; i < 4; ++i) {
        const std::string key = "1,1,1,1," + std::to_string(i + 1);
        const int x = 1600 + 1000 * i;
        auto* brigade = Add<CUnitBrig>((key + ",0").c_str(), x, 2200);
        Link(*brigade, {Add<Quiet<CUnit>>((key + ",1").c_str(), x, 2400)});
        under.push_back(brigade);
    }
    auto* artyOff = Add<CArtyOff>("1,1,1,1,5,0", 3200, 1200);
    Link(*artyOff, {Add<Quiet<CArty>>("1,1,1,1,5,1", 3100, 1300),
                    Add<Quiet<CArty>>("1,1,1,1,5,2", 3300, 1300)});
    under.push_back(artyOff);
    under.push_back(Add<Quiet<CCav>>("1,1,1,1,6,0", 900, 1600));
    under.push_back(Add<Quiet<CCav>>("1,1,1,1,7,0", 5500, 1600));
    under.push_back(Add<Quiet<CSoldCour>>("1,1,1,1,8,0", 3200, 1500));
    // Linked one at a time because Link takes an initializer list, which cannot be made from a
    // vector. The order of the vector is the order of linking.
    for (CUnit* unit : under)
        Link(*c.division, {unit});
    // Not linked to the division, yet part of the roster copied below, so Pick can also hand an
    // enemy unit to a callback.
    auto* enemy = Add<CUnitBrig>("2,1,1,1,1,0", 3200, 5600);
    Link(*enemy, {Add<Quiet<CUnit>>("2,1,1,1,1,1", 3200, 5700)});
    c.units = TheUnitList.roster;
    return c;
}

// Two plays and the end mark, every number and order name from the input.
void FillPlays(std::array<VuxPlayRecord, 3>& plays, Input& in) {
    plays = {};
    plays[0].value = 100;
    plays[1].value = 200;
    plays[2].value = -1;
    for (size_t p = 0; p < 2; ++p) {
        for (VuxPlayEntry& entry : plays[p].entries) {
            for (VuxPlayPair& pair : entry.pairs) {
                // One byte makes a pair: the low four bits are the number, the top two the order
                // name, and bits 4 and 5 are ignored. 0x4B gives number 11 and "HOLD".
                const uint8_t b = in.Byte();
                pair.number = static_cast<uint8_t>(b % 16);
                pair.order = kOrderNames[b >> 6];
            }
        }
    }
    UnitRules.battlePlans.TakeAiValues(plays.data());
}

// The callbacks take units as opaque handles. The cast changes only the type, so null stays null,
// and UnitOf turns a handle back into a unit.
VuxUnit* Handle(CUnit* unit) {
    return reinterpret_cast<VuxUnit*>(unit);
}

CUnit* Pick(const Command& c, Input& in) {
    const uint8_t b = in.Byte();
    // One byte value in 16 gives null. With the 17 units Build makes, 16 gives null and 20 gives
    // index 3.
    return b % 16 == 0 ? nullptr : c.units[b % c.units.size()];
}

bool Owns(const CUnitDiv& division, const CUnit* unit) {
    const auto& subs = division.m_subordinates;
    return std::find(subs.begin(), subs.end(), unit) != subs.end();
}

// Right after a play: each assigned unit is a subordinate other than the
// commander.
void CheckAssigned(const CUnitDiv& division, const CUnit& commander) {
    for (const CUnit* unit : division.m_playLayout.assigned) {
        if (unit && (!Owns(division, unit) || unit == &commander))
            std::abort();
    }
}

// The weaker check, run after every step. It asks only that the superior is still the division,
// not that the unit is in its main list or differs from the commander, as CheckAssigned does.
void CheckAssignedUnder(const CUnitDiv& division) {
    for (const CUnit* unit : division.m_playLayout.assigned) {
        if (unit && unit->m_superior != &division)
            std::abort();
    }
}

void CallEntry(const AiCallbackTable& t, const Command& c, int entry, Input& in) {
    // One call in eight gets any unit of the roster, or null, in place of the division, so the
    // callbacks also meet handles that are no division.
    VuxUnit* hq = in.Byte() % 8 == 0 ? Handle(Pick(c, in)) : Handle(c.division);
    switch (entry) {
    case 0:
        t.AiDivRally(hq);
        break;
    case 1:
        t.AiDivHasPlay(hq);
        break;
    case 2:
        t.AiDivClearPlay(hq);
        break;
    case 3:
        t.AiDivValueA(hq, in.Int(), in.Int());
        break;
    case 4:
        t.AiDivPlayValue(hq, in.Int());
        break;
    case 5:
        t.AiDivEvalLoc(hq);
        break;
    case 6:
        t.AiDivEvalQuad(hq);
        break;
    case 7:
        t.AiDivEvalObj(hq);
        break;
    case 8:
        t.AiDivCheckReserves(hq);
        break;
    case 9:
        t.AiDivValueB(hq, in.Int(), in.Int());
        break;
    case 10:
        t.AiDivBox(hq, in.Int());
        break;
    case 11:
        t.AiDivByteA(hq, in.Int(), in.Int(), in.Int());
        break;
    case 12:
        t.AiDivByteB(hq, in.Int(), in.Int(), in.Int());
        break;
    case 13:
        t.AiDivListA(hq, in.Int());
        break;
    case 14:
        t.AiDivListB(hq, in.Int());
        break;
    case 15:
        t.AiDivExecutePlay(hq, in.Int(), in.Int(), in.Int(), in.Int());
        break;
    case 16: {
        CUnit* commander = Pick(c, in);
        CUnit* target = Pick(c, in);
        // Without a target unit the id is a free number, which may or may not name a unit.
        const int32_t targetId = target ? target->m_id : in.Int();
        t.AiDivRunPlay(hq, Handle(commander), targetId);
        // The strict check applies only when the arguments were good enough for a play. After a
        // refused call the layout can still hold an earlier play, made with another commander.
        const bool ran = UnitOf(hq) == c.division && commander && commander->IsCommander() &&
                         TheUnitList.GetUnit(targetId);
        if (ran)
            CheckAssigned(*c.division, *commander);
        break;
    }
    default: {
        VuxBox box{};
        t.AiDivObjectiveBox(hq, in.Byte() % 4 == 0 ? nullptr : &box);
    }
    }
}

void SendCommand(const Command& c, Input& in) {
    GameCommand command = CommandFor(*c.division, kCodes[in.Byte() % kCodes.size()], in.Byte() % 4);
    command.arg = in.Int();
    command.aux1 = in.Int();
    // Coordinates run from 0 to 255 * 30 = 7650, inside the MapSize of 8000 set at the start.
    command.point = {FixedPos::FromInt(in.Byte() * 30), FixedPos::FromInt(in.Byte() * 30)};
    command.point2 = {FixedPos::FromInt(in.Byte() * 30), FixedPos::FromInt(in.Byte() * 30)};
    SetCommandText(command.text, kOrderNames[in.Byte() % 2]);
    c.division->ExecuteCommand(command);
}

// No map locations exist, and couriers and timed commands are dropped, so what a step causes stays
// within the units and the command queue.
void InstallServices() {
    BrigadeServices.mapLocationCount = [] { return 0; };
    BrigadeServices.mapLocation = [](int32_t, MapLocationInfo&) { return false; };
    BrigadeServices.objectiveValue = [](const CUnitBrig&, int32_t) { return 0; };
    BrigadeServices.addTimedCommand = [](int32_t, const GameCommand&) {};
    BrigadeServices.courierOnWay = [](CUnit&, CUnitBrig&, CUnit&) { return false; };
    BrigadeServices.sendCourierText = [](CUnit&, CUnitBrig&, CUnit&, const std::string&) {};
    BrigadeServices.sendCourierData = [](CUnit&, CUnitBrig&, CUnit&, int, const GameCommand*) {};
    BrigadeServices.startPickCommand = [](const GameCommand&) {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static local is set up once, so the log is opened on the first input only and not for each
    // one.
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    if (size < kTableBytes)
        return 0;
    App = GameApp{};
    UnitsPerYard = FixedPos::FromInt(16);
    MapSize = 8000;
    CurrentGameTime = 0;
    ResetUnitServices();
    ResetCombatServices();
    InstallServices();
    AiCallbackTable table{};
    BuildAiCallbackTable(table);
    Input in{data, size};
    // Static storage keeps the records alive beyond this call, for the battle plans are given a
    // bare pointer to them. FillPlays resets them for each input.
    static std::array<VuxPlayRecord, 3> plays;
    FillPlays(plays, in);
    const Command command = Build();
    // Each step uses at least one byte, so the loop ends. A step cut short by the end of the input
    // finishes on zeros.
    while (in.More()) {
        const int op = in.Byte() % (kEntries + 2);
        if (op < kEntries)
            CallEntry(table, command, op, in);
        else
            SendCommand(command, in);
        CheckAssignedUnder(*command.division);
        CurrentGameTime += 360;
    }
    // The queue runs while the units still exist; after the roster is cleared, the pointers in
    // command are dead.
    App.commandQueue.RunCommandQueue(false, false, 0);
    TheUnitList.Clear();
    UnitRules.battlePlans.Clear();
    ResetCombatServices();
    return 0;
}
