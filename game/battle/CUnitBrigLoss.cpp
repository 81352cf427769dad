// A headquarters losing its commander (taken, killed or removed): a copy
// of it takes over the command with a new officer at the safest place of
// the command. A brigade can also split off half of its regiments into a
// new brigade, or take over the regiments of a brigade beside it.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"
#include "game/units/Couriers.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"

#include <algorithm>
#include <cstdio>

namespace {

// CheckCommanderCapture picks a threatening enemy through CaptureChance, rolls against it and, on
// a capture, calls LoseCommander. That finds an enemy to credit, then either moves the commander
// to safety or lets a clone take over his units and his place under the superior. SplitBrigade and
// JoinBrigade move units between brigades with MoveUnder, which keeps lists, head counts and
// superiors in step. Order matters throughout: lists are copied before units are moved, and links
// to the old id are redirected before the old headquarters is retired.
constexpr int32_t kReviewInterval = 5400;
constexpr int kCloseYards = 20;
constexpr int kWedgeYards = 40;
constexpr int kWedgeDegrees = 22;
constexpr int32_t kCloseChance = 975;
constexpr int kMinMoraleLevel = 3;
constexpr int kCaptureAttribute = 6;
constexpr int kRadiusAttribute = 5;
constexpr float kLossPoints = 10.0f;
constexpr int32_t kHighlightSplit = 7;
constexpr int32_t kHighlightJoin = 8;
constexpr int32_t kHighlightLost = 9;
constexpr int32_t kHighlightNewCommander = 10;

FixedPos Yards(int yards) {
    // Scaling the raw value by a whole number needs no fixed-point multiplication, and the 64-bit
    // factor keeps the product from being cut to int.
    return FixedPos::FromRaw(int64_t{yards} * UnitsPerYard.raw);
}

bool IsAnyPlayersKey(const OobKey& key) {
    return OobKey::Equals(key, App.playerKey) || (MpSession && MpFindPlayerByKey(key));
}

bool PlayersOwnInSinglePlayer(const CUnit& unit) {
    return !MpSession && OobKey::Equals(unit.m_key, App.playerKey);
}

// Besides being within 40 yards, the enemy needs a morale level of at least 3 and two men, and
// must not be in state 9, 10 or 12.
bool Threatens(const CUnit& enemy, FixedPos distance) {
    return distance <= Yards(kWedgeYards) && enemy.IsPresent() && !enemy.m_outOfPlay &&
           enemy.m_state != 9 && enemy.m_state != 10 && enemy.m_state != 12 &&
           enemy.m_moraleLevel >= kMinMoraleLevel && enemy.m_menNow >= 2;
}

// The wedge 40 yards ahead of the enemy's lead figure, 22 degrees each side.
bool InWedge(const CUnit& enemy, FixedVec2 point) {
    if (enemy.m_men.empty())
        return false;
    const ManRecord& lead = enemy.m_men[0];
    FixedVec2 facing = lead.pose.facing;
    // A reversed figure's stored facing points backwards, so it is flipped before the wedge is
    // laid out.
    if (lead.flags & kManReversed)
        facing = FixedVec2{-facing.x, -facing.y};
    const FixedPos reach = Yards(kWedgeYards);
    FixedVec2 left = facing, right = facing;
    FixedVec2::RotateDeg(left, FixedPos::FromInt(kWedgeDegrees), true);
    FixedVec2::RotateDeg(right, FixedPos::FromInt(kWedgeDegrees), false);
    const FixedVec2 origin = lead.pose.position;
    auto ahead = [&](FixedVec2 direction) {
        return FixedVec2{origin.x + FixedMul(direction.x, reach),
                         origin.y + FixedMul(direction.y, reach)};
    };
    // The corners go round the outline, so its sides do not cross. With a facing of length one,
    // the two side corners lie about 37 yards ahead and 15 yards out, and the middle one 40 yards
    // ahead.
    const FixedVec2 quad[4] = {origin, ahead(left), ahead(facing), ahead(right)};
    return PointInQuad(point, quad);
}

// The top commander of the first unit not on the side; null when none.
CUnit* EnemyTopCommander(int side) {
    for (CUnit* unit : TheUnitList.roster) {
        if (!unit || unit->m_key.levels[0] == side)
            continue;
        // Climbs to the unit without a superior, so the result may be the roster unit itself.
        while (unit->m_superior)
            unit = unit->m_superior;
        return unit;
    }
    return nullptr;
}

// The unit's figures and destination at the pose; it halts there with no
// order destination.
void RelocateTo(CUnitBrig& hq, const FixedPose& pose) {
    for (ManRecord& figure : hq.m_men)
        figure.pose = pose;
    hq.PlaceDestination(pose);
    hq.m_orderPose = FixedPose{};
    hq.Halt();
}

void RelocateToSafest(CUnitBrig& hq) {
    // The search starts from the current pose at distance zero, so the headquarters stays where it
    // is unless some unit has its nearest target farther away than that.
    FixedPose pose = hq.m_men.empty() ? hq.Destination() : hq.m_men[0].pose;
    FixedPos distance;
    hq.SafestPose(pose, distance);
    RelocateTo(hq, pose);
}

void ResetNearLists(CUnit& unit) {
    unit.m_targets.Clear();
    unit.m_enemiesSeen.Clear();
    unit.m_friendsNear.Clear();
}

// A new officer: attribute 5 at any level, the others at the lowest three.
void DrawOfficerAttributes(CUnit& unit) {
    const UnitAttributeTable& table = *App.unitAttributes;
    // Bounded by both the table and the unit's level array; the value array is checked separately
    // below. Attribute 0 is skipped.
    const int count = std::min<int>(table.Count(), static_cast<int>(unit.m_attrLevel.size()));
    for (int a = 1; a < count; ++a) {
        const int level = a == kRadiusAttribute
                              ? LoggedRand(0, std::max(table.LevelCount(a) - 1, 0), 107)
                              : LoggedRand(0, 2, 108);
        unit.m_attrLevel[static_cast<size_t>(a)] = static_cast<int16_t>(level);
        if (static_cast<size_t>(a) < unit.m_attrValue.size())
            unit.m_attrValue[static_cast<size_t>(a)] =
                static_cast<int16_t>(table.LevelValue(a, level));
    }
}

// The picture range of a new officer of the branch, "(first-last)".
void TakeOfficerPictures(CUnit& unit) {
    const char* key = unit.BranchType() == kBranchCavalry     ? "DFCav"
                      : unit.BranchType() == kBranchArtillery ? "DFArt"
                                                              : "DFInf";
    int first = 0, last = 0;
    const char* text = GetDefine(key, "Defines");
    // Both numbers must be read, or the old picture range stays. A define of "(12-30)" gives first
    // 12 and last 30.
    if (text && std::sscanf(text, " (%d-%d)", &first, &last) == 2) {
        unit.m_pictFirst = static_cast<int8_t>(first);
        unit.m_pictLast = static_cast<int8_t>(last);
    }
}

void NewOfficer(CUnit& unit) {
    CombatServices.takeRosterName(unit);
    DrawOfficerAttributes(unit);
}

// Removal comes first, so the head count leaves the old chain before it enters the new one.
// RemoveSub erases from the live lists, so callers must loop over a copy.
void MoveUnder(CUnitBrig& from, CUnitBrig& to, CUnit* unit) {
    CUnitBrig::RemoveSub(from, unit, true);
    CUnitBrig::AddSub(to, unit, true);
    unit->m_superior = &to;
}

// Redirects both couriers and script events from the old id to the new. If no courier is found,
// only the script events are changed.
void RetargetChain(CUnitBrig& hq, int32_t oldId, int32_t newId, CUnit& replacement) {
    FixedPos distanceSq;
    CUnit* unit = CUnitBrig::FindNearestSupport(hq, kBranchCourier, hq.Location(), distanceSq);
    if (auto* courier = dynamic_cast<CSoldCour*>(unit))
        CUnitBrig::RetargetCouriers(*courier, oldId, newId);
    RetargetScriptEvents(oldId, newId, replacement);
}

} // namespace

