// A headquarters lays its units out in its formation: the headquarters'
// own figures take the first slots, its main list and its artillery the
// next ones; each slot stands off an earlier one, and with the formation's
// extent flags neighbouring units stand edge to edge.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/CourierLevel.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/CHex.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/Personalities.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitTypes.h"

#include <algorithm>
#include <cstring>

namespace {

// Turning a formation into positions takes two steps: AssignSlots decides which unit stands in
// which slot, then SlotPose works out each slot's place from the slot it is anchored on. Three
// users share these steps: FormationExtent measures the result, OrderFormationSlots sends units
// there by orders, and PlaceFormationNow puts them there at once. Slots must be walked in
// ascending order, with empty ones included, because a later slot may be anchored on an earlier
// one. A subordinate headquarters is handled by recursion, so its whole command counts as one
// block.
constexpr int kPreferredFormationValue = 34;
constexpr int kWagonYardsBehind = 25;
constexpr int kLeft = 0, kFront = 1, kRight = 2, kBack = 3;

// A layout in the fixed arrays of one call.
struct Layout {
    // Reaches start at zero, so a slot without a unit, or a formation without extent flags, adds
    // nothing to the spacing.
    std::vector<FixedBox> extents = std::vector<FixedBox>(kMaxSlots, FixedBox{});
    std::vector<FixedVec2> positions = std::vector<FixedVec2>(kMaxSlots);
};

// The first slot below `limit` that is not used and, with `reserve`, kept
// for no other unit type; slot numbers past the formation repeat its slots.
int FirstFreeSlot(const FormationDef& formation, const std::vector<int>& used, int unitType,
                  bool reserve, int limit) {
    for (int s = 0; s < limit; ++s) {
        if (std::find(used.begin(), used.end(), s) != used.end())
            continue;
        // Zero in unitTypeOnly leaves the slot open to every type. Wrap maps a number past the
        // formation's end back onto one of its slots, so the index stays inside the table.
        const uint8_t only = formation.slots[static_cast<size_t>(formation.Wrap(s))].unitTypeOnly;
        if (!reserve || only == 0 || only == unitType)
            return s;
    }
    return -1;
}

// How far a unit's own formation reaches from its anchor (left, front,
// right, back); a line unit answers a box on the map around the centre.
FixedBox UnitReach(CUnit& unit, int formationId) {
    FixedBox box{};
    unit.FormationExtent(box, formationId);
    if (dynamic_cast<CUnitBrig*>(&unit))
        return box;
    // Turns map coordinates into distances from the centre. With the centre at 500, a box of 480,
    // 510, 520, 495 becomes 20 left, 10 front, 20 right and 5 back. The max and min accept the two
    // y values in either order.
    const FixedPos centre = FixedPos::FromInt(GetMapExtent() / 2);
    return {centre - box[0], std::max(box[1], box[3]) - centre, box[2] - centre,
            centre - std::min(box[1], box[3])};
}

// Slot positions of the headquarters' own figures from their anchors.
void PlaceFigureSlots(Layout& layout, const FormationDef& formation, int figures,
                      const FixedPose& pose) {
    // Slot 0 gets the pose even when there are no figures, so that slots anchored on it have a
    // starting point.
    layout.positions[0] = pose.position;
    for (int i = 1; i < std::min(figures, kMaxSlots); ++i) {
        const FixedPose anchor{layout.positions[static_cast<size_t>(formation.AnchorSlot(i))],
                               pose.facing};
        layout.positions[static_cast<size_t>(i)] =
            formation.SlotPosition(i, anchor, {}, {}, GetMapExtent());
    }
}

// Map values are unit indices, and those below the figure count are the headquarters' own figures.
// Callers use the result to stop their slot walk after the last unit.
int UnitsInMap(const CUnitBrig::SlotMap& slots, int figures) {
    return static_cast<int>(std::count_if(
        slots.begin(), slots.end(), [figures](const auto& s) { return s.second >= figures; }));
}

GameCommand SlotOrder(const GameCommand& cause, int32_t code, const CUnit& unit) {
    GameCommand order = FreshGameCommand();
    order.code = code;
    order.unitId = unit.m_id;
    // Copied byte for byte, so the value arrives unchanged whatever type the field is read as. The
    // sender's key is carried over too, while point, flags and arg are left for the caller to
    // fill.
    std::memcpy(&order.amount, &cause.amount, sizeof order.amount);
    order.spare = cause.spare;
    std::copy(std::begin(cause.senderKey), std::end(cause.senderKey), order.senderKey);
    return order;
}

} // namespace

