// Callbacks 308-327: a rider's message and carried records, and the sandbox
// campaign's towns and armies. Without a running campaign the campaign
// entries answer 0 or null.
#include "game/battle/AiUnitEntries.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/kdtree/KdTree.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "game/units/Couriers.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kNextTownQuery = 100;
constexpr int32_t kNearestTownQuery = 2;
constexpr int32_t kSkippedWithinYards = 4;
constexpr int32_t kTooCloseYards = 10;

template <auto Field> int32_t RiderFlagField(VuxUnit* u, int32_t set, int32_t v) {
    CSoldCour1* rider = RiderOf(u);
    return rider ? GetSetByFlag(rider->*Field, set, v) : 0;
}
char* Message(VuxUnit* u) {
    CSoldCour1* rider = RiderOf(u);
    return rider ? rider->m_messageText : nullptr;
}
int32_t Riders(VuxUnit* u) {
    const CSoldCour1* rider = RiderOf(u);
    return rider ? rider->m_riders : 0;
}
// The count is set only up to the records the rider holds.
int32_t OrderCount(VuxUnit* u, int32_t set, int32_t v) {
    CSoldCour1* rider = RiderOf(u);
    if (!rider)
        return 0;
    if ((set & 0xFF) != 0 && v >= 0 && static_cast<size_t>(v) <= rider->m_orders.size())
        rider->m_orderCount = v;
    return rider->m_orderCount;
}
int32_t HasOrders(VuxUnit* u) {
    const CSoldCour1* rider = RiderOf(u);
    return TruthOf(rider && !rider->m_orders.empty());
}
VuxCommand* Order(VuxUnit* u, int32_t n) {
    CSoldCour1* rider = RiderOf(u);
    if (!rider || n < 0 || static_cast<size_t>(n) >= rider->m_orders.size())
        return nullptr;
    return reinterpret_cast<VuxCommand*>(&rider->m_orders[static_cast<size_t>(n)]);
}
void FreeOrders(VuxUnit* u) {
    if (CSoldCour1* rider = RiderOf(u)) {
        rider->m_orders.clear();
        rider->m_orders.shrink_to_fit();
        rider->m_orderCount = 0;
    }
}
void Clear(VuxUnit* u) {
    if (CSoldCour1* rider = RiderOf(u))
        std::fill(std::begin(rider->m_messageText), std::end(rider->m_messageText), '\0');
}
void ShowMessage(VuxUnit* u, int32_t intercepted, int32_t force, int32_t onDispatch) {
    if (CSoldCour1* rider = RiderOf(u))
        CSoldCour1::ShowMessage(*rider, intercepted != 0, force != 0, onDispatch != 0);
}

CampaignTown* TownOf(VuxTown* town) {
    return RunningSbcCampaign ? reinterpret_cast<CampaignTown*>(town) : nullptr;
}
VuxTown* TownHandle(CampaignTown* town) {
    return reinterpret_cast<VuxTown*>(town);
}
VuxPoint* TownPosition(VuxTown* t) {
    CampaignTown* town = TownOf(t);
    return town ? PointHandle(&town->position) : nullptr;
}
int32_t TownHolderSide(VuxTown* t) {
    const CampaignTown* town = TownOf(t);
    return town ? RunningSbcCampaign->TownHolderSide(*town) : 0;
}
int32_t ObjectiveHoldTicks(VuxTown* t) {
    const CampaignTown* town = TownOf(t);
    return town ? RunningSbcCampaign->ObjectiveHoldTicks(*town) : 0;
}

