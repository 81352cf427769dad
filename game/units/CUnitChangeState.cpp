// State changes of a unit and of its figures, the looping sound of the
// unit's state, and the closing of gaps left by emptied figures.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/GfxSprite.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/FigureStates.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitTypes.h"

namespace {

constexpr uint32_t kClearedOnChange = 0x02 | 0x04 | 0x08 | 0x20;
constexpr uint32_t kAttackMarch = 0x40;
constexpr int kLyingState = 8;
constexpr int kHoldSeconds = 30;

// These are the states in which ChangeState closes gaps among the figures.
bool Marching(int state) {
    return state == 0 || state == 1 || state == 5;
}

} // namespace

bool SyncTracing() {
    return MpLogFile.IsOpen();
}

// Reads the sprite through the figure's current state, so the state has to be set before the call.
// A missing sprite gives frame 0 and time 0 without a random draw.
void RandomFigureFrame(CUnit& unit, int figure) {
    ManRecord& man = unit.m_men[static_cast<size_t>(figure)];
    const GfxSprite* sprite = unit.FigureSprite(figure, true);
    if (!sprite) {
        man.frame = 0;
        man.animTime = 0;
        return;
    }
    man.frame = static_cast<int16_t>(LoggedRand(0, sprite->variants - 1, 1000));
    man.animTime = LoggedRand(0, sprite->value, 1001);
}

// Random time a lying figure waits before it changes state. A modifier sum of 10 gives a draw from
// 0 to (10 + 30) * 360 = 14400.
int32_t LyingHold(const CUnit& unit) {
    const int32_t column = App.unitAttributes->ModifierSum(22, unit.m_attrLevel.data());
    return LoggedRand(0, (column + kHoldSeconds) * 360, -1);
}

void EnterFireCycle(CUnit& unit, int figure) {
    ManRecord& man = unit.m_men[static_cast<size_t>(figure)];
    // In a volley the figures share one state, with no reload time and frame 0, instead of being
    // spread at random.
    if (unit.m_flags & kWorkVolley) {
        man.state = 3;
        man.reloadTicks = 0;
        man.frame = 0;
        return;
    }
    man.reloadTicks = LoggedRand(0, unit.m_reloadTicks, -1);
    // A draw in the lower half starts in state 2, the rest in state 3: with 1000 reload ticks, 400
    // gives 2 and 500 gives 3.
    man.state = man.reloadTicks < unit.m_reloadTicks / 2 ? 2 : 3;
    // Looked up again because the state has just changed; the frame drawn earlier for state 4 may
    // not exist in this sprite.
    const GfxSprite* sprite = unit.FigureSprite(figure, false);
    man.frame = static_cast<int16_t>(sprite ? LoggedRand(0, sprite->variants - 1, 1003) : 0);
}

// Without a melee target the wait is 0; otherwise the table cell for this unit's type against the
// target's is the upper bound of the draw.
int32_t FirstMeleeTicks(const CUnit& unit) {
    if (!unit.m_meleeTarget)
        return 0;
    const int32_t cell = App.stateTables->StateGridValue(
        unit.UnitTypeParamByKind(0), unit.m_meleeTarget->UnitTypeParamByKind(2));
    return LoggedRand(0, cell, 1002);
}

GfxSprite* CUnit::FigureSprite(int figure, bool report) const {
    if (!m_classType || figure < 0 || figure >= static_cast<int>(m_men.size()))
        return nullptr;
    const ManRecord& man = m_men[static_cast<size_t>(figure)];
    int set = man.spriteSet;
    const UnitModel* model = nullptr;
    // A negative set means the flag bearer's model, and a set above 5 falls back to set 0.
    if (set < 0) {
        model = m_classType->flagBearerModel;
    } else {
        set = set > 5 ? 0 : set;
        model = m_classType->spriteSets[static_cast<size_t>(set)];
    }
    if (!model) {
        if (report)
            Log("Error UnitGlobal:%s Sprite Index:%d", ClassName(), set);
        return nullptr;
    }
    // A state past the end of the model's list yields null just as an empty entry does; report
    // decides whether it is logged, not what is returned.
    GfxSprite* sprite = man.state < model->sprites.size() ? model->sprites[man.state] : nullptr;
    if (!sprite && report)
        Log("Unit global sprite requested not found - %s, index:%d state:%d", Name(), set,
            int{man.state});
    return sprite;
}

void CUnit::SetFigureState(int reason, int state, int figure, bool force, bool noHold) {
    ManRecord& man = m_men[static_cast<size_t>(figure)];
    // Cleared ahead of the early return, so a figure that keeps its state loses the mark as well.
    man.flags &= static_cast<uint8_t>(~kManReversed);
    if (man.state == state && !force)
        return;
    // A lying figure other than the lead keeps its state for now and stores the wanted one in
    // pendingState. A hold of 0 or 1 ticks is too short to wait for, so the change goes ahead at
    // once.
    if (figure > 0 && man.state == kLyingState && !noHold) {
        man.holdTicks = LyingHold(*this);
        if (man.holdTicks > 1) {
            man.pendingState = static_cast<uint8_t>(state);
            return;
        }
    }
    man.state = static_cast<uint8_t>(state);
    if (SyncTracing()) {
        const GfxSprite* sprite = FigureSprite(figure, false);
        MpLog("%d,CHGSTATEMAN,%d,%d,%d,%d,%d,%s\n", CurrentGameTime, reason, state, figure,
              sprite ? int{sprite->variants} : 0, sprite ? sprite->value : 0,
              sprite ? sprite->key.c_str() : "");
    }
    RandomFigureFrame(*this, figure);
    if (state == 7)
        man.meleeTicks = FirstMeleeTicks(*this);
    // State 4 does not stay on the figure: EnterFireCycle replaces it with 2 or 3. A later request
    // for state 4 therefore passes the same-state test and starts the cycle afresh.
    if (state == 4)
        EnterFireCycle(*this, figure);
    // This tests the unit's state, not the figure's, so ChangeState has to set the unit's state
    // before it goes through the figures.
    if (m_state == 9)
        man.flags |= kManReversed;
}