// The personality value is a position in the class's formation list, not a formation id. With a
// list of 12, 7, 9, a value of 1 gives 7, while 3 or -1 falls back to 12. Without a class or any
// formations the answer is -1.
int32_t CUnitBrig::PreferredFormationId() {
    if (!m_classType || m_classType->formations.empty())
        return -1;
    const std::vector<int32_t>& list = m_classType->formations;
    if (!m_orderPersonality || !m_orderPersonality->record)
        return list.front();
    const int entry = m_orderPersonality->Value(kPreferredFormationValue);
    return entry >= 0 && static_cast<size_t>(entry) < list.size() ? list[static_cast<size_t>(entry)]
                                                                  : list.front();
}

void CUnitBrig::PlaceInFormation(int) {
    PlaceFormationNow();
}

// Unit indices run through the figures, then m_subordinates, then m_artillery. With 3 figures, 4
// subordinates and 2 artillery units, index 3 is the first subordinate, 7 the first artillery
// unit, and 2 or 9 gives null.
CUnit* CUnitBrig::SlotUnit(int unitIndex) const {
    const int k = unitIndex - m_figureCount;
    if (k < 0)
        return nullptr;
    if (static_cast<size_t>(k) < m_subordinates.size())
        return m_subordinates[static_cast<size_t>(k)];
    const size_t a = static_cast<size_t>(k) - m_subordinates.size();
    return a < m_artillery.size() ? m_artillery[a] : nullptr;
}

// Returns a map from slot number to unit index. Suppose there is one figure and four slots, with
// slot 1 kept for artillery, and the units come as infantry, infantry, artillery, infantry. The
// first two take slots 2 and 3, the artillery takes 1, and the last waits for the second pass,
// which gives it slot 4 if kMaxSlots allows.
CUnitBrig::SlotMap CUnitBrig::AssignSlots(const FormationDef& formation) const {
    SlotMap slots;
    std::vector<int> used;
    const int figures = std::clamp<int>(m_figureCount, 0, kMaxSlots);
    for (int i = 0; i < figures; ++i) {
        slots[i] = i;
        used.push_back(i);
    }
    const int units = static_cast<int>(m_subordinates.size() + m_artillery.size());
    std::vector<int> waiting;
    for (int k = 0; k < units; ++k) {
        const int index = figures + k;
        const int s = FirstFreeSlot(formation, used, SlotUnit(index)->BranchType(), true,
                                    formation.slotCount);
        if (s < 0) {
            waiting.push_back(index);
            continue;
        }
        slots[s] = index;
        used.push_back(s);
    }
    // Runs only after every unit has had its first try, so a unit without a matching slot cannot
    // take a reserved one from a later unit of the right type. This pass ignores reservations and
    // goes past the formation's own slots.
    for (int index : waiting) {
        const int type = SlotUnit(index)->BranchType();
        const int s = FirstFreeSlot(formation, used, type, false, kMaxSlots);
        if (s < 0) {
            Log("Formation %s cannot support additional unit type:%d", formation.name.c_str(),
                type);
            // The unit stays out of the map, so the layout gives it neither a position nor an
            // order.
            continue;
        }
        slots[s] = index;
        used.push_back(s);
    }
    return slots;
}

// The anchor's position and reach must already be in the arrays, hence the ascending walk in the
// callers. The unit may be null: the slot then keeps zero reach but still gets a position for
// later slots to stand off.
void CUnitBrig::SlotPose(std::vector<FixedBox>& extents, std::vector<FixedVec2>& positions,
                         const FormationDef& formation, int n, const FixedPose& pose, CUnit* unit) {
    const auto slot = static_cast<size_t>(n);
    const auto anchor = static_cast<size_t>(formation.AnchorSlot(n));
    const FixedPose at{positions[anchor], pose.facing};
    const int slotFormation = formation.SlotFormation(n);
    if (unit && (formation.depthAddsExtent || formation.sideAddsExtent) && slotFormation >= 0)
        extents[slot] = UnitReach(*unit, slotFormation);
    FixedPos depthExtra, sideExtra;
    switch (formation.SlotDirection(n)) {
    case 'A':
        // The gap is the sum of the two sides that face each other: here the unit's back and the
        // anchor's front. For a slot to the right, a unit reaching 20 left beside an anchor
        // reaching 30 right gives 50 extra.
        depthExtra = extents[slot][kBack] + extents[anchor][kFront];
        break;
    case 'B':
        depthExtra = extents[slot][kFront] + extents[anchor][kBack];
        break;
    case 'L':
        sideExtra = extents[slot][kRight] + extents[anchor][kLeft];
        break;
    case 'R':
        sideExtra = extents[slot][kLeft] + extents[anchor][kRight];
        break;
    default:
        // Any other direction leaves the slot's position as it was.
        return;
    }
    positions[slot] = formation.SlotPosition(n, at, sideExtra, depthExtra, GetMapExtent());
}

