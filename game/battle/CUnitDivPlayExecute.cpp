// The play's layout and its placements: the two wings of thirteen positions
// laid out from the commander towards the target, and the three orders that
// send one unit to its position by courier.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/AiGameState.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/units/HqClasses.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/UnitTypes.h"
#include "plugins/include/vux_ai.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Extents of a formation: left, front, right, rear.
constexpr size_t kLeft = 0;
constexpr size_t kRight = 2;
constexpr int kNearYards = 200;
constexpr int kFarYards = 400;
constexpr int kFlankYards = 300;
// Infantry sent to the centre position do not move it on.
constexpr int kFixedIndex = 5;
// Index 3 shares its spot with index 2.
constexpr int kSharedIndex = 3;
constexpr int kSharedWith = 2;
constexpr int kNoEntry = PlayLayout::kWing;
constexpr int kOrdersKind = 16;
constexpr size_t kOrderNameMax = 255;
// Pairs of a play entry, each left then right.
constexpr int kInfantryPair = 0;
constexpr int kCavalryPair = 2;
constexpr int kArtilleryPair = 4;

int StandardFormationId(const CUnit& unit) {
    const UnitClassType* type = unit.m_classType;
    return type && !type->formations.empty() ? type->formations[0] : -1;
}

FixedBox Extents(CUnit& unit, int formationId) {
    FixedBox out{};
    unit.FormationExtent(out, formationId);
    return out;
}

FixedVec2 Left(FixedVec2 at, FixedVec2 facing, FixedPos d) {
    return FixedPose::PointLeft({at, facing}, d);
}

FixedVec2 Right(FixedVec2 at, FixedVec2 facing, FixedPos d) {
    return FixedPose::PointRight({at, facing}, d);
}

FixedVec2 Behind(FixedVec2 at, FixedVec2 facing, FixedPos d) {
    return FixedPose::PointBehind({at, facing}, d);
}

// The entry whose wing number names the index, else none.
int EntryOfIndex(const VuxPlayEntry* entries, bool leftWing, int index) {
    const int pair = leftWing ? kInfantryPair : kInfantryPair + 1;
    for (int e = 0; e < PlayLayout::kWing; ++e) {
        if (entries[e].pairs[pair].number == index)
            return e;
    }
    return kNoEntry;
}

std::string OrderName(const VuxPlayEntry* entries, int entry, int pair) {
    if (entry < 0 || entry >= PlayLayout::kWing)
        return {};
    const char* name = entries[entry].pairs[pair].order;
    return name ? std::string(name, strnlen(name, kOrderNameMax)) : std::string();
}

// The player commands his own unit himself, unless the scenario hands it to
// the AI (a side option ending in 1) or peers play.
bool LeftToThePlayer(const CUnit& unit) {
    return !MpSession && AiGame.sideOption % 10 != 1 && OobKey::Equals(unit.m_key, App.playerKey);
}

// The order, the move (or the given command) to the pose and the form in
// the standard formation, by courier.
void SendPlacement(CUnitDiv& division, CUnit& unit, const std::string& orderName,
                   const FixedPose& pose, const GameCommand* command, int formationId) {
    if (LeftToThePlayer(unit))
        return;
    GameCommand orders = CommandFor(unit, CmdOrders, 0);
    SetCommandText(orders.text, orderName);
    GameCommand move = CommandFor(unit, CmdMoveDir, CommandFlagDirection);
    move.point2 = pose.facing;
    if (command) {
        move = *command;
        move.unitId = unit.m_id;
    }
    move.point = pose.position;
    GameCommand form = CommandFor(unit, CmdForm, CommandFlagPassDown);
    form.arg = formationId;
    // Copied in, as packed records are never built in place in an array.
    const GameCommand commands[3] = {orders, move, form};
    division.SendOrders(kOrdersKind, &unit, 3, commands, true, std::string());
}

} // namespace

