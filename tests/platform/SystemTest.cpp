/*
 * Checks the system side of the Win32 layer: random numbers, clocks, module loading, message
 * boxes, the documents folder and code page conversion. Much of this is process-wide state, such
 * as the held tick count, the log sink, the scripted message box answer and environment variables.
 * Tests that change it therefore put it back before they end, so that later tests in the same
 * process start from the normal state.
 */
#include "platform/win32/Win32.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

TEST(Random, MatchesTheClassicSequence) {
    plat::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(plat::rand(), value);
    plat::srand(12345);
    EXPECT_EQ(plat::rand(), 7584);
}

// The other thread seeds and draws, and is joined before this thread draws again. A shared state
// would have moved on, whereas 41 is still the first number after seed 1.
TEST(Random, StateIsPerThread) {
    plat::srand(1);
    std::thread other([] {
        plat::srand(999);
        plat::rand();
        plat::rand();
    });
    other.join();
    EXPECT_EQ(plat::rand(), 41);
}

TEST(Random, FixedSeedSettingTakesOnlyAWholeUnsignedNumber) {
    const char* before = std::getenv("VUX_RANDOM_SEED");
    // Copied at once because setenv may invalidate the pointer from getenv; afterwards the pointer
    // only tells whether the variable was set.
    const std::string saved = before ? before : "";
    const struct {
        const char* text;
        bool fixed;
        uint32_t seed;
    } cases[] = {{"1", true, 1},           {"4294967295", true, 4294967295u},
                 {"4294967296", false, 0}, {"-1", false, 0},
                 {"12x", false, 0},        {"", false, 0}};
    for (const auto& c : cases) {
        ::setenv("VUX_RANDOM_SEED", c.text, 1);
        // Starting from 0 shows that refused text leaves the seed alone. 4294967295 is the largest
        // 32-bit value; one more must be refused, not wrapped to 0.
        uint32_t seed = 0;
        EXPECT_EQ(plat::FixedRandomSeed(seed), c.fixed) << c.text;
        EXPECT_EQ(seed, c.seed) << c.text;
    }
    ::unsetenv("VUX_RANDOM_SEED");
    uint32_t seed = 0;
    EXPECT_FALSE(plat::FixedRandomSeed(seed));
    if (before)
        ::setenv("VUX_RANDOM_SEED", saved.c_str(), 1);
}

TEST(Clock, TickCountWrapsAt32Bits) {
    plat::SetTickCount(0xFFFFFFFFu);
    DWORD now = GetTickCount();
    // The clock runs on from the value set, so the first reading may still be the maximum. Once it
    // wraps, the count starts again near 0.
    while (now == 0xFFFFFFFFu) // less than a millisecond
        now = GetTickCount();
    EXPECT_LT(now, 100u);
}

TEST(Clock, HeldTickCountStandsStillThenRunsOn) {
    plat::HoldTickCount(5000);
    EXPECT_EQ(GetTickCount(), 5000u);
    EXPECT_EQ(timeGetTime(), 5000u);
    plat::ReleaseTickCount();
    const DWORD after = GetTickCount();
    // Released time continues from the held value instead of jumping back to the real clock. The
    // upper bound leaves a second for a slow machine.
    EXPECT_GE(after, 5000u);
    EXPECT_LT(after, 6000u);
}

