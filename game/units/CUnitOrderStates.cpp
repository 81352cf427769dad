// The orders that set a unit's formation, state, switches and links: form,
// state, volleys, locks, command, sounds, hiding, the alternate class, the
// brigade link, following, guarding, targets, and splitting.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/SoundEffects.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitList.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitOrderTable.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitTypes.h"

#include <charconv>
#include <string>

namespace {

// Changes a unit's formation, state, switches and links to other units. Some handlers finish by
// issuing a further order: FormType ends in kForm, and GuardSel issues kStop and kDetach, each
// passing through AcceptsCommand and the table again. Guarding and targeting take two steps:
// StartPick hands UnitServices a command with the matching selection code, which GuardSel or
// TargetSel carries out. The handlers return true even when they refuse a change.
bool Form(CUnit& unit, GameCommand& command) {
    if (unit.m_state == 6 || unit.m_state == 7) {
        DebugLog("Cannot change form while in charge or melee");
        return true;
    }
    // With the keep flag, a unit already in a firing formation stays in it: the argument is not
    // looked up and the uncrowded flag is left alone, but the unit still goes through state 121
    // below.
    const bool keep = (command.flags & order::kFlagKeepFiringForm) && unit.m_formation &&
                      unit.m_formation->firingFormation;
    if (!keep) {
        const FormationDef* formation = App.drills->ById(command.arg);
        if (!formation)
            return true;
        // Set or cleared with each formation taken, so the flag from an earlier order does not
        // linger.
        if (command.flags & order::kFlagUncrowded)
            unit.m_flags |= kWorkUncrowded;
        else
            unit.m_flags &= ~kWorkUncrowded;
        unit.m_formation = formation;
    }
    TakeHaltRange(unit, command);
    unit.m_flags &= ~kWorkFormed;
    unit.ChangeState(121, 0);
    return true;
}

bool FormType(CUnit& unit, GameCommand& command) {
    const UnitClassType* type = unit.m_classType;
    // The argument is a position in the class's list, not a formation id. With formations {7, 12},
    // argument 1 issues kForm with 12 and argument 2 does nothing. The new order starts with no
    // flags, so those of this one are not passed on.
    if (type && command.arg >= 0 && static_cast<size_t>(command.arg) < type->formations.size())
        unit.IssueCommand(order::kForm, type->formations[static_cast<size_t>(command.arg)], false);
    return true;
}

bool State(CUnit& unit, GameCommand& command) {
    // Values outside 0 to kLastState are dropped before they can reach ChangeState.
    if (command.arg >= 0 && command.arg <= order::kLastState)
        unit.ChangeState(118, command.arg);
    return true;
}

bool VolleyOn(CUnit& unit, GameCommand& command) {
    // The toggle flag clears volley fire only when it is already on; otherwise the order falls
    // through to turning it on, which artillery and commanders are refused.
    if ((command.flags & order::kFlagToggle) && (unit.m_flags & kWorkVolley))
        unit.m_flags &= ~kWorkVolley;
    else if (!unit.IsArtillery() && !unit.IsCommander())
        unit.m_flags |= kWorkVolley;
    return true;
}

bool VolleyOff(CUnit& unit, GameCommand&) {
    if (unit.BranchType() == kBranchInfantry && !unit.IsCommander())
        unit.m_flags &= ~kWorkVolley;
    return true;
}

bool Switch(CUnit& unit, GameCommand& command) {
    switch (command.code) {
    case order::kAttackMarch:
        unit.m_flags |= kWorkOffMarch;
        break;
    case order::kLockUnit:
        unit.m_flags |= kWorkLocked;
        break;
    case order::kUnlockUnit:
        unit.m_flags &= ~kWorkLocked;
        break;
    case order::kTakeCommandOn:
        unit.m_takeCommand = true;
        break;
    case order::kTakeCommandOff:
        unit.m_takeCommand = false;
        break;
    default:
        // Of the codes entered for this handler only kTakeCommand gets here, so it is the one that
        // flips the setting instead of fixing it.
        unit.m_takeCommand = !unit.m_takeCommand;
        break;
    }
    return true;
}

bool AddPoints(CUnit& unit, GameCommand& command) {
    unit.m_points += static_cast<float>(command.arg);
    return true;
}

bool MarchMusic(CUnit& unit, GameCommand&) {
    PlayRandomSfxOnHandle(unit.m_stateSfxSlot, unit.m_soundPos.data());
    return true;
}

bool PlayAtLocation(CUnit& unit, GameCommand& command) {
    if (SfxEntry* sound = GetSfx(CommandTextOf(command.text)))
        PlaySfx(sound, unit.Location(), FixedPos::ToFloat(unit.m_height));
    return true;
}

bool Hide(CUnit& unit, GameCommand& command) {
    // Both codes share this handler. Showing works on a hidden unit only because TakenWhileHidden
    // lets kShowUnit through.
    unit.SetHidden(command.code == order::kHideUnit, static_cast<int>(command.flags & 1));
    return true;
}

bool SwitchCommon(CUnit& unit, GameCommand&) {
    unit.SwitchAltClass(0);
    return true;
}

bool AltStart(CUnit& unit, GameCommand& command) {
    const FixedVec2 point = command.point;
    // Only the first man is moved, if there is one; the sprite state changes either way.
    if (!unit.m_men.empty())
        unit.m_men[0].pose.position = point;
    unit.ChangeSpriteState(1);
    return true;
}

void SetDetached(CUnit& unit, bool detach) {
    // The cast gives null for a missing superior or one that is not a CUnitBrig; the flag then
    // still changes, but no headquarters is told.
    auto* hq = dynamic_cast<CUnitBrig*>(unit.m_superior);
    if (detach)
        unit.m_unitFlags |= kUnitDetached;
    else
        unit.m_unitFlags &= static_cast<uint8_t>(~kUnitDetached);
    if (hq)
        CUnitBrig::DetachUnit(*hq, &unit, !detach);
}

// "attach" and "detach"; the toggle flag turns the order round.
bool AttachOrDetach(CUnit& unit, GameCommand& command) {
    if (!unit.m_superior)
        return true;
    const bool detached = (unit.m_unitFlags & kUnitDetached) != 0;
    // The all flag switches toggling off, so the order then leaves a unit in the state it names.
    // For example, kDetach on a detached unit does nothing by itself, attaches it with the toggle
    // flag, and does nothing again when the all flag is added.
    const bool toggle = (command.flags & order::kFlagToggle) && !(command.flags & order::kFlagAll);
    const bool wantDetached = command.code == order::kDetach;
    if (detached != wantDetached)
        SetDetached(unit, wantDetached);
    else if (toggle)
        SetDetached(unit, !wantDetached);
    return true;
}

// The unit text 1 names, else (for guards) the number it holds, else the
// unit whose id is the argument.
CUnit* NamedUnit(const GameCommand& command, bool numberText) {
    const std::string name = CommandTextOf(command.text);
    if (!name.empty()) {
        // The name is tried before the number, so a unit actually named "12" is found ahead of the
        // unit with id 12.
        if (CUnit* unit = TheUnitList.FindUnitByName(name))
            return unit;
        int32_t id = 0;
        const char* end = name.data() + name.size();
        const auto [at, error] = std::from_chars(name.data(), end, id);
        // The number must fill the whole text: "12" is taken as an id, while "12th" stops short of
        // the end and falls back to the argument.
        if (numberText && error == std::errc{} && at == end)
            return TheUnitList.GetUnit(id);
    }
    return TheUnitList.GetUnit(command.arg);
}

bool Follow(CUnit& unit, GameCommand& command) {
    // A null result is stored too, which ends any earlier following.
    unit.m_followUnit = NamedUnit(command, false);
    return true;
}

bool FollowNone(CUnit& unit, GameCommand&) {
    unit.m_followUnit = nullptr;
    unit.m_guardMode = 0;
    return true;
}

bool StartPick(CUnit& unit, GameCommand& command) {
    GameCommand pick = command;
    // A guard pick starts from a fresh command holding just this unit's id, while a target pick
    // keeps the fields of the order that began it.
    if (command.code == order::kGuard) {
        pick = FreshGameCommand();
        pick.unitId = unit.m_id;
    }
    pick.code = command.code == order::kGuard ? order::kGuardSel : order::kTargetSel;
    UnitServices.startUnitPick(pick);
    return true;
}

bool TargetSel(CUnit& unit, GameCommand& command) {
    CUnit* target = NamedUnit(command, false);
    // An unsuitable choice leaves the old target in place. IsSameSide is asked of this unit, so
    // one whose own side is 0 counts everybody as a friend and takes no target.
    if (target && target != &unit && !unit.IsSameSide(*target) && target->IsAvailable())
        unit.m_targetUnitId = target->m_id;
    return true;
}

bool GuardSel(CUnit& unit, GameCommand& command) {
    // The halt comes before the checks, so the unit stops even when the choice is then refused.
    unit.IssueCommand(order::kStop, 0, false);
    CUnit* guarded = NamedUnit(command, true);
    if (!guarded || guarded == &unit || !unit.IsSameSide(*guarded))
        return true;
    unit.m_followUnit = guarded;
    unit.m_guardMode = 1;
    // A guard is detached from its superior. Without a superior, AttachOrDetach makes no change
    // and the guard still stands.
    if (!(unit.m_unitFlags & kUnitDetached))
        unit.IssueCommand(order::kDetach, 0, false);
    return true;
}

bool Screen(CUnit& unit, GameCommand&) {
    unit.ToggleDetach();
    return true;
}

void ShowResult(const GameCommand& command, const std::string& text) {
    // The split or join has already been done when this runs; the toggle flag only decides whether
    // its message is shown.
    if ((command.flags & order::kFlagToggle) && !text.empty())
        UnitServices.showOrderText(text);
}

bool Split(CUnit& unit, GameCommand& command) {
    ShowResult(command, unit.Split(command.arg));
    return true;
}

bool Unsplit(CUnit& unit, GameCommand& command) {
    ShowResult(command, unit.Unsplit((command.flags & order::kFlagForced) != 0));
    return true;
}

} // namespace

