/*
 * Runs preprocessor directives and macro expansion over a text and its includes, building one
 * output text with an origin for each line. Run defines the caller's macros, then File blanks
 * comments, splits and splices lines and passes each to Line, which either carries out a directive
 * or expands macros. An #include calls File again, one level deeper. The macro table and the
 * output are shared by the nested files, while open #if branches and line numbering belong to one
 * FileRun. A failure stores its message and travels up as false, ending the run.
 */
#include "platform/d3dx9/Preprocessor.h"

#include "platform/d3dx9/PreprocessorExpression.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <filesystem>

namespace plat::d3dx9 {

namespace {

// 32 MiB, tested after each logical line, so the text may pass it by one line's output before the
// run stops.
constexpr size_t kMaxOutput = size_t{32} << 20;

// One open #if and the state of its current branch. If pushes it, #elif and #else change it, and
// #endif pops it.
struct Branch {
    bool parentActive = true;
    bool taken = false; // an earlier branch of this #if was chosen
    bool active = true;
    bool sawElse = false;
    int line = 0;
};

// One file being read: its text split into lines, and where the reader is.
struct FileRun {
    // Index into the output's file list; a #line with a name changes it midway.
    uint32_t file = 0;
    std::string folder;
    const void* data = nullptr; // the include handler's data for this file
    int depth = 0;
    // Added to the physical line number wherever a line is recorded or reported.
    int lineDelta = 0; // what #line moved the numbering by
    std::vector<Branch> branches;
};

// "a\r\nb\n" gives "a", "b" and an empty last line. The carriage return must go, or a backslash
// before it would not be seen as a line continuation.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = std::min(text.find('\n', at), text.size());
        std::string line(text.substr(at, end - at));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// The clamp gives an empty list when nothing follows, as after a bare #else.
PpTokens TokensAfter(const PpTokens& tokens, size_t at) {
    return {tokens.begin() + static_cast<std::ptrdiff_t>(std::min(at, tokens.size())),
            tokens.end()};
}

std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\v\f");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\v\f") - first + 1));
}

// Holds the state of a single preprocessing. Run moves the output away, so an object serves one
// call.
class Preprocessor {
public:
    explicit Preprocessor(const PreprocessOptions& options) : options_(options) {}

    std::optional<PreprocessedText> Run(std::string_view text, std::string& errors) {
        // The text's own name must be entry 0 before anything can fail, because Fail looks names
        // up in this list and File is started with index 0.
        out_.files.push_back(options_.name);
        if (!DefineGiven() || !File(std::string(text), 0, options_.folder, nullptr, 0)) {
            errors = error_;
            return std::nullopt;
        }
        return std::move(out_);
    }

private:
    // Returns false so that callers can report and leave in one statement. Outer levels only pass
    // the false on, so the message from the innermost file survives.
    bool Fail(const FileRun& run, int line, const std::string& what) {
        error_ =
            out_.files[run.file] + "(" + std::to_string(line + run.lineDelta) + "): error: " + what;
        return false;
    }

    // The array ends at an entry with a null name. Each entry is turned into the text that would
    // follow #define, so "N" with "4" is defined from "N 4"; a null definition gives an empty
    // value.
    bool DefineGiven() {
        for (const D3DXMACRO* d = options_.defines; d && d->Name; ++d) {
            const std::string line =
                std::string(d->Name) + " " + (d->Definition ? d->Definition : "");
            std::string why;
            if (line.find_first_of("\r\n") != std::string::npos) {
                why = "its value spans lines";
            } else if (!macros_.Define(TokenizeLine(line), why)) {
                why = why.empty() ? "it is not a macro" : why;
            }
            if (!why.empty()) {
                error_ = options_.name + ": error: macro '" + d->Name + "': " + why;
                return false;
            }
        }
        return true;
    }

    // Keeps one origin for each line of the output, so `text` must hold no line break. The test
    // looks at the origins and not the text, because the first line may itself be empty.
    void Emit(const FileRun& run, int line, const std::string& text) {
        if (!out_.lines.empty()) {
            out_.text += '\n';
        }
        out_.text += text;
        out_.lines.push_back({run.file, line + run.lineDelta});
    }

