/*
 * Reads shader text line by line into an AsmProgram. The first line left once comments and blanks
 * are dropped must be the version; later lines are split into a word and its operands, and the
 * word decides whether a definition, a declaration or an instruction is appended. Operand syntax
 * is left to the functions of AsmOperands.h. The first failure ends the parse: its message goes
 * through error_ to Run, which adds the line number.
 */
#include "platform/d3dx9/AsmShaderParser.h"

#include "platform/d3dx9/AsmOperands.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace plat::d3dx9 {

namespace {

// The unsigned char parameter matters because tolower is undefined for negative values. Version
// names, opcodes and usages are later compared with lower-case text.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The result is a view into `text`, so the storage behind it must outlive the result.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Good for one Run: the program is moved out at the end and the line count is not reset.
class Parser {
public:
    std::optional<AsmProgram> Run(std::string_view text, std::string& errors) {
        bool versioned = false;
        while (!text.empty()) {
            // Without a newline find gives npos, and min makes the last line run to the end of the
            // text.
            const size_t end = std::min(text.find('\n'), text.size());
            std::string line = Lower(text.substr(0, end));
            text.remove_prefix(std::min(end + 1, text.size()));
            // Counted before blank lines are skipped, so that messages match the line numbers of
            // the text.
            ++line_;
            // A comment starts at whichever mark comes first; an absent mark gives npos, the
            // largest value, and so loses the min. Trim also removes the carriage return of a CRLF
            // line.
            line = std::string(Trim(line.substr(0, std::min(line.find("//"), line.find(';')))));
            if (line.empty()) {
                continue;
            }
            const bool ok = versioned ? Statement(line) : Version(line);
            versioned = true;
            if (!ok) {
                errors = "(" + std::to_string(line_) + "): error: " + error_;
                return std::nullopt;
            }
        }
        if (!versioned) {
            errors = "(1): error: the text names no shader version";
            return std::nullopt;
        }
        return std::move(program_);
    }

private:
    bool Fail(const std::string& what) {
        error_ = what;
        return false;
    }

    // The exact match against the list is what makes the fixed positions below valid. "ps_1_4"
    // gives pixel, 1 and 4; "vs_2_x" gives 2 and 1, so the minor number tells 2_x from 2_0.
    bool Version(const std::string& line) {
        static const char* kKnown[] = {"vs_1_1", "vs_2_0", "vs_2_x", "ps_1_1", "ps_1_2",
                                       "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_x"};
        if (std::find(std::begin(kKnown), std::end(kKnown), line) == std::end(kKnown)) {
            return Fail("'" + line + "' is not a shader version that can be assembled here");
        }
        program_.pixel = line[0] == 'p';
        program_.major = line[3] - '0';
        program_.minor = line[5] == 'x' ? 1 : line[5] - '0';
        return true;
    }

    // Expects a line that is not empty, which Run ensures. The co-issue mark and the predicate are
    // taken off first, so that the word starts the line when it is split.
    bool Statement(std::string line) {
        if (line[0] == '+') { // co-issued: runs after the one before, as written
            line.erase(0, 1);
        }
        // Keeps the predicate of an earlier statement from applying to this one.
        predicate_.reset();
        if (line[0] == '(' && !Predicate(line, predicate_)) {
            return false;
        }
        const size_t split = line.find_first_of(" \t");
        const std::string word = line.substr(0, split);
        std::vector<std::string> operands;
        // Kept in a named string because `rest` is a view into it. A word without operands needs
        // the empty case, as substr(npos) would throw.
        const std::string tail = split == std::string::npos ? "" : line.substr(split);
        std::string_view rest = Trim(tail);
        while (!rest.empty()) {
            const size_t comma = std::min(rest.find(','), rest.size());
            operands.emplace_back(Trim(rest.substr(0, comma)));
            rest.remove_prefix(std::min(comma + 1, rest.size()));
        }
        // The phase marker leaves no record in the program.
        if (word == "phase") {
            return true;
        }
        if (word == "def") {
            return Definition(operands);
        }
        if (word == "defi" || word == "defb") {
            return IntegerDefinition(word, operands);
        }
        if (word.starts_with("dcl")) {
            return Declaration(word, operands);
        }
        return Instruction(word, operands);
    }

    // "(p0.x) " or "(!p0) " before an instruction: the predicate, consumed.
    bool Predicate(std::string& line, std::optional<AsmSource>& predicate) {
        // For "(!p0.x) mov r0, c0" `close` is 6, so Source gets the five characters "!p0.x" and
        // the line becomes "mov r0, c0".
        const size_t close = line.find(')');
        AsmSource s;
        if (close == std::string::npos || !Source(Trim(line.substr(1, close - 1)), s) ||
            s.reg.file != 'p') {
            return Fail("bad predicate '" + line.substr(0, close) + "'");
        }
        predicate = s;
        line = std::string(Trim(line.substr(close + 1)));
        return !line.empty() || Fail("a predicate needs an instruction");
    }

