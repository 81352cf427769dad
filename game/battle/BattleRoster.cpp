/*
 * Presents the live unit list to code that knows only the roster interface. A lookup by id or army
 * index finds a CUnit and passes it to ViewOf, which returns a cached view. The view stores a
 * pointer to the unit and reads it on each call, so the units and the list must outlive their
 * views.
 */
#include "game/battle/BattleRoster.h"

#include "game/app/shared/MapSettings.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

int16_t BattleRosterUnit::Id() const {
    return static_cast<int16_t>(unit_->m_id);
}

int16_t BattleRosterUnit::SuperiorId() const {
    return static_cast<int16_t>(unit_->m_superior ? unit_->m_superior->m_id : -1);
}

OobKey BattleRosterUnit::Key() const {
    return unit_->m_key;
}

float BattleRosterUnit::Points() const {
    return unit_->m_points;
}

FixedPose BattleRosterUnit::Destination() const {
    return unit_->Destination();
}

FixedPose BattleRosterUnit::OwnDestination() const {
    return unit_->OwnDestination();
}

FixedPose BattleRosterUnit::Location() const {
    // A unit with figures stands where its first figure does; with none left, its own location is
    // used with a default facing.
    return unit_->m_men.empty() ? FixedPose{unit_->Location(), {}} : unit_->m_men[0].pose;
}

// The current formation laid out around an anchor facing +y: the distances
// from the anchor to its sides, front and rear.
FormationExtent BattleRosterUnit::FormationPosition() const {
    // Each result is one edge's offset from the anchor. With the anchor at A, a box of {A-30,
    // A-10, A+30, A+5} gives {30, 5, 30, 10}.
    FixedBox box{};
    unit_->FormationExtent(box, -1);
    const FixedPos anchor = FixedPos::FromInt(MapSize / 2);
    return {anchor - box[0], box[3] - anchor, box[2] - anchor, anchor - box[1]};
}

bool BattleRosterUnit::IsCommander() const {
    return unit_->IsCommander();
}

bool BattleRosterUnit::IsEliminated() const {
    return (unit_->m_unitFlags & kUnitEliminated) != 0;
}

int32_t BattleRoster::Size() const {
    return static_cast<int32_t>(list_.roster.size());
}

RosterUnit* BattleRoster::UnitAt(int32_t id) const {
    return ViewOf(list_.GetUnit(id));
}

bool BattleRoster::NameIndex(const std::string& upperName, int32_t& index) const {
    const auto found = list_.unitIdsByName.find(upperName);
    if (found == list_.unitIdsByName.end())
        return false;
    // Set only on a hit; after a miss the caller's value is untouched.
    index = found->second;
    return true;
}

int32_t BattleRoster::ArmyCount() const {
    return static_cast<int32_t>(list_.topCommanders.size());
}

RosterUnit* BattleRoster::ArmyAt(int32_t index) const {
    if (index < 0 || index >= ArmyCount())
        return nullptr;
    return ViewOf(list_.topCommanders[static_cast<size_t>(index)]);
}

RosterUnit* BattleRoster::ViewOf(CUnit* unit) const {
    if (!unit || unit->m_id < 0)
        return nullptr;
    const auto slot = static_cast<size_t>(unit->m_id);
    // Slots are indexed by unit id. Growing the vector moves just the owning pointers, so views
    // handed out earlier stay valid.
    if (views_.size() <= slot)
        views_.resize(slot + 1);
    if (!views_[slot])
        views_[slot] = std::make_unique<BattleRosterUnit>(*unit);
    else
        views_[slot]->Rebind(*unit);
    return views_[slot].get();
}
