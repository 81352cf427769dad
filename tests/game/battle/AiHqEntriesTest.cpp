// The headquarters entries of the AI callback table: what they refuse, the
// list and courier bounds, the once-only reports, a commander getting away
// from a close enemy, and the headquarters' script events.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/battle/AiGameState.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/UnitServices.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace brigtest {
namespace {

// The sweep below covers entries 217 to 279, both ends included. Entries are picked by number
// while the program is compiled, so a change in the table's numbering must be followed here.
constexpr int kFirstHqEntry = 217;
constexpr int kLastHqEntry = 279;
constexpr int32_t kGetAway = 96;
constexpr int32_t kRetreatCode = 2;
constexpr int32_t kRunCode = 0;

// The arguments an entry gets after its first: fixture objects by type.
struct EntryArgs {
    // The handle for further unit parameters, not for the unit whose entry is called; that one is
    // passed separately.
    VuxUnit* unit = nullptr;
    // Point and number start with odd values that Snapshot prints, so an entry that writes through
    // either pointer gives itself away.
    VuxPoint point{FixedPos::FromInt(7).raw, FixedPos::FromInt(9).raw};
    int32_t number = 123;
    GameCommand command = FreshGameCommand();
};

// Chooses by parameter type, so two parameters of one type get the same value. What is left over
// becomes 1, which suits integers; a pointer type without its own branch does not compile and has
// to be added here.
template <class T> T ArgOf(EntryArgs& a) {
    if constexpr (std::is_same_v<T, VuxUnit*>)
        return a.unit;
    else if constexpr (std::is_same_v<T, VuxPoint*>)
        return &a.point;
    else if constexpr (std::is_same_v<T, int32_t*>)
        return &a.number;
    else if constexpr (std::is_same_v<T, VuxCommand*>)
        return reinterpret_cast<VuxCommand*>(&a.command);
    else if constexpr (std::is_same_v<T, const char*>)
        return "text";
    else
        return T{1};
}

// Calls the entry with the handle first; true when it answered 0 or null.
template <class R, class First, class... Rest>
bool AnswersZero(R (*entry)(First, Rest...), VuxUnit* handle, EntryArgs& a) {
    // A void entry has no answer to judge and counts as true; for those the comparison of
    // snapshots is the whole check. Otherwise R{} is 0 or null, whichever fits the entry.
    if constexpr (std::is_void_v<R>) {
        entry(handle, ArgOf<Rest>(a)...);
        return true;
    } else {
        return entry(handle, ArgOf<Rest>(a)...) == R{};
    }
}

// Records the answer of a headquarters entry; other entries are left out.
template <int Index, class Entry>
void CallIfHq(std::map<int, bool>& zero, Entry entry, VuxUnit* handle, EntryArgs& args) {
    // The test must be if constexpr: outside the range the call is dropped before it is compiled,
    // so entries that do not start with a unit handle cause no error.
    if constexpr (Index >= kFirstHqEntry && Index <= kLastHqEntry)
        zero[Index] = AnswersZero(entry, handle, args);
}

// Sets up headquarters from the brigade fixture with a fresh callback table and offers two tools
// for showing that a call did nothing: a sweep over the whole headquarters range and a text of
// what the calls could alter. The tests write to the globals AiGame, CurrentGameTime and
// App.playerKey. SetUp keeps the first two and TearDown puts them back and resets the key, before
// the base fixture is torn down.
class AiHqEntries : public BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        BuildAiCallbackTable(table);
        savedGame = AiGame;
        savedTime = CurrentGameTime;
    }
    void TearDown() override {
        AiGame = savedGame;
        CurrentGameTime = savedTime;
        App.playerKey = OobKey{};
        BrigOrdersTest::TearDown();
    }
    static VuxUnit* Handle(CUnit* unit) { return reinterpret_cast<VuxUnit*>(unit); }

    // Each headquarters entry called with the handle: index -> answered 0.
    std::map<int, bool> CallEveryHqEntry(VuxUnit* handle, EntryArgs& args) {
        std::map<int, bool> zero;
#define VUX_CALL_HQ_ENTRY(index, result, name, parameters)                                         \
    CallIfHq<index>(zero, table.name, handle, args);
        // The macro list expands to one CallIfHq per table entry, in table order. The calls share
        // one args, so something written by an early entry is seen by the later ones too.
        VUX_AI_ENTRIES(VUX_CALL_HQ_ENTRY)
#undef VUX_CALL_HQ_ENTRY
        return zero;
    }

    // What the entries could change: every unit's working fields, the
    // headquarters' fields, the queue and the courier doubles.
    std::string Snapshot(const EntryArgs& args) const {
        std::ostringstream out;
        for (const CUnit* unit : TheUnitList.roster) {
            out << unit->m_id << ':' << unit->m_flags << ',' << int{unit->m_state} << ','
                << unit->m_destination.position.x.raw << ',' << unit->m_targets.entries.size();
            for (const int32_t event : unit->m_scriptEvent)
                out << ',' << event;
            // Commanders carry more state than other units; for a regiment the cast gives null and
            // this part is left out.
            if (const auto* hq = dynamic_cast<const CUnitBrig*>(unit)) {
                out << ',' << hq->m_aiValueA << ',' << hq->m_tacticsCountdown << ','
                    << int{hq->m_taskAreaSet} << int{hq->m_rejoining} << hq->m_orderPhase << ','
                    << hq->m_taskIndex << ',' << hq->m_order << hq->m_sightedEnemy;
                for (const int32_t m : hq->m_aiMemory)
                    out << ',' << m;
            }
            out << ';';
        }
        // The arguments belong to the snapshot as well, because some entries answer through
        // pointers.
        out << args.point.x << ',' << args.point.y << ',' << args.number << ','
            << App.commandQueue.Records().size() << ',' << log.courierData.size() << ','
            << log.courierTexts.size();
        return out.str();
    }

    AiCallbackTable table{};
    AiGameState savedGame;
    int32_t savedTime = 0;
};

