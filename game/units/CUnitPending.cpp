// The unit operations whose behaviour comes with the movement, state, fire,
// drawing, order, morale and saved-game code. Until then each logs once that
// it is not available and answers so that nothing changes.
#include "game/units/CUnit.h"

bool CUnit::Retreat(int) {
    NotBuiltYet("Retreat");
    return false;
}

void CUnit::FormatLabel(std::string& out) {
    NotBuiltYet("FormatLabel");
    out = Name();
}

void CUnit::ChangeMorale(int, int) {
    NotBuiltYet("ChangeMorale");
}

bool CUnit::Shoot(int) {
    NotBuiltYet("Shoot");
    return false;
}

void CUnit::SetHidden(bool, int) {
    NotBuiltYet("SetHidden");
}

void CUnit::ChangeSpriteState(int) {
    NotBuiltYet("ChangeSpriteState");
}

bool CUnit::SwitchAltClass(int) {
    NotBuiltYet("SwitchAltClass");
    return false;
}

std::string CUnit::TargetingText() {
    NotBuiltYet("TargetingText");
    return {};
}

void CUnit::UpdateState(int) {
    NotBuiltYet("UpdateState");
}

void CUnit::DisperseStep(int) {
    NotBuiltYet("DisperseStep");
}

bool CUnit::CheckOverrun() {
    NotBuiltYet("CheckOverrun");
    return false;
}

bool CUnit::CheckCapture() {
    NotBuiltYet("CheckCapture");
    return false;
}

FixedPos CUnit::StrengthValue(FixedPos& out) {
    NotBuiltYet("StrengthValue");
    out = FixedPos{};
    return out;
}

FixedPos CUnit::EffectiveFigures(FixedPos& out) {
    NotBuiltYet("EffectiveFigures");
    out = FixedPos{};
    return out;
}

bool CUnit::HitTest(int, int, int) {
    NotBuiltYet("HitTest");
    return false;
}

void CUnit::Serialize(UnitArchive&) {
    NotBuiltYet("Serialize");
}

void CUnit::SerializeLinks(UnitArchive&, int) {
    NotBuiltYet("SerializeLinks");
}

int CUnit::ApplyEffect(int, int, int) {
    NotBuiltYet("ApplyEffect");
    return 0;
}

void CUnit::Render(int) {
    NotBuiltYet("Render");
}

void CUnit::SetChainVariables() {
    NotBuiltYet("SetChainVariables");
}

void CUnit::InfoPanel() {
    NotBuiltYet("InfoPanel");
}

bool CUnit::ExecuteCommand(GameCommand&) {
    NotBuiltYet("ExecuteCommand");
    return false;
}

const char* CUnit::StatusTextId() const {
    NotBuiltYet("StatusTextId");
    return "";
}

void CUnit::StartStateSound() {
    NotBuiltYet("StartStateSound");
}

void CUnit::StopStateSound() {
    NotBuiltYet("StopStateSound");
}
