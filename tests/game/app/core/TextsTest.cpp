/*
 * Follows texts from their source to where the player reads them: loading lines to the frame and
 * the log, tags through the language table, and battle events through the highlight log to a
 * finished list. The language table and the highlight log are global, so a test that loads or
 * fills one also frees it. Music names are checked here too, by the name the application keeps
 * after a refusal.
 */
#include "game/app/shared/Highlights.h"
#include "game/app/shared/LanguageTable.h"
#include "game/app/shared/LocalizeText.h"
#include "tests/game/app/core/AppFixture.h"

#include <MyGUI_LanguageManager.h>

#include <filesystem>

TEST_F(AppTest, LoadingTextsStartingWithLoadingGetADashedLine) {
    App.ShowLoadingText("loading the map");
    App.ShowLoadingText("Loading the map");
    // Quiet loading holds the text back from both the frame and the log, even with the second
    // argument set.
    App.quietLoading = true;
    App.ShowLoadingText("quiet", true);
    App.levelReady = true;
    App.ShowLoadingText("in battle");
    // The match is case-sensitive: "loading" gets the dashes, "Loading" does not.
    const std::vector<std::string> shown = {"----------------loading the map", "Loading the map"};
    EXPECT_EQ(frame.loadingLines, shown);
    const std::string log = LogText();
    EXPECT_NE(log.find("----------------loading the map"), std::string::npos);
    EXPECT_EQ(log.find("quiet"), std::string::npos);
    EXPECT_EQ(log.find("in battle"), std::string::npos);
}

TEST_F(AppTest, ALongLoadingTextIsCutAtACharacterBoundary) {
    // 509 plain bytes and two characters of two bytes each make 513. Both characters go whole,
    // because a text of 510 bytes would end in half of one.
    std::string text(509, 'x');
    text += "\xC3\xA9\xC3\xA9";
    App.ShowLoadingText(text.c_str(), true);
    ASSERT_EQ(frame.loadingLines.size(), 1u);
    EXPECT_EQ(frame.loadingLines[0].size(), 509u);
}

TEST_F(AppTest, PlainWordsStayAsGivenWithoutALogLine) {
    std::string word = "Cavalry";
    EXPECT_FALSE(LocalizeText(word, false, true));
    EXPECT_EQ(word, "Cavalry");
    // A tag without an entry comes back wrapped in "#{}", so the gap shows on screen.
    EXPECT_STREQ(GetLocalizedText("IDS_NOWHERE"), "#{IDS_NOWHERE}");
    EXPECT_EQ(LogText().find("Cavalry"), std::string::npos);
}

// Every interface command looks its restart save's name up: a tag missing
// from the table is one log line per lookup, not one per translation pass.
TEST_F(AppTest, AMissingTagIsLoggedOncePerLookup) {
    EXPECT_STREQ(GetLocalizedText("IDS_NOWHERE"), "#{IDS_NOWHERE}");
    const std::string log = LogText();
    const std::string line = "Language Tag not found: #{IDS_NOWHERE}";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

// Without the GUI the default language's files make the table, later files
// overriding earlier ones; a missing file leaves no table and says which.
TEST_F(AppTest, TheLanguageTableWithoutTheGuiReadsTheDefaultLanguage) {
    const std::string layout = "Game/Base/Layout/";
    // Basque stands first in the list, so only the default attribute can make English the chosen
    // language.
    dir.Write(layout + "VUXKT_Language.xml",
              "<?xml version=\"1.0\"?><MyGUI type=\"Language\"><Language default=\"English\">"
              "<Info name=\"Basque\"><Source>Basque.xml</Source></Info>"
              "<Info name=\"English\"><Source>Base.xml</Source><Source>Demo.xml</Source></Info>"
              "</Language></MyGUI>");
    dir.Write(layout + "Basque.xml", "<MyGUI><Tag name=\"IDS_No\">Ez</Tag></MyGUI>");
    // Both English files define IDS_No: "Nope" here gives way to "No" from Demo.xml, which the
    // list names later.
    dir.Write(layout + "Base.xml", "<MyGUI><Tag name=\"IDS_No\">Nope</Tag>"
                                   "<Tag name=\"IDS_YARDS\">%d yards &amp; more</Tag></MyGUI>");
    dir.Write(layout + "Demo.xml", "<MyGUI><Tag name=\"IDS_No\">No</Tag></MyGUI>");
    // Case and slashes differ from the folder written above, and the load must still find it.
    ASSERT_TRUE(LoadLanguageTable(GameFolder + "base\\LAYOUT"));
    EXPECT_STREQ(GetLocalizedText("IDS_No"), "No");
    EXPECT_STREQ(GetLocalizedText("IDS_YARDS"), "%d yards & more");
    EXPECT_TRUE(LoadLanguageTable(GameFolder + "Base/Layout")) << "a table in place stays";
    // Without this the load below would return true at once, since a table in place stays.
    FreeLanguageTable();
    EXPECT_EQ(MyGUI::LanguageManager::getInstancePtr(), nullptr);

    // The list still names Demo.xml. One missing file fails the whole load, although Base.xml
    // could be read.
    std::filesystem::remove(dir.path() + "/" + layout + "Demo.xml");
    EXPECT_FALSE(LoadLanguageTable(GameFolder + "Base/Layout"));
    EXPECT_EQ(MyGUI::LanguageManager::getInstancePtr(), nullptr);
    EXPECT_NE(LogText().find("Language file not read"), std::string::npos);
    EXPECT_NE(LogText().find("Demo.xml"), std::string::npos);
}

TEST_F(AppTest, MusicNamesMustBeBareFileNames) {
    App.PlayMusic("..\\..\\secret.mp3", false);
    EXPECT_TRUE(App.musicName.empty());
    EXPECT_NE(LogText().find("no bare file name"), std::string::npos);
    // A bare name passes the first check, but with no such file the music name stays empty too.
    App.PlayMusic("missing.mp3", false);
    EXPECT_TRUE(App.musicName.empty());
}

// Gives each test a fresh highlight log and two fonts. A font shows up in the text as its fields
// in order, such as "<FONT=Text,N,1,2,3>".
class HighlightsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Highlights = std::make_unique<HighlightLog>();
    }
    void TearDown() override {
        Highlights.reset();
        AppTest::TearDown();
    }
    HighlightFont normal{"Text", 'N', {1, 2, 3}};
    HighlightFont bold{"Bold", 'B', {4, 5, 6}};
};

