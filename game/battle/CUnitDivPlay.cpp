// The division's play: its brigades sorted onto two wings, a play drawn near
// the division's boldness, the idle infantry assigned to the nearest
// positions of the play, and the artillery and cavalry sent at once.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/BattlePlans.h"
#include "game/units/HqClasses.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/UnitRules.h"
#include "plugins/include/vux_ai.h"

#include <vector>

namespace {

// Starts a play and gives the division's units their places in it. RunPlay resets the shared
// layout, builds the quad, sorts subordinates by wing and draws a play; the placing functions then
// read that layout and m_play. Infantry is assigned in the layout, while artillery and cavalry are
// sent through ExecutePlay one by one. The order matters: sorting marks the positions that
// infantry must not get, and placing needs a drawn play.
constexpr int kTakenYards = 150;
// The wing position the units are sorted by.
constexpr size_t kSortIndex = 4;
// Pairs of a play entry.
constexpr int kLeftInfantry = 0;
constexpr int kRightInfantry = 1;
constexpr int kLeftCavalry = 2;
constexpr int kRightCavalry = 3;
constexpr int kLeftArtillery = 4;
constexpr int kRightArtillery = 5;
// Roles of artillery and cavalry.
constexpr int kScreenRole = 1;
// This index and the next go to ExecutePlay in place of the entry's own number when that number is
// not a wing position.
constexpr int kHighGroundIndex = 11;
constexpr int kGuardIndex = 7;

// Holds borrowed pointers for the length of one RunPlay. Every branch other than cavalry lands in
// infantry.
struct Wing {
    std::vector<CUnit*> infantry;
    std::vector<CUnit*> cavalry;
};

FixedVec2 LeftPosition(const CUnitDiv& division, size_t index) {
    return division.m_playLayout.positions[index];
}

FixedVec2 RightPosition(const CUnitDiv& division, size_t index) {
    // Both wings share one array: the left starts at 0, the right at kWing.
    return division.m_playLayout.positions[PlayLayout::kWing + index];
}

// Nearer the left wing's sorting position than the right's; ties go right.
bool NearerLeft(const CUnitDiv& division, const CUnit& unit) {
    const FixedVec2 at = unit.Location();
    return FixedVec2::DistanceSq(at, LeftPosition(division, kSortIndex)) <
           FixedVec2::DistanceSq(at, RightPosition(division, kSortIndex));
}

void MarchSupportUnits(CUnitDiv& division) {
    // A copy, because the commands run at once and the loop must stay valid if one of them changes
    // the division's list.
    const std::vector<CUnit*> units = division.m_supportUnits;
    for (CUnit* unit : units) {
        GameCommand march = FreshGameCommand();
        march.code = CmdRoadMarch;
        march.point = division.Location();
        unit->ExecuteCommand(march);
    }
}

// Positions of both wings near an engaged or holding unit are taken.
void MarkTaken(CUnitDiv& division, const CUnit& unit) {
    const FixedPos reach = YardsToUnits(kTakenYards);
    const FixedPos reachSq = FixedMul(reach, reach);
    PlayLayout& layout = division.m_playLayout;
    // Both wings are checked, as a unit near the middle can block positions on either side.
    for (size_t i = 0; i < PlayLayout::kWing; ++i) {
        if (FixedVec2::DistanceSq(unit.Location(), LeftPosition(division, i)) < reachSq)
            layout.leftTaken[i] = 1;
        if (FixedVec2::DistanceSq(unit.Location(), RightPosition(division, i)) < reachSq)
            layout.rightTaken[i] = 1;
    }
}

void SortSubordinates(CUnitDiv& division, const CUnit& commander, Wing& left, Wing& right) {
    for (CUnit* unit : division.m_subordinates) {
        // The commander is neither placed nor counted as blocking a position.
        if (unit == &commander)
            continue;
        // Busy units keep their present task; they only reserve the ground around them.
        if (unit->IsEngaged() || unit->IsHoldingObjective(1)) {
            MarkTaken(division, *unit);
            continue;
        }
        Wing& wing = NearerLeft(division, *unit) ? left : right;
        (unit->BranchType() == kBranchCavalry ? wing.cavalry : wing.infantry).push_back(unit);
    }
}

void AssignInfantry(CUnitDiv& division, const Wing& left, const Wing& right) {
    PlayLayout& layout = division.m_playLayout;
    const VuxPlayEntry* entries = division.m_play->entries;
    // An empty wing is skipped and keeps the cleared assignments from the reset.
    if (!left.infantry.empty())
        AssignNearestUnits(left.infantry, kLeftInfantry, entries, &layout.positions[0],
                           layout.leftTaken.data(), &layout.assigned[0]);
    if (!right.infantry.empty())
        AssignNearestUnits(right.infantry, kRightInfantry, entries,
                           &layout.positions[PlayLayout::kWing], layout.rightTaken.data(),
                           &layout.assigned[PlayLayout::kWing]);
    // Rebuilt from the assignments of both wings, so it must follow both calls.
    for (size_t i = 0; i < layout.filled.size(); ++i)
        layout.filled[i] = layout.assigned[i] ? 1 : 0;
}

// Units beyond the play's entries have no place in it.
void NoteUnplaced(const char* what, size_t count) {
    // This only logs; the callers' own loops stop at kWing.
    if (count > static_cast<size_t>(PlayLayout::kWing))
        Log("Play places %d of %d %s", PlayLayout::kWing, static_cast<int>(count), what);
}

void PlaceArtillery(CUnitDiv& division) {
    const VuxPlayEntry* entries = division.m_play->entries;
    NoteUnplaced("artillery commanders", division.m_artillery.size());
    for (size_t j = 0; j < division.m_artillery.size() && j < PlayLayout::kWing; ++j) {
        CUnit& commander = *division.m_artillery[j];
        // The wing comes from where the commander stands, but the entry is his place in the list
        // over both wings: the second commander reads entry 1 even if the first went to the other
        // wing.
        const bool leftWing = NearerLeft(division, commander);
        const int role = entries[j].pairs[leftWing ? kLeftArtillery : kRightArtillery].number;
        FixedVec2* positions = &division.m_playLayout.positions[leftWing ? 0 : PlayLayout::kWing];
        const int number = static_cast<int>(j);
        // A number below kWing is a position of the wing. From kWing on, the commander is sent to
        // high ground with a command of its own.
        if (role < PlayLayout::kWing) {
            division.ExecutePlay(entries, commander, leftWing, role, positions, -1, number,
                                 nullptr);
            continue;
        }
        GameCommand highGround = CommandFor(commander, CmdHighGround, 0);
        highGround.arg = 1;
        division.ExecutePlay(entries, commander, leftWing, kHighGroundIndex, positions, -1, number,
                             &highGround);
    }
}

// One wing's cavalry; `guarded` counts the artillery commanders already
// given a guard, over both wings.
void PlaceCavalry(CUnitDiv& division, const std::vector<CUnit*>& cavalry, bool leftWing,
                  size_t& guarded) {
    const VuxPlayEntry* entries = division.m_play->entries;
    FixedVec2* positions = &division.m_playLayout.positions[leftWing ? 0 : PlayLayout::kWing];
    NoteUnplaced("cavalry of a wing", cavalry.size());
    for (size_t i = 0; i < cavalry.size() && i < PlayLayout::kWing; ++i) {
        CUnit& unit = *cavalry[i];
        const int number = static_cast<int>(i);
        const int role = entries[i].pairs[leftWing ? kLeftCavalry : kRightCavalry].number;
        // Tested before the range check, which would otherwise treat the screen role as a plain
        // position.
        if (role == kScreenRole) {
            const GameCommand screen = CommandFor(unit, CmdScreen, 0);
            division.ExecutePlay(entries, unit, leftWing, role, positions, number, -1, &screen);
        } else if (role < PlayLayout::kWing) {
            division.ExecutePlay(entries, unit, leftWing, role, positions, number, -1, nullptr);
        } else if (guarded < division.m_artillery.size()) {
            GameCommand guard = CommandFor(unit, CmdGuardSel, 0);
            guard.arg = division.m_artillery[guarded++]->m_id;
            division.ExecutePlay(entries, unit, leftWing, kGuardIndex, positions, number, -1,
                                 &guard);
        } else {
            division.ExecutePlay(entries, unit, leftWing, kGuardIndex, positions, 0, -1, nullptr);
        }
    }
}

} // namespace

void CUnitDiv::RunPlay(CUnit& commander, CUnit& target) {
    CBench bench("RunPlay,All");
    MarchSupportUnits(*this);
    // Clears the taken and assigned marks of the previous play before the sort sets new ones.
    m_playLayout = PlayLayout{};
    BuildQuad(commander, target);
    Wing left;
    Wing right;
    SortSubordinates(*this, commander, left, right);
    const int32_t top = App.unitAttributes->LevelValue(kAttrStyle, kTopLevel);
    m_play = UnitRules.battlePlans.RandomAiValue(CommandAimValue(*this), top);
    // Without a play the support units are already marching and the layout is built, but no place
    // is given out.
    if (!m_play)
        return;
    AssignInfantry(*this, left, right);
    PlaceArtillery(*this);
    // Counted across both calls, so the left wing's cavalry has first choice and no artillery
    // commander gets two guards.
    size_t guarded = 0;
    PlaceCavalry(*this, left.cavalry, true, guarded);
    PlaceCavalry(*this, right.cavalry, false, guarded);
}
