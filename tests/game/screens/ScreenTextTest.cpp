// Variable references in interface texts and the lines of the screens' text
// sources, on a game folder with one scenario and a message-text table.
#include "game/screens/text/ScreenText.h"
#include "game/app/shared/BriefingState.h"
#include "game/app/shared/MessageTexts.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/BuiltinScenarios.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/TestLanguage.h"

#include <utility>

namespace {

using Lines = std::vector<std::string>;

// Puts the files, variables and message text that the expected lines below are built from in a
// temporary game folder. Much of what it sets is global, so a new test that changes another global
// must also reset it in TearDown.
class ScreenTextTest : public ScreensTest {
    TestLanguage language{{"IDS_SCEN_INTRO", "brief.txt"}};

protected:
    void SetUp() override {
        ScreensTest::SetUp();
        GameFolder = dir.path() + "/Game/";
        // The blank line between the two texts has a purpose: "sceninfo:" must give just the two
        // filled lines, without the line ends.
        dir.Write("Game/Base/Scenarios/Ridge/brief.txt", "First line\r\n\r\nSecond line\r\n");
        // The byte order mark must not show up in the result, while the line break inside the text
        // stays: the "introstr" rows expect one entry holding "\r\n", not two.
        dir.Write("Game/Base/Scenarios/Ridge/intro.txt",
                  "\xEF\xBB\xBFWelcome <VAR=$who>\r\nto the ridge");
        dir.Write("Game/Mods/Extra/intro.txt", "Mod intro");
        // GameFolder is set and the files are written before this call, so the scan has them to
        // find.
        ScanContentSources(false, true);
        CurrentScenarioName = "Ridge";
        store.SetText("$who", "Ward");
        store.SetNumber("#men", 250);
        std::string key = "ORDERS";
        // The part before the first backslash is a title that the resolved lines leave out. Each
        // remaining part holds one reference, so both kinds, VAR and NVAR, are checked on the way
        // through a key.
        GameMessageTexts().AddGenerated(key, "$Orders title\\Go <VAR=$who>\\<NVAR=$who> now", true);
    }
    // Empties the globals this fixture and its tests fill, then lets the base class undo its own
    // part last, the reverse of SetUp.
    void TearDown() override {
        GameMessageTexts().Clear();
        ScenarioObjectiveKind = 0;
        TempTextLines.clear();
        CurrentScenarioName.clear();
        ClearPackageRegistry();
        ContentSources.clear();
        GameFolder.clear();
        ScreensTest::TearDown();
    }
    // An extra text goes in as the first line, which is how a key gets its second argument, such
    // as the file name of "introstr". The rows expect it to be gone from the result, so it is
    // input and not kept output.
    Lines Resolve(const std::string& key, const std::string& extra = {}) {
        Lines lines;
        if (!extra.empty())
            lines.push_back(extra);
        ResolveScreenText(key, lines, store);
        return lines;
    }
};

// An unknown VAR leaves nothing, but an unknown NVAR leaves its own name. Values are expanded in
// turn: $outer brings in $inner, which brings in #men, giving "a Ward b [250]". A reference
// without its closing ">" still counts at the end of the text.
TEST_F(ScreenTextTest, ReferencesExpandInBothPasses) {
    store.SetText("$outer", "a <NVAR=$who> b <VAR=$inner>");
    store.SetText("$inner", "[<VAR=#men>]");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Lost <VAR=#men> men", "Lost 250 men"},
        {"<VAR=$outer>!", "a Ward b [250]!"},
        {"to <VAR=$who", "to Ward"},
        {"<VAR=$nobody>|<NVAR=$noone>", "|$noone"},
        {"<VAR=$PlayerName> <VAR=$MSGMEAT>.", "$PlayerName ."},
        {"<NVAR=$who><VAR=$who>", "WardWard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandVarMarkup(c.text, store), c.expanded) << c.text;
}

// Each replacement of $loop adds one "x" and brings the reference back, so only a limit can end
// the expansion.
TEST_F(ScreenTextTest, ASelfReferenceStopsWithALogLine) {
    store.SetText("$loop", "x<VAR=$loop>");
    const std::string out = ExpandVarMarkup("<VAR=$loop>", store);
    // After 64 replacements there are 64 letters and the last reference stays as plain text: 63
    // from the repeated string and one from the literal.
    EXPECT_EQ(out, std::string(kMaxMarkupReferences - 1, 'x') + "x<VAR=$loop>");
    EXPECT_NE(LogText().find("cut after 64 references"), std::string::npos);
    // A long value must reach the size limit before the count limit. The output may pass
    // kMaxMarkupOutput by about one value, 40000 letters and the 11 of the reference, which the
    // margin of 40100 covers.
    store.SetText("$wide", std::string(40000, 'w') + "<VAR=$wide>");
    EXPECT_LT(ExpandVarMarkup("<VAR=$wide>", store).size(), kMaxMarkupOutput + 40100);
}

TEST_F(ScreenTextTest, MarkupLinesSplitAtBackslashes) {
    Lines lines{"kept"};
    // Only the first NVAR of a line is replaced here, so the second stays as typed. The closing
    // backslash starts one more, empty line, and the new lines go behind those already in the
    // list.
    ExpandMarkupLines("<NVAR=$who> <NVAR=$who>\\<VAR=#men>\\", store, lines);
    EXPECT_EQ(lines, (Lines{"kept", "Ward <NVAR=$who>", "250", ""}));
}

TEST_F(ScreenTextTest, KeysGiveTheirLines) {
    store.SetText("$msgtxt", "The message");
    store.SetText("$mid", "Middle");
    store.SetText("$courier", "Orders");
    TempTextLines = {"one", "two"};
    // Keys without a special form split at colons, keep empty parts and have variables filled in,
    // so "Missing::x" gives three lines. The file keys give no line for a name with "..", even
    // where the path would lead back to an existing file, and none for an absent file. "introid"
    // needs the "#" and an index that names a scenario: 5, #21 and #-1 give nothing.
    const struct {
        const char* key;
        const char* extra;
        Lines lines;
    } cases[] = {
        {"msgtxt7", "", {"The message"}},
        {"Start:$mid:End", "", {"Start", "Middle", "End"}},
        {"Orders", "", {"Go Ward", "Ward now"}},
        {"$courier", "courmsg", {"Go Ward", "Ward now"}},
        {"Missing::x", "", {"Missing", "", "x"}},
        {"temptextbuff", "", {"tempbuff "}},
        {"temparraybuff", "", {"one", "two"}},
        {"sceninfo:", "", {"First line", "Second line"}},
        {"introstr:Ridge", "intro.txt", {"Welcome Ward\r\nto the ridge"}},
        {"introstr:$scen", "intro.txt", {"Welcome Ward\r\nto the ridge"}},
        {"modintrostr:C:\\Mods\\Extra", "intro.txt", {"Mod intro"}},
        {"introstr:Ridge", "..\\Ridge\\intro.txt", {}},
        {"introstr:..", "intro.txt", {}},
        {"introstr:Ridge", "absent.txt", {}},
        {"introid:5", "", {}},
        {"introid:#3", "", {"First line", "Second line"}},
        {"introid:#21", "", {}},
        {"introid:#-1", "", {}},
    };
    store.SetText("$scen", "Ridge");
    // The table is global, so the old title is kept and put back after the loop. The loop uses
    // EXPECT, which does not leave the test early and so cannot skip that.
    const std::string title = std::exchange(BuiltinScenarios[3], "Ridge");
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.key, c.extra), c.lines) << c.key << " / " << c.extra;
    BuiltinScenarios[3] = title;
}

