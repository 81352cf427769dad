// A game folder in a temporary directory with Base\ and one DLC source, the
// game log, a fresh application object with a UI variable store, and the sync
// log's trail of random draws.
#pragma once
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "platform/win32/Files.h"
#include "platform/win32/Random.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSettings.clear();
        RuleDefines.clear();
        App = GameApp{};
        App.variables = &store;
        UnitsPerYard = FixedPos::FromInt(16);
        OpenGameLog(dir.path() + "/game.log");
        dir.Write("Game/DLC/Extra/readme.txt", "");
        GameFolder = dir.path() + "/Game/";
        UserDataFolder = dir.path() + "/User/";
    }
    void TearDown() override {
        MpLogOpen(false);
        ClearPackageRegistry();
        ContentSources.clear();
        InstalledMods.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        GameLogFile.Close();
        GameSettings.clear();
        RuleDefines.clear();
        App = GameApp{};
        CurrentGameTime = 0;
    }
    // Writes a Logistics file of the base source and, when given, of the DLC
    // source; the sources are scanned again.
    void Write(const std::string& name, const std::string& base, const std::string& extra = {}) {
        dir.Write("Game/Base/Logistics/" + name, base);
        if (!extra.empty())
            dir.Write("Game/DLC/Extra/Logistics/" + name, extra);
        ScanContentSources(false, true);
    }
    std::string FileText(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string LogText() const { return FileText(dir.path() + "/game.log"); }
    long LogLines() const {
        const std::string text = LogText();
        return std::count(text.begin(), text.end(), '\n');
    }
    bool Logged(const std::string& part) const { return LogText().find(part) != std::string::npos; }
    // Opens the sync log so that tagged draws leave trail lines, and seeds the
    // generator (seed 1 gives raw values 41, 18467, 6334, 26500, 19169). The
    // log's name carries the second it was opened in, so the trails of earlier
    // calls are removed: Trail() reads the one file left.
    void StartTrail() {
        MpLogFile.Close();
        for (const auto& file : plat::ListFiles(dir.path() + "/vuxmp_log_*.log"))
            std::filesystem::remove(dir.path() + "/" + file.name);
        MpLogPrefix = dir.path() + "/vuxmp_log_";
        GameIniSetInt("Debug", "MPLog", 1);
        MpLogOpen(true);
        RandDrawCount = 0;
        plat::srand(1);
    }
    std::string Trail() {
        MpLogFile.Flush();
        const auto files = plat::ListFiles(dir.path() + "/vuxmp_log_*.log");
        return files.size() == 1 ? FileText(dir.path() + "/" + files[0].name) : std::string();
    }

    VariableStore store;
    TempDir dir;
};

inline FixedPos Yards(double yards) {
    return FixedPos::FromDouble(yards * 16);
}
