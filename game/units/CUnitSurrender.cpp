// A unit giving itself up: surrender, the slow dispersal of its figures,
// the overrun and contact-capture checks of a fleeing unit, and the effects
// that objectives and captures apply to a line unit.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/GfxSprite.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CombatServices.h"
#include "game/units/FormationTable.h"
#include "game/units/MoraleRules.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kBatteryPoints = 30;
constexpr int kUnitPoints = 35;
constexpr int kShareYards = 100;
constexpr int kOverrunYards = 200;
constexpr int kContactYards = 40;
constexpr int kSteadyMorale = 3;
constexpr int32_t kRoundsPerMan = 60;
constexpr int32_t kBatteryRounds = 100;

FixedPos Yards(int yards) {
    return FixedMul(FixedPos::FromInt(yards), UnitsPerYard);
}

// An enemy able to take a fleeing unit.
bool CanTake(const CUnit& enemy) {
    // A taker must be in play, outside states 9, 10 and 12 (the states in which Think runs the
    // capture and overrun checks), at morale level 3 or better, with at least two men, and
    // infantry or cavalry. Artillery and commanders of other branches never qualify.
    const int branch = enemy.BranchType();
    return !enemy.m_outOfPlay && enemy.m_state != 9 && enemy.m_state != 10 && enemy.m_state != 12 &&
           enemy.AttributeLevel(kAttrMorale) >= kSteadyMorale && enemy.m_menNow >= 2 &&
           (branch == kBranchInfantry || branch == kBranchCavalry);
}

} // namespace

// Ends the unit's fighting life. The eliminated flag makes each later Think run only DisperseStep,
// so the figures thin out over time instead of vanishing. The taker may be null, in which case
// nearby enemies share the points.
void CUnit::Surrender(CUnit* taker) {
    m_unitFlags |= kUnitEliminated;
    // When no surrender flag sprite is found, the current flag sprite, frame and time stay as they
    // are.
    if (GfxSprite* flag =
            FindSprite("Graphics\\Flags\\", GetDefine("SurrenderFlag", "Defines"), false)) {
        m_flagSprite = flag;
        m_flagFrame = RandRange(0, flag->variants - 1);
        m_flagAnimTime = RandRange(0, flag->value);
    }
    if (taker) {
        taker->m_targets.Remove(*this);
        taker->m_enemiesSeen.Remove(*this);
    }
    CombatServices.leaveCommander(*this);
    AddHighlight(m_id, 4);
    const int points = IsArtillery() ? kBatteryPoints : kUnitPoints;
    AddPoints(-static_cast<float>(points));
    if (taker) {
        taker->AddPoints(static_cast<float>(points));
        AddHighlightActor(taker->m_id);
    } else {
        // Without a taker the enemies within 100 yards are gathered first, because each share
        // depends on the final head count: 35 points among two enemies give 17.5 each. With nobody
        // near, the loop below does not run, so there is no division by zero, and the unit still
        // loses its points.
        std::vector<CUnit*> near;
        for (const auto& [id, distance] : m_targets.entries) {
            CUnit* enemy = TheUnitList.GetUnit(id);
            if (enemy && enemy->IsPresent() && distance <= Yards(kShareYards))
                near.push_back(enemy);
        }
        for (CUnit* enemy : near) {
            AddHighlightActor(enemy->m_id);
            enemy->AddPoints(static_cast<float>(points) / static_cast<float>(near.size()));
        }
    }
    ChangeState(126, 1);
    // From here on the flee countdown times the departure of figures: DisperseStep removes the
    // first one when it runs out.
    m_fleeCountdown = LoggedRand(72, 1080, 95);
    // The reference lets the result of the trigger replace the stored event; zero means there is
    // no event to fire.
    int32_t& death = m_scriptEvent[kEvtDeath];
    if (death != 0)
        death = TriggerScriptEvent(death, *this);
}