// A page whose file or folder is not named yet (a session before its
// scenario is chosen) shows nothing and logs nothing, as often as it is built.
TEST_F(ScreenTextTest, AnIntroWithNothingNamedShowsNothingQuietly) {
    for (const auto& [key, extra] : std::vector<std::pair<std::string, std::string>>{
             {"introstr:$unset", ""}, {"introstr:Ridge", ""}, {"introstr:$unset", "intro.txt"}})
        EXPECT_EQ(Resolve(key, extra), Lines{}) << key << " / " << extra;
    // LogText reads the file on disk, so buffered lines must be written out first or the check
    // could pass by missing them.
    GameLogFile.Flush();
    EXPECT_EQ(LogText().find("intro"), std::string::npos) << LogText();
}

TEST_F(ScreenTextTest, ObjectiveKindsListTheirKey) {
    std::string key = "OPENDEF";
    GameMessageTexts().AddGenerated(key, "$OpenDef\\Hold the ridge", true);
    // Kind 2 takes its text from the OPENDEF message, again without the title part, where kind 0
    // in the test above read the scenario's file.
    ScenarioObjectiveKind = 2;
    App.playerKey.levels[0] = 1;
    EXPECT_EQ(Resolve("sceninfo:"), (Lines{"Hold the ridge"}))
        << "no locations, no objective lines";
    // Kind 7 has no text of its own here, so the key falls back to the plain split at the colon.
    ScenarioObjectiveKind = 7;
    EXPECT_EQ(Resolve("sceninfo:x"), (Lines{"sceninfo", "x"}));
}

} // namespace