TEST_F(AiHqEntries, AnEntryCalledWithARegimentOrNullAnswersZeroAndChangesNothing) {
    EntryArgs args;
    args.unit = Handle(regiments[1]);
    // Gives the regiment an enemy at 30 yards, a distance at which a division commander gets away.
    // An entry that took the regiment for a headquarters would then have something to act on.
    regiments[0]->m_targets.Add(enemy->m_id, Yards(30));
    regiments[0]->m_targets.UpdateClosest();
    for (VuxUnit* handle : {Handle(regiments[0]), static_cast<VuxUnit*>(nullptr)}) {
        const std::string before = Snapshot(args);
        for (const auto& [index, zero] : CallEveryHqEntry(handle, args))
            EXPECT_TRUE(zero) << AiEntryName(index) << (handle ? " with a regiment" : " with null");
        EXPECT_EQ(Snapshot(args), before);
    }
    // The artillery entries also refuse other commanders.
    const std::string before = Snapshot(args);
    // A brigade passes as a headquarters, so the sweep above does not cover this refusal. The
    // first call's answer is not looked at; the snapshot taken before it shows that nothing
    // happened.
    table.AiArtyOffBestGround(Handle(brigade), 300, 1);
    EXPECT_EQ(table.AiArtyOffGunsDeployed(Handle(brigade)), 0);
    EXPECT_EQ(Snapshot(args), before);
}

TEST_F(AiHqEntries, ListEntriesAnswerNullOutsideTheirLists) {
    // Fills the detached and artillery lists, since each case below needs at least one item.
    brigade->m_detachedUnits.push_back(regiments[2]);
    division->m_artillery.push_back(artyOff);
    struct Case {
        CUnitBrig* hq;
        VuxUnit* (*entry)(VuxUnit*, int32_t);
        int32_t (*count)(VuxUnit*);
        CUnit* first;
    };
    // Pairs each list entry with its own count entry, so the bounds are tested against what the
    // table itself reports.
    const Case cases[] = {
        {brigade, table.AiHqSubordinate, table.AiHqSubordinateCount, regiments[0]},
        {division, table.AiHqBattery, table.AiHqBatteryCount, artyOff},
        {brigade, table.AiHqDetached, table.AiHqDetachedCount, regiments[2]},
    };
    for (const Case& c : cases) {
        const int32_t count = c.count(Handle(c.hq));
        // Must stop the test on an empty list: index 0 would then be outside as well and the next
        // check would mean nothing.
        ASSERT_GT(count, 0);
        EXPECT_EQ(c.entry(Handle(c.hq), 0), Handle(c.first));
        // Below the list, the first index past its end, and far out. 1 << 30 times a pointer size
        // of 4 or 8 wraps to 0 in 32 bits, so an unchecked offset of that width would come back to
        // the first item.
        for (const int32_t n : {-1, count, 1 << 30})
            EXPECT_EQ(c.entry(Handle(c.hq), n), nullptr) << n;
    }
}

