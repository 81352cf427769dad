/*
 * Asks the variable store to build lists by token and checks the two parallel rows it fills: the
 * texts shown and the values behind them. The dispatch tests call BuildList directly for list
 * variables, settings and video modes, while the others go through the tree fixture's Build, which
 * returns fresh rows read from real files. Many results also hang on globals such as the current
 * scenario name, the content sources and the network role, so these are set before a list is built
 * and put back afterwards.
 */
#include "game/screens/lists/ListProviders.h"
#include "engine/core/QVEngine.h"
#include "game/app/shared/FrameServices.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/log/LoggedRand.h"
#include "platform/win32/Random.h"
#include "tests/game/screens/ListTreeFixture.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using ListDispatchTest = ScreensTest;
using FileListsTest = ListTreeTest;
using ContentListsTest = ListTreeTest;

using Texts = std::vector<std::string>;

TEST_F(ListDispatchTest, TokensInAnyCaseListVariablesAndUnknownNames) {
    // Old rows show that a build replaces what the vectors held instead of adding to it.
    Texts texts = {"stale"};
    Texts values = {"stale"};
    ASSERT_TRUE(store.BuildList("&LISTCOMPASS", {}, texts, values, -1));
    EXPECT_EQ(texts, (Texts{"north", "northeast", "east", "southeast", "south", "southwest", "west",
                            "northwest"}));
    EXPECT_EQ(values, texts);

    // This token succeeds with no rows, unlike an unknown name, which also empties both vectors
    // but returns false and logs a line.
    EXPECT_TRUE(store.BuildList("&list", {}, texts, values, -1));
    EXPECT_TRUE(texts.empty() && values.empty());

    // The items get only a text, and the values come out as the row numbers.
    UiList& menu = store.StartList("&Orders", "Orders");
    menu.items.resize(2);
    menu.items[0].text = "Attack";
    menu.items[1].text = "Hold";
    ASSERT_TRUE(store.BuildList("&Orders", {}, texts, values, -1));
    EXPECT_EQ(texts, (Texts{"Attack", "Hold"}));
    EXPECT_EQ(values, (Texts{"0", "1"}));
    // List variables are looked up exactly.
    const long before = LogLines();
    EXPECT_FALSE(store.BuildList("&orders", {}, texts, values, -1));
    EXPECT_TRUE(texts.empty() && values.empty());
    EXPECT_EQ(LogLines(), before + 1);
    EXPECT_NE(LogText().find("List not found &orders"), std::string::npos);

    // These tokens succeed without rows and leave a list of that name in the store. The log count
    // after the loop is still one above the start, so none of them is reported as unknown.
    for (const char* direct : {"&listplyrs", "&listlobbyusers", "&listlobbyrooms", "&listroomusers",
                               "&formatlobbychat", "&formatroomchat"}) {
        EXPECT_TRUE(store.BuildList(direct, {}, texts, values, -1)) << direct;
        EXPECT_TRUE(texts.empty());
        EXPECT_NE(store.FindList(direct), nullptr) << direct;
    }
    EXPECT_EQ(LogLines(), before + 1);
}

TEST_F(ListDispatchTest, DebugLinesAndServersOfTheSettings) {
    App.debugLines = {"first", "second"};
    Texts texts;
    Texts values;
    ASSERT_TRUE(store.BuildList("&listdebugtxt", {}, texts, values, -1));
    EXPECT_EQ(texts, App.debugLines);
    EXPECT_EQ(values, (Texts{"0", "1"}));

    // Each host becomes its key in capitals, a backslash and the address, with the address alone
    // as value. CLUB comes before HOME although it was set second, and the same key in another
    // section adds nothing.
    IniSetString(GameSettings, "MPHosts", "Home", "10.0.0.2");
    IniSetString(GameSettings, "MPHosts", "club", "192.168.1.9");
    IniSetString(GameSettings, "Other", "Home", "x");
    ASSERT_TRUE(store.BuildList("&listmpservers", {}, texts, values, -1));
    EXPECT_EQ(texts, (Texts{"CLUB\\192.168.1.9", "HOME\\10.0.0.2"}));
    EXPECT_EQ(values, (Texts{"192.168.1.9", "10.0.0.2"}));

    // No session: the status list is empty.
    EXPECT_TRUE(store.BuildList("&listmpstatus", {}, texts, values, -1));
    EXPECT_TRUE(texts.empty());
}

