// Random callbacks 68-327 of the AI table with random arguments: units of a
// small command (every class a plug-in meets) or null, points, boxes,
// poses, commands, numbers and texts of the fixture or null, whole numbers
// from the input. Whatever is asked, nothing breaks, and a headquarters
// entry handed no headquarters answers 0 or null.
#include "game/app/shared/GameApp.h"
#include "game/battle/BrigadeServices.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/CArty.h"
#include "game/units/CArtyOff.h"
#include "game/units/CCav.h"
#include "game/units/CCavOff.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "tests/game/battle/fuzz/FuzzRoster.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using fuzzroster::Add;
using fuzzroster::Link;

// Turns the input into a series of calls on the AI callback table. Each run resets the globals,
// builds a small roster, fills a pool of argument objects and then spends the remaining bytes: two
// choose an entry, the following ones its arguments. The macro list offers every entry to CallIf,
// which lets only the chosen one through to Call, and there ArgOf draws one argument per parameter
// type. Pool and roster are shared by all calls of a run, so what one entry changes is seen by the
// next.
constexpr int kFirstEntry = 68;
constexpr int kFirstHqEntry = 217;
constexpr int kLastHqEntry = 279;
constexpr int kTextSize = 256;

// The input read byte by byte; zeros once it runs out.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // A first byte below 200 picks a common value, so 13 gives 13 % 12 = 1 and thus 0. From 200
    // on, the next four bytes form the number, highest first: 0, 0, 1, 0 make 256. When the input
    // has run out, the result is -1.
    int32_t Int() {
        static constexpr std::array<int32_t, 12> kCommon = {-1, 0, 1,  2,   3,   4,
                                                            5,  9, 13, 100, 257, INT32_MAX};
        const uint8_t pick = Byte();
        if (pick < 200)
            return kCommon[pick % kCommon.size()];
        // The shift is done on the unsigned value, so a high bit moving out of the top is no
        // signed overflow.
        int32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = static_cast<int32_t>(static_cast<uint32_t>(value) << 8 | Byte());
        return value;
    }
    // Used-up input reads as 0 and therefore gives null.
    bool Null() { return Byte() % 8 == 0; }
};

// The objects the arguments point to, fresh for every input.
struct Pool {
    // Copied from the roster, so these pointers are good only until the unit list is cleared.
    std::vector<CUnit*> units;
    std::array<VuxPoint, 4> points{};
    std::array<VuxBox, 2> boxes{};
    std::array<VuxPose, 2> poses{};
    // Packed records side by side: most stand at unaligned addresses, so they
    // are filled by copy, never constructed in place.
    std::vector<unsigned char> commands =
        std::vector<unsigned char>(kMaxCourierRecords * sizeof(GameCommand));
    std::array<int32_t, 4> numbers{};
    std::array<char, kTextSize> text{};
    std::array<VuxUnit*, 2> unitSlots{};
    std::array<VuxTown*, 2> townSlots{};
    std::array<uint8_t, 64> bytes{};
};

// A null takes one byte and a pointer takes two, so the choice made here shifts all later draws.
// The count must not be 0.
template <class T> T* OneOf(T* first, size_t count, Input& in) {
    return in.Null() ? nullptr : first + in.Byte() % count;
}

template <class T> T ArgOf(Pool& pool, Input& in) {
    if constexpr (std::is_same_v<T, VuxUnit*>) {
        // One more choice than there are units: 0 stands for null and pick n for unit n - 1. The
        // handle is the address of the CUnit itself, which IsHeadquarters relies on when it casts
        // back.
        const size_t pick = in.Byte() % (pool.units.size() + 1);
        return pick == 0 ? nullptr : reinterpret_cast<VuxUnit*>(pool.units[pick - 1]);
    } else if constexpr (std::is_same_v<T, VuxPoint*>) {
        return OneOf(pool.points.data(), pool.points.size(), in);
    } else if constexpr (std::is_same_v<T, VuxBox*>) {
        return OneOf(pool.boxes.data(), pool.boxes.size(), in);
    } else if constexpr (std::is_same_v<T, VuxPose*>) {
        return OneOf(pool.poses.data(), pool.poses.size(), in);
    } else if constexpr (std::is_same_v<T, VuxCommand*>) {
        // Points at the first record, with kMaxCourierRecords of them in a row behind it for
        // entries that take a list.
        return in.Null() ? nullptr : reinterpret_cast<VuxCommand*>(pool.commands.data());
    } else if constexpr (std::is_same_v<T, int32_t*>) {
        return OneOf(pool.numbers.data(), pool.numbers.size(), in);
    } else if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>) {
        return in.Null() ? nullptr : pool.text.data();
    } else if constexpr (std::is_same_v<T, VuxUnit**>) {
        return OneOf(pool.unitSlots.data(), pool.unitSlots.size(), in);
    } else if constexpr (std::is_same_v<T, VuxTown**>) {
        return OneOf(pool.townSlots.data(), pool.townSlots.size(), in);
    } else if constexpr (std::is_same_v<T, void*>) {
        return in.Null() ? nullptr : pool.bytes.data();
    } else if constexpr (std::is_pointer_v<T>) {
        // Plans, towns and munitions come only from the game's own tables.
        return nullptr;
    } else {
        return static_cast<T>(in.Int());
    }
}

