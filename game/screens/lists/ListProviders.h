// The list providers: the rows every list-like widget of both interface
// systems shows, named by a list token ("&listsavedgames", "&treeseloff"...)
// and built on demand by VariableStore::BuildList from the battle, the
// files of the user and content folders, the settings and the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VariableStore;

// One build: its inputs and the two parallel vectors it fills.
struct ListRequest {
    VariableStore& store;
    const std::vector<std::string>& params;
    int32_t unitId;
    std::vector<std::string>& texts;
    std::vector<std::string>& values;
    // The token matched, in lower case.
    const char* token = "";

    void Add(std::string text, std::string value) {
        texts.push_back(std::move(text));
        values.push_back(std::move(value));
    }
    // Values "%u" numbered from 0 for texts filled alone.
    void NumberValues();
};

// The check flags of a check list: for "&listallmods" (any case) 1 for each
// installed mod that is active, else 0, in the list's order; empty for any
// other list.
void FillModCheckList(std::vector<int>& flags, const std::string& listName);

// The random picks of the map, order-of-battle and officer lists draw from a
// generator of the interface's own, so that building a list never changes
// the simulation's draws. Seeded once at start-up; tests seed it again.
void SeedListPicks(uint32_t seed);
// A row index in [0, count - 1]; -1 when count is 0.
int32_t PickListRow(size_t count);
// Sets the variable (memory only) to the value of a random row, "" for none.
void SetRandomPick(VariableStore& store, const char* name, const std::vector<std::string>& values);