// Takes the first target in list order that gives a chance, not the best one. The chance is in
// thousandths, and enemy is null whenever 0 is returned.
int32_t CUnitBrig::CaptureChance(bool flankTest, CUnit*& enemy) const {
    enemy = nullptr;
    for (const auto& [id, distance] : m_targets.entries) {
        CUnit* unit = TheUnitList.GetUnit(id);
        if (!unit || !Threatens(*unit, distance))
            continue;
        if (distance <= Yards(kCloseYards)) {
            enemy = unit;
            return kCloseChance;
        }
        if (!flankTest || !InWedge(*unit, Location()))
            continue;
        // 20 - d / (2 yards) for the player's own, else 50 - d / (0.8 yards).
        const bool own = PlayersOwnInSinglePlayer(*this);
        // Both distance and step are scaled by ten in the second case, so 0.8 yards stays a whole
        // number. At 30 yards the player's own gets 10 / 2 = 5 and others 100 / 8 = 12. A result
        // that truncates to 0 moves on to the next target.
        const int64_t step = own ? 2 * UnitsPerYard.raw : 8 * UnitsPerYard.raw;
        const int64_t left =
            own ? 40 * UnitsPerYard.raw - distance.raw : 400 * UnitsPerYard.raw - 10 * distance.raw;
        const auto chance = static_cast<int32_t>(left / step);
        if (chance > 0) {
            enemy = unit;
            return chance;
        }
    }
    return 0;
}

