// Flow control of assembly shaders as GLSL blocks. Loop counts and flags come
// from defi and defb, else from the integer and flag constants the caller
// sets on the device, which it passes as uniform arrays.
#include "platform/d3dx9/AsmToGlsl.h"

#include <algorithm>

namespace plat::d3dx9 {

namespace {

constexpr int kMaxLoopDepth = 4;
// Upper end of the clamp that Count writes into the shader.
constexpr int kMaxLoopCount = 255;

// A loop's count, held to what the shader models allow.
std::string Count(const std::string& value) {
    // The clamp is GLSL text, so it also covers counts known only at run time from a uniform. A
    // count of -3 runs the loop zero times, and one of 300 runs it 255 times.
    return "clamp(" + value + ", 0, " + std::to_string(kMaxLoopCount) + ")";
}

// The call family (call, callnz, ret, label) is not listed, because Instruction offers an
// instruction to Call before it tries Flow.
bool IsFlow(const std::string& op) {
    static const char* kFlow[] = {"rep",  "endrep", "loop",  "endloop", "if",
                                  "else", "endif",  "break", "breakp"};
    return std::find(std::begin(kFlow), std::end(kFlow), op) != std::end(kFlow);
}

} // namespace

std::string AsmToGlsl::Profile() const {
    // Minor version 1 of major 2 stands for the extended profile and is spelled with an x, so a
    // pixel shader 2.1 reads "ps_2_x" while 2.0 reads "ps_2_0".
    return std::string(p_.pixel ? "ps_" : "vs_") + std::to_string(p_.major) + "_" +
           (p_.major == 2 && p_.minor == 1 ? "x" : std::to_string(p_.minor));
}

// Searches the whole stack and not just its top, so a break inside an if that sits in a rep still
// counts as being in a loop.
bool AsmToGlsl::InLoop() const {
    return std::any_of(blocks_.begin(), blocks_.end(),
                       [](const Block& b) { return b.op == "rep" || b.op == "loop"; });
}

// Static flow (rep, if on a flag) from vs_2_0 and ps_2_x, loop in vertex
// shaders only, comparisons, break and the predicate in the _x profiles.
bool AsmToGlsl::Allowed(const AsmInstruction& in) {
    const bool extended = p_.major == 2 && p_.minor == 1;
    const bool predicate = std::any_of(in.sources.begin(), in.sources.end(),
                                       [](const AsmSource& s) { return s.reg.file == 'p'; });
    // Modifiers on flow instructions and on setp are comparisons, so having one marks the
    // instruction as dynamic. SetPredicate relies on this to keep setp out of the plain profiles.
    const bool dynamic = in.op.starts_with("break") || !in.modifiers.empty() || predicate;
    const bool loop = in.op == "loop" || in.op == "endloop";
    // A plain rep passes in vs_2_0 and fails in ps_2_0; an if with a comparison passes in vs_2_x
    // and ps_2_x but fails in vs_2_0.
    const bool allowed =
        p_.major >= 2 && (!p_.pixel || extended) && (!dynamic || extended) && (!loop || !p_.pixel);
    return allowed || Fail("'" + in.op + "' is not available in " + Profile());
}

// A defi or defb value as literals, else the caller's register from the
// stage's uniform array (qv_vi, qv_vb, qv_pi, qv_pb).
bool AsmToGlsl::Integer(const AsmSource& s, char file, std::array<std::string, 4>& value) {
    // The limit of 15 matches the 16 entries of the uniform arrays that Text declares. Relative
    // addressing is refused because the index is written into the text as a number.
    if (s.reg.file != file || s.reg.relative || s.reg.index > 15) {
        return Fail(std::string("needs a register ") + file + "0 to " + file + "15");
    }
    const auto& defs = p_.integerDefinitions;
    // Searching from the back makes the last definition win when a register is defined twice.
    const auto found = std::find_if(defs.rbegin(), defs.rend(), [&](const AsmIntegerDefinition& d) {
        return d.file == file && d.reg == s.reg.index;
    });
    // Flag register 2 of a vertex shader becomes "qv_vb[2]", integer register 3 of a pixel shader
    // "qv_pi[3]".
    const std::string caller = std::string("qv_") + (p_.pixel ? "p" : "v") + file + "[" +
                               std::to_string(s.reg.index) + "]";
    // Text declares the array only if this mark is set, so a read of the caller's register without
    // it would name an undeclared uniform.
    if (found == defs.rend()) {
        (file == 'i' ? integers_ : flags_) = true;
    }
    for (int k = 0; k < 4; ++k) {
        if (found != defs.rend()) {
            // A flag has a single value, which is repeated in all four slots; Flag reads the
            // first.
            value[k] = file == 'b' ? (found->value[0] != 0 ? "true" : "false")
                                   : std::to_string(found->value[k]);
        } else {
            // The flag uniforms are declared as int, hence the test against zero to get a GLSL
            // bool. An integer register gives "qv_vi[0].x" and so on.
            value[k] = file == 'b' ? "(" + caller + " != 0)" : caller + "." + "xyzw"[k];
        }
    }
    return true;
}

// Accepts either a predicate component or a constant flag, so if and breakp share one path. Any
// file other than p must be b, which Integer checks.
bool AsmToGlsl::Flag(const AsmSource& s, std::string& condition) {
    if (s.reg.file == 'p') {
        return PredicateComponent(s, condition);
    }
    std::array<std::string, 4> v;
    if (!Integer(s, 'b', v)) {
        return false;
    }
    condition = v[0];
    return true;
}

// Builds a scalar test from the first components of the two sources, for example "r0.x > r1.x" for
// gt. It serves both if and break.
bool AsmToGlsl::Comparison(const AsmInstruction& in, std::string& condition) {
    static const std::map<std::string, const char*> kCompare = {{"gt", " > "},  {"lt", " < "},
                                                                {"ge", " >= "}, {"le", " <= "},
                                                                {"eq", " == "}, {"ne", " != "}};
    const auto op = in.modifiers.size() == 1 ? kCompare.find(in.modifiers[0]) : kCompare.end();
    if (op == kCompare.end() || in.sources.size() != 2) {
        return Fail("'" + in.op + "' needs one comparison and two sources");
    }
    std::string a;
    std::string b;
    if (!Source(in.sources[0], a) || !Source(in.sources[1], b)) {
        return false;
    }
    condition = a + ".x" + op->second + b + ".x";
    return true;
}

bool AsmToGlsl::Open(const AsmInstruction& in, const std::string& statement) {
    const bool loop = in.op == "rep" || in.op == "loop";
    // Only loops count towards the limit; if blocks may nest between them freely.
    const auto depth = std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) {
        return b.op == "rep" || b.op == "loop";
    });
    if (loop && depth >= kMaxLoopDepth) {
        return Fail("loops nest deeper than " + std::to_string(kMaxLoopDepth));
    }
    blocks_.push_back({in.op, in.line});
    *out_ << "    " << statement << "\n";
    return true;
}