    // Takes the form "def c5, 1, 0, 0.5, 2": five operands, the register first.
    bool Definition(const std::vector<std::string>& operands) {
        AsmDefinition d;
        std::string_view reg = operands.empty() ? std::string_view() : operands[0];
        if (operands.size() != 5 || reg.empty() || reg[0] != 'c') {
            return Fail("def needs a constant register and four values");
        }
        reg.remove_prefix(1);
        d.reg = Digits(reg);
        // Digits consumes what it reads, so anything left over, as in "c5x", makes the register
        // invalid.
        if (d.reg < 0 || d.reg > kMaxRegisterIndex || !reg.empty()) {
            return Fail("bad constant register in def");
        }
        for (int i = 0; i < 4; ++i) {
            char* end = nullptr;
            d.value[i] = std::strtof(operands[i + 1].c_str(), &end);
            // The first test catches text with no number at its start, the second a number with
            // something after it.
            if (end == operands[i + 1].c_str() || *end != '\0') {
                return Fail("bad value '" + operands[i + 1] + "' in def");
            }
        }
        program_.definitions.push_back(d);
        return true;
    }

    // defi takes four integers and defb one word, stored as 1 or 0 in value[0]. Both accept
    // registers 0 to 15.
    bool IntegerDefinition(const std::string& word, const std::vector<std::string>& operands) {
        AsmIntegerDefinition d;
        d.file = word == "defi" ? 'i' : 'b';
        std::string_view reg = operands.empty() ? std::string_view() : operands[0];
        const size_t values = d.file == 'i' ? 4 : 1;
        if (operands.size() != values + 1 || reg.empty() || reg[0] != d.file) {
            return Fail(word + " needs its register and " +
                        (d.file == 'i' ? "four integers" : "true or false"));
        }
        reg.remove_prefix(1);
        d.reg = Digits(reg);
        if (d.reg < 0 || d.reg > 15 || !reg.empty()) {
            return Fail("bad register in " + word);
        }
        for (size_t i = 0; i < values; ++i) {
            const std::string& v = operands[i + 1];
            char* end = nullptr;
            // For defb, -1 marks a word that is neither true nor false, and `end` stays null, so
            // the check below must not look at it there. For defi, strtol returns its limit on
            // overflow, which the 16-bit range test then refuses.
            const long n = d.file == 'b' ? (v == "true"    ? 1
                                            : v == "false" ? 0
                                                           : -1)
                                         : std::strtol(v.c_str(), &end, 10);
            const bool bad =
                d.file == 'b' ? n < 0 : end == v.c_str() || *end != '\0' || n < -32768 || n > 32767;
            if (bad) {
                return Fail("bad value '" + v + "' in " + word);
            }
            d.value[i] = static_cast<int>(n);
        }
        program_.integerDefinitions.push_back(d);
        return true;
    }

    // Splits the usage from its index by taking digits off the end: "dcl_texcoord3" gives
    // "texcoord" and 3, "dcl_2d" gives "2d" and 0. A plain "dcl" has an empty usage.
    bool Declaration(const std::string& word, const std::vector<std::string>& operands) {
        AsmDeclaration d;
        std::string usage = word.size() > 4 ? word.substr(4) : "";
        while (!usage.empty() && std::isdigit(static_cast<unsigned char>(usage.back())) &&
               usage != "2d") {
            usage.pop_back();
        }
        std::string_view index =
            word.size() > 4 ? std::string_view(word).substr(4 + usage.size()) : std::string_view();
        d.usage = usage;
        d.usageIndex = index.empty() ? 0 : Digits(index);
        AsmDestination dest;
        if (operands.size() != 1 || d.usageIndex < 0 || !Destination(operands[0], dest)) {
            return Fail("bad declaration '" + word + "'");
        }
        d.reg = dest.reg;
        program_.declarations.push_back(d);
        return true;
    }

    // Splits the word at its underscores: "add_x2_sat" becomes op "add" with modifiers "x2" and
    // "sat". The comparison of a word such as "if_lt" ends up among the modifiers in the same way.
    bool Instruction(const std::string& word, const std::vector<std::string>& operands) {
        AsmInstruction in;
        in.line = line_;
        in.predicate = predicate_;
        size_t at = word.find('_');
        in.op = word.substr(0, at);
        while (at != std::string::npos) {
            const size_t next = word.find('_', at + 1);
            in.modifiers.push_back(word.substr(at + 1, next - at - 1));
            at = next;
        }
        // For these the first operand is already a source. An opcode missing from the list must
        // have a destination, or the statement fails.
        static const char* kNoDestination[] = {"texkill", "nop",    "rep",  "endrep", "loop",
                                               "endloop", "if",     "else", "endif",  "break",
                                               "call",    "callnz", "ret",  "label",  "breakp"};
        const bool noDest = std::find(std::begin(kNoDestination), std::end(kNoDestination),
                                      in.op) != std::end(kNoDestination);
        if (!noDest && (operands.empty() || !Destination(operands[0], in.dest))) {
            return Fail("'" + in.op + "' needs a destination register");
        }
        for (size_t i = noDest ? 0 : 1; i < operands.size(); ++i) {
            AsmSource s;
            if (!Source(operands[i], s)) {
                return Fail("bad operand '" + operands[i] + "'");
            }
            in.sources.push_back(s);
        }
        // The tested register is also stored as the destination, so it can be found in either
        // place.
        if (noDest && in.op == "texkill" && in.sources.size() == 1) {
            in.dest.reg = in.sources[0].reg;
        }
        program_.instructions.push_back(std::move(in));
        return true;
    }

    AsmProgram program_;
    std::optional<AsmSource> predicate_; // of the statement being read
    int line_ = 0;
    std::string error_;
};

} // namespace

// A new Parser for each call, since its state serves a single text.
std::optional<AsmProgram> ParseAsmShader(std::string_view text, std::string& errors) {
    return Parser().Run(text, errors);
}

} // namespace plat::d3dx9