// Null is no headquarters. The unit must both act as a commander and be of the brigade class or
// one derived from it, so an ordinary regiment fails.
bool IsHeadquarters(const void* handle) {
    const CUnit* unit = static_cast<const CUnit*>(handle);
    return unit && unit->IsCommander() && dynamic_cast<const CUnitBrig*>(unit);
}

// Calls the entry with arguments drawn in parameter order; a headquarters
// entry handed something else must answer 0.
template <int Index, class R, class... Args> void Call(R (*entry)(Args...), Pool& pool, Input& in) {
    // The braces matter: a braced list is evaluated from left to right, while arguments in
    // parentheses have no fixed order, and the same input could then give different calls under
    // another compiler.
    std::tuple<Args...> args{ArgOf<Args>(pool, in)...};
    bool refused = false;
    // The first argument is judged before the call, as the entry may change the unit. The test is
    // compiled only for headquarters entries, since others may have no first parameter or one that
    // is no handle.
    if constexpr (Index >= kFirstHqEntry && Index <= kLastHqEntry)
        refused = !IsHeadquarters(std::get<0>(args));
    if constexpr (std::is_void_v<R>) {
        std::apply(entry, args);
    } else {
        const R result = std::apply(entry, args);
        // R{} is 0 for numbers and null for pointers, so one comparison serves both. Entries
        // without a result have nothing to compare. The abort is what makes the fuzzer report the
        // input.
        if (refused && result != R{})
            std::abort();
    }
}

// Entries below kFirstEntry compile to nothing, so the macro can run through the whole table
// without creating calls for them.
template <int Index, class Entry> void CallIf(int wanted, Entry entry, Pool& pool, Input& in) {
    if constexpr (Index >= kFirstEntry) {
        if (wanted == Index)
            Call<Index>(entry, pool, in);
    }
}

// A side down to two brigades, an artillery and a cavalry commander, with
// regiments, a battery, cavalry, a wagon and a courier, and an enemy that
// every unit of the first brigade has in sight.
void Build() {
    // Units of an earlier input must be gone before the same ids are added again.
    TheUnitList.Clear();
    auto* side = Add<CUnitSide>("1,0,0,0,0,0", 1600, 0);
    auto* army = Add<CUnitArmy>("1,1,0,0,0,0", 1600, 100);
    auto* corps = Add<CUnitCorp>("1,1,1,0,0,0", 1600, 200);
    auto* division = Add<CUnitDiv>("1,1,1,1,0,0", 1600, 300);
    auto* brigade = Add<CUnitBrig>("1,1,1,1,1,0", 1600, 1600);
    auto* second = Add<CUnitBrig>("1,1,1,1,2,0", 4800, 1600);
    auto* artyOff = Add<CArtyOff>("1,1,1,1,3,0", 3200, 0);
    auto* cavOff = Add<CCavOff>("1,1,1,1,4,0", 3600, 0);
    Link(*side, {army});
    Link(*army, {corps});
    Link(*corps, {division});
    Link(*division, {brigade, second, artyOff, cavOff});
    Link(*artyOff, {Add<CArty>("1,1,1,1,3,1", 3200, 300)});
    Link(*cavOff, {Add<CCav>("1,1,1,1,4,1", 3600, 300)});
    Link(*brigade,
         {Add<CUnit>("1,1,1,1,1,1", 1300, 1900), Add<CUnit>("1,1,1,1,1,2", 1600, 1900),
          Add<CSoldAmmo>("1,1,1,1,1,8", 1600, 900), Add<CSoldCour>("1,1,1,1,1,9", 1600, 1400)});
    Link(*second, {Add<CUnit>("1,1,1,1,2,1", 4500, 1900)});
    CUnit* enemy = Add<CUnit>("2,1,1,1,1,1", 1600, 2600);
    // Subordinates exist only after the Link calls above, so this loop has to come last. All of
    // them get the same distance, 700, which is 2600 - 1900 for the regiment straight before the
    // enemy.
    for (CUnit* unit : brigade->m_subordinates) {
        unit->m_targets.Add(enemy->m_id, FixedPos::FromInt(700));
        // The closest target is worked out from the list, so it is updated after the enemy has
        // been added.
        unit->m_targets.UpdateClosest();
        unit->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(700));
    }
}