void CUnitDiv::BuildQuad(CUnit& commander, CUnit& target) {
    CBench bench("BuildQuad,All");
    const FixedVec2 a = commander.Location();
    const FixedVec2 b = target.Location();
    FixedVec2 d = b - a;
    FixedVec2::Normalize(d);
    if (FixedVec2::IsZero(d))
        d = FixedVec2::FromInts(0, 1);
    const FixedBox current = Extents(commander, -1);
    const FixedBox standard = Extents(commander, StandardFormationId(commander));
    const FixedPos w =
        std::max(current[kLeft], standard[kLeft]) + std::max(current[kRight], standard[kRight]);
    const FixedBox eb = Extents(target, -1);
    const FixedVec2 l = Left(a, d, w);
    const FixedVec2 r = Right(a, d, w);
    auto& positions = m_playLayout.positions;
    const auto set = [&positions](std::initializer_list<int> indices, FixedVec2 left,
                                  FixedVec2 right) {
        for (const int i : indices) {
            positions[static_cast<size_t>(i)] = left;
            positions[static_cast<size_t>(PlayLayout::kWing + i)] = right;
        }
    };
    set({0}, {}, {});
    set({1}, Left(b, d, w + eb[kRight]), Right(b, d, w + eb[kLeft]));
    set({2, 3, 8, 9, 10}, l, r);
    set({4, 5}, Behind(l, d, YardsToUnits(kNearYards)), Behind(r, d, YardsToUnits(kNearYards)));
    set({6, 7, 11, 12}, Behind(l, d, YardsToUnits(kFarYards)),
        Behind(r, d, YardsToUnits(kFarYards)));
    m_playLayout.facing = d;
    if (!m_artillery.empty())
        GatherArtyPoints(b, d, w);
}

void CUnitDiv::ExecutePlay(bool leftWing, int n, int unitNumber) {
    if (!m_play || n < 0 || n >= PlayLayout::kWing)
        return;
    const size_t wing = leftWing ? 0 : PlayLayout::kWing;
    CUnit* unit = m_playLayout.assigned[wing + static_cast<size_t>(n)];
    if (unit)
        ExecutePlay(m_play->entries, *unit, leftWing, n, &m_playLayout.positions[wing], unitNumber,
                    -1, nullptr);
}

void CUnitDiv::ExecutePlay(const VuxPlayEntry* entries, CUnit& unit, bool leftWing, int index,
                           FixedVec2* positions, int unitNumber, int artilleryNumber,
                           const GameCommand* command) {
    if (index < 0 || index >= PlayLayout::kWing || (unit.IsEngaged() && artilleryNumber < 0) ||
        unit.IsHoldingObjective(1))
        return;
    CBench bench("ExecutePlay,All");
    const int standardId = StandardFormationId(unit);
    const FixedBox fp = Extents(unit, standardId);
    const FixedVec2 facing = m_playLayout.facing;
    const int side = leftWing ? 0 : 1;
    FixedVec2 target = positions[index];
    std::string orderName;
    if (unitNumber >= 0 || artilleryNumber >= 0) {
        const FixedPos flank = YardsToUnits(kFlankYards);
        target = leftWing ? Left(target, facing, flank) : Right(target, facing, flank);
        orderName = unitNumber >= 0 ? OrderName(entries, unitNumber, kCavalryPair + side)
                                    : OrderName(entries, artilleryNumber, kArtilleryPair + side);
    } else {
        if (index != kFixedIndex) {
            const FixedVec2 spot =
                leftWing ? Left(target, facing, fp[kRight]) : Right(target, facing, fp[kLeft]);
            const int next = index == kSharedIndex ? kSharedWith : index;
            positions[next] =
                leftWing ? Left(spot, facing, fp[kLeft]) : Right(spot, facing, fp[kRight]);
            target = spot;
        }
        orderName =
            OrderName(entries, EntryOfIndex(entries, leftWing, index), kInfantryPair + side);
    }
    SendPlacement(*this, unit, orderName, {target, facing}, command, standardId);
}