// Runs on every Think of an eliminated unit. It keeps the figures animated and, each time the
// countdown expires, empties one random figure, until none is left and the unit goes out of play.
void CUnit::DisperseStep(int ticks) {
    if (m_state != 1)
        ChangeState(127, 1);
    const FormationDef* formation = EffectiveFormation();
    int live = 0;
    for (int i = 0; i < m_figureCount && i < static_cast<int>(m_men.size()); ++i) {
        ManRecord& man = m_men[static_cast<size_t>(i)];
        if (i == 0) {
            man.spriteSet = -1;
        } else if (formation && formation->slotCount >= 2) {
            // Figures past the lead cycle through slots 1 and up, since slot 0 is skipped. With 5
            // slots, figures 1 to 4 take slots 1 to 4 and figure 5 takes slot 1 again.
            const int value =
                formation->slots[static_cast<size_t>(1 + (i - 1) % (formation->slotCount - 1))]
                    .spriteSet;
            if (value >= 1 && value <= 6)
                man.spriteSet = static_cast<int16_t>(value - 1);
        }
        man.flags &= static_cast<uint8_t>(~kManFired);
        FigureAnimStep(m_classType, i, ticks);
        if (man.flags & kManLastFrame)
            man.frame = 0;
        if (i > 0 && man.men > 0)
            ++live;
    }
    m_fleeCountdown -= ticks;
    if (m_fleeCountdown > 0)
        return;
    if (live == 0) {
        m_outOfPlay = true;
        ChangeSpriteState(0);
        return;
    }
    // The pick counts down over figures that still have men. With three live and a pick of 2, the
    // first live figure lowers it to 1 and the second to 0, so the second is emptied.
    int pick = LoggedRand(1, live, 96);
    for (size_t i = 1; i < m_men.size(); ++i) {
        if (m_men[i].men > 0 && --pick == 0) {
            m_men[i].men = 0;
            break;
        }
    }
    m_fleeCountdown = LoggedRand(72, 1080, 97);
}

bool CUnit::CheckOverrun() {
    const int branch = BranchType();
    if (IsCommander() || m_supportBonus >= 1 || m_leaderBonus >= 1 ||
        (branch != kBranchInfantry && branch != kBranchCavalry && branch != kBranchArtillery))
        return false;
    const FixedPos reach = Yards(kOverrunYards);
    const FixedVec2 at = Location();
    // Only the first suitable enemy whose quad contains this unit gets a roll; a failed roll ends
    // the check for this Think. The return after Surrender also means the entries are not walked
    // any further once the unit has given up.
    for (const auto& [id, distance] : m_targets.entries) {
        CUnit* enemy = TheUnitList.GetUnit(id);
        if (distance > reach || !enemy || !CanTake(*enemy) ||
            !PointInQuad(at, enemy->m_extremes.data()))
            continue;
        const int chance =
            SurrenderChance(AttributeLevel(kAttrMorale), AttributeLevel(kAttrExperience));
        // The roll runs from 1 to 100, so a chance of 30 succeeds on 1 to 30 and a chance of 0
        // never does.
        if (LoggedRand(1, 100, 3119) > chance)
            return false;
        Surrender(enemy);
        return true;
    }
    return false;
}

// Unlike the overrun check, this one rolls no dice: any able enemy closer than 40 yards takes the
// unit, unless a support or leader bonus protects it.
bool CUnit::CheckCapture() {
    if (m_supportBonus > 0 || m_leaderBonus > 0)
        return false;
    const FixedPos reach = Yards(kContactYards);
    std::vector<CUnit*> takers;
    for (const auto& [id, distance] : m_targets.entries) {
        CUnit* enemy = TheUnitList.GetUnit(id);
        if (distance < reach && enemy && CanTake(*enemy))
            takers.push_back(enemy);
    }
    if (takers.empty())
        return false;
    // The first taker in list order gets all the points. The others are only named as actors,
    // after Surrender has added the highlight.
    Surrender(takers.front());
    for (size_t i = 1; i < takers.size(); ++i)
        AddHighlightActor(takers[i]->m_id);
    return true;
}

int CUnit::ApplyEffect(int, int kind, int amount) {
    switch (kind) {
    case 6:
        ChangeMorale(2, amount);
        return 0;
    case 7:
        if (m_attrValue.size() > kAttrFatigue)
            App.unitAttributes->AddToValue(kAttrFatigue, m_attrValue.data(), amount,
                                           m_attrLevel.data(), 0, -1);
        return 0;
    case 28: {
        // A line unit takes at most 60 rounds per man, so 50 men accept up to 3000; artillery has
        // a flat limit of 100. The product is formed in 64 bits so that it cannot overflow before
        // the smaller value is chosen.
        const int64_t cap = IsArtillery() ? kBatteryRounds : int64_t{kRoundsPerMan} * m_menNow;
        return AddAmmo(static_cast<int>(std::min<int64_t>(amount, cap)));
    }
    default:
        return 0;
    }
}
