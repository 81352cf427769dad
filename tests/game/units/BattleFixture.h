// A small battle built in code for the unit tests: the demo rule tables with
// their figure sprites (without pictures), a flat 8 x 8 grid of 1000-unit
// grass cells (brush 1 is a fort), the two side flags, a stub AI plug-in that
// counts its calls, and units made from order-of-battle rows through the
// scenario loader, or written as the scenario folder "Fixture" (a master
// order of battle and a scenario.csv over it) and built with the chain of
// command.
#pragma once

#include "game/app/shared/FrameServices.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapRuleTables.h"
#include "game/map/MapTypes.h"
#include "game/map/SpriteTables.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitServices.h"
#include "tests/game/units/RulesFixture.h"
#include "tests/support/DemoUnitSprites.h"

#include <filesystem>
#include <string>
#include <vector>

namespace unittest {

// Loading texts reach the loading screen; nothing else is drawn.
struct QuietLoading : FrameServices {
    void DrawLoadingFrame(float, int32_t, int32_t, const std::string&) override {}
};

// The stub plug-in's answer and its calls.
struct StubPlugIn {
    static inline int32_t result = 1;
    static inline std::vector<int16_t> calls;
    static int32_t Decide(int32_t, VuxUnit* unit) {
        calls.push_back(reinterpret_cast<CUnit*>(unit)->m_id);
        return result;
    }
};

// One order-of-battle row: key, parent, ID, class, weapon, rounds, position,
// flag, formation, men and the ten attribute levels (Ability ... Firearm).
struct OobRow {
    std::string key = "1,1,1,1,1,1";
    std::string parent;
    std::string id = "UNIT";
    std::string unitClass = "LINEINF";
    std::string weapon = "Smoothbore";
    int rounds = 40;
    std::string facing = "0,1";
    std::string position = "2000,2000";
    std::string flag = "FLAG_SIDE1";
    std::string formation = "Line";
    int men = 500;
    std::string levels = "3,3,3,3,2,5,5,8,3,3";

