// The unit operations whose behaviour comes with the drawing and the
// saved-game code. Until then each logs once that it is not available and
// answers so that nothing changes.
#include "game/units/CUnit.h"

void CUnit::FormatLabel(std::string& out) {
    NotBuiltYet("FormatLabel");
    out = Name();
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

const char* CUnit::StatusTextId() const {
    NotBuiltYet("StatusTextId");
    return "";
}