// Sleep moves a held clock by exactly the time asked for: 0xFFFFFFF0 + 16 is 2^32, which wraps to
// 0, and another 1000 gives 1000.
TEST(Clock, SleepAdvancesAHeldTickCountAcrossTheWrap) {
    plat::HoldTickCount(0xFFFFFFF0u);
    Sleep(16);
    EXPECT_EQ(GetTickCount(), 0u);
    Sleep(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    plat::ReleaseTickCount();
}

TEST(Clock, PerformanceCounterRunsForward) {
    LARGE_INTEGER freq, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_GT(freq.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_GE(b.QuadPart, a.QuadPart);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Module, LoadsByWindowsNameAndFindsSymbols) {
    // The library is TestModule.so; data names it the Windows way.
    const std::string name = std::string(VUX_TEST_MODULE_DIR) + "\\testmodule.DLL";
    HMODULE module = LoadLibraryA(name.c_str());
    ASSERT_NE(module, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "TestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Module, MissingLibraryIsLoggedNull) {
    std::string logged;
    plat::SetLogSink([&](const std::string& line) { logged = line; });
    EXPECT_EQ(LoadLibraryA("no\\such\\module.dll"), nullptr);
    // The sink captures a local string by reference, so it has to be removed before the string
    // goes out of scope.
    plat::SetLogSink({});
    EXPECT_NE(logged.find("no\\such\\module.dll"), std::string::npos);
}

// With nobody to click, the answer is the first button of the box: Yes, or Abort. A scripted
// answer replaces it until nullopt clears it, and the text still reaches the log.
TEST(MessageBox, HeadlessAnswersDefaultOrScripted) {
    std::string logged;
    plat::SetLogSink([&](const std::string& line) { logged = line; });
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "Game", MB_YESNO), IDYES);
    EXPECT_NE(logged.find("Quit?"), std::string::npos);
    EXPECT_EQ(MessageBoxA(nullptr, "Failed", "Error", MB_ABORTRETRYIGNORE | MB_ICONHAND), IDABORT);
    plat::SetMessageBoxAnswer(IDIGNORE);
    EXPECT_EQ(MessageBoxA(nullptr, "Failed", "Error", MB_ABORTRETRYIGNORE), IDIGNORE);
    plat::SetMessageBoxAnswer(std::nullopt);
    plat::SetLogSink({});
}

class DocumentsTest : public ::testing::Test {
protected:
    // HOME points at the temporary folder, and XDG_CONFIG_HOME is removed so that the .config
    // folder below it is the one consulted.
    void SetUp() override {
        saved = std::getenv("HOME") ? std::getenv("HOME") : "";
        savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ::setenv("HOME", home.path().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        ::setenv("HOME", saved.c_str(), 1);
        if (!savedConfig.empty())
            ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    }
    TempDir home;
    std::string saved, savedConfig;
};

// Each step adds a source that outranks the last: the home folder itself, then an existing
// Documents folder, then the entry in user-dirs.dirs, with $HOME expanded and the comment line
// skipped.
TEST_F(DocumentsTest, FallsBackFromXdgToDocumentsToHome) {
    EXPECT_EQ(plat::DocumentsFolder(), home.path());
    home.Write("Documents/.keep", "");
    EXPECT_EQ(plat::DocumentsFolder(), home.path() + "/Documents");
    home.Write(".config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n");
    EXPECT_EQ(plat::DocumentsFolder(), home.path() + "/Papiers");
    // The test never creates Papiers, so DocumentsFolder must have made it.
    EXPECT_TRUE(plat::IsFolder(home.path() + "/Papiers"));
}

TEST(CodePage, Cp1252RoundTrips) {
    // The bytes 0x80, 0x93, 0x94 and 0x9F are where code page 1252 differs from Latin-1, so a
    // plain byte-to-code-point copy would fail here.
    const std::string cp = "Caf\xE9 \x80 \x93q\x94 \x9F";
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8";
    EXPECT_EQ(plat::Cp1252ToUtf8(cp), utf8);
    EXPECT_EQ(plat::Utf8ToCp1252(utf8), cp);
    // One question mark stands for each unit that cannot be converted: a whole three-byte
    // character, a stray byte, and a sequence cut off by the end of the text.
    EXPECT_EQ(plat::Utf8ToCp1252("\xE4\xB8\xAD|\xFF|\xC3"), "?|?|?");
}

TEST(CodePage, WideConversionsSizeAndConvert) {
    const char* text = "\x80uro";
    // A length of -1 means the text is null-terminated, and the terminator is counted: four
    // characters plus one make 5.
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    ASSERT_EQ(needed, 5);
    wchar_t wide[5];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 5), 5);
    EXPECT_EQ(wide[0], L'\u20AC');
    // Three places cannot hold five characters, so the call reports 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 3), 0);
    char back[5];
    // Starts as TRUE so that the call has to clear it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 5, nullptr, &usedDefault), 5);
    EXPECT_STREQ(back, text);
    EXPECT_FALSE(usedDefault);
    const wchar_t cjk[] = L"\u4E2D";
    // The result 2 is the replacement character plus its terminator.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, cjk, -1, back, 5, nullptr, &usedDefault), 2);
    EXPECT_STREQ(back, "?");
    EXPECT_TRUE(usedDefault);
}

} // namespace