bool CUnitBrig::CheckCommanderCapture() {
    bool flankTest = false;
    if (CurrentGameTime > m_nextReviewTime) {
        // The timer restarts even if the checks below end the call. Between reviews only enemies
        // within 20 yards can take the commander.
        m_nextReviewTime = CurrentGameTime + kReviewInterval;
        flankTest = true;
    }
    if (MpSession || (PlayersOwnInSinglePlayer(*this) && OptionValue("difficulty") == 0))
        return false;
    CUnit* enemy = nullptr;
    const int32_t chance = CaptureChance(flankTest, enemy);
    if (!enemy)
        return false;
    // At close range with attribute level 3 the sum is 978, so only rolls from 979 to 1000 let the
    // commander escape.
    if (chance + enemy->AttributeLevel(kCaptureAttribute) < LoggedRand(0, 1000, 106))
        return false;
    LoseCommander(enemy);
    return true;
}

// Both arguments go in and out: they carry the best pose so far through the recursion, and only a
// strictly greater distance to the nearest target replaces it. A caller therefore has to set them
// first.
void CUnitBrig::SafestPose(FixedPose& pose, FixedPos& distance) const {
    auto offer = [&pose, &distance](const CUnit& unit) {
        const FixedPos d = unit.m_targets.ClosestDistanceOrFar();
        if (d > distance) {
            distance = d;
            pose = unit.FormationAnchor();
        }
    };
    for (const auto* list : {&m_subordinates, &m_artillery, &m_detachedUnits}) {
        for (const CUnit* unit : *list) {
            if (unit->m_outOfPlay || unit->m_hidden || unit->IsPlaceholder())
                continue;
            offer(*unit);
            if (const auto* hq = dynamic_cast<const CUnitBrig*>(unit))
                hq->SafestPose(pose, distance);
        }
    }
    FixedPos wagonDistanceSq;
    if (CUnit* wagon = CUnitBrig::FindNearestSupport(
            *const_cast<CUnitBrig*>(this), kBranchAmmunition, Location(), wagonDistanceSq))
        offer(*wagon);
    // Superiors are offered without the out-of-play and hidden checks used for subordinates.
    for (const CUnit* superior = m_superior; superior; superior = superior->m_superior)
        offer(*superior);
}

