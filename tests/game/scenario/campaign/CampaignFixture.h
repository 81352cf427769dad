// A campaign over the command of CommandFixture: army 0 is the side's army
// commander, army 1 the enemy regiment, the campaign's order of battle the
// fixture's scenario rows, and a campaign map of three towns: "NORTH" where
// army 0 stands, "SOUTH" where the enemy stands and "EAST" far from both.
// Game time runs from 06:00 of day 0; the player is side 1.
#pragma once

#include "game/app/shared/CommandQueue.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/kdtree/KdTree.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "tests/game/battle/CommandFixture.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace unittest {

// Records the screen commands instead of running them.
struct ScreenRecorder : CommandConsumers {
    bool ScreenExecute(const GameCommand& command) override {
        layouts.emplace_back(command.text);
        return true;
    }
    std::vector<std::string> layouts;
};

class CampaignFixture : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        IsCampaignMap = 1;
        CurrentGameTime = 7776000;
        App.playerKey.levels[0] = 1;
        App.commandQueue.SetConsumers(&screens);
        CampaignFolder = dir.path() + "/User/Campaign/";
        std::filesystem::create_directories(CampaignFolder);
        AddTown("NORTH", 4, 1);
        AddTown("SOUTH", 4, 6);
        AddTown("EAST", 7, 3);
        TheUnitList.mapDecor->townIndex->Build();
        campaign = std::make_unique<SbcCampaign>("War");
        campaign->SetOob(std::make_unique<OrderOfBattle>(
            OrderOfBattle::OrderOfBattleFromFile("Scenarios\\", "scenario.csv", "Fixture")));
        for (const char* army : {"SIDE", "E1"})
            campaign->armies.push_back(CampaignArmy{Named(army)->m_id, 0, Named(army)->m_key});
    }
    void TearDown() override {
        campaign.reset();
        CampaignFolder.clear();
        App.commandQueue.SetConsumers(nullptr);
        CommandFixture::TearDown();
    }

    static void AddTown(const std::string& name, int x, int y) {
        MapDecor& decor = *TheUnitList.mapDecor;
        if (!decor.townIndex)
            decor.townIndex = std::make_unique<KdTree>();
        auto town = std::make_unique<CampaignTown>();
        town->name = name;
        town->cellX = x;
        town->cellY = y;
        CellToPos(town->position, {x, y});
        decor.townIndex->points.push_back({x, y, 1});
        decor.towns[{x, y}] = std::move(town);
    }
    static CampaignTown& Town(const std::string& name) {
        return *TheUnitList.mapDecor->FindTown(name);
    }
    // Stands the unit still at the map point.
    static void Place(CUnit& unit, int x, int y) {
        unit.m_men[0].pose.position = {FixedPos::FromInt(x), FixedPos::FromInt(y)};
        unit.m_destination.position = unit.m_men[0].pose.position;
    }
    static void March(CUnit& unit) {
        unit.m_destination.position = {FixedPos::FromInt(100), FixedPos::FromInt(100)};
    }
    // The last message shown; cleared by Forget.
    std::string Message() const { return store.ResolveText("$msgtxt"); }
    void Forget() { store.SetText("$msgtxt", ""); }

    // Every stored field of the record, one per line.
    static std::string Dump(SbcCampaign& c) {
        std::ostringstream out;
        out << c.balanceFlag << ' ' << c.campaignTime << ' ' << c.aiCountdown << ' '
            << c.objectiveKind << ' ' << c.stateFlags << '\n';
        for (size_t i = 0; i < 2; ++i)
            out << c.startStrengths[i] << ' ' << c.holdStartTimes[i] << ' ' << c.holderSides[i]
                << ' ' << c.startTownNames[i] << '\n';
        out << c.name << '|' << c.startPlace << '|' << c.oobFile << '|' << c.objectiveTown << '\n';
        for (const OobKey* key : {&c.playerArmyKey, &c.enemyArmyKey})
            for (uint8_t b : key->levels)
                out << int{b} << ',';
        out << '\n';
        for (const CampaignArmy& a : c.armies) {
            out << "army " << a.unitIndex << ' ' << a.aiData << ' ';
            for (uint8_t b : a.key.levels)
                out << int{b} << ',';
            out << '\n';
        }
        for (const FixedVec2& d : c.keptDestinations)
            out << "dest " << d.x.raw << ' ' << d.y.raw << '\n';
        for (const CampaignBattle& b : c.battles)
            out << "battle " << b.time << ' ' << b.armyA << ' ' << b.armyB << ' ' << b.number << ' '
                << b.answerA << ' ' << b.answerB << ' ' << b.flags << ' ' << b.saveName.data()
                << '\n';
        for (const std::string& row : c.Oob()->rows)
            out << row << '\n';
        for (const auto& [name, record] : c.UnitRecords()) {
            out << name << ':';
            for (int32_t v : record)
                out << v << ',';
            out << '\n';
        }
        return out.str();
    }

    ScreenRecorder screens;
    std::unique_ptr<SbcCampaign> campaign;
};

} // namespace unittest
