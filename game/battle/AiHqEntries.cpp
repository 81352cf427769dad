// Callbacks 217-240: what a headquarters judges and finds for the plug-in
// (qualification, resupply, support, odds, spots, the enemy to face, its
// orders and script events).
#include "game/battle/AiHqEntries.h"

#include "game/foundation/fixed/FixedConvert.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/OrderTable.h"
#include "game/units/Personalities.h"
#include "game/units/UnitPlacement.h"

namespace {

// The bound that Memory checks its index against. It must not exceed the number of elements in
// m_aiMemory.
constexpr int32_t kMemorySlots = 10;

// The pattern for this family: the headquarters is checked first, then the second handle, and only
// then is the unit dereferenced. Any failed test gives a false answer without calling the
// headquarters.
int32_t UnitQualifies(VuxUnit* hq, VuxUnit* unit, int32_t threshold) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && unit && h->UnitQualifies(threshold, *UnitOf(unit)));
}
int32_t OrderAllowsMove(VuxUnit* hq, VuxUnit* unit) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && unit && h->CurrentOrderFlag(UnitOf(unit)));
}
int32_t HqNeedsResupply(VuxUnit* hq, VuxUnit* unit) {
    CUnitBrig* h = AiHqOf(hq);
    // NeedsResupply takes the unit first and the headquarters second, the reverse of the
    // callback's own order.
    return TruthOf(h && unit && CUnitBrig::NeedsResupply(*UnitOf(unit), *h));
}
int32_t NearestSupportPos(VuxUnit* hq, int32_t kind, VuxPoint* from, VuxPoint* out) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h || !from || !out)
        return 0;
    // The search has to be given a place for the squared distance, but the plug-in is not told it.
    FixedPos distanceSq;
    const CUnit* found = CUnitBrig::FindNearestSupport(*h, kind, ReadPoint(from), distanceSq);
    // `out` changes only when a support unit was found, so the caller must look at the result
    // before using the point.
    if (found)
        WritePoint(out, found->Location());
    return TruthOf(found);
}
// Only the headquarters is tested here; `enemy` and `sub` are handed on unchecked. `subGiven`
// travels separately from `sub`, so the two have to agree on the caller's side.
int32_t OddsFavourable(VuxUnit* hq, int32_t subGiven, VuxUnit* enemy, VuxUnit* sub,
                       int32_t effective) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && CUnitBrig::OddsFavourable(UnitOf(enemy), *h, subGiven != 0, UnitOf(sub),
                                                  effective != 0));
}
// The point is both input and output: it is read, moved on by NextMapCorner and written back over
// the old one. The headquarters only has to exist and takes no part in the calculation.
void MapCornerTarget(VuxUnit* hq, VuxUnit* unit, VuxPoint* inout, int32_t force) {
    if (!AiHqOf(hq) || !unit || !inout)
        return;
    FixedVec2 point = ReadPoint(inout);
    NextMapCorner(*UnitOf(unit), point, force != 0);
    WritePoint(inout, point);
}
int32_t Attribute5(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? h->AttributeLevel(kAttrStyle) : 0;
}
int32_t OrderFrontageYards(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    // OrderRange is in map units. It is turned into yards before being made whole, so the fraction
    // is lost only once, at the end.
    return h ? WholeInt(UnitsToYards(h->OrderRange())) : 0;
}
int32_t PersonalityId(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    const Personality* p = h ? h->m_orderPersonality : nullptr;
    // A personality can be present without a record, so both are tested before the id is read.
    // HasPersonality tests only the first, so it can be true while the id here is 0.
    return p && p->record ? p->Value(kPersonalityId) : 0;
}
void* OrderData(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    // Hands out the order's own record, not a copy, with const removed to fit the return type. The
    // caller should treat it as read only.
    return h && h->m_order ? const_cast<VuxOrderRecord*>(h->m_order->record) : nullptr;
}
// Small per-headquarters store for the plug-in. Memory(hq, 3, 7) stores and returns 7, Memory(hq,
// 3, -1) then returns 7 unchanged, and Memory(hq, 10, 5) returns -1 because slots run from 0 to 9.
int32_t Memory(VuxUnit* hq, int32_t i, int32_t v) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h)
        return 0;
    if (i < 0 || i >= kMemorySlots)
        return -1;
    int32_t& slot = h->m_aiMemory[static_cast<size_t>(i)];
    // -1 is the signal to read, so it cannot itself be stored through this callback.
    if (v != -1)
        slot = v;
    return slot;
}
int32_t PlaceUnit(VuxUnit* hq, VuxUnit* unit, VuxPoint* out) {
    CUnitBrig* h = AiHqOf(hq);
    FixedVec2 spot;
    // The tests run from left to right, so PlaceUnitInLine is reached only with usable arguments.
    // On failure `out` keeps its old value.
    if (!h || !unit || !out || !h->PlaceUnitInLine(*UnitOf(unit), spot))
        return 0;
    WritePoint(out, spot);
    return 1;
}
int32_t PlaceUnitNear(VuxUnit* hq, VuxUnit* unit, VuxPoint* out, VuxUnit* ref) {
    CUnitBrig* h = AiHqOf(hq);
    FixedVec2 spot;
    // `ref` is not part of the null test and is passed on as a pointer, unlike `unit`, which is
    // dereferenced and must be present.
    if (!h || !unit || !out || !h->PlaceUnitNear(UnitOf(ref), *UnitOf(unit), spot))
        return 0;
    WritePoint(out, spot);
    return 1;
}
int32_t SpotAhead(VuxUnit* hq, VuxUnit* shooter, VuxPoint* out, VuxUnit* target) {
    CUnitBrig* h = AiHqOf(hq);
    FixedVec2 spot;
    // The target comes before the headquarters and the shooter in SpotAhead. Both units are passed
    // by reference, so all handles are required.
    if (!h || !shooter || !out || !target ||
        !CUnitBrig::SpotAhead(*UnitOf(target), *h, *UnitOf(shooter), spot))
        return 0;
    WritePoint(out, spot);
    return 1;
}
int32_t SpotInLine(VuxUnit* hq, VuxUnit* unit, VuxPoint* out, VuxPoint* facingOut) {
    CUnitBrig* h = AiHqOf(hq);
    FixedVec2 spot, facing;
    // Position and facing are written together or not at all, so the caller never gets a new spot
    // with an old facing.
    if (!h || !unit || !out || !facingOut || !h->SpotInLine(*UnitOf(unit), spot, facing))
        return 0;
    WritePoint(out, spot);
    WritePoint(facingOut, facing);
    return 1;
}
VuxUnit* PickEnemy(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return h ? HandleOf(h->PickEnemy()) : nullptr;
}
VuxUnit* EnemyInSight(VuxUnit* hq, int32_t* yards) {
    CUnitBrig* h = AiHqOf(hq);
    if (!h)
        return nullptr;
    FixedPos distance;
    CUnit* enemy = h->EnemyInSight(distance);
    // `yards` is optional and is written whether or not an enemy was found, so the number means
    // something only when the returned handle is not null.
    if (yards)
        *yards = WholeInt(UnitsToYards(distance));
    return HandleOf(enemy);
}
int32_t HasPersonality(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->m_orderPersonality);
}
int32_t ObjectiveLost(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->ObjectiveLost());
}
int32_t SetOrder(VuxUnit* hq, VuxCommand* command) {
    CUnitBrig* h = AiHqOf(hq);
    // A null command is not refused; it reaches SetOrder as a null order.
    return TruthOf(h && h->SetOrder(command ? CommandOf(command) : nullptr, false));
}
int32_t RunScriptEvents(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->RunScriptEvents());
}
int32_t CheckTrouble(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->CheckTrouble());
}
int32_t HasOrder(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->m_order);
}
int32_t IsEngaged(VuxUnit* hq) {
    CUnitBrig* h = AiHqOf(hq);
    return TruthOf(h && h->IsEngaged());
}

} // namespace

