// The saved-game fixture battle with a replay folder; its scenario start
// double plays a replay's level load.
#pragma once

#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/scenario/Replay.h"
#include "game/scenario/ReplayFile.h"
#include "tests/game/scenario/save/SavedGameFixture.h"

namespace unittest {

class ReplayFixture : public SavedGameFixture {
protected:
    void SetUp() override {
        SavedGameFixture::SetUp();
        ReplayFolder = dir.path() + "/User/Saved Games/Replay/";
        std::filesystem::create_directories(ReplayFolder);
        ActiveReplayPath = ReplayFolder + "_active_replay.log";
        SavedGameServices.startScenario = [this](const std::string& name, int32_t mode) {
            startedAs = name;
            startMode = mode;
            TheUnitList.Clear();
            return LoadReplayUnits(App);
        };
    }
    void TearDown() override {
        ReplayPlaybackFile().reset();
        App.replayMode = false;
        OptionLimits.noAi = 0;
        DebugAlphaOmega = 0;
        ReplayFolder.clear();
        ActiveReplayPath.clear();
        SavedGameFixture::TearDown();
    }
    // A replay file of the header and the rows, played.
    bool Play(const std::string& rows, const std::string& name = "hand.rep") {
        WriteBytes(ReplayFolder + name, "1.00\nFixture\ndemo\n100\n2\n" + rows);
        Forget();
        return PlayReplay(App, name);
    }
    // A unit's first row at the time: recorded id, then its start state.
    static std::string FirstRow(int time, const std::string& key, int id, const std::string& state,
                                const std::string& unitClass = "LINEINF") {
        return std::to_string(time) + "," + key + std::to_string(id) + ",0," + unitClass +
               ",\"Name " + std::to_string(id) + "\",\"n2\",500,Smoothbore,FLAG_SIDE1,3," + state +
               "\n";
    }
    static std::string LaterRow(int time, const std::string& key, int id,
                                const std::string& state) {
        return std::to_string(time) + "," + key + std::to_string(id) + ",1," + state + "\n";
    }
    // ammo, facing, position, state, men, fatigue, morale, points, two
    // figure counts, formation.
    static std::string State(int x, int y, int men) {
        return "100,0.0000,1.0000," + std::to_string(x) + "," + std::to_string(y) + ",1," +
               std::to_string(men) + ",2,3,0,5,6,Line";
    }
    static const UnitStartState* StateOf(size_t snapshot, int32_t id) {
        const auto& states = TheUnitList.snapshots.at(snapshot)->states;
        const auto found = states.find(id);
        return found == states.end() ? nullptr : found->second.get();
    }
};

} // namespace unittest
