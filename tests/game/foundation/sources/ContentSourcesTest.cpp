/*
 * Checks how the list of content sources is put together and changed. A scan turns the game
 * folder, the user folder and the mod settings into one ordered list, and index globals mark where
 * the DLC and mod parts begin. The other calls read, shorten or extend that list, so each test
 * depends on the scan that came before it.
 */
#include "tests/game/foundation/sources/GameFolderFixture.h"

#include <vector>

namespace {

using Texts = std::vector<std::string>;

TEST_F(GameFolderTest, SourcesComeInTheirFourPartsInOrder) {
    EXPECT_EQ(ContentSources,
              (Texts{GameLower("extra.vux"), GameLower("base\\"), UserDataFolder,
                     GameLower("dlc\\expansion1"), GameLower("dlc\\second"), Game("Mods\\Beta")}));
    EXPECT_EQ(AddOnPackageCount, 1);
    EXPECT_EQ(FirstDlcSource, 3);
    // Three sources come before the DLC part and two DLC folders are in it, so mods start at 5.
    EXPECT_EQ(FirstModSource, 5);
    EXPECT_EQ(KnownAddOnCount, 1);
    // Mod packages come first, then folders in the order of the settings, then those the settings
    // do not name.
    EXPECT_EQ(InstalledMods, (Texts{GameLower("mods\\pack.vux"), Game("Mods\\Beta"),
                                    Game("Mods\\Alpha"), Game("Mods\\Gamma")}));
    std::vector<int> flags;
    GetModActiveFlags(flags);
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 0, 0}));
    Texts packages;
    ListAddOnPackages(packages);
    EXPECT_EQ(packages, Texts{GameLower("extra.vux")});
}

TEST_F(GameFolderTest, SourcesRelativeToTheGameFolder) {
    // The count starts at the DLC part: two DLC folders and the active mod.
    EXPECT_EQ(CountModSources(), 3);
    std::string out = "unchanged";
    GetContentSource(0, out, false);
    EXPECT_EQ(out, "dlc\\expansion1");
    GetContentSource(2, out, true);
    EXPECT_EQ(out, Game("Mods\\Beta"));
    out = "unchanged";
    // An index past the end leaves the output as it was.
    GetContentSource(3, out, false);
    EXPECT_EQ(out, "unchanged");
}

TEST_F(GameFolderTest, SavedGameModsAndModSettings) {
    DropModSources();
    EXPECT_EQ(ContentSources.size(), 5u);
    EXPECT_EQ(CountModSources(), 2);
    ActivateSavedGameMod("Mods\\ALPHA");
    ActivateSavedGameMod("Mods\\Alpha");
    // Three calls add one source: the first two name the same folder in different case, and the
    // third is not installed.
    ActivateSavedGameMod("Mods\\Missing");
    EXPECT_EQ(ContentSources.size(), 6u);
    EXPECT_EQ(ContentSources.back(), Game("Mods\\Alpha"));

    SaveModSettings({Game("Mods\\Gamma"), Game("Mods\\Beta")}, {1, 0});
    EXPECT_EQ(ContentSources.back(), Game("Mods\\Gamma"));
    // The saved mods move to the front in the order given, and the others follow.
    EXPECT_EQ(InstalledMods, (Texts{Game("Mods\\Gamma"), Game("Mods\\Beta"),
                                    GameLower("mods\\pack.vux"), Game("Mods\\Alpha")}));
    std::string value;
    EXPECT_STREQ(GameIniGetString("Mods", "ModName0", "", value), "Mods\\Gamma");
    EXPECT_EQ(GameIniGetInt("Mods", "Count", 0), 2);
    ScanContentSources(false, true);
    EXPECT_EQ(ContentSources.back(), Game("Mods\\Gamma"));
    EXPECT_EQ(static_cast<int>(ContentSources.size()), FirstModSource + 1);
}

TEST(ContentSources, MissingFoldersStillGiveBaseAndUser) {
    TempDir dir;
    GameFolder = dir.path() + "/NoGame/";
    UserDataFolder = dir.path() + "/User/";
    GameSettings.clear();
    ScanContentSources(true, false);
    EXPECT_EQ(ContentSources.size(), 2u);
    // With no DLC or mods both indexes equal the list size, one past the end.
    EXPECT_EQ(FirstDlcSource, 2);
    EXPECT_EQ(FirstModSource, 2);
    EXPECT_TRUE(SearchBaseOnly);
    GameFolder.clear();
    UserDataFolder.clear();
    ContentSources.clear();
}

} // namespace
