// The command fixture's battle dressed for saving: cavalry added to every
// other class, a courier rider carrying a command, a garrisoned fort, a
// location with sprites and a received message, casualty sprites,
// highlights, script events, queued commands and dusk. The scenario start is
// a double that reads the body as the level load would; campaign and
// multiplayer parts are recorded.
#pragma once

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Highlights.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/battle/BattleStateHash.h"
#include "game/battle/MapLocation.h"
#include "game/map/LineOfSight.h"
#include "game/map/MapDecor.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/BattleScript.h"
#include "game/units/Couriers.h"
#include "tests/game/battle/CommandFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace unittest {

inline int64_t HeldSaveClock() {
    return 0x5EED;
}

class SavedGameFixture : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        TheUnitList.Clear();
        BuildChain(CommandRowsWithCavalry(100));
        saveFolder = dir.path() + "/User/Saved Games/";
        std::filesystem::create_directories(saveFolder);
        SavedGamesFolder = saveFolder;
        TheSaveArchive().clock = HeldSaveClock;
        CoarseGridSize = 1;
        BuildCoarseGrid(TheMap);
        AddFlag("MARKER");
        AddFlag("FALLEN");
        SpriteTable["FALLEN"]->unitFrame = 0;
        locations = std::make_unique<MapLocationSet>();
        SavedGameServices.startScenario = [this](const std::string& name, int32_t mode) {
            startedAs = name;
            startMode = mode;
            CurrentScenarioName = name;
            return startWorks && SerializeGameState(App);
        };
        SavedGameServices.openCampaign = [this](const std::string& name, int32_t battle) {
            reopened = name + "#" + std::to_string(battle);
        };
        Dress();
    }
    void TearDown() override {
        ResetSavedGameServices();
        if (TheSaveArchive().IsOpen())
            TheSaveArchive().Close();
        TheSaveArchive().clock = nullptr;
        locations.reset();
        TheBattleScript.Clear();
        App.commandQueue.RunCommandQueue(false, false, 0);
        GameMessageTexts().Clear();
        SavedGamesFolder.clear();
        CoarseGridSize = 0;
        App.campaignName.clear();
        App.campaignBattleIndex = 0;
        App.battleRunning = false;
        App.playerKey = OobKey{};
        PlayerRadius = PlayerRadiusSq = FixedPos{};
        PlayerRadiusF = 0.0f;
        CommandFixture::TearDown();
    }

    // Everything a battle in progress keeps beside its units.
    void Dress() {
        App.playerKey = Named("DIV")->m_key;
        ScenarioStartTime = 3600;
        CurrentGameTime = 9000;
        PlayerRadiusF = 30.0f;
        PlayerRadius = FixedPos::FromInt(30);
        GradeThresholds = {-9, -8, -7, -6, -5, -4};
        App.failGrade = -77;
        App.mainFormation = "Column";
        CurrentMapName = "demo";
        // The player's unit, which a load selects.
        TheUnitList.currentUnitId = Named("DIV")->m_id;
        TheUnitList.sightCursor = 3;
        TheUnitList.beatPhase = 2;
        TheUnitList.sideCount = 2;
        CarryRider();
        GarrisonFort();
        PlaceLocation();
        PlaceCasualties();
        AddHighlight(Named("B1R1")->m_id, 4);
        AddHighlightActor(Enemy()->m_id);
        AddHighlight(Enemy()->m_id, 2);
        ScriptEvents();
        GameCommand queued = FreshGameCommand();
        queued.unitId = Named("B2R1")->m_id;
        queued.code = CmdMoveTo;
        queued.point = FixedVec2::FromInts(5000, 5000);
        App.QueueCommands(1, &queued);
        TheMap.skyMode = 1;
        TheMap.savedFogNear = 900.0f;
        TheMap.savedFogFar = 4000.0f;
        TheMap.skyStepCountdown = 120;
        TheMap.skyStart = 8000;
        TheMap.skyEnd = 30000;
        TheMap.nightFogNear = 100;
        TheMap.nightFogFar = 2000;
        TheMap.nightFogColor = 20;
        TheMap.sunsetMinutes = 45;
        TheMap.nightSkyAlpha = 60;
        TheMap.sunriseMinutes = 30;
    }
    void CarryRider() {
        auto* courier = dynamic_cast<CSoldCour*>(Named("RIDER"));
        ASSERT_NE(courier, nullptr);
        courier->m_couriers.push_back(CUnitBrig::NewCourier(
            *Division(), *courier, FixedPose{FixedVec2::FromInts(4000, 1900), {}}, false));
        CSoldCour1& rider = *courier->m_couriers.back();
        rider.m_recipientId = Brigade1()->m_id;
        rider.m_senderId = Division()->m_id;
        rider.m_title = "Advance";
        GameCommand command = FreshGameCommand();
        command.unitId = Brigade1()->m_id;
        command.code = CmdMoveTo;
        command.point = FixedVec2::FromInts(3000, 4000);
        std::strcpy(command.text, "Take the ridge");
        rider.CarryRecords(1, &command);
    }
    void GarrisonFort() {
        MapBrush& fort = *TheMap.brushes[1];
        std::fill(std::begin(fort.fortLines), std::end(fort.fortLines), -1);
        for (int i = 0; i < 2; ++i) {
            FortLine line;
            line.fortId = 1;
            line.capacity = 200;
            line.maxDamage = 100;
            line.damage = 10 + i;
            line.garrison[0] = Named(i == 0 ? "B2R1" : "B2R2")->m_id;
            fort.fortLines[i] = static_cast<int32_t>(FortLines.size());
            FortLines.push_back(line);
        }
        fort.holdingSide = 1;
        fort.garrisonMen = 650;
    }
    void PlaceLocation() {
        auto location = std::make_unique<MapLocation>();
        location->name = "North Ridge";
        location->id = "RIDGE";
        location->kind = kLocationMajor;
        location->army = 1;
        location->radius = 100;
        location->pose.position = FixedVec2::FromInts(3000, 4000);
        location->points = 25.0f;
        location->active = true;
        location->holderArmy = 1;
        location->holdTime = 720;
        location->sprites = {SpriteTable["MARKER"].get(), SpriteTable["FLAG_SIDE1"].get()};
        CheckLocationRow(*location);
        locations->locations.push_back(std::move(location));
        std::string key = "WARSTR7";
        GameMessageTexts().AddGenerated(key, "The ridge is ours", true);
        locations->receivedMessages = {"12:WARSTR7:1", "13:NOKEY:2"};
    }
    void PlaceCasualties() {
        for (float x : {150.0f, 1250.0f, 5150.0f}) {
            auto fallen = std::make_unique<MapSprite>();
            fallen->x = x;
            fallen->z = 2050.0f;
            fallen->flags = kDecorSettled;
            fallen->variant = static_cast<uint8_t>(SpriteTable["FALLEN"]->variants - 1);
            fallen->sprite = SpriteTable["FALLEN"].get();
            TheUnitList.mapDecor->pending.push_back(std::move(fallen));
        }
    }
    void ScriptEvents() {
        for (int i = 0; i < 3; ++i) {
            auto event = std::make_unique<BattleEvent>();
            event->id = 40 + i;
            event->time = 20000 + 100 * i;
            event->type = i == 0 ? 3 : 0;
            event->name = "event" + std::to_string(i);
            event->command->code = CmdMoveTo;
            event->command->unitId = Named("B1R3")->m_id;
            TheBattleScript.Append(std::move(event), i != 0);
        }
    }

    // The battle gone, as before a load.
    void Forget() {
        TheUnitList.Clear();
        ClearLosCache();
        locations->Clear();
        TheBattleScript.Clear();
        App.commandQueue.RunCommandQueue(false, false, 0);
        GameMessageTexts().Clear();
        for (FortLine& line : FortLines) {
            std::fill(std::begin(line.garrison), std::end(line.garrison), -1);
            line.damage = 0;
        }
        TheMap.skyMode = 4;
        TheMap.skyStepCountdown = 0;
        GradeThresholds.fill(1);
    }

    std::string SavePath(const std::string& name) const { return saveFolder + name; }
    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string saveFolder;
    std::unique_ptr<MapLocationSet> locations;
    bool startWorks = true;
    std::string startedAs;
    int32_t startMode = -1;
    std::string reopened;
};

} // namespace unittest