TEST_F(ListDispatchTest, ScreenModesSkipSmallAndSixteenBitModes) {
    std::array<Quorvane::QVVideoMode, Quorvane::kMaxModes + 1> saved;
    std::copy(std::begin(QV.modeTable), std::end(QV.modeTable), saved.begin());
    // Only modes 2 and 4 pass: mode 0 is too small, mode 1 has 16 bits, and mode 3 is wide enough
    // but only 720 high. The values are row numbers in the finished list, 0 and 1, not mode
    // indices. The entry with -1 ends the table.
    const Quorvane::QVVideoMode modes[] = {{0, 800, 600, 32, 0},   {1, 1024, 768, 16, 0},
                                           {2, 1024, 768, 32, 0},  {3, 1280, 720, 32, 0},
                                           {4, 1280, 1024, 32, 0}, {-1, 0, 0, 0, 0}};
    std::copy(std::begin(modes), std::end(modes), QV.modeTable);
    Texts texts;
    Texts values;
    ASSERT_TRUE(store.BuildList("&listscrres", {}, texts, values, -1));
    EXPECT_EQ(texts, (Texts{"1024x768", "1280x1024"}));
    EXPECT_EQ(values, (Texts{"0", "1"}));
    std::copy(saved.begin(), saved.end(), QV.modeTable);
}

TEST_F(FileListsTest, SavesCampaignsAndReplaysNewestFirst) {
    // The last argument is the file's age mark in hours, where a larger number is newer. Two saves
    // share hour 3 to test ties, and their scenario names differ in case.
    SavedGame(SavedGamesFolder + "old.sav", "Demo", 1);
    SavedGame(SavedGamesFolder + "new.sav", "Other", 3);
    SavedGame(SavedGamesFolder + "tie.sav", "demo", 3);
    Dated(SavedGamesFolder + "broken.sav", "not a saved game", 5);
    Dated(SavedGamesFolder + "notes.txt", "", 6);
    Dated(CampaignFolder + "a.camp", "", 2);
    Dated(CampaignFolder + "b.camp", "", 1);
    Dated(ReplayFolder + "first.rep", "1\nDemo\ndemo\n", 1);
    Dated(ReplayFolder + "second.rep", "1\nOther\nmap2\n", 2);
    // A directory with the replay extension must not be listed as a replay.
    std::filesystem::create_directories(ReplayFolder + "folder.rep");

    // The plain list goes by name and does not look into the files, so the unreadable save is in
    // it; the text file is not.
    Rows rows = Build("&listsavedgames");
    EXPECT_EQ(rows.values, (Texts{"broken.sav", "new.sav", "old.sav", "tie.sav"}));
    EXPECT_EQ(rows.texts, rows.values);

    // This list needs the scenario from the header, so broken.sav drops out. The rest run newest
    // first, and the two saves of hour 3 fall back to name order.
    rows = Build("&listsavescengames");
    EXPECT_EQ(rows.values, (Texts{"new.sav", "tie.sav", "old.sav"}));
    std::string time;
    FormatFileTime(SavedGamesFolder + "new.sav", time);
    EXPECT_EQ(rows.texts[0], time + "\\new.sav\\Other");

    // The scenario is compared without regard to case, so Demo and demo both match. A save whose
    // header cannot be read is kept here, and the order is by name again.
    CurrentScenarioName = "DEMO";
    rows = Build("&listsavethisscengames");
    EXPECT_EQ(rows.values, (Texts{"broken.sav", "old.sav", "tie.sav"}));

    rows = Build("&listsavedcampgames");
    EXPECT_EQ(rows.values, (Texts{"a.camp", "b.camp"}));
    FormatFileTime(CampaignFolder + "a.camp", time);
    EXPECT_EQ(rows.texts[0], time + "\\a.camp");

    // The scenario shown is the second line of the replay file, here Other.
    rows = Build("&listrepgames");
    EXPECT_EQ(rows.values, (Texts{"second.rep", "first.rep"}));
    FormatFileTime(ReplayFolder + "second.rep", time);
    EXPECT_EQ(rows.texts[0], time + "\\second.rep\\Other");
    CurrentScenarioName.clear();
}

struct CampaignServices : FrameServices {
    bool CampaignOpen() override { return true; }
};

