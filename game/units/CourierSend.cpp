// Headquarters sending couriers: a new rider of the courier unit, loaded
// with a text, a titled set of orders or plain records, and the questions
// asked of the riders under way.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/GfxSprite.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"

#include <algorithm>

namespace {

constexpr int32_t kRiderAiInterval = 1080;
constexpr int kRandRiderCountdown = 67;
constexpr GameTick kNoShock = -64800;
constexpr GameTick kNoRecentEvent = -5000;
constexpr int kRunning = 5;

// Gives the rider a strength of one man and copies the courier unit's looks, arms, names and
// attributes. AllocMen has to run first, since the copy of figures is cut to the smaller of the
// two lists and figure 0 is then written directly.
void TakeFromCourierUnit(CSoldCour1& rider, const CSoldCour& courier, const FixedPose& start) {
    rider.m_menStart = 1;
    rider.m_menNow = 1;
    rider.AllocMen(0, start);
    const size_t copied = std::min(rider.m_men.size(), courier.m_men.size());
    std::copy_n(courier.m_men.begin(), copied, rider.m_men.begin());
    // The copied figure brought the courier unit's own pose along, so the start pose has to be set
    // again after the copy.
    rider.m_men[0].pose = start;
    rider.m_figureCount =
        static_cast<int16_t>(std::min<int>(courier.m_figureCount, rider.m_figureSlots));
    rider.m_classType = courier.m_classType;
    rider.m_formation = courier.m_formation;
    rider.m_weapon = courier.m_weapon;
    rider.m_ammo = courier.m_ammo;
    rider.m_key = courier.m_key;
    rider.m_scriptEvent = courier.m_scriptEvent;
    rider.m_flagSprite = courier.m_flagSprite;
    rider.m_flagEffectSprite = courier.m_flagEffectSprite;
    rider.m_name = courier.m_name;
    rider.m_name2 = courier.m_name2;
    rider.m_attrLevel = courier.m_attrLevel;
    rider.m_attrValue = courier.m_attrValue;
}

// Outside multiplayer, a sender whose key matches the player's gets one rider; every other sender
// gets the count from the options.
int RidersFor(const CUnit& sender) {
    if (!MpSession && OobKey::Equals(sender.m_key, App.playerKey))
        return 1;
    return OptionLimits.numAiCouriers;
}

// A new rider at the sender's formation anchor, owned by the courier unit.
CSoldCour1& AddRider(CUnit& sender, CSoldCour& courier) {
    // The returned reference points at the rider object, not into the vector, so later additions
    // do not move it. It ends when the courier unit's Think drops the rider.
    courier.m_couriers.push_back(
        CUnitBrig::NewCourier(sender, courier, sender.FormationAnchor(), false));
    return *courier.m_couriers.back();
}

} // namespace

std::unique_ptr<CSoldCour1> CUnitBrig::NewCourier(CUnit& sender, CSoldCour& courier,
                                                  const FixedPose& start, bool keep) {
    auto rider = std::make_unique<CSoldCour1>(courier.m_id);
    TakeFromCourierUnit(*rider, courier, start);
    rider->m_state = kRunning;
    rider->m_aiInterval = kRiderAiInterval;
    // The first countdown is drawn from the courier unit's interval, while later thinking uses the
    // rider's own interval set above.
    rider->m_aiCountdown = LoggedRand(0, courier.m_aiInterval, kRandRiderCountdown);
    rider->m_lastShockTime = kNoShock;
    rider->m_lastFlankHitTime = kNoRecentEvent;
    rider->m_lastHeightFireTime = kNoRecentEvent;
    rider->m_stateTime = CurrentGameTime;
    rider->PlaceDestination(start);
    // With `keep` set, the rider goes back without a drawn flag frame, without LoadFromOob and
    // with `m_riders` still 0. AddRider passes false and so gets the full setup.
    if (keep)
        return rider;
    const GfxSprite* flag = rider->m_flagSprite;
    // A flag with 4 variants asks for a frame from 0 to 3; no flag, or a single variant, gives
    // frame 0 without a draw.
    rider->m_flagFrame = flag && flag->variants > 1 ? RandRange(0, flag->variants - 1) : 0;
    rider->LoadFromOob({});
    rider->m_riders = RidersFor(sender);
    return rider;
}

void CUnitBrig::SendCourierText(CSoldCour& courier, CUnit& sender, CUnit& recipient,
                                const char* text) {
    CSoldCour1& rider = AddRider(sender, courier);
    CSoldCour1::Dispatch(sender, rider, recipient, text, 0, nullptr);
    CSoldCour1::ShowMessage(rider, false, false, true);
}

void CUnitBrig::SendCourierOrders(CUnit& sender, CUnit& recipient, const std::string& title,
                                  int kind, CSoldCour& courier, int count,
                                  const GameCommand* records) {
    CSoldCour1& rider = AddRider(sender, courier);
    // Dispatch gets a blank text and no records here; the title, kind and records are put on the
    // rider afterwards. ShowMessage comes last because it needs the finished message.
    CSoldCour1::Dispatch(sender, rider, recipient, " ", 0, nullptr);
    rider.m_title = title;
    rider.m_orderKind = kind;
    // Removes the blank handed to Dispatch, so that only the title and the records speak for this
    // message.
    rider.m_messageText[0] = '\0';
    rider.CarryRecords(count, records);
    CSoldCour1::ShowMessage(rider, false, false, true);
}

// Unlike the two senders above, this one does not call ShowMessage after the dispatch.
void CUnitBrig::SendCourierData(CSoldCour& courier, CUnit& sender, CUnit& recipient, int count,
                                const GameCommand* records) {
    CSoldCour1& rider = AddRider(sender, courier);
    CSoldCour1::Dispatch(sender, rider, recipient, nullptr, count, records);
}

// Both ids must match on the same rider. A rider whose recipient was cleared to a negative id can
// stay in the list until the next Think, but no longer matches a real recipient.
bool CUnitBrig::CourierOnWay(const CSoldCour& courier, int32_t senderId, int32_t recipientId) {
    return std::any_of(courier.m_couriers.begin(), courier.m_couriers.end(), [&](const auto& r) {
        return r->m_senderId == senderId && r->m_recipientId == recipientId;
    });
}

// Sender and recipient are tested separately, so one rider may change in both. With old id 12 and
// new id 30, a rider from 12 to 7 becomes one from 30 to 7. A negative new id makes Think drop the
// riders that were heading for the old one.
void CUnitBrig::RetargetCouriers(CSoldCour& courier, int32_t oldId, int32_t newId) {
    for (const auto& rider : courier.m_couriers) {
        if (rider->m_senderId == oldId)
            rider->m_senderId = newId;
        if (rider->m_recipientId == oldId)
            rider->m_recipientId = newId;
    }
}