TEST_F(HighlightsTest, TheWholeBattleListsTheNewestFirstAndOnlyOnce) {
    AddHighlight(7, 12);
    // The second event gets a later time, so it must come out ahead of the first.
    CurrentGameTime = 21600;
    AddHighlight(12, 4);
    // Actors join the highlight added last, here the capture of unit 12.
    AddHighlightActor(30);
    AddHighlightActor(31);
    std::list<std::string> out;
    BuildHighlights(nullptr, out, kHighlightsWholeBattle, nullptr);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out.front(), "HIGHLIGHTS HIGHLIGHTS");
    EXPECT_NE(std::next(out.begin())->find(" - Unit12 was CAPTURED by Unit30 AND Unit31"),
              std::string::npos);
    EXPECT_NE(out.back().find(" - Unit7's Messenger has been killed."), std::string::npos);
    std::list<std::string> again;
    // Building the list again must give the same lines, not add them a second time.
    BuildHighlights(nullptr, again, kHighlightsWholeBattle, nullptr);
    EXPECT_EQ(again, out);
    // The clock is global and would carry over into later tests.
    CurrentGameTime = 0;
}

TEST_F(HighlightsTest, AUnitReportMarksTheUnitAndSaysWhenItHasNone) {
    AddHighlight(12, 4);
    AddHighlightActor(30);
    AddHighlightActor(31);
    std::list<std::string> out;
    // Unit 30 is an actor here, not the captured unit, and still gets the line. Only its own name
    // is set in bold, after which the normal font returns.
    BuildHighlights(&normal, out, 30, &bold);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front(), "HIGH<FONT=Text,N,1,2,3>-----------------------------------");
    const std::string& line = out.back();
    EXPECT_NE(line.find(" was CAPTURED by <FONT=Bold,B,4,5,6>Unit30<FONT=Text,N,1,2,3> AND Unit31"),
              std::string::npos)
        << line;
    // The same list is passed again without clearing. It holds two lines at the end, so each
    // report replaces the former one.
    BuildHighlights(&normal, out, 99, &bold);
    EXPECT_EQ(out.back(), "No highlights for this unit.");
    BuildHighlights(&normal, out, kHighlightsCurrentUnit, &bold);
    EXPECT_EQ(out.size(), 2u) << "no current unit";
    EXPECT_TRUE(Highlights->lines.empty());
}

TEST_F(HighlightsTest, AFifthActorIsDroppedAndAnEmptyLogTakesNone) {
    // There is no highlight yet to attach an actor to.
    EXPECT_EQ(AddHighlightActor(5), -1);
    AddHighlight(1, 99);
    for (int actor = 0; actor < 4; ++actor) {
        // The result is the actor's slot: unit 10 gets 0 and unit 13 gets 3, which fills the
        // highlight.
        EXPECT_EQ(AddHighlightActor(actor + 10), actor);
    }
    EXPECT_EQ(AddHighlightActor(20), -1);
    std::list<std::string> out;
    BuildHighlights(nullptr, out, kHighlightsWholeBattle, nullptr);
    EXPECT_NE(out.back().find(" UNKNOWN HIGHLIGHT by Unit10 AND Unit11 AND Unit12 AND Unit13"),
              std::string::npos);
}
