// A game folder for the fuzz targets, made once per run and removed when the
// run ends: small unit tables (infantry, cavalry, artillery, wagons and
// couriers) under Base/Logistics and an empty user folder, with the game's
// folders pointed at them. The target's own files go in before the content
// scan; files it writes per input go through Write.
#pragma once

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <string>

class FuzzGameRoot {
public:
    explicit FuzzGameRoot(const std::function<void(const FuzzGameRoot&)>& ownFiles) {
        Write("Logistics/unitmodel.csv", "name\n");
        Write("Logistics/unittype.csv", "name,arm\nINF,1\nCAV,2\nART,3\nWAG,4\nCOUR,5\n");
        Write("Logistics/unitglobal.csv",
              "name,type\nLINE,INF\nHORSE,CAV\nGUNS,ART\nWAGON,WAG\nRIDER,COUR\nBRIG,INF\n");
        ownFiles(*this);
        std::filesystem::create_directories(dir.path() + "/User");
        GameFolder = dir.path() + "/Game/";
        UserDataFolder = dir.path() + "/User/";
        ScanContentSources(false, true);
    }

    // Writes a file at a path below the Base folder.
    void Write(const std::string& relative, const std::string& text) const {
        dir.Write("Game/Base/" + relative, text);
    }

private:
    TempDir dir;
};