// A negative id measures the current formation, or the effective one if none is set; other ids are
// looked up in the drill table. The reaches come back both in out and as the result, and are all
// zero when no formation is found. UnitReach calls this again for subordinate headquarters.
FixedBox CUnitBrig::FormationExtent(FixedBox& out, int formationId) {
    const FormationDef* formation = formationId < 0
                                        ? (m_formation ? m_formation : EffectiveFormation())
                                        : App.drills->ById(formationId);
    out = FixedBox{};
    if (!formation)
        return out;
    const FixedPos centre = FixedPos::FromInt(GetMapExtent() / 2);
    // Facing along positive y makes left the smaller x and front the larger y, so the box can be
    // read off without rotating anything.
    const FixedPose pose{{centre, centre}, FixedVec2::FromInts(0, 1)};
    // Starting at the centre keeps every reach at zero or more. A unit at x 460 reaching 20 left,
    // with the centre at 500, moves the left edge to 440 and so gives a left reach of 60.
    FixedBox box{centre, centre, centre, centre};
    const SlotMap slots = AssignSlots(*formation);
    Layout layout;
    PlaceFigureSlots(layout, *formation, m_figureCount, pose);
    const int figures = std::max<int>(m_figureCount, 0);
    const int units = UnitsInMap(slots, figures);
    for (int v = figures, passed = 0; v < kMaxSlots && passed < units; ++v) {
        const auto at = slots.find(v);
        CUnit* unit = at == slots.end() ? nullptr : SlotUnit(at->second);
        // Only slots holding a unit count towards the stop, but the empty ones passed on the way
        // are still positioned.
        passed += unit ? 1 : 0;
        SlotPose(layout.extents, layout.positions, *formation, v, pose, unit);
        const FixedVec2 p = layout.positions[static_cast<size_t>(v)];
        const FixedBox& reach = layout.extents[static_cast<size_t>(v)];
        box = {std::min(box[kLeft], p.x - reach[kLeft]), std::max(box[kFront], p.y + reach[kFront]),
               std::max(box[kRight], p.x + reach[kRight]),
               std::min(box[kBack], p.y - reach[kBack])};
    }
    out = {centre - box[kLeft], box[kFront] - centre, box[kRight] - centre, centre - box[kBack]};
    return out;
}

bool CUnitBrig::OrdersGoByCourier() const {
    return OobKey::Level(m_key) <= CourierLevel();
}

// Clears the units of the four lists and, through nested headquarters, everything below them. It
// does not clear this headquarters itself. The recursion also runs without a hex map, where it
// changes nothing.
void CUnitBrig::ReleaseCommandTiles() {
    for (const auto* list : {&m_subordinates, &m_artillery, &m_supportUnits, &m_detachedUnits}) {
        for (CUnit* unit : *list) {
            if (TheHex)
                TheHex->ClearUnit(unit->m_id, unit->m_tiles);
            if (auto* hq = dynamic_cast<CUnitBrig*>(unit))
                hq->ReleaseCommandTiles();
        }
    }
}

