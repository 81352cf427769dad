// A content tree for the list providers: a game folder with Base\ and one
// add-on folder (DLC\Extra) as content sources, and a user folder with saved
// games, campaigns and replays whose file times are set, newest last.
#pragma once
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/scenario/save/SaveArchive.h"
#include "game/scenario/save/SavedGameHeader.h"
#include "tests/game/screens/ScreensFixture.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class ListTreeTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        game = dir.path() + "/game/";
        GameFolder = game;
        SavedGamesFolder = UserDataFolder + "Saved Games/";
        CampaignFolder = UserDataFolder + "Campaign/";
        ReplayFolder = SavedGamesFolder + "Replay/";
        for (const std::string& folder :
             {game + "Base", game + "DLC/Extra", ReplayFolder, CampaignFolder})
            std::filesystem::create_directories(folder);
        ScanContentSources(false, true);
    }
    void TearDown() override {
        ContentSources.clear();
        InstalledMods.clear();
        ClearRuleDefines();
        GameFolder.clear();
        SavedGamesFolder.clear();
        CampaignFolder.clear();
        ReplayFolder.clear();
        ScreensTest::TearDown();
    }
    // A file under the game folder.
    void Game(const std::string& relative, const std::string& text) const {
        dir.Write("game/" + relative, text);
    }
    // A file at a full path with its last-write time `hours` after a fixed
    // moment.
    static void Dated(const std::string& path, const std::string& text, int hours) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 50 + hours)));
    }
    // A saved game whose header names the scenario.
    static void SavedGame(const std::string& path, const std::string& scenario, int hours) {
        SaveArchive archive;
        CWFile file;
        ASSERT_TRUE(archive.Open(true, &file, path));
        SavedGameHeader header;
        header.scenario = scenario;
        header.mapName = "demo";
        header.SerializeIdentity(archive);
        archive.Close();
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 50 + hours)));
    }
    struct Rows {
        bool built = false;
        std::vector<std::string> texts;
        std::vector<std::string> values;
    };
    Rows Build(const std::string& name, const std::vector<std::string>& params = {},
               int32_t unit = -1) {
        Rows rows;
        rows.built = store.BuildList(name, params, rows.texts, rows.values, unit);
        return rows;
    }

    std::string game;
};
