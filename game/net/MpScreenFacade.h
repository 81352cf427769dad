// What the multiplayer session shows and reads: list widgets, messages, UI
// variables and queued command strings. The default goes to the screen
// manager, the message panel, the variable store and the command queue; tests
// install a recorder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MpScreenFacade {
public:
    virtual ~MpScreenFacade() = default;
    virtual void SetWidgetValue(const std::string& name, const std::string& value);
    virtual void AddWidgetItem(const std::string& name, const std::string& key,
                               const std::string& text);
    virtual void ClearWidgetItems(const std::string& name);
    virtual void RemoveWidgetItem(const std::string& name, const std::string& key);
    virtual void GetOfficerName(const std::string& mapKey, std::string& name);
    // The key of the officer after `index` in "&listallscenofficers" and the
    // next index; below 0 at the end.
    virtual int32_t NextOfficer(int32_t index, std::string& mapKey);
    virtual void ShowMessage(const std::string& text);
    virtual void AddMessage(const std::string& text);
    virtual std::string GetVariable(const std::string& name);
    // The variable's text as the interface's texts show it, computed names
    // included.
    virtual std::string GetShownVariable(const std::string& name);
    virtual int32_t GetNumber(const std::string& name);
    // Sets the variable for this run only; the settings file keeps its value.
    virtual void SetVariableLocal(const std::string& name, const std::string& value);
    virtual void SetNumberLocal(const std::string& name, int32_t value);
    // Sets the variable and writes it through to the settings file.
    virtual void SetVariable(const std::string& name, const std::string& value);
    // Parses the command string and queues the record.
    virtual void QueueCommand(const std::string& text);
    // Parses the command string and runs it at once through the screen
    // manager's interpreter.
    virtual void RunCommandNow(const std::string& text);
    // Opens the screen that the rule define of section "Defines" names.
    virtual void OpenDefinedScreen(const std::string& define);
};

MpScreenFacade& MpScreens();
// Installs the facade (null: the default); returns the previous one.
std::unique_ptr<MpScreenFacade> InstallMpScreens(std::unique_ptr<MpScreenFacade> facade);
