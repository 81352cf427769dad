// Catching riders: an enemy close by takes a rider carrying orders; every
// catch costs the courier one rider, the last one the message.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/Couriers.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

namespace {

constexpr int kCatchYards = 50;
constexpr float kCatchPoints = 2.0f;
constexpr int kHighlightCourierLost = 12;
constexpr int kMinCatchMorale = 3;
constexpr int kMinCatchMen = 2;
constexpr size_t kDroppedSprite = 9;

// Only infantry and cavalry that are in play, outside states 9, 10 and 12, and with enough morale
// and men can take a rider.
bool CanCatch(const CUnit& unit) {
    const int branch = unit.BranchType();
    if (branch != kBranchInfantry && branch != kBranchCavalry)
        return false;
    if (unit.m_outOfPlay || unit.m_state == 9 || unit.m_state == 10 || unit.m_state == 12)
        return false;
    return unit.m_moraleLevel >= kMinCatchMorale && unit.m_menNow >= kMinCatchMen;
}

bool InPlayersCommand(const CUnit& unit) {
    // An empty player key is ruled out first. Otherwise the unit must be the player's own or stand
    // somewhere below him.
    return !OobKey::IsEmpty(App.playerKey) &&
           (OobKey::Equals(unit.m_key, App.playerKey) ||
            OobKey::SubordinateDepth(unit.m_key, App.playerKey) > 0);
}

} // namespace

// A rider that is caught ends its turn here; the ordinary unit thinking would otherwise go on with
// a march that has just been stopped or restarted.
void CSoldCour1::Think(int ticks, bool fullPass) {
    if (CarriesRecords()) {
        if (CUnit* interceptor = FindInterceptor()) {
            Intercept(*interceptor);
            return;
        }
    }
    CUnit::Think(ticks, fullPass);
}

CUnit* CSoldCour1::FindInterceptor() {
    const FixedPos reach = FixedPos::MulInt(UnitsPerYard, kCatchYards);
    // Next goes on from the cursor, so without the reset a search could begin partway through the
    // list. The first unit that fits is taken.
    m_targets.ResetCursor();
    CUnit* unit = nullptr;
    FixedPos distance;
    while (m_targets.Next(unit, distance)) {
        if (distance <= reach && CanCatch(*unit))
            return unit;
    }
    return nullptr;
}

void CSoldCour1::Intercept(CUnit& interceptor) {
    CUnit* sender = TheUnitList.GetUnit(m_senderId);
    // The sender may no longer be found; the rider is still lost then, but no points change hands
    // and no highlight is made.
    if (sender) {
        sender->AddPoints(-kCatchPoints);
        interceptor.AddPoints(kCatchPoints);
        AddHighlight(sender->m_id, kHighlightCourierLost);
        AddHighlightActor(interceptor.m_id);
    }
    --m_riders;
    if (m_classType && m_men.size() > 1) {
        const int set = m_men[1].spriteSet;
        const UnitModel* model = set >= 0 && set < static_cast<int>(m_classType->spriteSets.size())
                                     ? m_classType->spriteSets[static_cast<size_t>(set)]
                                     : nullptr;
        if (model && model->sprites[kDroppedSprite])
            PlaceUnitGlobalSprite(set, *m_classType, Location(), -1, true);
    }
    // Must come before LoseMessage, which wipes the text and the recipient that ShowMessage reads.
    if (InPlayersCommand(interceptor))
        ShowMessage(*this, true, false, false);
    // Empties the target list so that the next Think does not catch another rider from the same
    // old entries.
    m_targets.Clear();
    // With two riders, the first catch leaves one and the message goes on; the second leaves none
    // and the message is lost.
    if (m_riders <= 0) {
        LoseMessage();
        GameCommand stop = FreshGameCommand();
        stop.code = CmdStop;
        stop.unitId = m_id;
        ExecuteCommand(stop);
        return;
    }
    // The next rider starts again from the sender.
    if (sender)
        PlaceFiguresAt(sender->FormationAnchor());
    // Set even when the sender is gone, in which case the figures stay where the rider was caught.
    m_courierStatus = kCourierRestarted;
}