// While a campaign is open, the same token reads the campaign folder instead of the saved games
// folder and no longer filters by scenario, so other.sav stays and outside.sav is missing.
TEST_F(FileListsTest, ACampaignKeepsEverySaveOfItsFolder) {
    SavedGame(CampaignFolder + "mine.sav", "Demo", 1);
    SavedGame(CampaignFolder + "other.sav", "Other", 2);
    SavedGame(SavedGamesFolder + "outside.sav", "Demo", 3);
    CurrentScenarioName = "Demo";
    CampaignServices campaign;
    // The service object is local to the test, so the previous one has to be installed again
    // before it goes out of scope.
    FrameServices* previous = InstallFrameServices(&campaign);
    const Rows rows = Build("&listsavethisscengames");
    InstallFrameServices(previous);
    EXPECT_EQ(rows.values, (Texts{"mine.sav", "other.sav"}));
    CurrentScenarioName.clear();
}

TEST_F(ContentListsTest, ModsAndAddOnsByShortName) {
    // The three forms are a folder with a trailing separator, one without, and a package file. The
    // shown name loses its extension, while the value keeps the full path.
    InstalledMods = {game + "Mods\\Big.Mod\\", game + "Mods\\plain", game + "Mods\\pack.vux"};
    ContentSources.push_back(InstalledMods[1]);
    const Rows mods = Build("&listallmods");
    EXPECT_EQ(mods.texts, (Texts{"Big", "plain", "pack"}));
    EXPECT_EQ(mods.values, InstalledMods);
    // There is one flag for each installed mod, set when its path is among the content sources;
    // here that is the second. A token other than the mod list empties the flags.
    std::vector<int> flags = {9};
    FillModCheckList(flags, "&LISTALLMODS");
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 0}));
    FillModCheckList(flags, "&listaddons");
    EXPECT_TRUE(flags.empty());

    // The package goes to the front of the sources, and with a count of one only that entry is
    // listed, not the add-on folder or the active mod. Just the last extension is cut from its
    // name.
    ContentSources.insert(ContentSources.begin(), game + "extra.campaign.vux");
    AddOnPackageCount = 1;
    const Rows addOns = Build("&listaddons");
    EXPECT_EQ(addOns.texts, (Texts{"extra.campaign"}));
    AddOnPackageCount = 0;
}

TEST_F(ContentListsTest, ScenarioListsByTypeWithoutBuiltInTitles) {
    const struct {
        const char* folder;
        const char* type;
    } scenarios[] = {
        {"Base/Scenarios/Alpha", "sp"},      {"Base/Scenarios/Beta", "mp"},
        {"Base/Scenarios/Camp1", "camp"},    {"Base/Scenarios/DEMO", "sp"},
        {"Base/Scenarios/Zeta", nullptr},    {"DLC/Extra/Scenarios/Gamma", "sp"},
        {"DLC/Extra/Scenarios/Delta", "mp"}, {"DLC/Extra/Scenarios/harrow ford", "mp"}};
    // A null type writes a file without the type key; such a scenario shows up in both the
    // single-player and the multiplayer list.
    for (const auto& s : scenarios)
        Game(std::string(s.folder) + "/scenario.ini",
             s.type ? std::string("[Init]\ntype=") + s.type + "\n" : "[Init]\nMap=demo\n");
    Game("Base/Scenarios/Pack.vux", "");
    // A folder in two sources, and the multiplayer exchange folder.
    Game("DLC/Extra/Scenarios/zeta/scenario.ini", "[Init]\nMap=demo\n");
    Game("DLC/Extra/Scenarios/NetServ/scenario.ini", "[Init]\nMap=demo\n");
    const std::string role = std::exchange(NetRoleName, "NetServ");
    // Scenarios come source by source, sorted within each, with packages last. The campaign type
    // and the two built-in titles are left out, and zeta, found in both sources, appears once in
    // the spelling of the first.
    EXPECT_EQ(Build("&listscenarios").values,
              (Texts{"Alpha", "Beta", "Zeta", "Delta", "Gamma", "NetServ", "Pack.vux"}));
    // The typed lists are sorted as a whole instead of by source. The exchange folder is in this
    // one but not in the multiplayer one.
    EXPECT_EQ(Build("&listspscenarios").values,
              (Texts{"Alpha", "Gamma", "NetServ", "Pack.vux", "Zeta"}));
    EXPECT_EQ(Build("&listmpscenarios").values, (Texts{"Beta", "Delta", "Pack.vux", "Zeta"}));
    NetRoleName = role;

    // The add-on list covers just the source named by this variable, so zeta now has that folder's
    // own spelling. A path that is no content source gives an empty list.
    store.SetLocal("$addonID", ContentSources[static_cast<size_t>(FirstDlcSource)]);
    EXPECT_EQ(Build("&listaoscenarios").values, (Texts{"Gamma", "NetServ", "zeta"}));
    store.SetLocal("$addonID", "..\\elsewhere");
    EXPECT_TRUE(Build("&listaoscenarios").values.empty());
}

