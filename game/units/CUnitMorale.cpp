// Morale and fatigue changes, one man hit, battle events with their points
// and morale, the split of losses, and the strength figures of a unit.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/Forts.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"
#include "game/units/FormationTable.h"
#include "game/units/MoraleRules.h"
#include "game/units/UnitForts.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Keeps a unit's morale, fatigue, points and losses in step as men fall, and derives strength
// figures from them. KillMan is the centre: it removes one man, trims ammunition, sums the morale
// loss, passes it to ChangeMorale and ends with ApplyEventEffect, which moves points and morale
// between victim and attackers. Points, losses and kills are added to the unit and to each
// superior above it. The attacker records and times that KillMan writes are read later by
// ApplyEventEffect, IsRecovered and FlankHitRecently.
constexpr int32_t kShockWindow = 64800;
// In units of CurrentGameTime; attackers whose last kill is older gain no morale when an event is
// shared out.
constexpr int32_t kRecentAttack = 108000;
constexpr int32_t kRecentHit = 3600;
constexpr int32_t kRoundsPerMan = 60;
constexpr int kMaxSets = 5;

int TopValue(int attribute) {
    const UnitAttributeTable& table = *App.unitAttributes;
    return table.LevelValue(attribute, table.LevelCount(attribute));
}

int32_t CeilWhole(FixedPos value) {
    // Rounds up to a whole number by adding just under one before dropping the 28 fraction bits:
    // 2.25 becomes 3, while 2.0 stays 2.
    return static_cast<int32_t>((value.raw + FixedPos::One - 1) >> 28);
}

// Men now over men at start; 1.0 for a unit that had no men.
FixedPos StrengthShare(const CUnit& unit) {
    if (unit.m_menStart <= 0)
        return FixedPos::FromInt(1);
    return FixedDiv(FixedPos::FromInt(unit.m_menNow), FixedPos::FromInt(unit.m_menStart));
}

int CasualtySet(int spriteSet) {
    // Negative sets become -1, sets above 5 fall back to 0, and 0 to 5 pass unchanged.
    return spriteSet < 0 ? -1 : spriteSet > kMaxSets ? 0 : spriteSet;
}

} // namespace

void CUnit::ChangeMorale(int, int delta) {
    if (m_attrValue.size() <= kAttrMorale || (IsRouted() && delta > 0))
        return;
    const int top = TopValue(kAttrMorale);
    const int32_t commander =
        m_superior ? App.unitAttributes->ModifierSum(18, m_superior->m_attrLevel.data()) : 0;
    FixedPos capShare = StrengthShare(*this);
    if (top > 0)
        capShare = capShare + FixedDiv(FixedPos::FromInt(commander), FixedPos::FromInt(top));
    const int32_t cap = CeilWhole(FixedMul(capShare, FixedPos::FromInt(top)));
    App.unitAttributes->AddToValue(kAttrMorale, m_attrValue.data(), delta, m_attrLevel.data(),
                                   m_leaderBonus + m_supportBonus, cap);
}

// Changes the fatigue value under the same rules as ChangeMorale, but neither the superior nor the
// leader and support bonuses count: 300 of 400 men with a top of 16 gives a cap of 12.
void CUnit::AddAttribute7(int delta) {
    if (m_attrValue.size() <= kAttrFatigue || (IsRouted() && delta > 0))
        return;
    const int32_t cap =
        CeilWhole(FixedMul(StrengthShare(*this), FixedPos::FromInt(TopValue(kAttrFatigue))));
    App.unitAttributes->AddToValue(kAttrFatigue, m_attrValue.data(), delta, m_attrLevel.data(), 0,
                                   cap);
}

int CUnit::Attribute8Level() const {
    return App.unitAttributes->LevelOf(kAttrMorale, AttributeValue(kAttrMorale));
}

int CUnit::EffectiveMorale() const {
    const int64_t value = int64_t{AttributeValue(kAttrMorale)} + m_leaderBonus + m_supportBonus;
    // Summed in 64 bits and held between 0 and the top value; the inner max keeps the upper bound
    // from falling below the lower one, which clamp does not allow.
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::max(TopValue(kAttrMorale), 0)));
}

bool CUnit::IsRecovered() const {
    // KillMan restarts this clock with each man lost.
    return m_state == 1 && CurrentGameTime - m_lastShockTime >= kShockWindow && !IsEngaged() &&
           !IsDeployed();
}

bool CUnit::FlankHitRecently() const {
    return CurrentGameTime - m_lastFlankHitTime < kRecentHit;
}

bool CUnit::FiredFromHeightRecently() const {
    return CurrentGameTime - m_lastHeightFireTime < kRecentHit;
}

FixedPos CUnit::AttrRangeSquared() const {
    // Returned squared because KillMan compares it with the squared distances stored for nearby
    // friends.
    const FixedPos range = FixedMul(FixedPos::FromInt(OwnModifierSum(16)), UnitsPerYard);
    return FixedMul(range, range);
}

