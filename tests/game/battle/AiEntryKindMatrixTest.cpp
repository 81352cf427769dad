// Entries 68-327 called through the table with null and a unit of every
// class: the classes an entry is not meant for are refused with 0 or null
// and leave the battle as it was; indexed entries refuse indices outside
// their lists the same way.
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/UnitTypes.h"
#include "tests/game/battle/AiEntriesFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <tuple>
#include <type_traits>

namespace unittest {
namespace {

// The arguments of one call: the subject is the first unit argument, every
// further unit the enemy; all integers take one value; out-pointers point at
// sentinels.
struct CallArgs {
    CUnit* subject = nullptr;
    CUnit* other = nullptr;
    int32_t value = 1;
    int unitsPassed = 0;
    VuxPoint point{FixedPos::FromInt(3000).raw, FixedPos::FromInt(3000).raw};
    VuxPose pose{{FixedPos::FromInt(3000).raw, FixedPos::FromInt(3000).raw}, {0, FixedPos::One}};
    VuxBox box{{0, 0}, {FixedPos::FromInt(4000).raw, FixedPos::FromInt(4000).raw}};
    GameCommand command = FreshGameCommand();
    int32_t outInt = 4321;
    VuxUnit* outUnit = nullptr;
    CampaignTown town;
    VuxTown* outTown = nullptr;
    char text[8] = "text";
};

template <class T> T ArgOf(CallArgs& a) {
    if constexpr (std::is_same_v<T, VuxUnit*>)
        return reinterpret_cast<VuxUnit*>(a.unitsPassed++ == 0 ? a.subject : a.other);
    else if constexpr (std::is_same_v<T, int32_t>)
        return a.value;
    else if constexpr (std::is_same_v<T, int32_t*>)
        return &a.outInt;
    else if constexpr (std::is_same_v<T, VuxPoint*>)
        return &a.point;
    else if constexpr (std::is_same_v<T, VuxPose*>)
        return &a.pose;
    else if constexpr (std::is_same_v<T, VuxBox*>)
        return &a.box;
    else if constexpr (std::is_same_v<T, VuxCommand*>)
        return reinterpret_cast<VuxCommand*>(&a.command);
    else if constexpr (std::is_same_v<T, VuxUnit**>)
        return &a.outUnit;
    else if constexpr (std::is_same_v<T, VuxTown*>)
        return reinterpret_cast<VuxTown*>(&a.town);
    else if constexpr (std::is_same_v<T, VuxTown**>)
        return &a.outTown;
    else if constexpr (std::is_same_v<T, VuxPlan*>)
        return nullptr;
    else if constexpr (std::is_same_v<T, void*>)
        return &a.outInt;
    else
        return a.text;
}

// Calls the entry; true when it answered 0 or null (or nothing).
template <class R, class... P> bool AnswersZero(R (*entry)(P...), CallArgs& a) {
    std::tuple<P...> args{ArgOf<P>(a)...};
    if constexpr (std::is_void_v<R>) {
        std::apply(entry, args);
        return true;
    } else {
        return std::apply(entry, args) == R{};
    }
}

using Caller = bool (*)(AiCallbackTable&, CallArgs&);
const std::array<Caller, VUX_AI_ENTRY_COUNT>& Callers() {
    static const std::array<Caller, VUX_AI_ENTRY_COUNT> callers = [] {
        std::array<Caller, VUX_AI_ENTRY_COUNT> c{};
#define VUX_CALLER(index, result, name, parameters)                                                \
    c[index] = [](AiCallbackTable& t, CallArgs& a) { return AnswersZero(t.name, a); };
        VUX_AI_ENTRIES(VUX_CALLER)
#undef VUX_CALLER
        return c;
    }();
    return callers;
}

// The subjects in the order of AiEntriesFixture::Subjects.
enum Kind : int {
    kNull,
    kRegiment,
    kBattery,
    kCavalry,
    kWagon,
    kCourierUnit,
    kRider,
    kBrigade,
    kArtyHq,
    kCavHq,
    kDivision,
    kCorps,
    kArmy,
    kSide,
};

bool IsHq(int kind) {
    return kind >= kBrigade;
}

// Whether the entry is meant for the kind of unit; with no campaign running
// and no plan passed, the campaign entries and 307 are meant for none.
bool MeantFor(int entry, int kind) {
    if (kind == kNull)
        return false;
    if (entry == 191 || entry == 192)
        return kind == kCavalry;
    if (entry >= 193 && entry <= 199)
        return kind == kBattery;
    if (entry == 200)
        return IsHq(kind);
    if (entry <= 216)
        return true;
    if (entry == 278 || entry == 279)
        return kind == kArtyHq;
    if (entry <= 277 || entry == 306)
        return IsHq(kind);
    if (entry <= 297)
        return kind >= kDivision;
    if (entry <= 305)
        return kind >= kArmy;
    if (entry >= 308 && entry <= 318)
        return kind == kRider;
    return false;
}

class AiEntryKindMatrix : public AiEntriesFixture {
protected:
    // Refused: answered 0 or null and changed nothing.
    ::testing::AssertionResult Refused(int entry, CUnit* subject, int32_t value) {
        CallArgs args;
        args.subject = subject;
        args.other = Enemy();
        args.value = value;
        const std::string before = Snapshot();
        const bool zero = Callers()[static_cast<size_t>(entry)](table, args);
        if (!zero)
            return ::testing::AssertionFailure() << "answered non-zero";
        if (Snapshot() != before)
            return ::testing::AssertionFailure() << "changed the battle";
        if (args.outInt != 4321 || args.outUnit || args.outTown)
            return ::testing::AssertionFailure() << "wrote an out value";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(AiEntryKindMatrix, EntriesRefuseTheClassesTheyAreNotFor) {
    const auto subjects = Subjects();
    for (int kind = 0; kind < static_cast<int>(subjects.size()); ++kind) {
        ASSERT_TRUE(kind == kNull || subjects[static_cast<size_t>(kind)].unit)
            << subjects[static_cast<size_t>(kind)].name;
        for (int entry = 68; entry < VUX_AI_ENTRY_COUNT; ++entry) {
            if (MeantFor(entry, kind))
                continue;
            EXPECT_TRUE(Refused(entry, subjects[static_cast<size_t>(kind)].unit, 1))
                << AiEntryName(entry) << " (" << entry << ") with "
                << subjects[static_cast<size_t>(kind)].name;
        }
    }
}

TEST_F(AiEntryKindMatrix, IndicesOutsideTheirListsAreRefused) {
    CUnit* regiment = Named("B1R1");
    const auto formations = static_cast<int32_t>(regiment->m_classType->formations.size());
    const struct {
        int entry;
        CUnit* subject;
        int32_t count;
    } cases[] = {
        {73, regiment, kUnitTypeParams},
        {95, regiment, kModifierColumns},
        {101, regiment, formations},
        {140, regiment, static_cast<int32_t>(regiment->m_men.size())},
        {142, regiment, formations},
        {145, regiment, static_cast<int32_t>(regiment->m_attrLevel.size())},
        {146, regiment, static_cast<int32_t>(regiment->m_attrValue.size())},
        {315, rider, static_cast<int32_t>(rider->m_orders.size())},
    };
    for (const auto& c : cases)
        for (const int32_t index : {-1, c.count, 1 << 30})
            EXPECT_TRUE(Refused(c.entry, c.subject, index))
                << AiEntryName(c.entry) << " with index " << index;
    // -1 is the command level there, not an index.
    for (const int32_t index : {7, 1 << 30})
        EXPECT_TRUE(Refused(79, regiment, index)) << index;
}

} // namespace
} // namespace unittest