TEST_F(AiHqEntries, ACourierCarriesOnlyACountOfRecordsItCanHold) {
    // One record more than a courier can hold, so the count that is too large still describes real
    // memory and is refused for its size alone.
    std::vector<GameCommand> records(kMaxCourierRecords + 1, Command(CmdStop));
    auto* data = reinterpret_cast<VuxCommand*>(records.data());
    // Sent counts couriers, not records: the full load of kMaxCourierRecords still goes as 1. In
    // the last case the records are too many, but the text makes it a message and that goes out
    // without them.
    const struct {
        int32_t count;
        VuxCommand* records;
        const char* text;
        size_t sent;
        size_t texts;
    } cases[] = {
        {0, data, nullptr, 0, 0},
        {kMaxCourierRecords + 1, data, nullptr, 0, 0},
        {-1, data, nullptr, 0, 0},
        {1, nullptr, nullptr, 0, 0},
        {1, data, nullptr, 1, 0},
        {kMaxCourierRecords, data, nullptr, 1, 0},
        {kMaxCourierRecords + 1, data, "a message", 0, 1},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty log, so the sizes belong to one call.
        log = ServiceLog{};
        table.AiHqSendCourier(Handle(brigade), Handle(second), c.count, c.records, 0, c.text);
        EXPECT_EQ(log.courierData.size(), c.sent) << c.count;
        EXPECT_EQ(log.courierTexts.size(), c.texts) << c.count;
        EXPECT_TRUE(App.commandQueue.Records().empty());
    }
    // Reads the log of the last case, so the case with the text has to stay at the end of the
    // list.
    EXPECT_EQ(log.courierTexts, std::vector<std::string>{"a message"});
}

TEST_F(AiHqEntries, TheEnemySeenReportGoesOncePerHeadquartersAndOnlyWithAReportScale) {
    App.playerKey = brigade->m_key;
    TheUnitList.SelectUnitById(regiments[0]->m_id);
    brigade->m_targets.Add(enemy->m_id, Yards(200));
    brigade->m_targets.UpdateClosest();
    // With the scale at 0 the call must leave flag 0x400 clear; a mark set now would swallow the
    // report once reports are on.
    AiGame.courierReportScale = 0;
    table.AiHqReportEnemySeen(Handle(brigade));
    EXPECT_TRUE(log.courierData.empty());
    EXPECT_EQ(brigade->m_flags & 0x400, 0u) << "not marked while reports are off";
    AiGame.courierReportScale = 1;
    // Three calls give one courier: the first sets 0x400 and the other two find it set.
    for (int i = 0; i < 3; ++i)
        table.AiHqReportEnemySeen(Handle(brigade));
    EXPECT_EQ(log.courierData, std::vector<int>{1});
    EXPECT_NE(brigade->m_flags & 0x400, 0u);
    // The second headquarters marks its own report.
    second->m_targets.Add(enemy->m_id, Yards(200));
    second->m_targets.UpdateClosest();
    table.AiHqReportEnemySeen(Handle(second));
    EXPECT_NE(second->m_flags & 0x400, 0u);
}

TEST_F(AiHqEntries, ADivisionCommanderGetsAwayFromAnEnemyThirtyYardsOff) {
    auto* watched = Add<Recording<CUnitDiv>>("1,1,2,1,0,0", At(500, 500));
    auto* near = Add<Regiment>("2,1,2,1,1,1", At(530, 500));
    // Puts the extremes on the unit's own spot, so the distance is 530 - 500 = 30 yards whether it
    // is taken from the extremes or from the location.
    for (CUnit* unit : {static_cast<CUnit*>(watched), static_cast<CUnit*>(near)})
        unit->m_extremes.fill(unit->Location());
    watched->m_targets.Add(near->m_id, Yards(30));
    watched->m_targets.UpdateClosest();
    EXPECT_EQ(table.AiHqWithdrawIfThreatened(Handle(watched)), 1);
    EXPECT_EQ(watched->received, std::vector<int32_t>{kGetAway});
    // At 250 yards, standing on no front tile, nothing happens.
    watched->received.clear();
    // The target list gets no new entry here, so the change from 1 to 0 comes from the move: 750 -
    // 500 = 250 yards. The extremes have to follow the new place.
    Place(*near, At(750, 500));
    near->m_extremes.fill(near->Location());
    EXPECT_EQ(table.AiHqWithdrawIfThreatened(Handle(watched)), 0);
    EXPECT_TRUE(watched->received.empty());
}