int CUnit::OwnModifierSum(int column) const {
    // A unit without attribute levels yields 0, so callers need no test of their own.
    return m_attrLevel.empty() ? 0 : App.unitAttributes->ModifierSum(column, m_attrLevel.data());
}

void CUnit::AddPoints(float points) {
    for (CUnit* unit = this; unit; unit = unit->m_superior)
        unit->m_points += points;
}

void CUnit::AddLossesUpChain(int32_t n) {
    for (CUnit* unit = this; unit; unit = unit->m_superior)
        unit->m_losses += n;
}

void CUnit::AddKillsUpChain(int32_t n) {
    for (CUnit* unit = this; unit; unit = unit->m_superior)
        unit->m_kills += n;
}

// Must run before the man is taken off, since it reads the count with him included. With 10 men to
// a sprite, the first loss (10) and the last (1) leave a full casualty and those between a partial
// one, which outside artillery is placed for infantry and cavalry alone. For artillery the last
// man leaves a dead gun. A garrison leaves nothing.
void CUnit::LeaveCasualty(int figure) {
    if (m_flags & kWorkHoldingFort)
        return;
    const ManRecord& man = m_men[static_cast<size_t>(figure)];
    const int set = CasualtySet(man.spriteSet);
    const int full = MenPerSprite();
    const int branch = BranchType();
    if (IsArtillery()) {
        const CasualtyKind kind = man.men == 1      ? kCasualtyDeadGun
                                  : man.men == full ? kCasualtyFull
                                                    : kCasualtyPartial;
        CombatServices.placeCasualty(*this, figure, set, kind);
    } else if (man.men == full || man.men == 1) {
        CombatServices.placeCasualty(*this, figure, set, kCasualtyFull);
    } else if (branch == kBranchInfantry || branch == kBranchCavalry) {
        CombatServices.placeCasualty(*this, figure, set, kCasualtyPartial);
    }
}

// Returns false and changes nothing when the figure is out of range or already empty, so callers
// can count a kill on true alone.
bool CUnit::KillMan(int figure, int attackerId, FixedPos bearing) {
    if (m_menNow <= 0 || figure < 0 || figure >= static_cast<int>(m_men.size()) ||
        m_men[static_cast<size_t>(figure)].men <= 0)
        return false;
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    // A unit that carries a primary id has its kills booked to that primary unit, here and in the
    // event below.
    if (const CUnit* attacker = TheUnitList.GetUnit(attackerId);
        attacker && attacker->m_primaryId >= 0)
        attackerId = attacker->m_primaryId;
    LeaveCasualty(figure);
    AttackerRecord& record = m_attackers[static_cast<int16_t>(attackerId)];
    record.kills += 1;
    record.lastKillTime = CurrentGameTime;
    // Taken before the time is overwritten, because the pacing loss depends on the gap since the
    // previous hit.
    const int32_t interval = CurrentGameTime - m_lastShockTime;
    m_lastShockTime = CurrentGameTime;
    const bool battery = IsArtillery();
    // Rounds per man are worked out while the fallen man still counts.
    int32_t perMan = m_menNow > 0 ? m_ammo / m_menNow : m_ammo;
    const bool richInAmmo = perMan > kRoundsPerMan;
    if (!battery) {
        const int32_t keep = OwnModifierSum(14);
        // The fallen man takes along what he carried above the kept amount. With 3000 rounds, 50
        // men and 20 kept, 40 are lost and 2960 remain.
        if (perMan > keep)
            m_ammo -= perMan - keep;
    }
    AddLossesUpChain(1);
    --m_menNow;
    --man.men;
    if ((m_flags & kWorkHoldingFort) && m_cell && m_cell->IsFort())
        RebalanceFortGarrison(*m_cell);
    int32_t loss = OwnModifierSum(25);
    if (!m_friendsNear.entries.empty()) {
        const FixedPos reachSq = AttrRangeSquared();
        // Friends within reach add their own modifier to the loss; reach and distance are both
        // squared.
        for (const auto& [id, distanceSq] : m_friendsNear.entries) {
            const CUnit* friendUnit = TheUnitList.GetUnit(id);
            if (friendUnit && distanceSq < reachSq)
                loss += friendUnit->OwnModifierSum(26);
        }
    }
    loss += KillPacingLoss(interval, m_state);
    const FormationDef* formation = EffectiveFormation();
    const bool flanksCovered =
        (formation && formation->coversFlanks) || (m_flags & kWorkHoldingFort);
    // A true result marks a flank hit, which FlankHitRecently reports for a while.
    if (App.unitAttributes->CombatLoss(m_menStart, m_menNow, loss, bearing,
                                       (man.flags & kManReversed) != 0, flanksCovered))
        m_lastFlankHitTime = CurrentGameTime;
    if (loss != 0)
        ChangeMorale(9, loss);
    if (!battery) {
        const int64_t full = int64_t{m_menNow} * kRoundsPerMan;
        // Men left carry at most 60 rounds each unless the unit was above that before the hit: 49
        // men cut the 2960 from above to 2940.
        if (m_ammo > full && !richInAmmo)
            m_ammo = static_cast<int32_t>(full);
        m_ammo = std::max(m_ammo, 0);
    }
    // Starts at the superior because this unit's own count has already been lowered.
    CUnitBrig::AddHeadCountUpChain(m_superior, -1);
    if (!m_enemiesSeen.ClosestUnit() && !(m_unitFlags & kUnitFireBlocked))
        m_unitFlags |= kUnitShaken;
    m_hitFlag = true;
    ApplyEventEffect(attackerId, kEventManKilled);
    return true;
}

