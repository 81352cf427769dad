// The unit operations whose behaviour comes with the movement, drawing,
// order and saved-game code. Until then each logs once that it is not
// available and answers so that nothing changes.
#include "game/units/CUnit.h"

bool CUnit::Retreat(int) {
    NotBuiltYet("Retreat");
    return false;
}

bool CUnit::CheckFootprint(int) {
    NotBuiltYet("CheckFootprint");
    return true;
}

void CUnit::FormatLabel(std::string& out) {
    NotBuiltYet("FormatLabel");
    out = Name();
}

void CUnit::UpdateMapCells() {
    NotBuiltYet("UpdateMapCells");
}

FixedBox CUnit::FormationExtent(FixedBox& out, int) {
    NotBuiltYet("FormationExtent");
    out = FixedBox{};
    return out;
}

FixedPos CUnit::MoveSpeed(FixedPos& out, FixedPos, int, int) {
    NotBuiltYet("MoveSpeed");
    out = FixedPos{};
    return out;
}

void CUnit::SetHidden(bool, int) {
    NotBuiltYet("SetHidden");
}

int CUnit::UpdatePath(int) {
    NotBuiltYet("UpdatePath");
    return 0;
}

bool CUnit::SwitchAltClass(int) {
    NotBuiltYet("SwitchAltClass");
    return false;
}

std::string CUnit::TargetingText() {
    NotBuiltYet("TargetingText");
    return {};
}

void CUnit::UpdateMove(int) {
    NotBuiltYet("UpdateMove");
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

void CUnit::PlaceDestination(const FixedPose& pose) {
    NotBuiltYet("PlaceDestination");
    m_destination = pose;
}

void CUnit::ManFort() {
    NotBuiltYet("ManFort");
}