// Immortal units are left alone before anything is changed. The enemy to credit is the one passed
// in, else the closest target, else that of the first subordinate, else the other side's top
// commander; if none is found, no points change hands.
void CUnitBrig::LoseCommander(CUnit* enemy) {
    if (m_flags & kWorkImmortal)
        return;
    if (!enemy)
        enemy = m_targets.ClosestUnit();
    if (!enemy && !m_subordinates.empty())
        enemy = m_subordinates.front()->m_targets.ClosestUnit();
    if (!enemy)
        enemy = EnemyTopCommander(m_key.levels[0]);
    // Remembered before the trigger, because the trigger's result overwrites the field and the
    // test further down needs the earlier state.
    const bool hadDeathEvent = m_scriptEvent[kEvtDeath] > 0;
    if (hadDeathEvent)
        m_scriptEvent[kEvtDeath] = TriggerScriptEvent(m_scriptEvent[kEvtDeath], *this);
    if (m_men.size() > 1 && m_men[1].men > 0) {
        // Sprite sets outside 0 to 5 are passed on as -1.
        const int set = m_men[1].spriteSet;
        CombatServices.placeCasualty(*this, 1, set >= 0 && set <= 5 ? set : -1, kCasualtyFull);
    }
    AddHighlight(m_id, kHighlightLost);
    if (enemy) {
        AddHighlightActor(enemy->m_id);
        AddPoints(-kLossPoints);
        enemy->AddPoints(kLossPoints);
    }
    // In a multiplayer session the commander is not replaced; the same headquarters goes on from
    // the safest place.
    if (MpSession) {
        RelocateToSafest(*this);
        return;
    }
    // A death event on the player's own command ends the work here, with neither a move nor a
    // successor.
    if (hadDeathEvent && OobKey::Equals(m_key, App.playerKey))
        return;
    // Without a copy the commander stays and only moves to safety.
    auto* replacement = dynamic_cast<CUnitBrig*>(CombatServices.cloneUnit(*this));
    if (!replacement) {
        RelocateToSafest(*this);
        return;
    }
    CUnitBrig& b = *replacement;
    // Records the successor, which makes StatusTextId show this headquarters as deceased rather
    // than lost.
    m_offshootId = b.m_id;
    RetargetChain(*this, m_id, b.m_id, b);
    AddHighlight(b.m_id, kHighlightNewCommander);
    AddHighlightActor(m_id);
    RelocateToSafest(b);
    m_outOfPlay = true;
    b.m_routedUnits.clear();
    ResetNearLists(b);
    for (const auto* list :
         {&m_subordinates, &m_artillery, &m_supportUnits, &m_detachedUnits, &m_hiddenUnits}) {
        // The units' links upward still point to the old headquarters and are turned to the copy
        // here, before the lists are cleared at the end.
        for (CUnit* unit : *list)
            unit->m_superior = &b;
    }
    if (auto* superior = dynamic_cast<CUnitBrig*>(m_superior)) {
        // The old headquarters leaves the superior's active lists but stays among its routed
        // units, so NextSubIndex still counts its key.
        RemoveSub(*superior, this, true);
        AddRouted(*superior, this);
        AddSub(*superior, &b, true);
    }
    NewOfficer(b);
    b.m_points = 0.0f;
    TakeOfficerPictures(b);
    m_artillery.clear();
    m_supportUnits.clear();
    m_detachedUnits.clear();
    m_hiddenUnits.clear();
}

