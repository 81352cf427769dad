// Test doubles for the command code: units with settable poses and extents,
// a roster of them, and command services that record debug lines and answer
// from small tables. Installing the services lasts as long as the object.
#pragma once

#include "game/app/shared/CommandServices.h"
#include "game/app/shared/GameCommand.h"
#include "game/foundation/files/PathText.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct FakeUnit : RosterUnit {
    int16_t id = 0;
    int16_t superiorId = -1;
    OobKey key;
    float points = 0;
    FixedPose destination;
    FixedPose ownDestination;
    FixedPose location;
    FormationExtent extent;
    bool commander = false;
    bool eliminated = false;

    int16_t Id() const override { return id; }
    int16_t SuperiorId() const override { return superiorId; }
    OobKey Key() const override { return key; }
    float Points() const override { return points; }
    FixedPose Destination() const override { return destination; }
    FixedPose OwnDestination() const override { return ownDestination; }
    FixedPose Location() const override { return location; }
    FormationExtent FormationPosition() const override { return extent; }
    bool IsCommander() const override { return commander; }
    bool IsEliminated() const override { return eliminated; }
};

struct FakeRoster : UnitRoster {
    std::vector<std::unique_ptr<FakeUnit>> units;
    std::map<std::string, int32_t> names;
    std::vector<int32_t> armies;

    // A new unit with the next id; a non-empty name goes into the name map.
    FakeUnit& Add(const std::string& name = {}) {
        units.push_back(std::make_unique<FakeUnit>());
        FakeUnit& unit = *units.back();
        unit.id = static_cast<int16_t>(units.size() - 1);
        if (!name.empty())
            names[name] = unit.id;
        return unit;
    }

    int32_t Size() const override { return static_cast<int32_t>(units.size()); }
    RosterUnit* UnitAt(int32_t id) const override {
        return id >= 0 && id < Size() ? units[static_cast<size_t>(id)].get() : nullptr;
    }
    bool NameIndex(const std::string& upperName, int32_t& index) const override {
        const auto found = names.find(upperName);
        if (found == names.end())
            return false;
        index = found->second;
        return true;
    }
    int32_t ArmyCount() const override { return static_cast<int32_t>(armies.size()); }
    RosterUnit* ArmyAt(int32_t index) const override {
        return UnitAt(armies[static_cast<size_t>(index)]);
    }
};

struct FakeServices : CommandServices {
    FakeRoster* roster = nullptr;
    std::map<std::string, int32_t> formations; // upper-case names
    bool formationsLoaded = true;
    std::map<std::string, int32_t> mapLocations;
    std::vector<FixedVec2> objectives;
    std::vector<std::string> debugLines;
    CommandServices* previous;

    FakeServices() : previous(InstallCommandServices(this)) {}
    ~FakeServices() override { InstallCommandServices(previous); }

    const UnitRoster* Roster() override { return roster; }
    bool FormationTableLoaded() override { return formationsLoaded; }
    int32_t FormationIdByName(const std::string& name) override {
        const auto found = formations.find(UpperText(name));
        return found == formations.end() ? -1 : found->second;
    }
    int32_t FindMapLocation(const std::string& name) override {
        const auto found = mapLocations.find(name);
        return found == mapLocations.end() ? -1 : found->second;
    }
    int32_t ObjectiveCount() override { return static_cast<int32_t>(objectives.size()); }
    FixedVec2 ObjectivePosition(int32_t index) override {
        return objectives[static_cast<size_t>(index)];
    }
    void AddDebugLine(const std::string& line) override { debugLines.push_back(line); }
};

// The record's fixed-point fields by value: fields of the packed record must
// not be bound to references (the tests read its integers as +command.code).
inline FixedVec2 PointOf(const GameCommand& command) {
    return command.point;
}
inline FixedVec2 Point2Of(const GameCommand& command) {
    return command.point2;
}
inline FixedPos AmountOf(const GameCommand& command) {
    return command.amount;
}
