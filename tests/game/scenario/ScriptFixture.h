// A game folder with a scenario "Test" whose battlescript.csv the test
// writes, named units in the roster, two map locations ("OBJ1", "OBJ2") and
// the command queue as the place where fired commands show.
#pragma once
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandServices.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "tests/game/units/RulesFixture.h"

#include <memory>
#include <string>
#include <vector>

class ScriptLocations : public CommandServices {
public:
    int32_t FindMapLocation(const std::string& name) override {
        for (int32_t i = 0; i < static_cast<int32_t>(names.size()); ++i) {
            if (EqualsNoCase(name, names[static_cast<size_t>(i)].c_str()))
                return i;
        }
        return -1;
    }
    std::vector<std::string> names{"obj1", "obj2"};
};

class ScriptTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        previousServices = InstallCommandServices(&locations);
        TheBattleScript.Clear();
        TheUnitList.Clear();
        ResetUnitServices();
        App.quietLoading = true;
        for (const char* name : {"NORTH_DIV", "NORTH_BDE1", "NORTH_CAVBDE", "SOUTH_DIV"})
            AddUnit(name);
    }
    void TearDown() override {
        TheBattleScript.Clear();
        TheUnitList.Clear();
        InstallMpCommandSink({});
        MpSession = nullptr;
        InstallCommandServices(previousServices);
        CurrentScenarioName.clear();
        RulesTest::TearDown();
    }
    static int32_t AddUnit(const std::string& name) {
        const int32_t id = TheUnitList.AddUnit(std::make_unique<CUnit>());
        TheUnitList.NameUnit(name, id);
        return id;
    }
    static int32_t UnitId(const std::string& name) {
        int32_t id = -1;
        TheUnitList.FindUnitByName(name, &id);
        return id;
    }
    static CUnit& Unit(const std::string& name) { return *TheUnitList.GetUnit(UnitId(name)); }
    // Writes the script (a header line is put in front) and loads it.
    void Load(const std::string& rows, const std::string& scenario = "Test") {
        dir.Write("Game/Base/Scenarios/Test/battlescript.csv",
                  "Event,ToID,Command,FromID,X Coord,Z Coord,timevar\n" + rows);
        ScanContentSources(false, true);
        CurrentScenarioName = scenario;
        LoadBattleScript();
    }
    // The first texts of the queued commands, in queue order; the queue is
    // emptied.
    std::vector<std::string> Fired() {
        std::vector<std::string> texts;
        for (const auto& record : App.commandQueue.Records())
            texts.push_back(CommandTextOf(record->text));
        App.commandQueue = CommandQueue{};
        return texts;
    }
    // Sets the game time and runs the due events.
    std::vector<std::string> RunAt(int32_t time) {
        CurrentGameTime = time;
        TheBattleScript.RunDueEvents();
        return Fired();
    }
    static GameCommand Command(const std::string& text) {
        GameCommand command = FreshGameCommand();
        ParseCommand(command, text, -1, -1);
        return command;
    }

    ScriptLocations locations;
    CommandServices* previousServices = nullptr;
};

using Texts = std::vector<std::string>;

inline constexpr int32_t kMinute = 21600;
inline constexpr int32_t kHour = 1296000;
