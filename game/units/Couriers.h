// Couriers: a headquarters' courier unit and the riders it sends. Each rider
// carries one message (a text or a set of command records) at the run from
// its sender to its recipient; enemies close by may catch it on the way. The
// courier type's AI plug-in delivers the message on arrival and clears the
// recipient; the courier unit then drops the rider.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/units/CUnit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSoldCour1;
struct GfxSprite;
struct SpritePlacement;

// The most command records one rider carries; a count outside 0..this
// carries none.
inline constexpr int kMaxCourierRecords = 256;
// The message text field, its terminator included.
inline constexpr int kCourierTextSize = 260;
// `CSoldCour1::m_courierStatus` after a catch that left riders.
inline constexpr int kCourierRestarted = 65;

// The couriers of a headquarters; it owns the riders it has sent and
// answers for the first of them.
class CSoldCour : public CUnit {
public:
    CSoldCour();
    ~CSoldCour() override;

    const char* Name() const override;
    FixedPose Destination() const override;
    FixedVec2 Facing() const override;
    FixedVec2 Location() const override;
    FixedPose FormationAnchor() const override;
    void UpdateMapCells() override {}
    bool IsActive() const override;
    // Drops the riders without recipient, keeps the others running and
    // lets them think.
    void Think(int ticks, bool fullPass) override;
    void UpdateMove(int ticks) override;
    void UpdateState(int ticks) override;
    int BranchType() const override { return kBranchCourier; }
    bool HitTest(int, int, int, FixedPos&) override { return false; }
    void Render(int pass) override;
    bool IsPresent() const override { return false; }
    bool IsEngaged() const override;
    // The unit record, then the couriers' own.
    void Serialize(SaveArchive& archive) override;

    std::vector<std::unique_ptr<CSoldCour1>> m_couriers;

private:
    const CSoldCour1* FirstRider() const;
};

// One rider on the way with one message. It shares its courier unit's id
// and stays out of the roster.
class CSoldCour1 : public CUnit {
public:
    explicit CSoldCour1(int16_t courierId);
    ~CSoldCour1() override;

    bool IsLineUnit() const override { return false; }
    void UpdateMapCells() override;
    // Formed, re-formed, nothing to carry.
    void LoadFromOob(const std::string& row) override;
    int UpdatePath(int mode) override;
    bool IsActive() const override;
    // Looks for an enemy close enough to catch a rider carrying records,
    // else thinks as every unit does.
    void Think(int ticks, bool fullPass) override;
    int BranchType() const override { return kBranchCourier; }
    bool HitTest(int, int, int, FixedPos&) override { return false; }
    void Render(int pass) override;
    bool IsPresent() const override { return false; }
    bool IsEngaged() const override { return m_recipientId >= 0; }
    // The unit record, then the rider's own.
    void Serialize(SaveArchive& archive) override;

    // Loads the rider with the message (records when `count` is a valid
    // record count, else the text) and sends it from the sender toward the
    // recipient.
    static void Dispatch(CUnit& sender, CSoldCour1& rider, CUnit& recipient, const char* text,
                         int count, const GameCommand* records);
    // Shows the message (courier screen or sound) and logs it for the
    // players allowed to read it; false when the message says nothing.
    static bool ShowMessage(CSoldCour1& rider, bool intercepted, bool force, bool onDispatch);
    // Whether the order overlay draws the rider's route.
    static bool RouteShown(const CSoldCour1& rider);

    // The text of the message: the title, or a keyword per carried record
    // joined by ":"; empty when it says nothing.
    std::string MessageText(bool onDispatch) const;
    // Replaces the carried records with a copy of `count` records; none for
    // a count outside 0..kMaxCourierRecords or without records.
    void CarryRecords(int count, const GameCommand* records);
    // Drops the records and the text and clears the recipient.
    void LoseMessage();
    // Carries records and has somewhere to take them.
    bool CarriesRecords() const {
        return m_recipientId >= 0 && m_orderCount > 0 && !m_orders.empty();
    }

    char m_messageText[kCourierTextSize] = {};
    int32_t m_recipientId = -1;
    int32_t m_senderId = -1;
    int32_t m_orderCount = 0;
    int32_t m_riders = 0;
    int32_t m_orderKind = 0;
    int32_t m_courierStatus = 0;
    std::vector<GameCommand> m_orders;
    std::string m_title;

private:
    // The enemy of the targets list that catches the rider now; null none.
    CUnit* FindInterceptor();
    void Intercept(CUnit& interceptor);
    // Every figure takes the pose.
    void PlaceFiguresAt(const FixedPose& pose);
    bool Drawable() const;
};

// The order that takes a rider from the sender to the recipient: "roadmarch"
// for an even number of riders over more than 500 yards, else "moveto".
int CourierRouteCode(const CUnit& sender, const CUnit& recipient, int riders);

// What the couriers ask of the screen system and the sound, each a settable
// hook; tests stand in.
struct CourierServiceHooks {
    // The screen system is idle and its top layout takes courier messages.
    std::function<bool()> screenTakesMessage;
    // Plays the courier sound (a message that opens no screen).
    std::function<void()> playCourierSound;
    // Draws the rider's sprite with its two layered extras.
    std::function<void(GfxSprite* sprite, GfxSprite* const extras[2], int32_t frame,
                       const SpritePlacement& at)>
        drawRider;
};

extern CourierServiceHooks CourierServices;

// Puts the defaults back.
void ResetCourierServices();
