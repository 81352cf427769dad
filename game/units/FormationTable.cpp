/*
 * Answers questions about formations once the drill tables are loaded: which formation a name or
 * id means, which slot is free and where a slot stands. LoadDrills reads the copies of the table
 * and then resolves the names. A slot's position is worked out from the pose of its anchor slot,
 * by direction and distance, so anchors have to be placed before the slots that hang on them.
 * Extent does this for a whole formation to measure it.
 */
#include "game/units/FormationTable.h"

#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>

namespace {

FixedPos ClampCoordinate(FixedPos v, int32_t mapExtent) {
    // A negative map extent is raised to 0 because std::clamp needs a lower bound that is not
    // above the upper one.
    return std::clamp(v, FixedPos{}, FixedPos::FromInt(std::max(mapExtent, 0)));
}

} // namespace

int FormationDef::Wrap(int n) const {
    if (n < 0 || slotCount <= 1)
        return 0;
    // Numbers past the end go round the slots after the leader, so slot 0 is not given out again.
    // With 5 slots, 5 becomes 1, 8 becomes 4 and 9 becomes 1.
    if (n >= slotCount)
        n = (n - 1) % (slotCount - 1) + 1;
    return n;
}

int FormationDef::SlotFormation(int n) const {
    const uint8_t sub = slots[Index(n)].subFormation;
    return sub ? sub - 1 : defaultSubFormation;
}

FixedPos FormationDef::DepthOffset(int n) const {
    const FormationSlot& slot = slots[Index(n)];
    if (slot.depthOffset > FixedPos{})
        return slot.depthOffset;
    // Without an offset of its own, a slot three steps from its anchor at a spacing of 2 yards
    // stands 6 yards away.
    return FixedPos::MulInt(depthSpacing, slot.stepCount);
}

FixedPos FormationDef::SideOffset(int n) const {
    const FormationSlot& slot = slots[Index(n)];
    if (slot.sideOffset > FixedPos{})
        return slot.sideOffset;
    return FixedPos::MulInt(sideSpacing, slot.stepCount);
}

FixedVec2 FormationDef::SlotPosition(int n, const FixedPose& anchor, FixedPos sideExtra,
                                     FixedPos depthExtra, int32_t mapExtent) const {
    // The extra distance makes room for a sub-formation, so a slot without one ignores it even
    // when the spacing asks for it.
    const bool holdsUnit = SlotFormation(n) >= 0;
    FixedVec2 point;
    switch (SlotDirection(n)) {
    case 'A':
    case 'B': {
        FixedPos d = DepthOffset(n);
        if (depthAddsExtent && holdsUnit)
            d += depthExtra;
        point = SlotDirection(n) == 'A' ? FixedPose::PointAhead(anchor, d)
                                        : FixedPose::PointBehind(anchor, d);
        break;
    }
    case 'L':
    case 'R': {
        FixedPos d = SideOffset(n);
        if (sideAddsExtent && holdsUnit)
            d += sideExtra;
        point = SlotDirection(n) == 'L' ? FixedPose::PointLeft(anchor, d)
                                        : FixedPose::PointRight(anchor, d);
        break;
    }
    default:
        break;
    }
    return {ClampCoordinate(point.x, mapExtent), ClampCoordinate(point.y, mapExtent)};
}

// Takes the lowest slot not in `used`. The slot's unit type counts only when `reserve` is set;
// otherwise a reserved slot is given to any unit. The result is -1 when nothing fits.
int FormationDef::FreeSlot(const std::vector<int>& used, int unitType, bool reserve) const {
    for (int s = 0; s < slotCount; ++s) {
        if (std::find(used.begin(), used.end(), s) != used.end())
            continue;
        const uint8_t only = slots[static_cast<size_t>(s)].unitTypeOnly;
        if (!reserve || only == 0 || only == unitType)
            return s;
    }
    Log("Formation %s cannot support additional unit type:%d", name.c_str(), unitType);
    return -1;
}

void FormationTable::Clear() {
    formations.clear();
    ids.clear();
}

int FormationTable::IdByName(const std::string& name) const {
    std::string key = TrimText(name);
    // An empty name is a normal "none" and is not logged, unlike an unknown one.
    if (key.empty())
        return -1;
    const auto found = ids.find(StrToUpper(key));
    if (found == ids.end()) {
        Log("Formation not found: %s", name.c_str());
        return -1;
    }
    return found->second;
}

const FormationDef* FormationTable::ById(int id) const {
    if (id < 0 || id >= static_cast<int>(formations.size())) {
        Log("BAD FORMATION ID: %d\n", id);
        return nullptr;
    }
    // The pointer leads into the vector, so it must not be kept across Clear or another
    // ReadDrills.
    return &formations[static_cast<size_t>(id)];
}

bool FormationTable::NameById(int id, std::string& out) const {
    if (id < 0 || id >= static_cast<int>(formations.size())) {
        out = "Form_Not_Found";
        return false;
    }
    out = formations[static_cast<size_t>(id)].name;
    return true;
}

const FormationDef* FormationTable::Largest() const {
    const FormationDef* largest = nullptr;
    for (const FormationDef& def : formations) {
        // On a tie the formation read first stays; an empty table gives null.
        if (!largest || def.slotCount > largest->slotCount)
            largest = &def;
    }
    return largest;
}

FormationBox FormationTable::Extent(int count, int id, int32_t mapExtent) const {
    const FormationDef* def = ById(id);
    if (!def)
        return {};
    const FixedPos centre = FixedPos::FromInt(std::max(mapExtent, 0) / 2);
    const FixedVec2 facing = FixedVec2::FromInts(1, 0);
    std::array<FixedVec2, kMaxSlots> placed{};
    // The leader stands at the map's centre. Since SlotPosition keeps points on the map, no side
    // of the box can reach beyond the map's edge.
    placed[0] = {centre, centre};
    FixedVec2 low = placed[0];
    FixedVec2 high = placed[0];
    // Slots past the slot count wrap onto slots already placed.
    const int last = std::min(count, def->slotCount);
    // Going upward is enough, because FindAnchor only accepts lower-numbered anchors and their
    // places are therefore already known.
    for (int s = 1; s < last; ++s) {
        const FixedPose anchor{placed[static_cast<size_t>(def->AnchorSlot(s))], facing};
        const FixedVec2 p = def->SlotPosition(s, anchor, FixedPos{}, FixedPos{}, mapExtent);
        placed[static_cast<size_t>(s)] = p;
        FixedVec2::LowerX(low, p.x);
        FixedVec2::LowerY(low, p.y);
        FixedVec2::RaiseX(high, p.x);
        FixedVec2::RaiseY(high, p.y);
    }
    const float c = FixedPos::ToFloat(centre);
    const auto span = [](float a, float b) { return FixedPos::FromFloat(a - b); };
    return {span(c, FixedPos::ToFloat(low.x)), span(FixedPos::ToFloat(high.y), c),
            span(FixedPos::ToFloat(high.x), c), span(c, FixedPos::ToFloat(low.y))};
}

void LoadDrills(FormationTable& table) {
    ForEachRuleCopy("drills.csv", [&](CWFile& file) { table.ReadDrills(file); });
    // Names are resolved after every copy is read, since a formation may name one that comes
    // later.
    table.ResolveNames();
}