void InstallServices() {
    BrigadeServices.mapLocationCount = [] { return 0; };
    BrigadeServices.mapLocation = [](int32_t, MapLocationInfo&) { return false; };
    BrigadeServices.objectiveValue = [](const CUnitBrig&, int32_t) { return 0; };
    BrigadeServices.addTimedCommand = [](int32_t, const GameCommand&) {};
    BrigadeServices.courierOnWay = [](CUnit&, CUnitBrig&, CUnit&) { return false; };
    BrigadeServices.sendCourierText = [](CUnit&, CUnitBrig&, CUnit&, const std::string&) {};
    BrigadeServices.sendCourierData = [](CUnit&, CUnitBrig&, CUnit&, int, const GameCommand*) {};
    BrigadeServices.sendCourierOrders = [](CUnitBrig&, CUnit&, const std::string&, int32_t, CUnit&,
                                           const std::vector<GameCommand>&) {};
    BrigadeServices.startPickCommand = [](const GameCommand&) {};
}

void FillPool(Pool& pool, Input& in) {
    pool.units = TheUnitList.roster;
    // Takes the first eight bytes of the input. Each coordinate runs from 0 to 255 * 25 = 6375,
    // which covers the ground where Build places its units.
    for (VuxPoint& p : pool.points)
        p = {FixedPos::FromInt(in.Byte() * 25).raw, FixedPos::FromInt(in.Byte() * 25).raw};
    // The two corners come in whatever order the bytes give, so a box may have its first corner
    // beyond its second.
    pool.boxes[0] = {pool.points[0], pool.points[1]};
    pool.boxes[1] = {pool.points[2], pool.points[3]};
    pool.poses[0] = {pool.points[0], {0, FixedPos::FromInt(1).raw}};
    pool.poses[1] = {pool.points[1], {FixedPos::FromInt(-1).raw, 0}};
    const GameCommand fresh = FreshGameCommand();
    for (size_t at = 0; at < pool.commands.size(); at += sizeof fresh)
        std::memcpy(pool.commands.data() + at, &fresh, sizeof fresh);
    // Copies at most one byte less than the array, which starts as zeros, so the text is always
    // ended.
    std::strncpy(pool.text.data(), "a message", pool.text.size() - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    // Everything global is set back for each input, so that a failing one fails again when run
    // alone.
    App = GameApp{};
    UnitsPerYard = FixedPos::FromInt(16);
    CurrentGameTime = 0;
    ResetUnitServices();
    ResetCombatServices();
    InstallServices();
    Build();
    AiCallbackTable table{};
    BuildAiCallbackTable(table);
    Input in{data, size};
    Pool pool;
    FillPool(pool, in);
    // Eight bytes are already spent on the points, so input shorter than ten makes no call.
    // Arguments may read past the end and get zeros. The clock moves on by 360 after each call, so
    // time-dependent entries do not all see the same moment.
    while (in.at + 2 <= in.size) {
        // The remainder keeps the index between 68 and VUX_AI_ENTRY_COUNT - 1.
        const int wanted =
            kFirstEntry + (in.Byte() | in.Byte() << 8) % (VUX_AI_ENTRY_COUNT - kFirstEntry);
// Each entry keeps its own function type this way, which a loop over the table could not give to
// ArgOf.
#define VUX_FUZZ_ENTRY(index, result, name, parameters) CallIf<index>(wanted, table.name, pool, in);
        VUX_AI_ENTRIES(VUX_FUZZ_ENTRY)
#undef VUX_FUZZ_ENTRY
        CurrentGameTime += 360;
    }
    // Commands queued by the calls are run while the units still exist; clearing the list first
    // would leave them without their units.
    App.commandQueue.RunCommandQueue(false, false, 0);
    TheUnitList.Clear();
    ResetBrigadeServices();
    ResetCombatServices();
    return 0;
}