TEST_F(AiHqEntries, AThreatenedBrigadierTakesAPostBehindHisUnitsElseFallsBack) {
    MapSize = 8000;
    auto* watched = Add<Recording<CUnitBrig>>("1,1,1,1,5,0", At(100, 400));
    auto* first = Add<Regiment>("1,1,1,1,5,1", At(80, 320));
    auto* near = Add<Regiment>("2,1,1,1,5,1", At(130, 400));
    for (CUnit* unit : {static_cast<CUnit*>(watched), static_cast<CUnit*>(near)})
        unit->m_extremes.fill(unit->Location());
    watched->m_targets.Add(near->m_id, Yards(30));
    watched->m_targets.UpdateClosest();
    watched->m_friendsNear.Add(first->m_id, Yards(400));
    watched->m_superior = division;
    // Behind the only unit: a move there, at the run; none while the post
    // is within 40 yards.
    watched->m_subordinates = {first};
    // Ten yards from the unit at (80, 320), so the post behind it is near enough and the answer is
    // 1 without an order. The enemy at (130, 400) is about 86 yards off and still counts as a
    // threat.
    Place(*watched, At(80, 330));
    watched->m_extremes.fill(watched->Location());
    EXPECT_EQ(table.AiHqWithdrawIfThreatened(Handle(watched)), 1);
    EXPECT_TRUE(watched->received.empty());
    // Back to 30 yards from the enemy and about 82 from the unit, which is far enough from the
    // post for an order.
    Place(*watched, At(100, 400));
    watched->m_extremes.fill(watched->Location());
    EXPECT_EQ(table.AiHqWithdrawIfThreatened(Handle(watched)), 1);
    EXPECT_EQ(watched->received, (std::vector<int32_t>{CmdMoveTo, kRunCode}));
    // No unit to stand behind: back to the superior, or the retreat.
    watched->m_subordinates.clear();
    for (CUnit* superior : {static_cast<CUnit*>(division), static_cast<CUnit*>(nullptr)}) {
        watched->received.clear();
        // The previous pass left the state at 5; without this reset the check at the end of the
        // loop would prove nothing for the second superior.
        watched->m_state = 0;
        watched->m_superior = superior;
        EXPECT_EQ(table.AiHqWithdrawIfThreatened(Handle(watched)), 1);
        EXPECT_EQ(watched->received, std::vector<int32_t>{superior ? CmdMoveTo : kRetreatCode});
        EXPECT_EQ(watched->m_state, 5);
    }
    // TearDown does not put MapSize back, so the test does it. The checks above are EXPECTs, which
    // do not leave the body early, so this line is reached even after a failure.
    MapSize = 0;
}

TEST_F(AiHqEntries, EachScriptEventOfTheHeadquartersFiresOnce) {
    std::vector<int32_t> fired;
    // Stands in for the script and notes each id; the distinct ids 11 to 14 show which slot fired.
    UnitServices.triggerScriptEvent = [&](int32_t id, CUnit&) {
        fired.push_back(id);
        return 0;
    };
    GameCommand near = FreshGameCommand();
    near.point = brigade->Location();
    near.amount = FixedPos::FromInt(100);
    // Every positive id leads to the same command, which lies at the brigade's own location with
    // an amount of 100.
    UnitServices.findTriggeredCommand = [&](int32_t id) { return id > 0 ? &near : nullptr; };
    brigade->m_scriptEvent[kEvtArrived] = 11;
    brigade->m_scriptEvent[kEvtIArrived] = 12;
    brigade->m_scriptEvent[kEvtDistTarget] = 13;
    brigade->m_scriptEvent[kEvtFailCheck] = 14;
    brigade->m_sightedEnemy = enemy;
    // 50 yards is under the command's amount of 100, so the distance event has reason to fire.
    brigade->m_sightedEnemyDist = Yards(50);
    brigade->m_points = -100000.0f;
    App.playerKey = brigade->m_key;
    CurrentGameTime = 648001;
    for (int pass = 0; pass < 3; ++pass)
        table.AiHqRunScriptEvents(Handle(brigade));
    // Three passes give four ids, so no event repeats. The order is the one in which the entry
    // works, with the failed check before the distance, and not the order in which the slots were
    // filled.
    EXPECT_EQ(fired, (std::vector<int32_t>{11, 12, 14, 13}));
}

} // namespace
} // namespace brigtest