// This unit and its superiors lose the points. With an attacker id of 0 or more, that unit gets
// the whole gain; a negative id shares it among the recorded attackers.
void CUnit::ApplyEventEffect(int attackerId, int kind) {
    const EventEffect effect = EventEffectOf(kind);
    if (effect.points == 0 && effect.morale == 0)
        return;
    if (effect.points != 0)
        AddPoints(-static_cast<float>(effect.points));
    // Without losses nobody gains, and the share below would divide by zero.
    if (m_menNow == m_menStart)
        return;
    if (attackerId >= 0) {
        if (CUnit* attacker = TheUnitList.GetUnit(attackerId)) {
            if (effect.points != 0)
                attacker->AddPoints(effect.points);
            if (effect.morale != 0)
                attacker->ChangeMorale(7, effect.morale);
        }
        return;
    }
    if (kind == kEventRout)
        AddHighlight(m_id, 1);
    const float lost = static_cast<float>(m_menStart - m_menNow);
    for (const auto& [id, record] : m_attackers) {
        CUnit* attacker = TheUnitList.GetUnit(id);
        if (!attacker)
            continue;
        if (CurrentGameTime - record.lastKillTime < kRecentAttack) {
            if (effect.morale != 0)
                attacker->ChangeMorale(8, effect.morale);
            if (kind == kEventRout)
                AddHighlightActor(id);
        }
        // Shares follow kills over men lost: 20 kills out of 40 lost earn 5 of 10 points. Unlike
        // morale, they do not depend on how recent the kills are.
        const float share = static_cast<float>(record.kills) * effect.points / lost;
        if (share != 0.0f)
            attacker->AddPoints(share);
    }
}

// Deserters are 2 percent of the losses, killed are 15 percent less one point per step of the
// modifier, and the wounded are the rest, so the three add up to the total. For 110 losses and a
// modifier of 3: 2 deserted, 13 killed (12 percent), 95 wounded.
void CUnit::SplitLosses(int32_t& deserted, int32_t& killed, int32_t& wounded) const {
    deserted = killed = wounded = 0;
    const int32_t losses = m_losses;
    if (losses <= 0)
        return;
    const FixedPos all = FixedPos::FromInt(losses);
    deserted = static_cast<int32_t>(FixedPos::ToInt(FixedMulDouble(0.02, all)));
    if (losses - deserted <= 0)
        return;
    const int c = std::abs(OwnModifierSum(20));
    const FixedPos share = FixedPos::FromDouble(0.15) - FixedPos::FromDouble(c * 0.01);
    killed = static_cast<int32_t>(FixedPos::ToInt(FixedFloor(FixedMul(all, share))));
    wounded = losses - deserted - killed;
}

FixedPos CUnit::EffectiveFigures(FixedPos& out) {
    const int experience = AttributeLevel(kAttrExperience);
    const double f = experience < 3 ? 0.4 : experience <= 6 ? 0.5 : 0.6;
    // Multiplied in 64 bits and clamped before going back to 32. For 100 men at level 4 this is
    // 500, and the factor 0.5 makes it 250.
    const int64_t weighted = int64_t{m_menNow} * (experience + 1);
    out = FixedMulDouble(f, FixedPos::FromInt(static_cast<int32_t>(
                                std::clamp<int64_t>(weighted, INT32_MIN, INT32_MAX))));
    return out;
}

FixedPos CUnit::StrengthValue(FixedPos& out) {
    const MapBrush* brush = BrushUnder();
    const int64_t cover = brush ? brush->cover / 10 : 0;
    // Levels, cover and modifiers add up to one factor on the men, and ammunition is added once on
    // top. Cover 25 counts as 2; with morale 3, fatigue 2, experience 2 and no modifiers the
    // factor is 10, so 200 men with 500 rounds give 2500.
    const int64_t factor = 1 + int64_t{AttributeLevel(kAttrMorale)} + AttributeLevel(kAttrFatigue) +
                           AttributeLevel(kAttrExperience) + cover + OwnModifierSum(2) +
                           OwnModifierSum(3);
    out = FixedPos::FromInt(static_cast<int32_t>(
        std::clamp<int64_t>(m_menNow * factor + m_ammo, INT32_MIN, INT32_MAX)));
    return out;
}

bool CUnit::HasCover() const {
    const MapBrush* brush = BrushUnder();
    return (brush && brush->cover > 0) || (m_flags & kWorkHoldingFort);
}

int CUnit::LiveFigureCount() const {
    // Figure 0 is counted too, unlike in the melee searches.
    return static_cast<int>(std::count_if(m_men.begin(), m_men.end(),
                                          [](const ManRecord& man) { return man.men > 0; }));
}
