// A game folder in a temporary directory: the base package and one add-on
// package, Base\, a user data folder, DLC folders (two that count, two that
// do not) and mods (a package and three folders, one of them switched on in
// the settings). Every copy of a table names its source in its text.
#pragma once
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PackageBuilder.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

// SetUp writes the files, builds the packages from them, fills the global folders and settings,
// and scans last. Tests then work on the resulting global lists, which TearDown empties again.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("src/Logistics/unitattributes.csv", "extra");
        dir.Write("src/Maps/m1.ini", "one");
        dir.Write("src/Maps/m2.ini", "two");
        dir.Write("Game/Base/Logistics/unitattributes.csv", "base");
        dir.Write("Game/Base/Logistics/drills.csv", "base drills");
        dir.Write("Game/Base/Logistics/gfx.csv", "base gfx");
        // Must never turn up in a Logistics search, which makes it a check on the user folder's
        // limits.
        dir.Write("User/Logistics/unitattributes.csv", "user");
        dir.Write("User/Scenarios/s.csv", "user scenario");
        dir.Write("User/Scenarios/NetServ/drills.csv", "host drills");
        dir.Write("Game/DLC/Expansion1/readme.txt", "");
        dir.Write("Game/DLC/Second/readme.txt", "");
        // Abc and New.Pack are the two folders that do not become sources.
        dir.Write("Game/DLC/Abc/readme.txt", "");
        dir.Write("Game/DLC/New.Pack/readme.txt", "");
        // The empty readme is there only so that the mod's folder exists.
        for (const char* mod : {"Alpha", "Beta", "Gamma"})
            dir.Write(std::string("Game/Mods/") + mod + "/readme.txt", "");
        dir.Write("Game/Mods/Beta/Logistics/unitattributes.csv", "beta");
        dir.Write("Game/Mods/Beta/Logistics/drills.csv", "beta drills");
        dir.Write("Game/Mods/Beta/Logistics/gfx.csv", "beta gfx");
        const std::string src = dir.path() + "/src/";
        // All three packages are built from the same source tables and differ only in the names
        // listed.
        BuildPackage(dir.path() + "/Game/Extra.vux", src,
                     {"Logistics\\unitattributes.csv", "Maps\\m1.ini", "Maps\\m2.ini"}, nullptr);
        BuildPackage(dir.path() + "/Game/VUXKT.VUX", src, {"Maps\\m1.ini"}, nullptr);
        BuildPackage(dir.path() + "/Game/Mods/Pack.vux", src, {"Maps\\m1.ini"}, nullptr);
        GameFolder = dir.path() + "/Game/";
        UserDataFolder = dir.path() + "/User/";
        // The transfer folder lies inside the user folder, where the host's drills.csv was written
        // above.
        MpTransferFolder = UserDataFolder + "Scenarios\\NetServ\\";
        GameSettings.clear();
        // Count covers ModName0 and ModName1. Only Beta is active, and Gamma is left unnamed to
        // test mods the settings do not know.
        GameIniSetInt("Mods", "Count", 2);
        GameIniSetString("Mods", "ModName0", "Mods\\Beta");
        GameIniSetInt("Mods", "ModActive0", 1);
        GameIniSetString("Mods", "ModName1", "Mods\\Alpha");
        GameIniSetInt("Mods", "ModActive1", 0);
        // Has to come last, since the scan reads the folders and settings prepared above.
        ScanContentSources(false, true);
    }
    // These globals outlive the test, and their paths point into a folder that belongs to this
    // fixture. SearchBaseOnly and UserFolderWide are not reset here, so a test that changes them
    // restores them itself.
    void TearDown() override {
        ClearPackageRegistry();
        ContentSources.clear();
        InstalledMods.clear();
        GameSettings.clear();
        GameFolder.clear();
        UserDataFolder.clear();
        MpTransferFolder.clear();
        MpDataLoading = false;
    }
    std::string Game(const std::string& rest) const { return dir.path() + "/Game/" + rest; }
    // Lowers the whole path, the temporary folder included, as expected for packages and DLC
    // folders in the source list. The cast to unsigned char matters because tolower is undefined
    // for negative values.
    std::string GameLower(const std::string& rest) const {
        std::string text = Game(rest);
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    TempDir dir;
};