// The towns nearest the unit, nearest first, with their yards.
struct TownHit {
    CampaignTown* town;
    FixedPos yards;
};
std::vector<TownHit> TownsNear(const CUnit& unit, int32_t count) {
    const MapDecor* decor = TheUnitList.mapDecor.get();
    if (!RunningSbcCampaign || !decor)
        return {};
    NearestList list(count);
    const int32_t found = decor->FindTownsNear(unit.Location(), list);
    std::vector<TownHit> hits;
    for (int32_t i = 0; i < found; ++i) {
        const KdPoint& point =
            decor->townIndex
                ->points[static_cast<size_t>(list.entries[static_cast<size_t>(i)].index)];
        const auto at = decor->towns.find({point.x, point.y});
        if (at == decor->towns.end())
            continue;
        FixedVec2 corner;
        CellToPos(corner, {point.x, point.y});
        hits.push_back({at->second.get(), FixedVec2::DistanceYards(unit.Location(), corner)});
    }
    return hits;
}
// The town after *inout in nearness (the nearest with *inout null), past
// any within four yards of the unit.
int32_t NextTown(VuxUnit* u, VuxTown** inout, int32_t* yards) {
    const CUnit* unit = UnitOf(u);
    if (!unit || !inout)
        return 0;
    for (const TownHit& hit : TownsNear(*unit, kNextTownQuery)) {
        if (*inout) {
            if (TownHandle(hit.town) == *inout)
                *inout = nullptr;
            continue;
        }
        if (hit.yards > FixedPos::FromInt(kSkippedWithinYards)) {
            *inout = TownHandle(hit.town);
            if (yards)
                *yards = WholeInt(hit.yards);
            return 1;
        }
    }
    return 0;
}
VuxTown* NearestTown(VuxUnit* u, int32_t* yards) {
    const CUnit* unit = UnitOf(u);
    if (!unit)
        return nullptr;
    const std::vector<TownHit> hits = TownsNear(*unit, kNearestTownQuery);
    if (hits.empty())
        return nullptr;
    const TownHit& hit =
        hits[0].yards < FixedPos::FromInt(kTooCloseYards) && hits.size() > 1 ? hits[1] : hits[0];
    if (yards)
        *yards = WholeInt(hit.yards);
    return TownHandle(hit.town);
}
VuxTown* FindTownNamed(const std::string& name) {
    const MapDecor* decor = TheUnitList.mapDecor.get();
    return decor ? TownHandle(decor->FindTown(name)) : nullptr;
}
VuxTown* FindTown() {
    return RunningSbcCampaign ? FindTownNamed(RunningSbcCampaign->currentTownName) : nullptr;
}
VuxTown* FindTown2(int32_t n) {
    if (!RunningSbcCampaign || n < 0 ||
        static_cast<size_t>(n) >= RunningSbcCampaign->townEntries.size())
        return nullptr;
    return FindTownNamed(RunningSbcCampaign->townEntries[static_cast<size_t>(n)].name);
}
CampaignArmy* CampaignArmyOf(VuxUnit* u) {
    const CUnit* unit = UnitOf(u);
    return unit && RunningSbcCampaign ? RunningSbcCampaign->FindArmy(unit->m_id) : nullptr;
}
void SetArmyData(VuxUnit* u, void* v) {
    if (CampaignArmy* army = CampaignArmyOf(u))
        army->aiData = reinterpret_cast<intptr_t>(v);
}
void* ArmyData(VuxUnit* u) {
    const CampaignArmy* army = CampaignArmyOf(u);
    return army ? reinterpret_cast<void*>(army->aiData) : nullptr;
}

} // namespace

void FillCourierEntries(AiCallbackTable& t) {
    t.AiCourierRecipientId = RiderFlagField<&CSoldCour1::m_recipientId>;
    t.AiCourierOrderKind = RiderFlagField<&CSoldCour1::m_orderKind>;
    t.AiCourierMark = RiderFlagField<&CSoldCour1::m_courierStatus>;
    t.AiCourierMessage = Message;
    t.AiCourierRiders = Riders;
    t.AiCourierOrderCount = OrderCount;
    t.AiCourierHasOrders = HasOrders;
    t.AiCourierOrder = Order;
    t.AiCourierFreeOrders = FreeOrders;
    t.AiCourierClear = Clear;
    t.AiCourierShowMessage = ShowMessage;
    t.AiTownPosition = TownPosition;
    t.AiSbcTownHolderSide = TownHolderSide;
    t.AiSbcObjectiveHoldTicks = ObjectiveHoldTicks;
    t.AiNextTown = NextTown;
    t.AiNearestTown = NearestTown;
    t.AiFindTown = FindTown;
    t.AiFindTown2 = FindTown2;
    t.AiSbcSetArmyData = SetArmyData;
    t.AiSbcArmyData = ArmyData;
}
