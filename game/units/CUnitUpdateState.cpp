// The state step of a unit: every figure's sprite set, animation and fire
// cycle, the per-figure steps of melee and the moving states, the rise of
// lying figures, and volley fire.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/GroundHeight.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/FigureStates.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitTypes.h"

#include <optional>

namespace {

constexpr int kLyingState = 8;
// A figure falling back with more reload time left than this drops out of the fire cycle at once;
// with less it stays to get its shot off.
constexpr int kLeaveCycleTicks = 100;
constexpr int kVolleyParam = 13;
constexpr int kVolleyColumn = 31;

bool InFireCycle(int state) {
    return state >= 2 && state <= 4;
}

bool Ended(const ManRecord& man) {
    return (man.flags & kManLastFrame) != 0;
}

// A rewound animation starts over; it has not ended.
void Rewind(ManRecord& man, int state) {
    // Clearing the flag matters within the same step: later tests of Ended must not see the end of
    // the animation that was just replaced.
    man.flags &= static_cast<uint8_t>(~kManLastFrame);
    man.state = static_cast<uint8_t>(state);
    man.frame = 0;
    man.animTime = 0;
}

} // namespace

// Advances one figure's animation by at most one frame per call and marks when it has run past the
// last frame. The frame is left out of range on purpose of the mark; the callers set it back to 0
// after they have acted on it.
void CUnit::FigureAnimStep(const UnitClassType*, int figure, int ticks) {
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    man.flags &= static_cast<uint8_t>(~kManLastFrame);
    man.animTime += ticks;
    const GfxSprite* sprite = FigureSprite(figure, false);
    const int32_t frameTime = sprite ? sprite->value : 0;
    const int32_t frames = sprite ? sprite->variants : 0;
    // The time must exceed the product, not just reach it: a frame time of 10 with a slowdown of 2
    // changes frame at 21. The surplus is dropped, and the product is 64-bit to avoid overflow.
    if (int64_t{frameTime} * UnitAnimSlowdown < man.animTime) {
        ++man.frame;
        man.animTime = 0;
    }
    // Without a sprite the frame count is 0, so the animation counts as ended on every call.
    if (man.frame >= frames)
        man.flags |= kManLastFrame;
}

namespace {

// The sprite set a figure past the lead shows in the formation.
void PickSpriteSet(CUnit& unit, const FormationDef* formation, int figure) {
    ManRecord& man = unit.m_men[static_cast<size_t>(figure)];
    int value = 0;
    if (formation && formation->slotCount >= 2) {
        const int slot = 1 + (figure - 1) % (formation->slotCount - 1);
        value = formation->slots[static_cast<size_t>(slot)].spriteSet;
    }
    const UnitClassType* type = unit.m_classType;
    // Formation values start at 1 and set indexes at 0, so value 3 asks for set 2. Zero means the
    // formation has no wish, and the figure's present set is handled below.
    if (value != 0) {
        const int set = value - 1;
        const UnitModel* model =
            type && set >= -1 && set <= 5
                ? (set < 0 ? type->flagBearerModel : type->spriteSets[static_cast<size_t>(set)])
                : nullptr;
        // The set must have a sprite in entry 1 to be used. Otherwise the request is logged and
        // set 0 is shown; the formation is not null here, as only a formation can give a nonzero
        // value.
        if (model && model->sprites[1]) {
            man.spriteSet = static_cast<int16_t>(set);
            return;
        }
        Log("ERROR Form Sprite Request. Form:%s Class:%s Index:%d", formation->name.c_str(),
            unit.ClassName(), value);
        man.spriteSet = 0;
        return;
    }
    const int count = type ? type->spriteSetCount : 0;
    // A set already in range is kept, so figures do not change their look from step to step. A new
    // one is drawn only when the index is too high for the class.
    if (man.spriteSet >= count)
        man.spriteSet = static_cast<int16_t>(count <= 1 ? 0 : LoggedRand(0, count - 1, 1115));
}

} // namespace

