// Sends arbitrary order records to a small battle made with the demo rule
// tables: a side, a brigade with two regiments, a courier unit and a wagon,
// an artillery commander with a battery, a cavalry commander with a mounted
// regiment, and an enemy regiment in sight. Each record names its recipient, the code,
// flags, argument, amount, pose, minimum morale and a text; after every
// order each unit's state stays within 0..12 and its figures within their
// records. Splits get copies of the split unit.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"
#include "game/units/CombatServices.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "tests/support/DemoRuleTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixed part of a record. A free text, when there is one, follows it and is counted on top.
constexpr size_t kRecordSize = 23;
// Bounds the time one input can take, however long it is.
constexpr int kMaxRecords = 64;
constexpr int kMapExtent = 8000;
constexpr int kCells = 8;

// Each name in kRecipients must have a row here, or the run aborts at the start. CopyUnit takes
// row 2, R1, as its pattern, so that row has to keep its place.
const char* const kRows[] = {
    "1,0,0,0,0,0,,S1,n1,n2,SIDEHQ,(1-2),Smoothbore,0,0,1,1000,1000,FLAG_SIDE1,,Headquarters "
    "Staff,10,3,3,3,3,2,5,5,8,3,3",
    "1,1,1,1,1,0,,B1,n1,n2,BRIGADEHQ,(1-2),Smoothbore,0,0,1,1500,1500,FLAG_SIDE1,,Headquarters "
    "Staff,10,3,3,3,3,2,5,5,8,3,3",
    "1,1,1,1,1,1,,R1,n1,n2,LINEINF,(1-2),Smoothbore,40,0,1,2000,2000,FLAG_SIDE1,,Line,500,3,3,3,"
    "3,2,5,5,8,3,3",
    "1,1,1,1,1,2,,R2,n1,n2,LINEINF,(1-2),Smoothbore,40,0,1,2400,2000,FLAG_SIDE1,,Line,300,3,3,3,"
    "3,2,5,5,8,3,3",
    "1,1,1,1,1,3,,C1,n1,n2,COURIER,(1-2),Smoothbore,0,0,1,1500,1400,FLAG_SIDE1,,Headquarters "
    "Staff,6,3,3,3,3,2,5,5,8,3,3",
    "2,1,1,1,1,1,,E1,n1,n2,LINEINF,(1-2),Smoothbore,40,0,-1,2000,2400,FLAG_SIDE2,,Line,500,3,3,"
    "3,3,2,5,5,8,3,3",
    "1,1,1,1,2,0,,A0,n1,n2,ARTYHQ,(1-2),Smoothbore,0,0,1,1800,1500,FLAG_SIDE1,,Headquarters "
    "Staff,10,3,3,3,3,2,5,5,8,3,3",
    "1,1,1,1,2,1,,A1,n1,n2,BATTERY,(1-2),Gun12,40,0,1,1800,2000,FLAG_SIDE1,,Line,90,3,3,3,3,2,5,5,"
    "8,3,3",
    "1,1,1,1,3,0,,K0,n1,n2,CAVBRIGADEHQ,(1-2),Smoothbore,0,0,1,3000,1500,FLAG_SIDE1,,"
    "Headquarters Staff,10,3,3,3,3,2,5,5,8,3,3",
    "1,1,1,1,3,1,,K1,n1,n2,CAVMOUNTED,(1-2),Smoothbore,40,0,1,3000,2000,FLAG_SIDE1,,Line,100,3,3,"
    "3,3,2,5,5,8,3,3",
    "1,1,1,1,1,9,,W1,n1,n2,AMMOWAGON,(1-2),Smoothbore,0,0,1,1000,1800,FLAG_SIDE1,,Line,8,3,3,3,3,"
    "2,5,5,8,3,3",
};
const char* const kNames[] = {"R1", "R2", "E1", "B1", "S1", "C1", "A1", "K1", "", "3"};
const char* const kRecipients[] = {"R1", "C1", "E1", "B1", "A0", "A1", "K0", "K1", "W1"};

// Makes 8 by 8 cells of 8000 / 8 = 1000 units each. The brushes are cleared first so that Grass is
// brush 0.
void MakeFlatMap() {
    MapSize = kMapExtent;
    GridWidth = kCells;
    GridCellSize = FixedPos::FromInt(kMapExtent / kCells);
    TheMap.cells.assign(kCells * kCells, MapCell{});
    TheMap.brushes.clear();
    TheMap.brushes.push_back(std::make_unique<MapBrush>());
    TheMap.brushes.back()->name = "Grass";
}

bool Setup() {
    LoadDemoRuleTables(VUX_CONTENT_DIR);
    MakeFlatMap();
    // Built after the map has its size, and static so that it lasts for every later input.
    static CHex grid;
    // Orders can reach these hooks, so they get bodies that do nothing.
    UnitServices.startUnitPick = [](const GameCommand&) {};
    UnitServices.selectUnit = [](CUnit&) {};
    UnitServices.showOrderText = [](const std::string&) {};
    return true;
}

