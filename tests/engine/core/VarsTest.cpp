/*
 * Tests the engine variables: registering them, finding them, setting them from text, and saving
 * them to and loading them from files of "name = value" lines. QVVars holds no values itself but
 * writes through the pointers given to Register, so the tests read results from their Bound
 * object. The fallback test also changes the process's working folder and the engine's current
 * folder, and puts both back at the end.
 */
#include "FatalErrors.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVVars.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

using Quorvane::QVEngineVariable;
using Quorvane::QVVars;

namespace {

// A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Registered variables point into this object, so it must live as long as they are used. The title
// has 256 bytes because SetString may write 255 characters and the terminator.
struct Bound {
    int32_t detail = 3;
    float gamma = 0.5f;
    char title[256] = "hello world";
};

void RegisterAll(QVVars& vars, Bound& bound) {
    vars.Register("Detail", Quorvane::QV_VARIABLE_INTEGER, &bound.detail, "detail level");
    vars.Register("Gamma", Quorvane::QV_VARIABLE_FLOAT, &bound.gamma, "gamma");
    vars.Register("Title", Quorvane::QV_VARIABLE_STRING, bound.title, "title");
}

} // namespace

TEST(QVVars, StoresNamesInLowerCaseAndFindsThemExactly) {
    QVVars vars;
    Bound bound;
    RegisterAll(vars, bound);
    EXPECT_EQ(vars.GetNumVars(), 3);
    // Names are lowered when registered but not when looked up, so a search has to use lower case.
    EXPECT_EQ(vars.Find("Gamma"), nullptr);
    QVEngineVariable* gamma = vars.Find("gamma");
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(gamma->GetType(), Quorvane::QV_VARIABLE_FLOAT);
    EXPECT_EQ(gamma->description, "gamma");
    gamma->SetFloat(1.25f);
    EXPECT_EQ(bound.gamma, 1.25f);
}

TEST(QVVars, SetParsesTextByType) {
    QVVars vars;
    Bound bound;
    RegisterAll(vars, bound);
    // Text is read as one word: "first second" stores "first". Unknown names are ignored, and text
    // that is not a number leaves the earlier 7 in place.
    vars.Set("detail", "7");
    vars.Set("gamma", "2.5");
    vars.Set("title", "first second");
    vars.Set("missing", "1");
    vars.Set("detail", "not a number");
    EXPECT_EQ(bound.detail, 7);
    EXPECT_EQ(bound.gamma, 2.5f);
    EXPECT_STREQ(bound.title, "first");
}

TEST(QVVars, SetStringKeeps255Characters) {
    char text[256];
    QVEngineVariable variable;
    // Binds the buffer directly, with no QVVars involved.
    variable.data = text;
    variable.SetString(std::string(300, 'q'));
    EXPECT_EQ(std::strlen(text), 255u);
}

TEST(QVVars, SavesAndLoadsNameValueLines) {
    TempDir dir;
    QVVars vars;
    Bound bound;
    RegisterAll(vars, bound);
    const std::string path = dir.path() + "/engine.cfg";
    ASSERT_TRUE(vars.Save(path));
    EXPECT_EQ(ReadAll(path), "detail = 3\ngamma = 0.5\ntitle = hello world\n");

    Bound loaded{0, 0.0f, ""};
    QVVars other;
    RegisterAll(other, loaded);
    other.Load(path);
    EXPECT_TRUE(other.IsLoaded());
    EXPECT_EQ(loaded.detail, 3);
    EXPECT_EQ(loaded.gamma, 0.5f);
    // The file holds the whole title, but loading reads a value up to the first space.
    EXPECT_STREQ(loaded.title, "hello");
}

TEST(QVVars, LaterLinesWinAndUnknownNamesAreSkipped) {
    TempDir dir;
    dir.Write("v.cfg", "detail = 1\nunknown = 4\ndetail = 9\ngamma = oops\n");
    QVVars vars;
    Bound bound;
    RegisterAll(vars, bound);
    vars.Load(dir.path() + "/v.cfg");
    // Lines apply in order, so 9 replaces 1, while "oops" leaves gamma at its earlier 0.5.
    EXPECT_EQ(bound.detail, 9);
    EXPECT_EQ(bound.gamma, 0.5f);
}

TEST(QVVars, FallsBackToDefaultCfgThenFails) {
    TempDir dir;
    char previous[1024];
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // Names resolve against the working folder only while the engine has none.
    const std::string savedFolder = QV.fileSystem.GetCurrentFolder();
    QV.fileSystem.SetCurrentFolder("");
    // The handler lets FatalError return, so the test can go on after the failed load.
    FatalErrors fatal;
    QVVars vars;
    Bound bound;
    RegisterAll(vars, bound);
    // Neither this file nor default.cfg exists yet, so the load ends in a single fatal error and
    // IsLoaded stays false.
    vars.Load("missing.cfg");
    EXPECT_FALSE(vars.IsLoaded());
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0].rfind("Cannot find default.cfg|", 0), 0u);

    dir.Write("default.cfg", "detail = 42\n");
    // The same missing name now succeeds through default.cfg, which shows that the earlier failure
    // does not stick.
    vars.Load("missing.cfg");
    EXPECT_TRUE(vars.IsLoaded());
    EXPECT_EQ(bound.detail, 42);
    // Both folders go back before dir is destroyed, so later tests do not run inside a temporary
    // folder.
    QV.fileSystem.SetCurrentFolder(savedFolder);
    ASSERT_EQ(::chdir(previous), 0);
}
