// The unit operations whose behaviour comes with the drawing,
// order and saved-game code. Until then each logs once that it is not
// available and answers so that nothing changes.
#include "game/units/CUnit.h"

bool CUnit::Retreat(int) {
    NotBuiltYet("Retreat");
    return false;
}

void CUnit::FormatLabel(std::string& out) {
    NotBuiltYet("FormatLabel");
    out = Name();
}

void CUnit::SetHidden(bool, int) {
    NotBuiltYet("SetHidden");
}

bool CUnit::SwitchAltClass(int) {
    NotBuiltYet("SwitchAltClass");
    return false;
}

std::string CUnit::TargetingText() {
    NotBuiltYet("TargetingText");
    return {};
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