    bool File(std::string text, uint32_t file, std::string folder, const void* data, int depth) {
        FileRun run{file, std::move(folder), data, depth, 0, {}};
        size_t unclosed = 0;
        if (!BlankComments(text, options_.semicolonComments, unclosed)) {
            const auto line =
                std::count(text.begin(), text.begin() + static_cast<long>(unclosed), '\n');
            return Fail(run, static_cast<int>(line) + 1, "unterminated comment");
        }
        const std::vector<std::string> lines = SplitLines(text);
        for (size_t i = 0; i < lines.size();) {
            const int first = static_cast<int>(i) + 1;
            std::string logical = lines[i++];
            // A trailing backslash joins the next line on. On the last line there is nothing to
            // join, and the backslash stays.
            while (!logical.empty() && logical.back() == '\\' && i < lines.size()) {
                logical.pop_back();
                logical += lines[i++];
            }
            if (!Line(run, first, logical)) {
                return false;
            }
            for (int extra = first + 1; extra <= static_cast<int>(i); ++extra) {
                Emit(run, extra, "");
            }
            if (out_.text.size() > kMaxOutput) {
                return Fail(run, first, "the preprocessed text is too long");
            }
        }
        // Branches belong to this run, so an #if must be closed in the file that opened it.
        if (!run.branches.empty()) {
            return Fail(run, run.branches.back().line, "#if without #endif");
        }
        return true;
    }

    // The innermost branch is enough, since If already combines it with its parent's state.
    bool Active(const FileRun& run) const {
        return run.branches.empty() || run.branches.back().active;
    }

    bool Line(FileRun& run, int line, const std::string& text) {
        const std::string trimmed = Trim(text);
        if (!trimmed.empty() && trimmed[0] == '#') {
            // Directives are read in skipped text too, or a nested #endif would close the wrong
            // #if.
            const bool ok = Directive(run, line, TokenizeLine(std::string_view(trimmed).substr(1)));
            Emit(run, line, "");
            return ok;
        }
        if (!Active(run)) {
            Emit(run, line, "");
            return true;
        }
        PpTokens expanded;
        std::string why;
        // Uses the untrimmed text, which keeps the line's indentation in the output.
        if (!macros_.Expand(TokenizeLine(text), expanded, why)) {
            return Fail(run, line, why);
        }
        Emit(run, line, JoinTokens(expanded));
        return true;
    }