TEST_F(ContentListsTest, MapsPlacesAndTheInterfacesOwnRandomPick) {
    // Of the four files only a and b are listed: camp is marked as a campaign map and the level of
    // lost does not exist. The level of b lies in the add-on, so levels are sought across the
    // sources.
    Game("Base/Maps/b.ini", "[Files]\nVDLFile=b.lvl\n[About]\nMapName=Bravo\n");
    Game("Base/Maps/a.ini", "[Files]\nVDLFile=a.lvl\n[About]\nMapName=Alpha\n");
    Game("Base/Maps/camp.ini", "[Files]\nVDLFile=a.lvl\n[Settings]\nCampaign=1\n");
    Game("Base/Maps/lost.ini", "[Files]\nVDLFile=missing.lvl\n[About]\nMapName=Lost\n");
    Game("Base/Maps/a.lvl", "");
    Game("DLC/Extra/Maps/b.lvl", "");
    Game("Base/Maps/KTCampaign.csv",
         "TERRAIN TABLE SOUNDS\nX,Z,DirX,DirZ,Sprite,Sound,Fort,Height,Damage,Town\n"
         "0,0,1,0,,Wind,,,,,\n1,1,1,0,HOUSE,,,,1,IDS_OLD\n");
    // This table replaces the one in Base, so IDS_OLD is not listed. Towns come from the sounds
    // section alone, from rows with 1 under Damage; the row with a blank first cell gives none,
    // and the empty line does not end the section.
    Game("DLC/Extra/Maps/KTCampaign.csv",
         "TERRAIN TABLE SOUNDS\nheader\n,1,1,1,HOUSE,,,,1,IDS_SKIPPED\n\n"
         "1,1,1,0,HOUSE,,,,1,IDS_TOWN_A\n2,2,1,0,HOUSE,,,,0,IDS_NOT_A_TOWN\n"
         "3,3,1,0,HOUSE,,,,1,IDS_TOWN_B\nTERRAIN TABLE OTHER\n4,4,1,0,,,,,1,IDS_OTHER\n");

    // Building the map list also picks a random map. That pick has its own seed and must not
    // advance the game's generator, so both its draw count and its state are compared afterwards.
    const uint32_t draws = RandDrawCount;
    const uint32_t state = plat::randState();
    SeedListPicks(7);
    const Rows maps = Build("&listallmaps");
    EXPECT_EQ(maps.values, (Texts{"a", "b"}));
    EXPECT_EQ(maps.texts, (Texts{"Alpha", "Bravo"}));
    std::string first;
    store.FindText("$setrandommap", first);
    SeedListPicks(7);
    Build("&listallmaps");
    std::string second;
    store.FindText("$setrandommap", second);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first == "a" || first == "b") << first;
    EXPECT_EQ(RandDrawCount, draws);
    EXPECT_EQ(plat::randState(), state);
    EXPECT_EQ(Setting("$setrandommap"), "(none)");

    const Rows places = Build("&listallcamplocs");
    EXPECT_EQ(places.values, (Texts{"IDS_TOWN_A", "IDS_TOWN_B"}));
    EXPECT_EQ(places.texts, (Texts{"#{IDS_TOWN_A}", "#{IDS_TOWN_B}"}));

    // Without maps the pick is overwritten with an empty text, so no name of a vanished map
    // remains.
    std::filesystem::remove_all(game + "Base/Maps");
    std::filesystem::remove_all(game + "DLC/Extra/Maps");
    EXPECT_TRUE(Build("&listallmaps").values.empty());
    store.FindText("$setrandommap", first);
    EXPECT_EQ(first, "");
}

} // namespace
