/*
 * Checks the shader preprocessor by itself and through the D3DX calls that compile and assemble
 * shaders. Tables of texts go through Preprocessed, which folds result and error into one string,
 * so a row needs just an input and an expected output. MapInclude plays the application's include
 * handler and records how it is called, while the folder test reads files from a temporary
 * directory. White space is squeezed before results are compared; where line positions matter, the
 * tests look at line marks, relocated messages or the number in the error.
 */
#include "platform/d3dx9/Preprocessor.h"
#include "tests/platform/d3dx9/CompiledShader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using plat::d3dx9::PreprocessOptions;

// The text with every run of blanks and line breaks made one space.
std::string Squeezed(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    std::string out;
    while (words >> word) {
        // The separator goes in once a word is already there, so text made of white space alone
        // gives an empty string.
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// The squeezed result, or the error text.
std::string Preprocessed(const std::string& text, const PreprocessOptions& options = {}) {
    std::string errors;
    const auto done = plat::d3dx9::Preprocess(text, options, errors);
    // Sharing one return value lets a case that fails unexpectedly show its error text in the
    // comparison. Error text keeps its own spacing.
    return done ? Squeezed(done->text) : errors;
}

// Files served from a map; counts the files still open.
class MapInclude : public ID3DXInclude {
public:
    // Hands out a pointer into the map's own string, so an entry must not change while it is open;
    // adding other entries leaves it valid, since map nodes do not move. An unknown name fails
    // before anything is recorded, so the lists and the count cover successful opens only.
    HRESULT Open(D3DXINCLUDE_TYPE type, const char* name, const void* parent, const void** data,
                 UINT* bytes) override {
        const auto found = files.find(name);
        if (found == files.end()) {
            return E_FAIL;
        }
        types.push_back(type);
        parents.push_back(parent);
        *data = found->second.data();
        *bytes = static_cast<UINT>(found->second.size());
        ++open;
        return S_OK;
    }
    HRESULT Close(const void*) override {
        // The pointer is not matched with an earlier Open; only the balance of the two calls is
        // kept.
        --open;
        return S_OK;
    }

    std::map<std::string, std::string> files;
    std::vector<D3DXINCLUDE_TYPE> types;
    std::vector<const void*> parents;
    int open = 0;
};

// The expected texts pin down details: the comma inside f(y, z) does not split the argument of
// MUL, F without parentheses stays as it is, and neither 1 / 0 nor #bogus is reported inside a
// skipped branch. The last row keeps // within a string while real comments vanish.
TEST(PreprocessorTest, ExpandsMacrosAndChoosesBranches) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"#define N 3\nx = N;", "x = 3 ;"},
        {"#define MUL(a, b) ((a) * (b))\nMUL(x + 1, f(y, z))", "((x + 1) * (f(y, z)))"},
        {"#define CAT(a, b) a##b\n#define S(a) #a\nCAT(tex, 0) S(p q)", "tex0 \"p q\""},
        {"#define TWICE(a) a a\n#define ONE 1\nTWICE(ONE)", "1 1"},
        {"#define F() 7\nF() F", "7 F"},
        {"#define Q 2\n#if Q > 1 && defined(Q)\na\n#elif Q\nb\n#else\nc\n#endif", "a"},
        {"#if 0\na\n#elif 2 * 3 == 6\nb\n#else\nc\n#endif", "b"},
        {"#ifdef NOPE\n#if 1 / 0\nx\n#endif\n#bogus\n#else\ny\n#endif", "y"},
        {"#ifndef G\n#define G\nfirst\n#endif\n#ifndef G\nsecond\n#endif", "first"},
        {"#define U 1\n#undef U\n#if defined U || U\nyes\n#else\nno\n#endif", "no"},
        {"#pragma pack_matrix(row_major)\nz", "z"},
        {"#define LONG a \\\n b\nLONG", "a b"},
        {"#define C 1 // note\n/* #define C 2 */ C \"// C\"", "1 \"// C\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Preprocessed(c.text), c.expected);
    }
}