    bool Directive(FileRun& run, int line, const PpTokens& tokens) {
        size_t at = 0;
        while (at < tokens.size() && tokens[at].kind == PpToken::Space) {
            ++at;
        }
        if (at == tokens.size()) {
            return true;
        }
        const std::string name = tokens[at].text;
        const PpTokens rest = TokensAfter(tokens, at + 1);
        // Conditionals come before the test for skipped text because they must be counted there as
        // well.
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            return If(run, line, name, rest);
        }
        if (name == "elif" || name == "else" || name == "endif") {
            return ElseOrEnd(run, line, name, rest);
        }
        // In skipped text the remaining directives, unknown ones included, are passed over without
        // an error.
        if (!Active(run) || name == "pragma") {
            return true;
        }
        std::string why;
        if (name == "define") {
            return macros_.Define(rest, why) || Fail(run, line, why);
        }
        if (name == "undef") {
            const std::string macro = Trim(JoinTokens(rest));
            macros_.Undefine(macro);
            return true;
        }
        if (name == "include") {
            // Joining restores the operand as written, since <a/b.fxh> was split into several
            // tokens. Macros are not expanded in it.
            return Include(run, line, Trim(JoinTokens(rest)));
        }
        if (name == "line") {
            return LineMark(run, line, rest);
        }
        if (name == "error") {
            return Fail(run, line, "#error " + Trim(JoinTokens(rest)));
        }
        return Fail(run, line, "unknown directive '#" + name + "'");
    }

    bool If(FileRun& run, int line, const std::string& name, const PpTokens& rest) {
        Branch branch;
        branch.line = line;
        branch.parentActive = Active(run);
        bool value = false;
        // Inside skipped text the condition is not evaluated, so a faulty one there raises no
        // error.
        if (branch.parentActive) {
            std::string why;
            const std::string macro = Trim(JoinTokens(rest));
            if (name != "if") {
                // The comparison flips the answer for #ifndef: an undefined name gives false ==
                // false, which is true.
                value = macros_.IsDefined(macro) == (name == "ifdef");
            } else if (!EvaluateCondition(rest, macros_, value, why)) {
                return Fail(run, line, why);
            }
        }
        branch.active = branch.parentActive && value;
        // Under a skipped parent the branch counts as taken from the start, which keeps its #elif
        // and #else off as well.
        branch.taken = branch.active || !branch.parentActive;
        run.branches.push_back(branch);
        return true;
    }

    bool ElseOrEnd(FileRun& run, int line, const std::string& name, const PpTokens& rest) {
        if (run.branches.empty()) {
            return Fail(run, line, "#" + name + " without #if");
        }
        Branch& branch = run.branches.back();
        if (name == "endif") {
            run.branches.pop_back();
            return true;
        }
        if (branch.sawElse) {
            return Fail(run, line, "#" + name + " after #else");
        }
        bool value = true;
        std::string why;
        // The condition is worked out only while no branch has been chosen. For #if 0, #elif 1,
        // #else, the #elif becomes active and sets `taken`, which turns the #else off.
        if (name == "elif" && !branch.taken && !EvaluateCondition(rest, macros_, value, why)) {
            return Fail(run, line, why);
        }
        branch.sawElse = name == "else";
        branch.active = !branch.taken && value;
        branch.taken = branch.taken || branch.active;
        return true;
    }

    bool LineMark(FileRun& run, int line, const PpTokens& rest) {
        PpTokens words;
        std::copy_if(rest.begin(), rest.end(), std::back_inserter(words),
                     [](const PpToken& t) { return t.kind != PpToken::Space; });
        if (words.empty() || words[0].kind != PpToken::Number || words.size() > 2 ||
            (words.size() == 2 && words[1].kind != PpToken::Quoted)) {
            return Fail(run, line, "#line needs a line number and may have a file name");
        }
        run.lineDelta = std::atoi(words[0].text.c_str()) - (line + 1);
        if (words.size() == 2) {
            // Changes only the name in origins and messages; includes are still looked up from the
            // run's folder.
            run.file = FileIndex(words[1].text.substr(1, words[1].text.size() - 2));
        }
        return true;
    }

    // A name seen before keeps its index, so a file included twice has one entry.
    uint32_t FileIndex(const std::string& name) {
        const auto found = std::find(out_.files.begin(), out_.files.end(), name);
        if (found != out_.files.end()) {
            return static_cast<uint32_t>(found - out_.files.begin());
        }
        out_.files.push_back(name);
        return static_cast<uint32_t>(out_.files.size() - 1);
    }

    bool Include(FileRun& run, int line, const std::string& operand) {
        const bool quoted = operand.size() >= 2 && operand.front() == '"' && operand.back() == '"';
        const bool angled = operand.size() >= 2 && operand.front() == '<' && operand.back() == '>';
        if (!quoted && !angled) {
            return Fail(run, line, "#include needs a \"name\" or <name>");
        }
        const std::string name = operand.substr(1, operand.size() - 2);
        // The starting text has depth 0, so files at depths 1 to 16 can be read. This also ends a
        // file that includes itself.
        if (run.depth >= kMaxIncludeDepth) {
            return Fail(run, line, "includes nest deeper than " + std::to_string(kMaxIncludeDepth));
        }
        if (options_.include) {
            return IncludeThroughHandler(run, line, name, angled);
        }
        if (!plat::IsSafeRelativePath(name)) {
            return Fail(run, line, "the include '" + name + "' is outside the content folders");
        }
        // A fresh `text` is needed for each folder because ReadWholeFile appends. Once a file is
        // read its result is final: an error inside it does not lead to the next folder.
        for (const std::string& root : {run.folder, std::string(".")}) {
            const auto path = plat::ResolveInRoot(root.empty() ? "." : root, name);
            std::string text;
            if (path && ReadWholeFile(*path, text)) {
                // The included file's own includes are looked up from the folder it was found in.
                const std::string folder = std::filesystem::path(*path).parent_path().string();
                return File(std::move(text), FileIndex(name), folder, nullptr, run.depth + 1);
            }
        }
        return Fail(run, line, "cannot open the include '" + name + "'");
    }

    bool IncludeThroughHandler(FileRun& run, int line, const std::string& name, bool angled) {
        const void* data = nullptr;
        UINT bytes = 0;
        if (FAILED(options_.include->Open(angled ? D3DXINC_SYSTEM : D3DXINC_LOCAL, name.c_str(),
                                          run.data, &data, &bytes)) ||
            (!data && bytes)) {
            return Fail(run, line, "cannot open the include '" + name + "'");
        }
        const char* chars = static_cast<const char*>(data);
        // Copies up to the first zero byte, or all `bytes` when there is none.
        std::string text(chars, static_cast<size_t>(std::find(chars, chars + bytes, '\0') - chars));
        const bool ok = File(std::move(text), FileIndex(name), {}, data, run.depth + 1);
        // Closed only after File returns, because nested includes hand `data` to the handler as
        // their parent's. This runs whether or not File succeeded.
        options_.include->Close(data);
        return ok;
    }

    const PreprocessOptions& options_;
    // Shared by the nested files, so a macro defined in an include stays defined after it.
    MacroTable macros_;
    PreprocessedText out_;
    std::string error_;
};

} // namespace

std::optional<PreprocessedText> Preprocess(std::string_view text, const PreprocessOptions& options,
                                           std::string& errors) {
    return Preprocessor(options).Run(text, errors);
}

} // namespace plat::d3dx9