void AddStateOrders(OrderHandler* table) {
    table[order::kForm] = Form;
    table[order::kFormType] = FormType;
    table[order::kState] = State;
    table[order::kVolleyOn] = VolleyOn;
    table[order::kVolleyOff] = VolleyOff;
    // These six codes share one handler, which tells them apart by the code in the command.
    for (int32_t code : {order::kAttackMarch, order::kLockUnit, order::kUnlockUnit,
                         order::kTakeCommandOn, order::kTakeCommandOff, order::kTakeCommand})
        table[code] = Switch;
    table[order::kAddPoints] = AddPoints;
    table[order::kMarchMusic] = MarchMusic;
    table[order::kPlayAtLoc] = PlayAtLocation;
    table[order::kShowUnit] = Hide;
    table[order::kHideUnit] = Hide;
    table[order::kSwitchCommon] = SwitchCommon;
    table[order::kAltStart] = AltStart;
    table[order::kAltForm] = AltStart;
    table[order::kAttach] = AttachOrDetach;
    table[order::kDetach] = AttachOrDetach;
    table[order::kFollow] = Follow;
    table[order::kFollowNone] = FollowNone;
    table[order::kGuard] = StartPick;
    table[order::kTarget] = StartPick;
    table[order::kTargetSel] = TargetSel;
    table[order::kGuardSel] = GuardSel;
    table[order::kScreen] = Screen;
    table[order::kSplit] = Split;
    table[order::kUnsplit] = Unsplit;
}
