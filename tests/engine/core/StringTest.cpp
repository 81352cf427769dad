/*
 * Tests the bounded string helpers, which take the size of the destination with the pointer.
 * Copying and appending give an empty string when the result does not fit, whereas Format keeps
 * what does. Path splitting, case changes and conversion to and from wide text follow.
 */
#include "engine/core/QVString.h"

#include <gtest/gtest.h>

#include <string>

using Quorvane::QVString;

TEST(QVString, CopiesThatDoNotFitLeaveTheDestinationEmpty) {
    QVString s;
    char buffer[6] = "zzzzz";
    s.Copy(buffer, sizeof(buffer), "hello");
    EXPECT_STREQ(buffer, "hello");
    // Six bytes hold five characters and the terminator, so "hello" fits and "hello!" does not.
    s.Copy(buffer, sizeof(buffer), "hello!");
    EXPECT_STREQ(buffer, "");
    s.NCopy(buffer, sizeof(buffer), "abcdefgh", 3);
    EXPECT_STREQ(buffer, "abc");
    s.NCopy(buffer, sizeof(buffer), "abcdefgh", 7);
    EXPECT_STREQ(buffer, "");
    s.Copy(buffer, sizeof(buffer), "ab");
    s.Cat(buffer, sizeof(buffer), "cde");
    EXPECT_STREQ(buffer, "abcde");
    // A failed append also loses what was there: the buffer ends up empty, not "abcde".
    s.Cat(buffer, sizeof(buffer), "f");
    EXPECT_STREQ(buffer, "");
}

TEST(QVString, FormatCutsToTheBuffer) {
    QVString s;
    char buffer[8];
    // The full text is "abc-12345"; eight bytes keep seven characters and the terminator.
    s.Format(buffer, sizeof(buffer), "%s-%d", "abc", 12345);
    EXPECT_STREQ(buffer, "abc-123");
}

TEST(QVString, SplitsPaths) {
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // Both slashes separate folders, and the last one stays with the folder. A dot in a folder
    // name starts no extension, as in "a.b\\c".
    const Case cases[] = {
        {"C:\\Games\\X\\", "C:", "\\Games\\X\\", "", ""},
        {"C:\\Games\\X\\vuxkt.exe", "C:", "\\Games\\X\\", "vuxkt", ".exe"},
        {"Maps/Level.Vux", "", "Maps/", "Level", ".Vux"},
        {"noext", "", "", "noext", ""},
        {"a.b\\c", "", "a.b\\", "c", ""},
    };
    QVString s;
    for (const Case& c : cases) {
        char drive[4], folder[64], name[64], extension[16];
        s.SplitPath(c.path, drive, sizeof(drive), folder, sizeof(folder), name, sizeof(name),
                    extension, sizeof(extension));
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;
    }
}

TEST(QVString, ChangesCaseAndConvertsWideText) {
    QVString s;
    char text[16] = "a.lib";
    s.ToUpper(text, sizeof(text));
    EXPECT_STREQ(text, "A.LIB");
    s.ToLower(text, sizeof(text));
    EXPECT_STREQ(text, "a.lib");

    std::wstring wide;
    // The byte 0xE9 must become U+00E9. Where char is signed it is negative, and widening it
    // directly would give a different character.
    s.string2wstring(wide, std::string("caf\xE9"));
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[3], static_cast<wchar_t>(0x00E9));

    wchar_t unicode[8];
    // The size counts wide characters, not bytes.
    s.ToUnicode("caf\xE9", unicode, 8);
    EXPECT_EQ(std::wstring(unicode), L"caf\u00E9");
    char narrow[8];
    s.ToASCII(unicode, narrow, sizeof(narrow));
    EXPECT_STREQ(narrow, "caf\xE9");
}