void FillHqEntries(AiCallbackTable& t) {
    t.AiHqUnitQualifies = UnitQualifies;
    t.AiHqOrderAllowsMove = OrderAllowsMove;
    t.AiHqNeedsResupply = HqNeedsResupply;
    t.AiHqNearestSupportPos = NearestSupportPos;
    t.AiHqOddsFavourable = OddsFavourable;
    t.AiHqMapCornerTarget = MapCornerTarget;
    t.AiHqAttribute5 = Attribute5;
    t.AiHqOrderFrontageYards = OrderFrontageYards;
    t.AiHqPersonalityId = PersonalityId;
    t.AiHqOrderData = OrderData;
    t.AiHqMemory = Memory;
    t.AiHqPlaceUnit = PlaceUnit;
    t.AiHqPlaceUnitNear = PlaceUnitNear;
    t.AiHqSpotAhead = SpotAhead;
    t.AiHqSpotInLine = SpotInLine;
    t.AiHqPickEnemy = PickEnemy;
    t.AiHqEnemyInSight = EnemyInSight;
    t.AiHqHasPersonality = HasPersonality;
    t.AiHqObjectiveLost = ObjectiveLost;
    t.AiHqSetOrder = SetOrder;
    t.AiHqRunScriptEvents = RunScriptEvents;
    t.AiHqCheckTrouble = CheckTrouble;
    t.AiHqHasOrder = HasOrder;
    t.AiHqIsEngaged = IsEngaged;
    // Completes the family with entries 241-279, so whoever builds the table has to call only this
    // function for all headquarters callbacks.
    FillHqFieldEntries(t);
}