void CUnit::UpdateState(int ticks) {
    if (ticks < 1)
        return;
    const FormationDef* formation = EffectiveFormation();
    if (SyncTracing())
        StartThinkTrace(ticks);
    GroundHeightAt(TheMap, m_height, Location());
    bool released = false;
    // VolleyCheck raises this flag at the end of one step and it is spent at the start of the
    // next, so a release lasts for a single pass over the figures.
    if (m_flags & kWorkVolleyDue) {
        m_flags &= ~kWorkVolleyDue;
        released = true;
        const std::optional<FixedVec2> at =
            m_men.empty() ? std::nullopt : std::optional<FixedVec2>(Location());
        PlayBuiltinSfx(at, kSfxVolley, m_flagHeight);
    }
    for (int i = 0; i < m_figureCount && i < static_cast<int>(m_men.size()); ++i)
        FigureStateStep(formation, i, ticks, released);
    // Runs after the loop, so it judges the states the figures have reached in this step.
    VolleyCheck();
    m_hitFlag = false;
    if (SyncTracing())
        EndStateTrace();
}

void CUnit::FigureStateStep(const FormationDef* formation, int i, int ticks, bool released) {
    ManRecord& man = m_men[static_cast<size_t>(i)];
    if (i == 0)
        man.spriteSet = -1;
    else
        PickSpriteSet(*this, formation, i);
    // Cleared on each step, so the mark tells only whether the figure fired in this one.
    man.flags &= static_cast<uint8_t>(~kManFired);
    FigureAnimStep(m_classType, i, ticks);
    if (man.reloadTicks > 0)
        man.reloadTicks -= ticks;
    if (man.meleeTicks > 0)
        man.meleeTicks -= ticks;
    if (InFireCycle(man.state) && (m_state == 10 || m_state == 12) &&
        man.reloadTicks > kLeaveCycleTicks) {
        SetFigureState(101, 0, i, true, true);
        Rewind(man, 0);
    }
    FireCycleStep(i, released);
    // Fetched after the fire cycle step, which may have changed the figure's state and with it the
    // sprite.
    const GfxSprite* sprite = FigureSprite(i, false);
    // The shot falls on the sprite's unitFrame, and an animation time of 0 means that frame was
    // entered just now, so it is fired once per run. A released volley is set to this very point
    // by FireCycleStep and fires in the same pass.
    if (i > 0 && man.state == 4 && sprite && man.frame == sprite->unitFrame && man.animTime == 0) {
        if (Shoot(i))
            man.flags |= kManFired;
        if (m_state == 10 || m_state == 12) {
            SetFigureState(102, 0, i, true, true);
            Rewind(man, 0);
        }
    } else if (man.state == 4 && Ended(man)) {
        Rewind(man, 2);
    } else if (m_state == kLyingState || man.state != kLyingState) {
        MovingStateStep(i, ticks);
    } else {
        // A lying figure gets up four times as fast in state 10: a hold of 200 at 10 ticks a step
        // lasts 5 steps instead of 20. It then goes on to its pending state.
        man.holdTicks -= m_state == 10 ? 4 * ticks : ticks;
        if (man.holdTicks <= 0)
            SetFigureState(103, man.pendingState, i, true, true);
    }
    // In states 9 and 11 a figure that has fired goes to state 0, plays that animation through,
    // and only then returns to state 2 to begin the cycle again.
    if ((m_state == 9 || m_state == 11) && i > 0) {
        if (InFireCycle(man.state) && (man.flags & kManFired)) {
            man.state = 0;
            man.frame = 0;
        } else if (man.state == 0 && Ended(man)) {
            man.state = 2;
        }
    }
    // The wrap comes last, because the tests above depend on the end mark of the finished
    // animation.
    if (Ended(man))
        man.frame = 0;
}

