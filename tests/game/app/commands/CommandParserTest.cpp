/*
 * Pins down how command text becomes a GameCommand record and how a record turns back into text.
 * The CommandParsing fixture supplies a small roster, one formation and one map location; its
 * Parse helper starts from a fresh record, checks ParseCommand's result and returns the record for
 * closer checks. Failures can leave lines in services.debugLines, which pile up until a test
 * clears them. The remaining tests cover the name table and the classes of the codes. Codes are
 * mostly written as numbers, so renumbering a command breaks these tests.
 */
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "tests/game/app/commands/FakeRoster.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr const char* kUnknown = "ERROR: Command not found - ";

// One text with the record it must give; logged says whether the failure leaves a line in
// debugLines. Flags are checked on failures too, as prefixes read before the bad name stay set.
struct ParseCase {
    const char* text;
    bool ok;
    int32_t code;
    uint32_t flags;
    int32_t arg;
    const char* text1;
    const char* text2;
    bool logged;
};

class CommandParsing : public ::testing::Test {
protected:
    // Units are numbered in the order added, so JONES is 1, the value courier:jones must yield.
    CommandParsing() {
        services.roster = &roster;
        roster.Add();
        roster.Add("JONES");
        services.formations["LINE"] = 3;
        services.mapLocations["Bridge"] = 4;
    }

    GameCommand Parse(const std::string& text, bool expectOk, int32_t issuer = -1) {
        GameCommand command = FreshGameCommand();
        EXPECT_EQ(ParseCommand(command, text, issuer, -1), expectOk) << text;
        return command;
    }

    FakeRoster roster;
    FakeServices services;
};

TEST_F(CommandParsing, NamesModifiersPrefixesAndArgumentRules) {
    // A leading A sets 0x1 and M sets 0x10, repeats adding nothing, so Advance is read as A plus
    // an unknown dvance. The queue prefixes add 0x100 and 0x200: Maddcommqueue:Arun gives 0x10 +
    // 0x100 + 0x1 = 0x111. The second text of loadlayout keeps later colons, so a:b:c becomes a
    // and b:c. An unknown formation or courier gives arg -1 but still parses.
    const ParseCase cases[] = {
        {"stop", true, 5, 0, 0, "", "", false},
        {"STOP", true, 5, 0, 0, "", "", false},
        {"Advance", false, -1, 0x1, 0, "", "", true},
        {"Mrun", true, 0, 0x10, 0, "", "", false},
        {"AMArun", true, 0, 0x11, 0, "", "", false},
        {"MMrun", true, 0, 0x10, 0, "", "", false},
        {"ru", false, -1, 0, 0, "", "", false},
        {"xyz", false, -1, 0, 0, "", "", true},
        {"tactics:3", true, 19, 0x2, 3, "3", "", false},
        {"setgroup", true, 122, 0, 0, "", "", false},
        {"courier:SMITH:hold the bridge", true, 18, 0, -1, "hold the bridge", "hold the bridge",
         false},
        {"courier:jones:go", true, 18, 0, 1, "go", "go", false},
        {"objactivate:Bridge:advance now", true, 47, 0, 4, "advance now", "advance now", false},
        {"addcommqueue:delcommqueue:moveto:5", true, 41, 0x302, 0, "5", "", false},
        {"Maddcommqueue:Arun", true, 0, 0x111, 0, "", "", false},
        {"addcommqueue", false, -1, 0x100, 0, "", "", false},
        {"delcommqueue:", false, -1, 0x200, 0, "", "", false},
        {"addcommqueue:xyz", false, -1, 0x100, 0, "", "", true},
        {"loadlayout:a:b:c", true, 223, 0, 0, "a", "b:c", false},
        {"movefwd:12.5:3", true, 179, 0x2, 3, "12.5", "3", false},
        {"form:line", true, 6, 0, 3, "", "", false},
        {"form:square", true, 6, 0, -1, "", "", false},
    };
    for (const ParseCase& c : cases) {
        services.debugLines.clear();
        const GameCommand command = Parse(c.text, c.ok);
        // Unary plus passes a copy of the field, as EXPECT_EQ would otherwise bind a reference
        // into the record.
        EXPECT_EQ(+command.code, c.code) << c.text;
        EXPECT_EQ(+command.flags, c.flags) << c.text;
        EXPECT_EQ(+command.arg, c.arg) << c.text;
        EXPECT_EQ(CommandTextOf(command.text), c.text1) << c.text;
        EXPECT_EQ(CommandTextOf(command.text2), c.text2) << c.text;
        const std::vector<std::string> lines =
            c.logged ? std::vector<std::string>{kUnknown + std::string(c.text)}
                     : std::vector<std::string>{};
        EXPECT_EQ(services.debugLines, lines) << c.text;
    }
}

