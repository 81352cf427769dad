/*
 * Checks the store behind the screens' variables, lists and pending assignments. A Get looks in
 * memory first, then in the "Variables" settings, and keeps what it found; a Set changes memory
 * and, outside battle frames, the settings too. The Local setters, the Resolve calls and the index
 * accessors stay in memory. The prefix of a name matters: '#' names hold numbers, '$' names texts.
 * The tests compare the store with GameSettings, the saved ini file, the password file and the log
 * to show which of them each call reaches.
 */
#include "game/foundation/files/CWFile.h"
#include "tests/game/screens/ScreensFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using VariableStoreTest = ScreensTest;

// Leading blanks and a sign are accepted and parsing stops at the first other character, so "
// -7x" gives -7; a text without leading digits gives 0.
TEST_F(VariableStoreTest, NumberNamesTakeTheLeadingDigitsOfAText) {
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"  -7x", -7}, {"", 0}, {"+40", 40}};
    for (const auto& c : cases) {
        store.SetText("#n", c.text);
        EXPECT_EQ(store.GetNumber("#n"), c.number) << c.text;
        std::string text;
        // No case yields -99, so a match below proves that GetText filled the optional output.
        int32_t number = -99;
        EXPECT_EQ(store.GetText("#n", text, &number), std::to_string(c.number));
        EXPECT_EQ(number, c.number);
    }
    // The last case was "+40": the settings receive the parsed number, not the text that was
    // passed. A '#' name has no text entry for FindText to return.
    EXPECT_EQ(Setting("#n"), "40");
    std::string text;
    EXPECT_FALSE(store.FindText("#n", text));
}

TEST_F(VariableStoreTest, WritesThroughToTheSettingsOnlyInMenus) {
    // During battle frames both setters change memory alone, so the settings still lack the names.
    App.inBattleFrame = true;
    store.SetNumber("#morale", 7);
    store.SetText("$status", "firing");
    EXPECT_EQ(store.GetNumber("#morale"), 7);
    EXPECT_EQ(Setting("#morale"), "(none)");
    EXPECT_EQ(Setting("$status"), "(none)");
    App.inBattleFrame = false;
    store.SetNumber("#morale", 8);
    store.SetText("$status", "moving");
    EXPECT_EQ(Setting("#morale"), "8");
    EXPECT_EQ(Setting("$status"), "moving");
    // The Local setters skip the settings even in menus; "9x" is still cut to 9 for a '#' name.
    store.SetLocal("$status", "local");
    store.SetLocal("#morale", "9x");
    store.SetNumberLocal("#other", 3);
    store.SetLocal("&list", "as text");
    EXPECT_EQ(Setting("$status"), "moving");
    EXPECT_EQ(Setting("#morale"), "8");
    EXPECT_EQ(Setting("#other"), "(none)");
    EXPECT_EQ(store.GetNumber("#morale"), 9);
    EXPECT_EQ(store.ResolveText("$status"), "local");
    std::string text;
    EXPECT_TRUE(store.FindText("&list", text));
    EXPECT_EQ(text, "as text");
}

