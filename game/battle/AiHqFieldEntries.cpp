// Callbacks 241-279: a headquarters' fields and lists, its task and order
// records, the once-only reports to the player, couriers, and the two
// entries of artillery commanders.
#include "game/app/shared/MpSession.h"
#include "game/battle/AiGameState.h"
#include "game/battle/AiHqEntries.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/Couriers.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitRules.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These bits in m_flags are separate, so each report is used up on its own: once both are done,
// 0xC00 is set.
constexpr uint32_t kReportedSeen = 0x400;
constexpr uint32_t kReportedEngaged = 0x800;
constexpr int kSendCourierTrace = 555;

// Tests the low byte only, so 0x100 counts as a read and 1 as a store.
bool SetsByFlag(int32_t set) {
    return (set & 0xFF) != 0;
}

// Stores when the flag says so, then returns the value now held; a unit that is no headquarters
// gives 0 and nothing changes.
int32_t AiValueA(VuxUnit* hq, int32_t set, int32_t v) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h)
        return 0;
    if (SetsByFlag(set))
        h->m_aiValueA = v;
    return h->m_aiValueA;
}
int32_t FormationId(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? h->PreferredFormationId() : 0;
}
int32_t TacticsCountdown(VuxUnit* hq, int32_t set, int32_t v) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h)
        return 0;
    if (SetsByFlag(set))
        h->m_tacticsCountdown = v;
    return h->m_tacticsCountdown;
}
// The pointer to member picks the field, so TaskAreaSet and Rejoining share one check and one
// store. Values are cut to 8 bits: storing 256 leaves and returns 0.
int32_t ByteField(uint8_t CUnitBrig::*field, VuxUnit* hq, int32_t set, int32_t v) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h)
        return 0;
    if (SetsByFlag(set))
        h->*field = static_cast<uint8_t>(v);
    return h->*field;
}
int32_t TaskAreaSet(VuxUnit* hq, int32_t set, int32_t v) {
    return ByteField(&CUnitBrig::m_taskAreaSet, hq, set, v);
}
int32_t Rejoining(VuxUnit* hq, int32_t set, int32_t v) {
    return ByteField(&CUnitBrig::m_rejoining, hq, set, v);
}