TEST_F(CommandParsing, TurnAmountsDistancesAndDirectionPoints) {
    // A missing or empty turn amount means 10, but unreadable text gives 0, as does a move with no
    // distance. A direction needs both numbers: one alone leaves the point at zero.
    EXPECT_EQ(AmountOf(Parse("wheelleft", true)), FixedPos::FromInt(10));
    EXPECT_EQ(AmountOf(Parse("wheelleft:22.5", true)), FixedPos::FromDouble(22.5));
    EXPECT_EQ(AmountOf(Parse("wheelleft:", true)), FixedPos::FromInt(10));
    EXPECT_EQ(AmountOf(Parse("wheelrightbck:junk", true)), FixedPos{});
    EXPECT_EQ(AmountOf(Parse("movefwd", true)), FixedPos{});
    EXPECT_EQ(AmountOf(Parse("moveformfwd:-4.25", true)), FixedPos::FromDouble(-4.25));
    const FixedVec2 direction = Point2Of(Parse("wheeldir:1.5:-2", true));
    EXPECT_EQ(direction, (FixedVec2{FixedPos::FromDouble(1.5), FixedPos::FromInt(-2)}));
    EXPECT_EQ(Point2Of(Parse("wheeldir:1.5", true)), FixedVec2{});
}

TEST_F(CommandParsing, DetachHelpAndUnitIds) {
    // detach carries its unit in unitId rather than arg, and 0 stands for no unit, stored as -1.
    GameCommand command = Parse("detach:0", true);
    EXPECT_EQ(+command.unitId, -1);
    EXPECT_EQ(+command.arg, 0);
    command = Parse("detach:12", true);
    EXPECT_EQ(+command.unitId, 12);
    EXPECT_EQ(+command.arg, 0);
    EXPECT_EQ(+Parse("help", true, 7).arg, 7);
}

TEST_F(CommandParsing, FormWithoutAFormationTableFailsQuietly) {
    services.formationsLoaded = false;
    EXPECT_EQ(+Parse("form:line", false).code, -1);
    EXPECT_TRUE(services.debugLines.empty());
}

TEST_F(CommandParsing, LongArgumentsAreCutTo255Characters) {
    const std::string a(300, 'a'), b(400, 'b');
    const GameCommand command = Parse("loadlayout:" + a + ":" + b, true);
    EXPECT_EQ(CommandTextOf(command.text), a.substr(0, 255));
    EXPECT_EQ(CommandTextOf(command.text2), b.substr(0, 255));
}

TEST_F(CommandParsing, TheFailureLineCarriesTheTextVerbatim) {
    // The text must be appended as data and never used as a format string.
    Parse("%s%n%x:%d", false);
    EXPECT_EQ(services.debugLines, std::vector<std::string>{kUnknown + std::string("%s%n%x:%d")});
}

TEST_F(CommandParsing, RecordsBackToText) {
    EXPECT_EQ(CommandToString(Parse("Mtarget:x", true)), "Mtarget:x");
    EXPECT_EQ(CommandToString(Parse("tactics:3", true)), "tactics:3");
    // Flags do not record repeats, so AMArun comes back as AMrun.
    EXPECT_EQ(CommandToString(Parse("AMArun", true)), "AMrun");
    EXPECT_EQ(CommandToString(Parse("loadlayout:a:b:c", true)), "loadlayout:a:b:c");
    EXPECT_EQ(CommandToString(Parse("detach:12", true)), "detach:12");
    EXPECT_EQ(CommandDisplayText(Parse("tactics:3", true)),
              "Protect the Quadrant and Take the Objective");
    EXPECT_EQ(CommandDisplayText(Parse("tactics:9", true)), "tactics");

    // A record with an unknown code and no terminator in its text: reading must stop at the
    // field's 256 characters.
    GameCommand garbage = FreshGameCommand();
    garbage.code = 5000;
    std::fill(std::begin(garbage.text), std::end(garbage.text), 'x');
    EXPECT_EQ(CommandToString(garbage), ":" + std::string(256, 'x'));
    EXPECT_EQ(CommandDisplayText(garbage), "");
}

