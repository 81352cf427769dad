// The predicate register of vs_2_x and ps_2_x: setp compares per component
// into p0, a predicated instruction writes only the components whose
// predicate holds, and if, breakp and callnz test one of its components.
#include "platform/d3dx9/AsmToGlsl.h"

#include <algorithm>

namespace plat::d3dx9 {

namespace {

// The order 0, 1, 2, 3 is .xyzw, which needs no suffix in the text.
bool Swizzled(const AsmSource& s) {
    return s.swizzle != std::array<uint8_t, 4>{0, 1, 2, 3};
}

} // namespace

// Gives the whole predicate as a bvec4, which Instruction uses to choose between old and new
// components. A source with swizzle .x and negation becomes "not(p0.xxxx)".
bool AsmToGlsl::PredicateVector(const AsmSource& s, std::string& value) {
    if (s.reg.file != 'p' || s.reg.index != 0 || s.reg.relative || !s.modifier.empty()) {
        return Fail("needs the predicate register p0");
    }
    // Makes Text declare p0 as a global; PredicateComponent and SetPredicate set it for the same
    // reason.
    predicates_ = true;
    value = "p0";
    if (Swizzled(s)) {
        value += ".";
        for (const uint8_t c : s.swizzle) {
            value += "xyzw"[c];
        }
    }
    // GLSL's ! takes a single bool, so a vector has to be inverted with not().
    value = s.negate ? "not(" + value + ")" : value;
    return true;
}

bool AsmToGlsl::PredicateComponent(const AsmSource& s, std::string& condition) {
    // A single component arrives as a repeated swizzle: {1, 1, 1, 1} gives "p0.y", or "!p0.y" when
    // negated. The plain {0, 1, 2, 3} fails, because a condition must be one bool.
    const bool one = std::all_of(s.swizzle.begin(), s.swizzle.end(),
                                 [&](uint8_t c) { return c == s.swizzle[0]; });
    if (s.reg.file != 'p' || s.reg.index != 0 || !one || !s.modifier.empty()) {
        return Fail("needs one component of the predicate register p0");
    }
    predicates_ = true;
    condition = std::string(s.negate ? "!" : "") + "p0." + "xyzw"[s.swizzle[0]];
    return true;
}

// The sources arrive as finished expressions from Instruction, unlike in Comparison, which builds
// its own.
bool AsmToGlsl::SetPredicate(const AsmInstruction& in, const std::vector<std::string>& s) {
    static const std::map<std::string, const char*> kCompare = {
        {"gt", "greaterThan"},   {"lt", "lessThan"}, {"ge", "greaterThanEqual"},
        {"le", "lessThanEqual"}, {"eq", "equal"},    {"ne", "notEqual"}};
    if (!Allowed(in)) {
        return false;
    }
    const auto op = in.modifiers.size() == 1 ? kCompare.find(in.modifiers[0]) : kCompare.end();
    if (op == kCompare.end() || s.size() != 2) {
        return Fail("'setp' needs one comparison and two sources");
    }
    if (in.dest.reg.file != 'p' || in.dest.reg.index != 0) {
        return Fail("'setp' writes the predicate register p0");
    }
    predicates_ = true;
    // The GLSL function compares all components and the mask then picks from the result. With mask
    // xz and gt the line is "p0.xz = greaterThan(a, b).xz;", so y and w keep their earlier values.
    const std::string mask = Mask(in.dest.mask);
    *out_ << "    p0." << mask << " = " << op->second << "(" << s[0] << ", " << s[1] << ")." << mask
          << ";\n";
    return true;
}

// Flow, texkill and setp take no predicate; the others need the _x profiles.
bool AsmToGlsl::Predicable(const AsmInstruction& in) {
    static const char* kNever[] = {"rep",    "endrep", "loop",  "endloop", "if",
                                   "else",   "endif",  "break", "breakp",  "call",
                                   "callnz", "ret",    "label", "texkill", "setp"};
    if (std::find(std::begin(kNever), std::end(kNever), in.op) != std::end(kNever)) {
        return Fail("'" + in.op + "' cannot be predicated");
    }
    if (p_.major != 2 || p_.minor != 1) {
        return Fail("predicates are not available in " + Profile());
    }
    return true;
}

} // namespace plat::d3dx9