TEST_F(VariableStoreTest, FirstReadComesFromTheSettingsAndIsKept) {
    GameIniSetString("Variables", "$saved", "from file");
    GameIniSetInt("Variables", "#saved", 42);
    std::string text;
    // Reading an unknown name yields an empty text and also stores it, which is why FindText
    // succeeds afterwards. The same holds for numbers, with 0.
    EXPECT_EQ(store.GetText("$unknown", text), "");
    EXPECT_TRUE(store.FindText("$unknown", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(store.GetText("$saved", text), "from file");
    EXPECT_EQ(store.GetNumber("#saved"), 42);
    EXPECT_EQ(store.GetNumber("#missing"), 0);
    int32_t number = -1;
    EXPECT_TRUE(store.FindNumber("#missing", number));
    EXPECT_EQ(number, 0);
    // Later changes of the settings are not seen, and reading wrote nothing.
    GameIniSetString("Variables", "$saved", "changed");
    EXPECT_EQ(store.GetText("$saved", text), "from file");
    EXPECT_EQ(Setting("$unknown"), "(none)");
    EXPECT_EQ(Setting("#missing"), "(none)");
}

// Memory keys keep their case while settings keys ignore it. So "$RANK" and "$rank" are two
// variables in memory, both of which would load from and write to the same settings entry.
TEST_F(VariableStoreTest, NamesDifferInCaseButShareOneSettingsEntry) {
    GameIniSetString("Variables", "$Rank", "colonel");
    std::string text;
    EXPECT_EQ(store.GetText("$RANK", text), "colonel");
    store.SetLocal("$rank", "major");
    EXPECT_EQ(store.GetText("$RANK", text), "colonel");
    EXPECT_EQ(store.GetText("$rank", text), "major");
    // A third spelling makes its own memory entry but overwrites the shared settings value.
    store.SetText("$RaNk", "general");
    EXPECT_EQ(Setting("$rank"), "general");
}

TEST_F(VariableStoreTest, ResolvingReadsMemoryOnly) {
    GameIniSetString("Variables", "$onlyinfile", "x");
    GameIniSetInt("Variables", "#onlyinfile", 5);
    store.SetLocal("$known", "value");
    store.SetNumberLocal("#known", 12);
    // A text that is not a '$' variable held in memory comes back unchanged. That covers names
    // found just in the settings, and "#known", since numbers are not substituted here.
    const struct {
        const char* text;
        const char* resolved;
    } texts[] = {{"$known", "value"},
                 {"$unknown", "$unknown"},
                 {"$onlyinfile", "$onlyinfile"},
                 {"plain text", "plain text"},
                 {"#known", "#known"}};
    for (const auto& c : texts)
        EXPECT_EQ(store.ResolveText(c.text), c.resolved) << c.text;
    EXPECT_EQ(store.ResolveNumber("#known"), 12);
    EXPECT_EQ(store.ResolveNumber("#onlyinfile"), 0);
    // Whatever is not a known '#' name is parsed for leading digits: "17 men" gives 17, and
    // "$known" gives 0 because it has none.
    EXPECT_EQ(store.ResolveNumber("17 men"), 17);
    EXPECT_EQ(store.ResolveNumber("$known"), 0);
}

TEST_F(VariableStoreTest, PredefinedIndicesAddTheirPrefixAndStayInMemory) {
    // Most of these table names carry no prefix: the text accessors add '$' and the number
    // accessors '#', so index 0 becomes "$terrain" and 104 "#screenunitid". A name that already
    // starts with '$', such as 133, is used as it stands.
    const struct {
        int index;
        const char* name;
    } names[] = {{0, "terrain"},
                 {54, "skill%dcur"},
                 {104, "screenunitid"},
                 {133, "$playername"},
                 {138, "$msgsender"}};
    for (const auto& c : names)
        EXPECT_STREQ(VariableStore::PredefinedName(c.index), c.name);
    // An unset text reads as its own prefixed name, an unset number as the fallback the caller
    // passed.
    EXPECT_EQ(store.GetTextByIndex(1), "$name");
    EXPECT_EQ(store.GetTextByIndex(133), "$playername");
    EXPECT_EQ(store.GetNumberByIndex(104, -5), -5);
    store.SetTextByIndex(0, "woods");
    store.SetNumberByIndex(104, 31);
    store.SetTextByIndex(136, "kept apart");
    EXPECT_EQ(store.ResolveText("$terrain"), "woods");
    EXPECT_EQ(store.GetTextByIndex(0), "woods");
    EXPECT_EQ(store.ResolveNumber("#screenunitid"), 31);
    EXPECT_EQ(store.GetNumberByIndex(104, -5), 31);
    EXPECT_EQ(store.ResolveText("$msgmeat"), "kept apart");
    EXPECT_TRUE(GameSettings.empty());
}

TEST_F(VariableStoreTest, IndexOutsideTheTableStoresNothingAndReadsAsMissing) {
    // The two values just outside the table, one at each end.
    for (int index : {-1, VariableStore::PredefinedCount}) {
        const long before = LogLines();
        store.SetTextByIndex(index, "x");
        store.SetNumberByIndex(index, 1);
        EXPECT_EQ(store.GetTextByIndex(index), "");
        EXPECT_EQ(store.GetNumberByIndex(index, 77), 77);
        EXPECT_EQ(VariableStore::PredefinedName(index), nullptr);
        // The five calls together must add exactly four log lines.
        EXPECT_EQ(LogLines() - before, 4) << LogText();
    }
}

// Indices 0 to 14 are cleared whether or not earlier ones exist; beyond that the reset goes on
// only if the run had no gap.
TEST_F(VariableStoreTest, ResetIndexedWalksPastFourteenOnlyWithoutGaps) {
    auto fill = [&](int skip) {
        for (int i = 0; i <= 20; ++i) {
            if (i != skip)
                store.SetNumberLocal("#unit" + std::to_string(i), i + 100);
        }
    };
    // No index is -1, so nothing is skipped and 0 to 20 all exist.
    fill(-1);
    store.ResetIndexed("#unit");
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(store.ResolveNumber("#unit" + std::to_string(i)), 0) << i;

    // Starts from an empty store, because index 3 would otherwise remain from the first fill and
    // there would be no gap.
    store = VariableStore{};
    fill(3);
    store.ResetIndexed("#unit");
    for (int i = 0; i <= 20; ++i) {
        // With 3 absent, 15 to 20 keep their values, 115 to 120, although they exist.
        const int32_t expected = i == 3 ? 0 : i <= 14 ? 0 : i + 100;
        EXPECT_EQ(store.ResolveNumber("#unit" + std::to_string(i)), expected) << i;
    }
    int32_t number = 0;
    // The reset must not create the entry it found missing.
    EXPECT_FALSE(store.FindNumber("#unit3", number));
}

TEST_F(VariableStoreTest, PendingEntriesQueueDropAndJoin) {
    // Dropping from an empty queue must do nothing.
    store.DropLastAssignment();
    store.QueueAssignment("Attack", "attack:1");
    store.QueueAssignment("at noon", "");
    store.QueueAssignment("with vigour", "vigour");
    std::string joined = "head:";
    store.JoinPendingValues(joined);
    // Values are appended to what the string already holds, each followed by a backslash; the
    // empty value of "at noon" adds neither text nor separator.
    EXPECT_EQ(joined, "head:attack:1\\vigour\\");
    store.DropLastAssignment();
    // An entry with an empty value still counts as pending, so its name stays listed.
    EXPECT_EQ(store.PendingNames(), (std::vector<std::string>{"Attack", "at noon"}));
    joined.clear();
    store.JoinPendingValues(joined);
    EXPECT_EQ(joined, "attack:1\\");
    store.ClearAssignments();
    EXPECT_TRUE(store.PendingNames().empty());
    joined.clear();
    store.JoinPendingValues(joined);
    EXPECT_EQ(joined, "");
}

TEST_F(VariableStoreTest, ListItemsByListNameAndIndex) {
    UiList& list = store.StartList("&orders", "Orders");
    list.items.push_back(UiListItem{kUiItem, "Hold", "", "hold", "Hold"});
    EXPECT_EQ(store.GetListItem("&orders", 0)->value, "hold");
    EXPECT_EQ(store.GetListItem("&orders", 1), nullptr);
    EXPECT_EQ(store.GetListItem("&orders", -1), nullptr);
    // List names are case-sensitive, and a wrong name gives null just as a bad index does.
    EXPECT_EQ(store.GetListItem("&Orders", 0), nullptr);
    EXPECT_EQ(store.GetListItem("&none", 0), nullptr);
    // Starting a list under a name in use replaces its title and empties its items.
    store.StartList("&orders", "Again");
    EXPECT_EQ(store.FindList("&orders")->title, "Again");
    EXPECT_EQ(store.GetListItem("&orders", 0), nullptr);
}

TEST_F(VariableStoreTest, ResetListsRemembersAPasswordOnlyWithTheTick) {
    store.StartList("&orders", "Orders");
    store.SetText("$lobbypass", "s3cret");
    // Without the tick the reset still clears lists and password, but writes no file.
    store.ResetLists();
    EXPECT_EQ(store.FindList("&orders"), nullptr);
    EXPECT_EQ(RememberedPassword(), "(no file)");
    EXPECT_EQ(store.ResolveText("$lobbypass"), "");

    store.SetNumber("#lobbysavepass", 1);
    // The repeated password alone is not kept: with "$lobbypass" empty there is nothing to
    // remember.
    store.SetText("$lobbypasscheck", "typed twice");
    store.ResetLists();
    EXPECT_EQ(RememberedPassword(), "(no file)");
    EXPECT_EQ(store.ResolveText("$lobbypasscheck"), "");

    // The tick is not set again here, so this step also relies on "#lobbysavepass" surviving the
    // previous reset.
    store.SetText("$lobbypass", "s3cret");
    store.ResetLists();
    EXPECT_EQ(RememberedPassword(), "s3cret");
    EXPECT_EQ(store.ResolveText("$lobbypass"), "");
    const std::string file = UserDataFolder + "Lobby.dat";
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The raw bytes are searched because RememberedPassword returns the decoded text; the file
    // itself must not show it in readable form.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);

    // Unticking forgets the copy already kept.
    store.SetNumber("#lobbysavepass", 0);
    store.ResetLists();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(VariableStoreTest, SecretsStayOutOfTheSettingsFileAndTheLog) {
    // The last name differs in case, since settings keys ignore case and a respelled name would
    // reach the same entry.
    for (const char* name : {"$lobbypass", "$lobbypasscheck", "$lobbyroompass", "$LobbyPass"}) {
        EXPECT_TRUE(VariableStore::IsSecret(name));
        store.SetText(name, "hunter2");
        store.SetLocal(name, "hunter2");
    }
    EXPECT_FALSE(VariableStore::IsSecret("$lobbyname"));
    // A control value: finding it in the saved file proves that writing through works, so the
    // absence of the others means something.
    store.SetText("$lobbyname", "captain");
    store.ResetLists();
    // An index out of range is logged, and that line must not quote the rejected value.
    store.SetTextByIndex(VariableStore::PredefinedCount, "hunter2");
    ASSERT_TRUE(SaveIni(GameSettings, dir.path() + "/VuxKT.ini"));
    const std::string saved = FileText("VuxKT.ini");
    EXPECT_NE(saved.find("$lobbyname=captain"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("hunter2"), std::string::npos) << saved;
    // Even the names of the secrets must be left out, not just their values.
    EXPECT_EQ(saved.find("pass"), std::string::npos) << saved;
    EXPECT_EQ(LogText().find("hunter2"), std::string::npos);
}

// Memory keeps the full text, while the settings get a value on one line. Names that could not be
// read back as one key, with '=', a line break or a leading section, are not written.
TEST_F(VariableStoreTest, WriteThroughNeverAddsASettingsLine) {
    store.SetText("$note", "first\r\n#evil=1\n[Debug]\tx");
    store.SetText("$a=b", "x");
    store.SetText("$line\nbreak", "x");
    // IniMap keys look like "[section]name", so this name could pass for an entry of another
    // section.
    store.SetText("[Debug]dbglvl", "2");
    store.SetNumber("#n\r", 4);
    EXPECT_EQ(store.ResolveText("$note"), "first\r\n#evil=1\n[Debug]\tx");
    EXPECT_EQ(store.ResolveText("$a=b"), "x");
    ASSERT_TRUE(SaveIni(GameSettings, dir.path() + "/VuxKT.ini"));
    CWFile file;
    ASSERT_TRUE(file.Open(dir.path() + "/VuxKT.ini", "rb"));
    IniMap reread;
    ParseIni(file, reread);
    file.Close();
    // The file is parsed again and compared as a whole, so one extra line or section fails the
    // test. The value comes back without its line breaks and tab.
    EXPECT_EQ(reread, (IniMap{{"[variables]$note", "first#evil=1[Debug]x"}}));
}

} // namespace