TEST_F(CommandParsing, KeyBindingTextsSplitAtCommandNames) {
    std::vector<GameCommand> commands;
    ParseKeyBindingCommands("rankup:gotosel", commands);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(+commands[0].code, 153);
    EXPECT_EQ(+commands[1].code, 130);

    commands.clear();
    // Empty pieces between colons are skipped, and options, naming no command, becomes the
    // argument of loadscreen. With no command before it, nonsense below gets a record of its own
    // with code -1.
    ParseKeyBindingCommands("::loadscreen::options:", commands);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(+commands[0].code, 76);
    EXPECT_EQ(CommandTextOf(commands[0].text), "options");

    commands.clear();
    ParseKeyBindingCommands("nonsense:stop", commands);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(+commands[0].code, -1);
    EXPECT_EQ(+commands[1].code, 5);
}

TEST(GameCommandRecord, FreshRecordsAreZeroBytesWithNoUnit) {
    // memcmp covers padding too, so FreshGameCommand must zero the whole record, not just its
    // members.
    unsigned char expected[sizeof(GameCommand)] = {};
    const int32_t noUnit = -1;
    std::memcpy(expected + offsetof(GameCommand, unitId), &noUnit, sizeof noUnit);
    const GameCommand fresh = FreshGameCommand();
    EXPECT_EQ(std::memcmp(&fresh, expected, sizeof expected), 0);
}

TEST(CommandVocabulary, ClassesOfTheCodes) {
    EXPECT_EQ(CommandClassOf(CommandCodeFromName("moveto")), CommandClass::UnitOrder);
    EXPECT_EQ(CommandClassOf(CommandCodeFromName("teamchat")), CommandClass::Chat);
    EXPECT_EQ(CommandClassOf(CommandCodeFromName("loadlayout")), CommandClass::Interface);
    EXPECT_EQ(CommandClassOf(CommandCodeFromName("weather")), CommandClass::Battle);
    EXPECT_EQ(CommandClassOf(CommandCodeFromName("delsave")), CommandClass::File);
    EXPECT_EQ(CommandClassOf(CommandCodeFromName("exit")), CommandClass::File);
    EXPECT_EQ(CommandClassOf(-1), CommandClass::Interface);
    EXPECT_EQ(CommandClassOf(CommandCount), CommandClass::Interface);
}

TEST(CommandVocabulary, EveryCodeHasANameThatFindsItAndAClass) {
    for (int32_t code = 0; code < CommandCount; ++code) {
        const std::string name(CommandName(code));
        ASSERT_FALSE(name.empty()) << code;
        // The name of code 20 leads back to 5, the code of stop.
        EXPECT_EQ(CommandCodeFromName(name), code == 20 ? 5 : code) << name;
        EXPECT_LE(static_cast<int>(CommandClassOf(code)),
                  static_cast<int>(CommandClass::UnitOrder));
    }
    EXPECT_EQ(CommandName(-1), "");
    EXPECT_EQ(CommandName(CommandCount), "");
}

TEST(CommandVocabulary, OnlyAsciiLettersFold) {
    EXPECT_TRUE(EqualsNoCase("MoveTo", "moveto"));
    EXPECT_FALSE(EqualsNoCase("movet", "moveto"));
    EXPECT_FALSE(EqualsNoCase("movetoo", "moveto"));
    // These bytes differ by 0x20 as ASCII cases do, but must not fold. Likewise 0xD5 is U with the
    // top bit set, so dropping that bit would wrongly find run.
    EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));
    EXPECT_EQ(CommandCodeFromName("AMMAmoveto"), 41);
    EXPECT_EQ(CommandCodeFromName("AM"), -1);
    EXPECT_EQ(CommandCodeFromName("R\xD5N"), -1);
}

} // namespace