// Once per headquarters (the bit): the first enemy, or the first
// deployment, is reported to the player who may command it.
template <class Happened>
void ReportOnce(CUnitBrig& hq, uint32_t bit, Happened happened, const char* text) {
    // The bit is tested first so that a finished report costs no further search, and `happened`
    // runs last because it may be one. While the scale is 0 or below, the bit stays clear and the
    // report can still come later.
    if ((hq.m_flags & bit) || AiGame.courierReportScale <= 0 || !happened())
        return;
    // The bit is set before it is known whether the player gets the message. In multiplayer, or
    // for a headquarters the player cannot command, the event is used up silently.
    hq.m_flags |= bit;
    if (!MpSession && hq.PlayerCanCommand())
        hq.ReportToPlayer(text);
}
void ReportEnemySeen(VuxUnit* hq) {
    if (CUnitBrig* h = AiHqOf(hq)) {
        // Wrapped in a lambda so that the search for a target runs only if ReportOnce gets as far
        // as asking. The distance is required by the call and then dropped.
        const auto seen = [h] {
            FixedPos distance;
            return h->NearestTarget(distance, false) != nullptr;
        };
        ReportOnce(*h, kReportedSeen, seen, "CEnemySee");
    }
}
void ReportEngaged(VuxUnit* hq) {
    if (CUnitBrig* h = AiHqOf(hq))
        ReportOnce(
            *h, kReportedEngaged, [h] { return h->IsDeployed(); }, "CEnemyEng");
}
void ReEvalTactics(VuxUnit* hq) {
    if (CUnitBrig* h = AiHqOf(hq))
        h->ReEvalTactics();
}
void TaskDone(VuxUnit* hq) {
    if (CUnitBrig* h = AiHqOf(hq))
        h->TaskDone();
}
int32_t IsDeployed(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->IsDeployed());
}
int32_t RegimentEventRecent(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->RegimentEventRecent());
}
int32_t TaskKind(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? h->m_taskKind : 0;
}
int32_t TaskIndex(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? h->m_taskIndex : 0;
}
// Points at the field inside the headquarters, so writing through it moves the task's point
// directly. It must not be kept longer than the unit exists.
VuxPoint* TaskPoint(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? reinterpret_cast<VuxPoint*>(&h->m_taskPoint) : nullptr;
}
char* TaskLabel(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? h->m_taskLabel : nullptr;
}
// One place for the chain of null tests: headquarters, order, record. OrderField, OrderFlag and
// OrderFlag2 rely on it and need to test only the result.
const VuxOrderRecord* OrderRecord(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h && h->m_order ? h->m_order->record : nullptr;
}
int32_t OrderField(VuxUnit* hq) {
    const VuxOrderRecord* record = OrderRecord(hq);
    return record ? record->field : 0;
}
char* CurrentOrderName(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    // The text belongs to the order's string. The const_cast only fits the return type: the
    // characters must not be written to, and the pointer lasts only while that string is
    // unchanged.
    return h && h->m_order ? const_cast<char*>(h->m_order->name.c_str()) : nullptr;
}
// The size is limited before the cast, so an oversized list could not turn into a negative count.
int32_t Count(const std::vector<CUnit*>& list) {
    return static_cast<int32_t>(std::min<size_t>(list.size(), INT32_MAX));
}
// The index is checked against the list as it is now. If the list shrank since the plug-in asked
// for the count, it gets null and not an element past the end.
VuxUnit* Entry(const std::vector<CUnit*>& list, int32_t n) {
    return n >= 0 && static_cast<size_t>(n) < list.size() ? HandleOf(list[static_cast<size_t>(n)])
                                                          : nullptr;
}
int32_t SubordinateCount(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? Count(h->m_subordinates) : 0;
}
VuxUnit* Subordinate(VuxUnit* hq, int32_t n) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? Entry(h->m_subordinates, n) : nullptr;
}
int32_t BatteryCount(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? Count(h->m_artillery) : 0;
}
VuxUnit* Battery(VuxUnit* hq, int32_t n) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? Entry(h->m_artillery, n) : nullptr;
}
int32_t DetachedCount(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? Count(h->m_detachedUnits) : 0;
}
VuxUnit* Detached(VuxUnit* hq, int32_t n) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? Entry(h->m_detachedUnits, n) : nullptr;
}
// The map location of the task; null when there is none.
MapLocation* TaskLocation(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    // There may be no map locations at all, so the table is tested before the task's index is
    // looked up in it.
    return h && TheMapLocations ? TheMapLocations->At(h->m_taskIndex) : nullptr;
}
int32_t ObjectiveRadiusSq(VuxUnit* hq) {
    const MapLocation* location = TaskLocation(hq);
    if (!location)
        return 0;
    const int64_t r = location->radius;
    // Squared in 64 bits and then limited: 46340 gives 2,147,395,600, which fits, while 46341
    // gives 2,147,488,281 and is cut to INT32_MAX instead of wrapping.
    return static_cast<int32_t>(std::min<int64_t>(r * r, INT32_MAX));
}
int32_t ObjectiveFlag(VuxUnit* hq) {
    const MapLocation* location = TaskLocation(hq);
    return location ? location->minor : 0;
}
VuxPoint* ObjectivePos(VuxUnit* hq) {
    MapLocation* location = TaskLocation(hq);
    // This is the position inside the map location itself, so a write would move the location for
    // all headquarters whose task names it.
    return location ? reinterpret_cast<VuxPoint*>(&location->pose.position) : nullptr;
}
int32_t OrderFlag(VuxUnit* hq) {
    const VuxOrderRecord* record = OrderRecord(hq);
    // Reduced to true or false here, whereas OrderFlag2 passes its number on as it is stored.
    return TruthOf(record && record->flag != 0);
}
int32_t OrderPhase(VuxUnit* hq, int32_t v) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h)
        return 0;
    // -1 asks for the phase without changing it, as in Memory, so -1 cannot be stored this way.
    if (v != -1)
        h->m_orderPhase = v;
    return h->m_orderPhase;
}
// Not the name of the order in force, which CurrentOrderName gives. This looks up the order
// closest to the headquarters' style value for its branch, so it can answer even when m_order is
// null.
char* OrderName(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? const_cast<char*>(
                   UnitRules.orders.NearestByValue(h->AttributeValue(kAttrStyle), h->BranchType()))
             : nullptr;
}
VuxUnit* NearestTarget(VuxUnit* hq, int32_t* yards, int32_t a) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h)
        return nullptr;
    FixedPos distance;
    CUnit* target = h->NearestTarget(distance, a != 0);
    // The caller may pass null when the distance is of no interest. Judge by the returned handle
    // first, since the number is written even when no target was found.
    if (yards)
        *yards = WholeInt(UnitsToYards(distance));
    return HandleOf(target);
}
VuxUnit* TakePostBehind(VuxUnit* hq, int32_t preferDeployed, int32_t force, int32_t findOnly) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? HandleOf(h->TakePostBehind(preferDeployed != 0, force != 0, findOnly != 0))
             : nullptr;
}
int32_t WithdrawIfThreatened(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->WithdrawIfThreatened());
}
int32_t HasDivisionPlan(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->HasDivisionPlan());
}
int32_t OrderFlag2(VuxUnit* hq) {
    const VuxOrderRecord* record = OrderRecord(hq);
    return record ? record->flag2 : 0;
}
int32_t OrderSubordinate(VuxUnit* hq, int32_t* yards, VuxUnit* enemy, VuxUnit* sub) {
    CUnitBrig* h = AiHqOf(hq);
    // `yards` is a pointer but is only read here, so nothing is returned through it. It and
    // `enemy` are required; `sub` is passed on without a test.
    return TruthOf(h && yards && enemy &&
                   h->OrderSubordinate(FixedPos::FromInt(*yards), UnitOf(enemy), UnitOf(sub)));
}
int32_t IsHoldingObjective(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->IsHoldingObjective(1));
}
// Records are sent only as a count the riders can carry; a text goes
// without them when they are unusable.
void SendCourier(VuxUnit* hq, VuxUnit* to, int32_t count, VuxCommand* records, int32_t dupCheck,
                 const char* text) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h || !to)
        return;
    // A count of 0 or one above kMaxCourierRecords makes the records unusable as a whole; they are
    // not cut down to the limit.
    const bool usable = records && count >= 1 && count <= kMaxCourierRecords;
    // With neither records nor a text there is nothing to carry, so no courier is sent. An empty
    // text still counts as a text.
    if (!usable && !text)
        return;
    // Count and pointer are dropped together, so SendOrders never sees one without the other.
    // strnlen stops at kCourierTextSize - 1 characters, which cuts a longer text and keeps a text
    // without a terminator from being read beyond that point.
    h->SendOrders(kSendCourierTrace, UnitOf(to), usable ? count : 0,
                  usable ? CommandOf(records) : nullptr, dupCheck != 0,
                  text ? std::string(text, strnlen(text, kCourierTextSize - 1)) : std::string());
}
// Narrows AiHqOf to the artillery branch, so the two callbacks below do nothing or answer false
// for infantry and other headquarters.
CUnitBrig* ArtilleryCommander(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h && h->BranchType() == kBranchArtillery ? h : nullptr;
}
void ArtyOffBestGround(VuxUnit* hq, int32_t radius, int32_t reEvaluate) {
    // The radius goes on exactly as the plug-in gave it, with no conversion from yards and no
    // range check here.
    if (CUnitBrig* h = ArtilleryCommander(hq))
        MoveToBestGround(*h, radius, reEvaluate != 0);
}
int32_t ArtyOffGunsDeployed(VuxUnit* hq) {
    CUnitBrig* h = ArtilleryCommander(hq);
    return TruthOf(h && h->AnyGunsUnlimbered());
}

} // namespace

