/*
 * Checks how INI text becomes a flat map, how typed getters and setters use it, and how it is
 * saved and read back. An entry's key is the bracketed section followed by the key name, all in
 * lower case, so lookups ignore case. The last two tests also work on the globals GameSettings and
 * RuleDefines through their wrappers, and clear them before and after use.
 */
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/tables/RuleDefines.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The map comes in by value, so passing an earlier result loads a second file on top of it while
// the caller's map stays unchanged. The rewind is needed because writing leaves the position at
// the end.
IniMap Parse(const std::string& text, IniMap map = {}) {
    CWMemFile file;
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    file.Rewind();
    ParseIni(file, map);
    return map;
}

TEST(IniMap, KeyRules) {
    // Blanks around the equals sign are not trimmed, so "Key = 1" is stored under "key " with the
    // value " 1". A semicolon starts a comment only as the first character of the line. The value
    // begins after the first equals sign and may contain more. Text before a section's bracket and
    // blanks after it are dropped, but a note after it becomes part of the section name.
    const IniMap map = Parse("top=1\r\n"
                             "[Debug]\r\n"
                             "DbgLvl=2\r\n"
                             "Key = 1\r\n"
                             ";x=1\r\n"
                             " ;y=1\r\n"
                             "=novalue\r\n"
                             "Name=Mixed Case=Kept\r\n"
                             "[Video] \t\r\n"
                             "WinX=800\r\n"
                             "[Notes] ;note\r\n"
                             "a=b\r\n"
                             "junk [Later]  \r\n"
                             "c=d\r\n"
                             "Empty=\r\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected; // null: absent
    } cases[] = {
        {"debug", "DBGLVL", "2"}, {"Debug", "Key", nullptr}, {"Debug", "key ", " 1"},
        {"Debug", ";x", nullptr}, {"Debug", " ;y", "1"},     {"Debug", "name", "Mixed Case=Kept"},
        {"VIDEO", "winx", "800"}, {"Notes", "a", nullptr},   {"later", "c", "d"},
        {"later", "empty", ""},   {"", "top", nullptr},
    };
    std::string out;
    for (const auto& c : cases) {
        IniGetString(map, c.section, c.key, "(none)", out);
        EXPECT_EQ(out, c.expected ? c.expected : "(none)") << c.section << "/" << c.key;
    }
    // An entry ahead of the first section is stored under its bare key, and a lookup with an empty
    // section does not find it.
    EXPECT_EQ(map.count("top"), 1u);
    EXPECT_EQ(map.count("[notes] ;notea"), 1u); // the section text keeps the note
    EXPECT_EQ(IniGetInt(map, "debug", "DBGLVL", 0), 2);
    // An entry that is present but empty reads as 0; the default applies only when the entry is
    // missing.
    EXPECT_EQ(IniGetInt(map, "later", "empty", 5), 0);
    EXPECT_EQ(IniGetInt(map, "later", "missing", 5), 5);
    EXPECT_EQ(IniGetFloat(map, "later", "missing", 16.5f), 16.5f);
}

TEST(IniMap, ALaterFileWinsAndSettersFormat) {
    IniMap map = Parse("[a]\nk=1\nj=old\n");
    map = Parse("[A]\nK=2\n", map);
    EXPECT_EQ(IniGetInt(map, "a", "k", 0), 2);
    EXPECT_EQ(IniGetInt(map, "a", "j", 0), 0);
    IniSetInt(map, "Sec", "Num", -42);
    IniSetString(map, "Sec", "Text", "Hello");
    EXPECT_EQ(map.at("[sec]num"), "-42");
    EXPECT_EQ(map.at("[sec]text"), "Hello");

    GameSettings.clear();
    GameIniSetInt("Options", "Level", 3);
    GameIniSetString("Options", "Side", "Blue");
    GameIniSetString("Options", "Blank", "");
    std::string out;
    EXPECT_EQ(GameIniGetInt("options", "level", 0), 3);
    EXPECT_STREQ(GameIniGetString("OPTIONS", "SIDE", "x", out), "Blue");
    EXPECT_EQ(GameIniGetChar("Options", "Side", '?'), 'B');
    // An empty value has no first character, so the default is returned just as for a missing
    // entry.
    EXPECT_EQ(GameIniGetChar("Options", "Blank", '?'), '?');
    EXPECT_EQ(GameIniGetChar("Options", "None", '?'), '?');
    GameSettings.clear();
}

TEST(IniMap, SaveWritesSectionsAndReadsBack) {
    TempDir dir;
    const std::string path = dir.path() + "/settings.ini";
    ASSERT_TRUE(SaveIni(IniMap{{"[video]winx", "800"}}, path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Each section is written with a blank line before it and in lower case, since the map no
    // longer knows the original spelling.
    EXPECT_EQ(text.str(), "\n[video]\nwinx=800\n");

    // Entries of section a lie on both sides of section b, and one value is empty. Reading back
    // must give the same map all the same.
    const IniMap map = {{"[a]x", "1"}, {"[b]y", "two words"}, {"[a]z", ""}};
    ASSERT_TRUE(SaveIni(map, path));
    CWFile file;
    ASSERT_TRUE(file.Open(path, "rb"));
    IniMap back;
    ParseIni(file, back);
    EXPECT_EQ(back, map);

    // Saving does not create missing folders; it reports failure.
    EXPECT_FALSE(SaveIni(map, dir.path() + "/missing/folder/x.ini"));
}

TEST(RuleDefines, WithoutContentSourcesDefinesGiveTheirDefaults) {
    RuleDefines.clear();
    EXPECT_STREQ(GetDefine("TTBotHeight", "Defines"), "");
    EXPECT_EQ(GetDefineInt("TTBotHeight", 116, "Defines"), 116);
    RuleDefines = Parse("[Defines]\nAITileSize=256\nEmpty=\n");
    EXPECT_EQ(GetDefineInt("aitilesize", 512, "defines"), 256);
    // Unlike IniGetInt, an empty define gives the default and not 0.
    EXPECT_EQ(GetDefineInt("Empty", 7, "Defines"), 7);
    EXPECT_STREQ(GetMapIniString("MapName", "map.ini", "About"), "");
    EXPECT_STREQ(GetScenarioType("Demo"), "");
    RuleDefines.clear();
}

} // namespace