// Pops the innermost block, which must be the one this instruction ends. An endif also accepts
// "else", since Flow renames the if block when it meets its else.
bool AsmToGlsl::Close(const AsmInstruction& in, const char* opener, const std::string& statement) {
    const bool matches = !blocks_.empty() && (blocks_.back().op == opener ||
                                              (in.op == "endif" && blocks_.back().op == "else"));
    if (!matches) {
        return Fail("'" + in.op + "' has no '" + opener + "' open");
    }
    blocks_.pop_back();
    *out_ << "    " << statement << "\n";
    return true;
}

// Sets handled to false and succeeds for instructions that are not flow, which tells Instruction
// to go on and treat them as ordinary statements.
bool AsmToGlsl::Flow(const AsmInstruction& in, bool& handled) {
    handled = IsFlow(in.op);
    if (!handled) {
        return true;
    }
    if (!Allowed(in)) {
        return false;
    }
    // The name comes from the stack depth before the new block is pushed, if blocks included. A
    // loop within an if within a rep gets qv_n2 while the rep has qv_n0, so nested counters never
    // share a name.
    const std::string counter = "qv_n" + std::to_string(blocks_.size());
    std::array<std::string, 4> v;
    if (in.op == "rep") {
        if (in.sources.size() != 1 || !Integer(in.sources[0], 'i', v)) {
            // With one source present, Integer has already reported the failure, so the message
            // here is kept for a wrong number of sources.
            return in.sources.size() == 1 ? false : Fail("'rep' needs an integer register");
        }
        return Open(in, "for (int " + counter + " = 0; " + counter + " < " + Count(v[0]) + "; ++" +
                            counter + ") {");
    }
    if (in.op == "loop") {
        if (in.sources.size() != 2 || in.sources[0].reg.file != 'L' ||
            !Integer(in.sources[1], 'i', v)) {
            return in.sources.size() == 2 && in.sources[0].reg.file == 'L'
                       ? false
                       : Fail("'loop' needs aL and an integer register");
        }
        // The integer register holds count, start and step in x, y and z. With 4, 10, 2 the body
        // runs with aL at 10, 12, 14 and 16. The outer brace gives aL its own scope, so a nested
        // loop hides the outer aL and gets it back afterwards; that is why endloop closes two
        // braces.
        return Open(in, "{ int aL = " + v[1] + "; for (int " + counter + " = 0; " + counter +
                            " < " + Count(v[0]) + "; ++" + counter + ", aL += " + v[2] + ") {");
    }
    if (in.op == "if") {
        std::string condition;
        // A modifier means a comparison of two sources; without one, the single source must be a
        // flag or a predicate component.
        if (!in.modifiers.empty()) {
            if (!Comparison(in, condition)) {
                return false;
            }
        } else if (in.sources.size() != 1) {
            return Fail("'if' needs a flag register");
        } else if (!Flag(in.sources[0], condition)) {
            return false;
        }
        return Open(in, "if (" + condition + ") {");
    }
    if (in.op == "else") {
        if (blocks_.empty() || blocks_.back().op != "if") {
            return Fail("'else' has no 'if' open");
        }
        // Renaming the block instead of pushing a new one keeps the stack depth right for the
        // single endif to come, and makes a second else fail the test above.
        blocks_.back().op = "else";
        *out_ << "    } else {\n";
        return true;
    }
    if (in.op.starts_with("break")) {
        if (!InLoop()) {
            return Fail("'" + in.op + "' is outside a loop");
        }
        // Stays empty for a plain break, which is then written without a test. breakp fills it
        // from its source, a break with a modifier from the comparison.
        std::string condition;
        const bool predicated = in.op == "breakp";
        if (predicated && (in.sources.size() != 1 || !Flag(in.sources[0], condition))) {
            return in.sources.size() == 1 ? false : Fail("'breakp' needs the predicate");
        }
        if (!in.modifiers.empty() && !Comparison(in, condition)) {
            return false;
        }
        *out_ << "    " << (condition.empty() ? "" : "if (" + condition + ") ") << "break;\n";
        return true;
    }
    if (in.op == "endrep") {
        return Close(in, "rep", "}");
    }
    if (in.op == "endloop") {
        return Close(in, "loop", "} }");
    }
    // Only endif can get here, since IsFlow let no other name through and the branches above
    // return.
    return Close(in, "if", "}");
}

} // namespace plat::d3dx9