// Called at the end of FillHqEntries. A new callback in this file has no effect until its slot is
// set here.
void FillHqFieldEntries(AiCallbackTable& t) {
    t.AiHqAiValueA = AiValueA;
    t.AiHqFormationId = FormationId;
    t.AiHqTacticsCountdown = TacticsCountdown;
    t.AiHqTaskAreaSet = TaskAreaSet;
    t.AiHqRejoining = Rejoining;
    t.AiHqReportEnemySeen = ReportEnemySeen;
    t.AiHqReportEngaged = ReportEngaged;
    t.AiHqReEvalTactics = ReEvalTactics;
    t.AiHqTaskDone = TaskDone;
    t.AiHqIsDeployed = IsDeployed;
    t.AiHqRegimentEventRecent = RegimentEventRecent;
    t.AiHqTaskKind = TaskKind;
    t.AiHqTaskIndex = TaskIndex;
    t.AiHqTaskPoint = TaskPoint;
    t.AiHqTaskLabel = TaskLabel;
    t.AiHqOrderField = OrderField;
    t.AiHqCurrentOrderName = CurrentOrderName;
    t.AiHqSubordinateCount = SubordinateCount;
    t.AiHqSubordinate = Subordinate;
    t.AiHqBatteryCount = BatteryCount;
    t.AiHqBattery = Battery;
    t.AiHqDetachedCount = DetachedCount;
    t.AiHqDetached = Detached;
    t.AiHqObjectiveRadiusSq = ObjectiveRadiusSq;
    t.AiHqObjectiveFlag = ObjectiveFlag;
    t.AiHqObjectivePos = ObjectivePos;
    t.AiHqOrderFlag = OrderFlag;
    t.AiHqOrderPhase = OrderPhase;
    t.AiHqOrderName = OrderName;
    t.AiHqNearestTarget = NearestTarget;
    t.AiHqTakePostBehind = TakePostBehind;
    t.AiHqWithdrawIfThreatened = WithdrawIfThreatened;
    t.AiHqHasDivisionPlan = HasDivisionPlan;
    t.AiHqOrderFlag2 = OrderFlag2;
    t.AiHqOrderSubordinate = OrderSubordinate;
    t.AiHqIsHoldingObjective = IsHoldingObjective;
    t.AiHqSendCourier = SendCourier;
    t.AiArtyOffBestGround = ArtyOffBestGround;
    t.AiArtyOffGunsDeployed = ArtyOffGunsDeployed;
}
