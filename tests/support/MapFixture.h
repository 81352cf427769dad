// A small battlefield built from text in a temporary content tree: a terrain
// from a height function, the map definition CSV from its section rows, the
// ground grayscale from a picture of characters (text row i is map x = i,
// column j map y = j), and the game log to read back. Options start at their
// defaults.
#pragma once
#include "engine/world/terrain/QVTerrain.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDefinition.h"
#include "tests/engine/world/terrain/TerrainFixture.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"
#include "tools/vuxgray/GrayscaleBmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace maptest {

using Picture = std::vector<std::string>;
using Legend = std::map<char, int>;

// The map CSV with its three sections, each opened by a title row.
inline std::string MapCsv(const std::vector<std::string>& brushes,
                          const std::vector<std::string>& objectives = {},
                          const std::vector<std::string>& forts = {}) {
    std::string text = "TERRAIN TABLE BRUSH\nname,id,speed,spacing,sight,terrain,cover,low,"
                       "stand,solid,fixed,detail,s1,s2,s3,s4,s5,s6\n";
    for (const std::string& row : brushes) {
        text += row + "\n";
    }
    text += "TERRAIN TABLE OBJECTIVES\nname,x,y\n";
    for (const std::string& row : objectives) {
        text += row + "\n";
    }
    text += "TERRAIN TABLE FORTS\nname,id,value,cover,x,y\n";
    for (const std::string& row : forts) {
        text += row + "\n";
    }
    return text;
}

// A brush row with the columns after the cover left at 0 and no sprites.
inline std::string Brush(const std::string& name, int id, const std::string& speed, int spacing = 0,
                         const std::string& sight = "0", int terrain = 0, int cover = 0) {
    return name + "," + std::to_string(id) + "," + speed + "," + std::to_string(spacing) + "," +
           sight + "," + std::to_string(terrain) + "," + std::to_string(cover) + ",0,0,0,0,0,,,,,,";
}

inline std::vector<uint8_t> Pixels(const Picture& rows, const Legend& legend) {
    std::vector<uint8_t> pixels;
    for (const std::string& row : rows) {
        for (const char c : row) {
            pixels.push_back(static_cast<uint8_t>(legend.at(c)));
        }
    }
    return pixels;
}

// A gfx.csv row of that key taken as loaded, so that FindSprite hands it out
// without a texture.
inline void AddTableSprite(const std::string& key) {
    auto sprite = std::make_unique<GfxSprite>();
    sprite->key = key;
    sprite->flags = kSpriteLoaded;
    SpriteTable[key] = std::move(sprite);
}

class MapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() + "/Game/Base");
        std::filesystem::create_directories(dir.path() + "/User");
        GameFolder = dir.path() + "/Game/";
        UserDataFolder = dir.path() + "/User/";
        GameSettings.clear();
        ScanContentSources(false, true);
        OpenGameLog(dir.path() + "/game.log");
        for (OptionRow& row : OptionsTable) {
            row.value = row.defaultValue;
        }
        App = GameApp{};
        ResetMap();
        UnitsPerYard = FixedPos::FromInt(2);
    }
    void TearDown() override {
        ResetMap();
        for (OptionRow& row : OptionsTable) {
            row.value = 0;
        }
        App = GameApp{};
        GameLogFile.Close();
        ContentSources.clear();
        GameSettings.clear();
        GameFolder.clear();
        UserDataFolder.clear();
    }

    static void ResetMap() {
        TheMap = BattleMap{};
        FortLines.clear();
        MapObjectives.clear();
        ReplacementRoster.clear();
        RoadTable.fill(0);
        SpriteTable.clear();
        MapSize = 0;
        TerrainWidth = 512;
        GridWidth = 0;
        GridCellSize = FixedPos{};
        GridHalfCell = FixedPos{};
    }

    // A file of the base content folder, e.g. "Maps\\test.csv".
    void Write(const std::string& relative, const std::string& text) const {
        std::string path = relative;
        std::replace(path.begin(), path.end(), '\\', '/');
        dir.Write("Game/Base/" + path, text);
    }

    // samples x samples heights `spacing` units apart; the world height at
    // sample (row, column) is height(row, column). Sets the map's extent.
    void MakeTerrain(int32_t samples, int32_t spacing,
                     const std::function<uint16_t(int32_t, int32_t)>& height) {
        std::vector<uint16_t> heights;
        for (int32_t r = 0; r < samples; ++r) {
            for (int32_t c = 0; c < samples; ++c) {
                heights.push_back(height(r, c));
            }
        }
        dir.Write("terrain.hmp", terraintest::HeightmapBytes(samples, samples, heights));
        terrain.Initialize(4, 0, spacing, 256);
        ASSERT_TRUE(terrain.LoadHeightmap(dir.path() + "/terrain.hmp"));
        TheMap.terrain = &terrain;
        MapSize = samples * spacing;
        TerrainWidth = samples;
    }

    void WritePicture(const Picture& rows, const Legend& legend,
                      const std::string& name = "Maps\\test.bmp") const {
        const auto width = static_cast<int32_t>(rows.at(0).size());
        Write(name, vuxgray::GrayscaleBmp(width, static_cast<int32_t>(rows.size()),
                                          Pixels(rows, legend)));
    }

    // Writes the CSV and the picture as the map's files and loads the map.
    void LoadMapFromText(const std::string& csv, const Picture& rows, const Legend& legend) {
        Write("Maps\\test.csv", csv);
        WritePicture(rows, legend);
        TheMap.csvFile = "test.csv";
        TheMap.grayscaleFile = "test.bmp";
        LoadMap();
    }

    std::string LogText() const { return logcount::FileText(dir.path() + "/game.log"); }
    int CountInLog(const std::string& text) const { return logcount::CountIn(LogText(), text); }

    TempDir dir;
    Quorvane::QVTerrain terrain;
};

} // namespace maptest