    // The row of the master order of battle; the first name is the ID.
    std::string MasterText() const {
        return "u," + id + "," + id + ",n2," + key + "," + unitClass + ",(1-2)," + weapon + "," +
               std::to_string(rounds) + "," + flag + ",," + formation + "," + std::to_string(men) +
               "," + levels;
    }
    // The row of scenario.csv over the master row: the scenario's own fields,
    // with fatigue and morale (the seventh and eighth levels).
    std::string ScenarioText() const {
        std::vector<std::string> level(1);
        for (char c : levels) {
            if (c == ',')
                level.emplace_back();
            else
                level.back() += c;
        }
        level.resize(8);
        return "s," + id + "," + key + "," + parent + "," + std::to_string(rounds) + "," + facing +
               "," + position + "," + formation + "," + std::to_string(men) + "," + level[6] + "," +
               level[7];
    }
    std::string Text() const {
        return key + "," + parent + "," + id + ",n1,n2," + unitClass + ",(1-2)," + weapon + "," +
               std::to_string(rounds) + "," + facing + "," + position + "," + flag + ",," +
               formation + "," + std::to_string(men) + "," + levels;
    }
};

class BattleFixture : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        InstallFrameServices(&loading);
        const std::filesystem::path demo = VUX_FIXTURES_DIR "/../../content/Base/Logistics";
        for (const auto& entry : std::filesystem::directory_iterator(demo))
            dir.Write("Game/Base/Logistics/" + entry.path().filename().string(),
                      FileText(entry.path().string()));
        ScanContentSources(false, true);
        RegisterDemoUnitSprites();
        for (OptionRow& row : OptionsTable)
            row.value = row.defaultValue;
        LoadDrills(*App.drills);
        LoadUnitAttributes(*App.unitAttributes);
        LoadStateTables(*App.stateTables);
        ReloadUnitRuleTables();
        LoadArtyTables();
        LoadArsenal();
        for (auto& [name, type] : UnitRules.unitTypes->types)
            type->aiFunc = &StubPlugIn::Decide;
        StubPlugIn::result = 1;
        StubPlugIn::calls.clear();
        MakeFlatMap();
        AddFlag("FLAG_SIDE1");
        AddFlag("FLAG_SIDE2");
        ResetUnitServices();
        TheUnitList.Clear();
        UnitsPerYard = FixedPos::FromInt(2);
    }
    void TearDown() override {
        TheUnitList.Clear();
        ResetUnitServices();
        ScenarioRowSource = [] { return std::vector<std::string>{}; };
        CurrentScenarioName.clear();
        FreeGraphics();
        TheMap = BattleMap{};
        FortLines.clear();
        GridWidth = 0;
        GridCellSize = FixedPos{};
        IsCampaignMap = 0;
        for (OptionRow& row : OptionsTable)
            row.value = 0;
        InstallFrameServices(nullptr);
        FreeUnitRuleTables();
        RulesTest::TearDown();
    }
    static void AddFlag(const std::string& key) {
        auto sprite = std::make_unique<GfxSprite>();
        sprite->key = key;
        sprite->flags = kSpriteLoaded;
        sprite->variants = 16;
        sprite->value = 30;
        SpriteTable[key] = std::move(sprite);
    }
    static void MakeFlatMap() {
        GridWidth = 8;
        GridCellSize = FixedPos::FromInt(1000);
        TheMap.cells.assign(64, MapCell{});
        TheMap.brushes.clear();
        TheMap.brushes.push_back(std::make_unique<MapBrush>());
        TheMap.brushes.back()->name = "Grass";
        TheMap.brushes.push_back(std::make_unique<MapBrush>());
        TheMap.brushes.back()->id = 1;
        TheMap.brushes.back()->flags = kBrushFort;
    }
    // Cell (x, y) holds map x from 1000 x to 1000 x + 999.
    static void SetBrush(int x, int y, uint8_t brush) {
        TheMap.cells[static_cast<size_t>(x * GridWidth + y)].brush = brush;
    }
    // Makes the units of the rows; the first unit made, or null.
    static CUnit* Build(const std::vector<std::string>& rows) {
        const size_t before = TheUnitList.roster.size();
        ScenarioRowSource = [rows] { return rows; };
        BuildScenarioUnits();
        return TheUnitList.GetUnit(static_cast<int32_t>(before));
    }
    static CUnit* Unit(int id) { return TheUnitList.GetUnit(id); }
    // Writes the rows as the scenario folder "Fixture" over the master order
    // of battle "fixture.csv" and makes it the current scenario.
    void WriteScenario(const std::vector<OobRow>& rows) {
        std::string master =
            "label,ID,NAME1,NAME2,ARMY,CORPS,DIV,BGDE,REG,CMP,CLASS,PICT,WEAP,AMMO,FLAGS,FLAG2,"
            "Formation,Head Count,Ability,Command,Control,Leadership,Style,Experience,Fatigue,"
            "Morale,Close,Open\n";
        std::string scenario = "label,ID,ARMY,CORPS,DIV,BGDE,REG,CMP,LINK,AMMO,dir x,dir z,loc x,"
                               "loc z,Formation,Head Count,Fatigue,Morale\nMASTER,fixture.csv\n";
        for (const OobRow& row : rows) {
            master += row.MasterText() + "\n";
            scenario += row.ScenarioText() + "\n";
        }
        dir.Write("Game/Base/OOBs/fixture.csv", master);
        dir.Write("Game/Base/Scenarios/Fixture/scenario.csv", scenario);
        ScanContentSources(false, true);
        CurrentScenarioName = "Fixture";
        ScenarioRowSource = ReadScenarioRows;
    }
    // The battle of the rows, built from the scenario folder with the chain
    // of command.
    void BuildChain(const std::vector<OobRow>& rows) {
        WriteScenario(rows);
        App.quietLoading = true;
        TheUnitList.BuildChainOfCommand();
    }
    // A little battle: side 1 with a brigade of two regiments, side 2 with one
    // regiment, the regiments 200 units apart.
    // The small battle, with any further rows after its own.
    void BuildSmallBattle(const std::vector<OobRow>& extra = {}) {
        OobRow side{
            "1,0,0,0,0,0",        "", "S1", "SIDEHQ", "", 0, "0,1", "1000,1000", "FLAG_SIDE1",
            "Headquarters Staff", 10};
        OobRow brigade = side;
        brigade.key = "1,1,1,1,1,0";
        brigade.id = "B1";
        brigade.unitClass = "BRIGADEHQ";
        OobRow first;
        first.key = "1,1,1,1,1,1";
        first.id = "R1";
        OobRow second = first;
        second.key = "1,1,1,1,1,2";
        second.id = "R2";
        second.position = "2200,2000";
        OobRow enemy = first;
        enemy.key = "2,1,1,1,1,1";
        enemy.id = "E1";
        enemy.flag = "FLAG_SIDE2";
        enemy.position = "2000,2400";
        enemy.facing = "0,-1";
        std::vector<OobRow> rows{side, brigade, first, second, enemy};
        rows.insert(rows.end(), extra.begin(), extra.end());
        BuildChain(rows);
    }

    QuietLoading loading;
};

} // namespace unittest
