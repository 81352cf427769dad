// A facade for the lobby fuzz targets: variables kept in memory, nothing
// shown or run.
#pragma once
#include "game/net/MpScreenFacade.h"

#include <map>
#include <string>

// Both maps are public, so a fuzz target can clear them before an input and inspect them
// afterwards.
struct LobbyFuzzScreens : MpScreenFacade {
    std::map<std::string, std::string> variables;
    std::map<std::string, int32_t> numbers;

    void SetWidgetValue(const std::string&, const std::string&) override {}
    void AddWidgetItem(const std::string&, const std::string&, const std::string&) override {}
    void ClearWidgetItems(const std::string&) override {}
    void RemoveWidgetItem(const std::string&, const std::string&) override {}
    // Clearing the name keeps a caller from reading text left there by an earlier call.
    void GetOfficerName(const std::string&, std::string& name) override { name.clear(); }
    int32_t NextOfficer(int32_t, std::string&) override { return -1; }
    void ShowMessage(const std::string&) override {}
    void AddMessage(const std::string&) override {}
    // operator[] adds an empty entry for an unknown name, so even a read shows up when a target
    // walks the map.
    std::string GetVariable(const std::string& name) override { return variables[name]; }
    // A number that was not set before reads as 0, by the same insertion.
    int32_t GetNumber(const std::string& name) override { return numbers[name]; }
    void SetVariableLocal(const std::string& name, const std::string& value) override {
        variables[name] = value;
    }
    void SetNumberLocal(const std::string& name, int32_t value) override { numbers[name] = value; }
    // Writes to the same map as SetVariableLocal, so a check sees the value whichever of the two
    // setters the lobby used.
    void SetVariable(const std::string& name, const std::string& value) override {
        variables[name] = value;
    }
    void QueueCommand(const std::string&) override {}
    void RunCommandNow(const std::string&) override {}
    void OpenDefinedScreen(const std::string&) override {}
};