// A new unit of the list in the place of the split unit.
CUnit* CopyUnit(CUnit& source) {
    // New units go to the end of the roster, so the old size is the number of the unit about to be
    // made: with 11 units present, the copy is number 11.
    const size_t before = TheUnitList.roster.size();
    ScenarioRowSource = [] { return std::vector<std::string>{kRows[2]}; };
    BuildScenarioUnits();
    CUnit* copy = TheUnitList.GetUnit(static_cast<int32_t>(before));
    if (!copy)
        return nullptr;
    copy->m_key = source.m_key;
    // The men and the figure count are copied together, because CheckUnits aborts when the count
    // exceeds the records.
    copy->m_men = source.m_men;
    copy->m_figureCount = source.m_figureCount;
    copy->m_figureSlots = source.m_figureSlots;
    copy->m_menStart = source.m_menStart;
    copy->m_superior = source.m_superior;
    return copy;
}

// Low byte first: the bytes FF FF make 65535, which becomes -1.
int16_t Int16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

int32_t Int32(const uint8_t* p) {
    int32_t v = 0;
    // Copied byte by byte since p can have any alignment inside the input.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One record into a command; the bytes it used (0 at the end of the input).
size_t ReadRecord(const uint8_t* data, size_t size, GameCommand& command, CUnit*& recipient) {
    // A tail shorter than the fixed part ends the input. Past this check, size - used below cannot
    // wrap.
    if (size < kRecordSize)
        return 0;
    // The low seven bits pick the recipient and the top bit is kept for the argument's width. A
    // byte of 0x85 gives 5, which is A1, with a wide argument.
    recipient = TheUnitList.FindUnitByName(kRecipients[(data[0] & 0x7f) % std::size(kRecipients)]);
    command = FreshGameCommand();
    // The remainder of a signed number keeps its sign, so codes run from -279 to 279 and negative
    // ones are tried too.
    command.code = Int16(data + 1) % 280;
    command.flags = static_cast<uint32_t>(data[3] | (data[4] << 8));
    // The wide form takes bytes 5 to 8, the narrow one just byte 5 with its sign, which makes
    // small arguments common.
    command.arg = (data[0] & 0x80) ? Int32(data + 5) : static_cast<int8_t>(data[5]);
    command.amount = FixedPos::FromInt(Int16(data + 9));
    // Offsets are from 2000,2000, where R1 starts. They reach from -30768 to 34767, so many points
    // lie far outside the 8000-unit map.
    command.point = FixedVec2::FromInts(Int16(data + 11) + 2000, Int16(data + 13) + 2000);
    command.point2 =
        FixedVec2::FromInts(static_cast<int8_t>(data[15]), static_cast<int8_t>(data[16]));
    command.aux2 = static_cast<int8_t>(data[17]);
    const uint8_t textKind = data[18];
    size_t used = kRecordSize;
    if (textKind < 8) {
        SetCommandText(command.text, kNames[textKind]);
    } else {
        // The low five bits give the length, cut to what is left of the input: a kind of 40 asks
        // for 40 & 31 = 8 characters.
        const size_t length = std::min<size_t>(textKind & 31, size - used);
        SetCommandText(command.text,
                       std::string(reinterpret_cast<const char*>(data + used), length));
        used += length;
    }
    SetCommandText(command.text2, kNames[data[19] & 7]);
    if (recipient)
        command.unitId = recipient->m_id;
    return used;
}

// Looks at the whole roster and not just the recipient, so units an order reaches indirectly and
// fresh copies are covered too.
void CheckUnits() {
    for (const CUnit* unit : TheUnitList.roster) {
        if (unit->m_state > 12 || unit->m_figureCount < 0 ||
            static_cast<size_t>(unit->m_figureCount) > unit->m_men.size())
            std::abort();
        for (const ManRecord& man : unit->m_men)
            if (man.state > 12)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    TheUnitList.Clear();
    // Set again for each input, because CopyUnit replaces the source with one that gives a single
    // row.
    ScenarioRowSource = [] { return std::vector<std::string>(std::begin(kRows), std::end(kRows)); };
    App.quietLoading = true;
    TheUnitList.BuildChainOfCommand();
    CombatServices.cloneUnit = CopyUnit;
    CUnit* regiment = TheUnitList.FindUnitByName("R1");
    CUnit* enemy = TheUnitList.FindUnitByName("E1");
    // A missing unit here means the rows or rule tables no longer fit together, and the orders
    // below would test nothing useful.
    if (!regiment || !enemy)
        std::abort();
    for (const char* name : kRecipients) {
        if (!TheUnitList.FindUnitByName(name))
            std::abort();
    }
    // Each regiment gets the other as a target and as a seen enemy. The distance of 400 matches
    // their rows, which put them at y 2000 and 2400. The closest entry is worked out after the
    // enemy is added.
    for (auto [from, to] : {std::pair{regiment, enemy}, std::pair{enemy, regiment}}) {
        from->m_targets.Add(to->m_id, FixedPos::FromInt(400));
        from->m_targets.UpdateClosest();
        from->m_enemiesSeen.Add(to->m_id, FixedPos::FromInt(400));
        from->m_enemiesSeen.UpdateClosest();
    }
    for (int n = 0; n < kMaxRecords; ++n) {
        GameCommand command = FreshGameCommand();
        CUnit* recipient = nullptr;
        const size_t used = ReadRecord(data, size, command, recipient);
        if (used == 0)
            break;
        data += used;
        size -= used;
        // A name that finds no unit sends no order, but its record has already been used up, so
        // the loop still moves on.
        if (recipient)
            recipient->ExecuteCommand(command);
        CheckUnits();
    }
    TheUnitList.Clear();
    return 0;
}