TEST(PreprocessorTest, MacrosGivenByTheCallerAreDefinedFirst) {
    // A null name ends the list. SHADOWS has a null value and must still count as defined for
    // #ifdef.
    const D3DXMACRO defines[] = {{"LIGHTS", "4"}, {"SHADOWS", nullptr}, {nullptr, nullptr}};
    PreprocessOptions options;
    options.defines = defines;
    EXPECT_EQ(Preprocessed("#ifdef SHADOWS\nn = LIGHTS;\n#endif", options), "n = 4 ;");
    // Taken as plain text, this value would begin a second line holding a directive of its own, so
    // it has to be refused. The message has no line number, as the fault is not in the text.
    const D3DXMACRO broken[] = {{"A", "1\n#define B"}, {nullptr, nullptr}};
    options.defines = broken;
    EXPECT_EQ(Preprocessed("A", options), "memory: error: macro 'A': its value spans lines");
}

TEST(PreprocessorTest, FaultsStopWithTheirLine) {
    std::string chain;
    for (int i = 0; i < 30; ++i) {
        chain += "#define M" + std::to_string(i + 1) + " M" + std::to_string(i) + " M" +
                 std::to_string(i) + "\n";
    }
    struct Case {
        std::string text;
        const char* message;
    } const cases[] = {
        {"x\n#define A B\n#define B A\nA", "memory(4): error: macro 'A' expands to itself"},
        {"#define F(x) F(x)\nF(1)", "memory(2): error: macro 'F' expands to itself"},
        {chain + "M30", "memory(31): error: the expansion of macro"},
        {"#define F(a, b) a\nF(1)", "memory(2): error: macro 'F' takes 2 arguments, not 1"},
        {"#define F(a) a\nF(1", "memory(2): error: the call of macro 'F' is not closed"},
        {"#if 1 / 0\n#endif", "memory(1): error: division by zero"},
        {"#if (1\n#endif", "memory(1): error: '(' without ')'"},
        {"\n#endif", "memory(2): error: #endif without #if"},
        {"#if 1\nx\n", "memory(1): error: #if without #endif"},
        {"#if 1\n#else\n#else\n#endif", "memory(3): error: #else after #else"},
        {"#bogus", "memory(1): error: unknown directive '#bogus'"},
        {"\n\n#error stop here", "memory(3): error: #error stop here"},
        {"#define 3", "memory(1): error: #define needs a macro name"},
        {"#define F(a, a) a", "memory(1): error: the parameters of macro 'F'"},
        {"x /* open\n", "memory(1): error: unterminated comment"},
        {"#include \"../secret.fx\"", "memory(1): error: the include '../secret.fx' is outside"},
        {"#include </etc/passwd>", "memory(1): error: the include '/etc/passwd' is outside"},
        {"#include nothing", "memory(1): error: #include needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(Preprocessed(c.text).starts_with(c.message)) << Preprocessed(c.text);
    }
}

TEST(PreprocessorTest, IncludesComeThroughTheHandlerWithTheirOwnLines) {
    MapInclude handler;
    // The use of FROM_A in b.fxh shows that macros defined by the including file hold inside the
    // included one.
    handler.files["a.fxh"] = "#define FROM_A 1\n#include <b.fxh>\nfloat a;";
    handler.files["b.fxh"] = "\nfloat b = FROM_A;";
    PreprocessOptions options;
    options.include = &handler;
    std::string errors;
    const auto done = plat::d3dx9::Preprocess("#include \"a.fxh\"\nfloat c;", options, errors);
    ASSERT_TRUE(done) << errors;
    EXPECT_EQ(Squeezed(done->text), "float b = 1 ; float a; float c;");
    EXPECT_EQ(handler.open, 0);
    // Quotes ask for a local include and angle brackets for a system one, recorded in the order
    // opened.
    EXPECT_EQ(handler.types, (std::vector{D3DXINC_LOCAL, D3DXINC_SYSTEM}));
    // The outermost text has no parent; a nested include gets the data pointer that Open returned
    // for the file containing it.
    EXPECT_EQ(handler.parents[0], nullptr);
    EXPECT_EQ(handler.parents[1], handler.files["a.fxh"].data());
    // Each line of the result names where it was written.
    const std::string marked = plat::d3dx9::WithLineMarks(done->text, *done);
    EXPECT_NE(marked.find("#line 1 \"b.fxh\"\n\nfloat b"), std::string::npos) << marked;
    EXPECT_NE(marked.find("#line 2 \"a.fxh\"\n\nfloat a"), std::string::npos) << marked;
    EXPECT_EQ(plat::d3dx9::Relocated(*done, "(3,7): error: x"), "b.fxh(2,7): error: x");

    // A file that includes itself ends at the depth limit, and the zero count afterwards shows
    // that the files opened on the way down were closed despite the error.
    handler.files["loop.fxh"] = "\n#include \"loop.fxh\"";
    EXPECT_EQ(Preprocessed("#include \"loop.fxh\"", options),
              "loop.fxh(2): error: includes nest deeper than 16");
    EXPECT_EQ(handler.open, 0);
    handler.files["bad.fxh"] = "ok\n#if";
    EXPECT_TRUE(Preprocessed("#include \"bad.fxh\"", options).starts_with("bad.fxh(2): error:"));
    // A file that cannot be opened is reported at the line of the #include that asked for it.
    EXPECT_EQ(Preprocessed("\n#include \"none.fxh\"", options),
              "memory(2): error: cannot open the include 'none.fxh'");
}

TEST(PreprocessorTest, IncludesWithoutAHandlerStayInTheirFolder) {
    TempDir dir;
    dir.Write("fx/Main.fx", "#include \"Common/Lib.fxh\"\nfloat main_ = LIB;");
    // Stored in lower case but asked for as Common/Lib.fxh, so the lookup must ignore case. Its
    // own include, more.fxh, is found beside it in common.
    dir.Write("fx/common/lib.fxh", "#include \"more.fxh\"\n#define LIB MORE");
    dir.Write("fx/common/more.fxh", "#define MORE 5");
    dir.Write("secret.fxh", "#define SECRET 1");
    PreprocessOptions options;
    options.name = "Main.fx";
    options.folder = dir.path() + "/fx";
    EXPECT_EQ(Preprocessed("#include \"Common/Lib.fxh\"\nfloat m = LIB;", options), "float m = 5 ;");
    // From fx, the path enters common and climbs twice, arriving at the secret.fxh written above.
    // The file exists, so the refusal comes from leaving the folder.
    EXPECT_EQ(Preprocessed("#include \"common\\\\..\\\\..\\\\secret.fxh\"", options),
              "Main.fx(1): error: the include 'common\\\\..\\\\..\\\\secret.fxh' is outside the "
              "content folders");
}

TEST(PreprocessorTest, ShaderCallsPreprocessAndNameTheIncludedLine) {
    MapInclude handler;
    handler.files["tint.fxh"] = "\nfloat4 Tint() { return undefinedThing; }";
    const std::string text = "#include \"tint.fxh\"\nfloat4 main() : COLOR { return Tint(); }";
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    EXPECT_TRUE(
        FAILED(D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, &handler,
                                 "main", "ps_2_0", 0, &code, &messages, nullptr)));
    const std::string errors = TakeMessages(messages);
    EXPECT_NE(errors.find("tint.fxh:2"), std::string::npos) << errors;

    const D3DXMACRO defines[] = {{"GREEN", "c1"}, {nullptr, nullptr}};
    // The macro body carries an assembly comment with an unmatched parenthesis, which must not
    // upset the call PICK(GREEN). The operand becomes GREEN and then c1.
    const char* assembly = "ps_1_1\n#define PICK(r) r ; a comment (\nmov r0, PICK(GREEN)\n";
    EXPECT_EQ(D3DXAssembleShader(assembly, static_cast<UINT>(std::strlen(assembly)), defines,
                                 nullptr, 0, &code, &messages),
              D3D_OK)
        << TakeMessages(messages);
    code->Release();
    const char* wrong = "ps_1_1\n#define X Y\n#define Y X\nmov r0, X\n";
    EXPECT_TRUE(FAILED(D3DXAssembleShader(wrong, static_cast<UINT>(std::strlen(wrong)), nullptr,
                                          nullptr, 0, &code, &messages)));
    EXPECT_EQ(TakeMessages(messages), "memory(4): error: macro 'X' expands to itself");
}

} // namespace