// Does nothing unless key levels 1 and 2 are both set and a formation is found. All positions are
// worked out before the first order goes out, so units that already act on their orders cannot
// affect the layout.
void CUnitBrig::OrderFormationSlots(const GameCommand& command) {
    const FormationDef* formation = m_formation ? m_formation : EffectiveFormation();
    if (!m_key.levels[1] || !m_key.levels[2] || !formation)
        return;
    const bool byCourier = OrdersGoByCourier();
    const SlotMap slots = AssignSlots(*formation);
    const FixedPose pose = Destination();
    Layout layout;
    PlaceFigureSlots(layout, *formation, m_figureCount, pose);
    ReleaseCommandTiles();
    const int figures = std::max<int>(m_figureCount, 0);
    std::vector<std::pair<int, CUnit*>> placed;
    for (int v = figures;
         v < kMaxSlots && placed.size() < static_cast<size_t>(UnitsInMap(slots, figures)); ++v) {
        const auto at = slots.find(v);
        CUnit* unit = at == slots.end() ? nullptr : SlotUnit(at->second);
        SlotPose(layout.extents, layout.positions, *formation, v, pose, unit);
        if (unit)
            placed.emplace_back(v, unit);
    }
    for (const auto& [v, unit] : placed) {
        GameCommand move = SlotOrder(command, CmdMovePath, *unit);
        move.point = layout.positions[static_cast<size_t>(v)];
        FixedVec2 facing = pose.facing;
        const int turn = formation->slots[static_cast<size_t>(formation->Wrap(v))].angle;
        // Only a positive slot angle turns the unit, to the right of the formation's facing;
        // otherwise it faces the way the formation does.
        if (turn > 0)
            FixedVec2::RotateDeg(facing, FixedPos::FromInt(turn), false);
        move.point2 = facing;
        // Only selected bits of the causing command pass down. For command flags 0x45 the move
        // gets 0x6 and the formation order below gets 0xC5.
        move.flags = 0x2 | (command.flags & 0x4);
        // Units that belong to a player or have m_takeCommand set are never ordered directly. They
        // get something only when orders go by courier; otherwise they are left as they are.
        const bool ownOrTaken = unit->m_takeCommand || IsPlayersUnit(*unit);
        const bool atOnce = !ownOrTaken && !byCourier;
        if (atOnce)
            unit->ExecuteCommand(move);
        const int slotFormation = formation->SlotFormation(v);
        if (slotFormation >= 0) {
            GameCommand form = SlotOrder(command, CmdForm, *unit);
            form.arg = slotFormation;
            form.flags = 0x81 | (command.flags & 0x44);
            if (atOnce) {
                unit->ExecuteCommand(form);
            } else if (byCourier) {
                // Both orders travel in one dispatch, so the formation cannot arrive without the
                // move it belongs to.
                const GameCommand both[2] = {move, form};
                SendOrders(2, unit, 2, both, false, {});
            }
        } else if (!ownOrTaken || byCourier) {
            SendOrders(3, unit, 1, &move, false, {});
        }
    }
}

// Unlike OrderFormationSlots, this sends no orders: it sets formation, destination and sprite
// state directly, level by level down the command. Units in m_detachedUnits are not touched.
void CUnitBrig::PlaceFormationNow() {
    const FormationDef* formation = m_formation ? m_formation : EffectiveFormation();
    if (!m_key.levels[1] || !m_key.levels[2] || !formation)
        return;
    const SlotMap slots = AssignSlots(*formation);
    const FixedPose pose = Destination();
    // Slots are laid out along the destination's facing, but the units themselves face the way the
    // first figure does, if there is one.
    const FixedVec2 facing = m_men.empty() ? pose.facing : m_men[0].pose.facing;
    Layout layout;
    PlaceFigureSlots(layout, *formation, m_figureCount, pose);
    const int figures = std::max<int>(m_figureCount, 0);
    const int units = UnitsInMap(slots, figures);
    for (int v = figures, passed = 0; v < kMaxSlots && passed < units; ++v) {
        const auto at = slots.find(v);
        CUnit* unit = at == slots.end() ? nullptr : SlotUnit(at->second);
        SlotPose(layout.extents, layout.positions, *formation, v, pose, unit);
        if (!unit)
            continue;
        ++passed;
        const int slotFormation = formation->SlotFormation(v);
        if (slotFormation >= 0) {
            // Set before the recursive call below, because a nested headquarters lays out its
            // units by its own m_formation. An id the drill table does not know leaves the old
            // formation in place.
            if (const FormationDef* own = App.drills->ById(slotFormation))
                unit->m_formation = own;
        }
        // Must come before the nested PlaceFormationNow, which takes its starting pose from the
        // unit's Destination().
        unit->PlaceDestination({layout.positions[static_cast<size_t>(v)], facing});
        unit->ChangeSpriteState(1);
        if (auto* hq = dynamic_cast<CUnitBrig*>(unit))
            hq->PlaceFormationNow();
    }
    const FixedPos behind = FixedPos::FromRaw(kWagonYardsBehind * UnitsPerYard.raw);
    for (CUnit* unit : m_supportUnits) {
        // Other support units, such as couriers, stay where they are; the ammunition units all get
        // the same point behind the headquarters.
        if (unit->BranchType() != kBranchAmmunition)
            continue;
        unit->PlaceDestination({FixedPose::PointBehind(pose, behind), pose.facing});
        unit->ChangeSpriteState(1);
    }
}