void CUnit::ChangeState(int reason, int state) {
    MpLog("%d,CHANGESTATE,%d,%d,%d,%d\n", CurrentGameTime, reason, m_id, int{m_state}, state);
    // Clearing comes first, because state 1 sets kWorkFormed right after.
    m_flags &= ~kClearedOnChange;
    m_unitFlags &= static_cast<uint8_t>(~kUnitFlankMarch);
    if (state == 1)
        m_flags |= kWorkFormed;
    if (state != 0 && state != 5)
        m_flags &= ~kAttackMarch;
    // Must run before the loop below, which goes by the figure count that CompactFigures renews.
    if (Marching(state))
        CompactFigures();
    // Compares with the old state, so it has to come before SetStateIfChanged. A unit going from 6
    // to 7 is not paired again.
    if (state == 6 || (state == 7 && m_state != 6))
        PairMeleeFigures();
    SetStateIfChanged(state);
    const FormationDef* formation = EffectiveFormation();
    for (int i = 0; i < m_figureCount && i < static_cast<int>(m_men.size()); ++i) {
        ManRecord& man = m_men[static_cast<size_t>(i)];
        man.flags &= static_cast<uint8_t>(~kManInMelee);
        // State 1 turns figures but leaves their own states alone. Each figure past the lead takes
        // the lead's facing and, if its formation slot has a positive angle, is rotated by it;
        // without a formation the angle is 0.
        if (state == 1) {
            if (i == 0)
                continue;
            man.pose.facing = m_men[0].pose.facing;
            const int angle =
                formation ? formation->slots[static_cast<size_t>(formation->Wrap(i))].angle : 0;
            if (angle > 0)
                FixedVec2::RotateDeg(man.pose.facing, FixedPos::FromInt(angle), false);
        } else if (state == 7) {
            // When the unit enters state 7 its figures go to 6, not 7, and those already in 6 are
            // left undisturbed. They skip SetFigureState, so the reversed mark is cleared
            // separately below.
            if (man.state != 6)
                SetFigureState(109, 6, i, true, false);
            man.flags &= static_cast<uint8_t>(~kManReversed);
        } else {
            SetFigureState(110, state, i, false, false);
        }
    }
}

// Asking for the current state changes nothing, so m_stateTime keeps the moment the state was
// entered and the sound is not restarted.
void CUnit::SetStateIfChanged(int state) {
    if (state == m_state)
        return;
    StopStateSound();
    m_stateTime = CurrentGameTime;
    m_state = static_cast<uint8_t>(state);
    // Picks the sound by m_state, so it must follow the assignment.
    UpdateStateSound();
}

void CUnit::UpdateStateSound() {
    int slot = m_state;
    // Artillery in state 4 takes its sound from the first figure behind the lead, which is in some
    // stage of the fire cycle. Several other states borrow the slot of a related one.
    if (m_state == 4 && IsArtillery() && m_figureCount > 1)
        slot = m_men[1].state;
    else if (m_state == 8)
        slot = 1;
    else if (m_state == 9 || m_state == 11)
        slot = 4;
    else if (m_state == 10 || m_state == 12)
        slot = 5;
    // Comes after the choices above and overrides them, so a volley uses slot 1 for artillery too.
    if (m_state == 4 && (m_flags & kWorkVolley))
        slot = 1;
    SfxEntry* sound =
        m_classType && slot >= 0 && slot < static_cast<int>(m_classType->sounds.size())
            ? m_classType->sounds[static_cast<size_t>(slot)]
            : nullptr;
    if (!sound) {
        ReleaseSfxInstance(m_loopSfxSlot);
        return;
    }
    const int32_t playerSide = App.playerKey.levels[0];
    // The sound plays when there is no player side, for the player's own side, or for a unit the
    // player sees. Otherwise both sound slots are released.
    if (playerSide == 0 || playerSide == m_key.levels[0] || m_seenByPlayer) {
        PlaySfxOnHandle(sound, m_loopSfxSlot, m_soundPos.data());
        return;
    }
    ReleaseSfxInstance(m_loopSfxSlot);
    ReleaseSfxInstance(m_stateSfxSlot);
}

void CUnit::StartStateSound() {
    UpdateStateSound();
}

void CUnit::StopStateSound() {
    ReleaseSfxInstance(m_loopSfxSlot);
}

void CUnit::CompactFigures() {
    if (m_men.empty())
        return;
    // The lead counts as one man even when no compaction follows.
    m_men[0].men = 1;
    // With enemies in sight no figure changes place, and m_figureCount keeps its old value.
    if (!m_enemiesSeen.entries.empty())
        return;
    int last = static_cast<int>(m_men.size()) - 1;
    int filled = 0;
    for (int i = 1; i <= last; ++i) {
        // Fills each gap with the last figure that has men, moving its whole record. Men of 1, 0,
        // 2, 0, 1 become 1, 1, 2, 0, 0, and the count is 3 with the lead. Moving last down as it
        // goes keeps emptied figures from being used again.
        while (last > i && m_men[static_cast<size_t>(last)].men <= 0)
            --last;
        ManRecord& man = m_men[static_cast<size_t>(i)];
        if (man.men <= 0 && last > i) {
            man = m_men[static_cast<size_t>(last)];
            m_men[static_cast<size_t>(last)].men = 0;
        }
        if (man.men > 0)
            ++filled;
    }
    m_figureCount = static_cast<int16_t>(1 + filled);
}