// Moves a figure from state 2 to 3 when its animation ends, and from 3 to 4 once the reload time
// is over and no volley is being held. Both moves can happen in one call.
void CUnit::FireCycleStep(int i, bool released) {
    ManRecord& man = m_men[static_cast<size_t>(i)];
    if (man.state == 2 && Ended(man))
        Rewind(man, 3);
    if (man.state != 3 || man.reloadTicks >= 1 || (m_flags & kWorkVolley))
        return;
    Rewind(man, 4);
    if (!released) {
        man.reloadTicks = m_reloadTicks;
        return;
    }
    UpdateStateSound();
    const GfxSprite* sprite = FigureSprite(i, false);
    man.frame = static_cast<int16_t>(sprite ? sprite->unitFrame : 0);
    // After a volley the reload times are spread at random from 0 to the full value, so the next
    // shots do not all fall together.
    man.reloadTicks = LoggedRand(0, m_reloadTicks, -1);
}

void CUnit::MovingStateStep(int i, int ticks) {
    ManRecord& man = m_men[static_cast<size_t>(i)];
    switch (m_state) {
    case 7:
        // A figure in state 7 strikes when its melee timer has run out, and the timer is then
        // refilled. Between blows it does nothing here, except for the lead, which takes the melee
        // step.
        if (man.state == 7 && man.meleeTicks < 1) {
            MeleeBlow(i);
            man.meleeTicks = MeleeBlowTicks();
        } else if (man.state == 6 || i == 0) {
            MeleeStep(ticks, i);
        }
        break;
    case 6:
        MeleeStep(ticks, i);
        break;
    case 9:
    case 11:
        AdvanceStep(ticks, i);
        break;
    case 10:
    case 12:
        if (man.state == 5) {
            if (m_state == 10)
                RetreatStep(ticks, i);
            else
                RoutStep(ticks, i);
        } else if (man.frame <= 1) {
            // Figures not yet in state 5 are switched only at frame 0 or 1, so an animation under
            // way is played out first.
            SetFigureState(m_state == 10 ? 104 : 105, 5, i, true, false);
        }
        break;
    default:
        break;
    }
}

void CUnit::VolleyCheck() {
    if (!(m_flags & kWorkVolley))
        return;
    // The volley waits until every figure past the lead is in state 3; one that is still loading
    // holds back the rest.
    for (int i = 1; i < m_figureCount && i < static_cast<int>(m_men.size()); ++i) {
        if (m_men[static_cast<size_t>(i)].state != 3)
            return;
    }
    const int32_t param =
        m_classType && m_classType->type ? m_classType->type->params[kVolleyParam] : 0;
    const int32_t range = OwnModifierSum(kVolleyColumn) + param;
    if (m_enemiesSeen.ClosestDistanceOrFar() <= FixedPos::FromInt(range)) {
        // Both flags change together: the hold ends and the release becomes due, so the next
        // UpdateState fires the volley.
        m_flags |= kWorkVolleyDue;
        m_flags &= ~kWorkVolley;
    }
}

void CUnit::EndStateTrace() const {
    const int32_t morale = AttributeValue(kAttrMorale);
    const FixedVec2 facing = Facing();
    const FixedVec2 at = Location();
    MpLog("%d,ENDUPDATE_ANIM,%d,%d,%d,%d,%d,%d,%d,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,"
          "%d\n",
          CurrentGameTime, m_menNow, m_figureCount, morale, AttributeValue(kAttrFatigue),
          m_leaderBonus, m_supportBonus, App.unitAttributes->LevelOf(kAttrMorale, morale),
          FixedPos::ToFloat(m_destination.position.x), FixedPos::ToFloat(m_destination.position.y),
          FixedPos::ToFloat(m_destination.facing.x), FixedPos::ToFloat(m_destination.facing.y),
          FixedPos::ToFloat(facing.x), FixedPos::ToFloat(facing.y), FixedPos::ToFloat(at.x),
          FixedPos::ToFloat(at.y), int{m_state});
}
