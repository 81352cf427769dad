// One courier rider: what it carries, how it is sent on its way and the
// road it takes.
#include "game/app/shared/CommandVocabulary.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/Couriers.h"

#include <cstdio>

namespace {

constexpr int kRoadMarchYards = 500;

GameCommand OrderFor(const CUnit& rider, int code, FixedVec2 point) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.unitId = rider.m_id;
    command.point = point;
    return command;
}

} // namespace

CSoldCour1::CSoldCour1(int16_t courierId) {
    m_id = courierId;
}

CSoldCour1::~CSoldCour1() = default;

// The text passed in is not used. A recipient of -1 marks the rider as idle until Dispatch gives
// it one.
void CSoldCour1::LoadFromOob(const std::string&) {
    m_state = 1;
    ChangeSpriteState(1);
    m_moraleLevel = m_moraleLevelPrev = AttributeLevel(kAttrMorale);
    m_messageText[0] = '\0';
    m_recipientId = -1;
    m_senderId = -1;
    m_courierStatus = 0;
}

// LoseMessage sets the recipient to -1, so a rider that has lost its message stops being active
// through this test.
bool CSoldCour1::IsActive() const {
    return CUnit::IsActive() && m_recipientId >= 0;
}

// Too many records, a null pointer or a count below 1 leaves the rider with none; a long list is
// refused whole, not cut short. The old list is cleared first, so records must not point into it.
void CSoldCour1::CarryRecords(int count, const GameCommand* records) {
    m_orders.clear();
    if (records && count > 0 && count <= kMaxCourierRecords)
        m_orders.assign(records, records + count);
    m_orderCount = static_cast<int32_t>(m_orders.size());
}

void CSoldCour1::PlaceFiguresAt(const FixedPose& pose) {
    for (ManRecord& man : m_men)
        man.pose = pose;
}

void CSoldCour1::LoseMessage() {
    m_orders.clear();
    m_orderCount = 0;
    m_messageText[0] = '\0';
    m_recipientId = -1;
}

// An odd number of riders goes straight across country. An even number takes the road beyond 500
// yards: at 600 yards the square 360000 exceeds 250000, at 300 yards 90000 does not.
int CourierRouteCode(const CUnit& sender, const CUnit& recipient, int riders) {
    if (riders % 2 != 0)
        return CmdMoveTo;
    const FixedVec2 from = FixedVec2::ToYards(sender.Location());
    const FixedVec2 to = FixedVec2::ToYards(recipient.Location());
    const FixedPos limitSq = FixedPos::FromInt(kRoadMarchYards * kRoadMarchYards);
    return FixedVec2::DistanceSq(from, to) > limitSq ? CmdRoadMarch : CmdMoveTo;
}

void CSoldCour1::Dispatch(CUnit& sender, CSoldCour1& rider, CUnit& recipient, const char* text,
                          int count, const GameCommand* records) {
    rider.CarryRecords(count, records);
    // The text is used only when no records were taken on, including when a list was refused. It
    // is cut to fit the buffer, and null becomes an empty text.
    if (rider.m_orders.empty())
        std::snprintf(rider.m_messageText, sizeof rider.m_messageText, "%s", text ? text : "");
    else
        rider.m_messageText[0] = '\0';
    rider.m_recipientId = recipient.m_id;
    rider.m_senderId = sender.m_id;
    // The figures are moved before the route order so that the march starts at the sender.
    rider.PlaceFiguresAt(sender.FormationAnchor());
    GameCommand route =
        OrderFor(rider, CourierRouteCode(sender, recipient, rider.m_riders), recipient.Location());
    rider.ExecuteCommand(route);
    // The route order carries just a point; this sets the full pose at the recipient's anchor,
    // facing included.
    rider.PlaceDestination(recipient.FormationAnchor());
    GameCommand run = OrderFor(rider, CmdRun, recipient.Location());
    rider.ExecuteCommand(run);
    rider.m_courierStatus = 0;
    // A message sent as plain text is not announced when it leaves.
    if (!rider.m_orders.empty())
        ShowMessage(rider, false, false, true);
}

// Plans the route afresh: the old one is dropped first, and the road mark is set only when the
// planning left waypoints to follow. A rider without figures gets no plan.
int CSoldCour1::UpdatePath(int) {
    DropRoute();
    if (!m_men.empty())
        PlanRoadWaypoints(false);
    BeginMove(1);
    if (!m_waypoints.empty())
        m_flags |= kWorkRouteRoad;
    return 1;
}