bool CUnitBrig::SplitBrigade(int regiments) {
    // Widened so that doubling a large request cannot overflow in the comparison below.
    const int64_t asked = regiments;
    if (m_outOfPlay || IsAnyPlayersKey(m_key) || !IsBrigadeLevel() ||
        static_cast<int64_t>(m_subordinates.size()) < 2 * asked)
        return false;
    // A request below 2 means half, rounded down: of 5 regiments 2 leave. A request for 2 also
    // moves 2 of 5, while 3 is refused because it would need 6.
    const size_t moving =
        regiments < 2 ? m_subordinates.size() / 2 : static_cast<size_t>(regiments);
    if (moving == 0)
        return false;
    auto* copy = dynamic_cast<CUnitBrig*>(CombatServices.cloneUnit(*this));
    if (!copy)
        return false;
    CUnitBrig& b = *copy;
    AddHighlight(m_id, kHighlightSplit);
    AddHighlight(b.m_id, kHighlightNewCommander);
    // The copy starts with no units and no head count, so that no unit is listed under both
    // brigades. MoveUnder then adds back only those that really change over.
    for (auto* list : {&b.m_subordinates, &b.m_artillery, &b.m_supportUnits, &b.m_routedUnits,
                       &b.m_hiddenUnits, &b.m_detachedUnits})
        list->clear();
    b.m_headCount = 0;
    // Set before the moves, so the head count taken off the shared superiors through this brigade
    // is added back to them through the new one.
    b.m_superior = m_superior;
    // A copy, because MoveUnder erases from m_subordinates while the loop runs.
    const std::vector<CUnit*> leaving(m_subordinates.begin(),
                                      m_subordinates.begin() + static_cast<long>(moving));
    for (CUnit* unit : leaving)
        MoveUnder(*this, b, unit);
    b.m_orderPose = FixedPose{};
    b.Halt();
    ResetNearLists(b);
    if (auto* superior = dynamic_cast<CUnitBrig*>(m_superior))
        AddSub(*superior, &b, true);
    NewOfficer(b);
    b.m_losses = b.m_kills = 0;
    return true;
}

// Both brigades must be in play, of the same branch and under the same superior. Any failed
// condition returns false before anything has changed.
bool CUnitBrig::JoinBrigade(int32_t joiningId) {
    auto* joining = dynamic_cast<CUnitBrig*>(TheUnitList.GetUnit(joiningId));
    if (!joining || joining == this || m_outOfPlay || joining->m_outOfPlay || !IsBrigadeLevel() ||
        joining->m_superior != m_superior || OobKey::LevelsBelow(joining->m_key) != 1 ||
        joining->BranchType() != BranchType())
        return false;
    CUnitBrig& j = *joining;
    AddHighlight(m_id, kHighlightJoin);
    // Gathered first for the same reason as in SplitBrigade; AddSub then sorts each unit into the
    // matching list here.
    std::vector<CUnit*> moving;
    for (const auto* list :
         {&j.m_subordinates, &j.m_artillery, &j.m_supportUnits, &j.m_detachedUnits})
        moving.insert(moving.end(), list->begin(), list->end());
    for (CUnit* unit : moving)
        MoveUnder(j, *this, unit);
    // Routed units change lists only, with no head count added; hidden ones below also get their
    // new superior.
    for (CUnit* unit : j.m_routedUnits)
        AddRouted(*this, unit);
    for (CUnit* unit : j.m_hiddenUnits) {
        unit->m_superior = this;
        AddHidden(*this, unit);
    }
    j.m_routedUnits.clear();
    j.m_hiddenUnits.clear();
    // Couriers and script events that refer to the joining brigade now refer to this one, before
    // that brigade goes out of play.
    RetargetChain(*this, j.m_id, m_id, *this);
    auto* superior = dynamic_cast<CUnitBrig*>(m_superior);
    if (superior)
        RemoveSub(*superior, &j, true);
    j.SetHidden(true, 1);
    // Gone for good: showing the superior's hidden units must not bring it
    // back, nor may it keep the superior from being eliminated.
    if (superior)
        std::erase(superior->m_hiddenUnits, &j);
    j.m_outOfPlay = true;
    m_losses += j.m_losses;
    m_kills += j.m_kills;
    return true;
}
