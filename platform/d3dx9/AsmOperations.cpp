/*
 * Builds the GLSL expression of an arithmetic opcode by filling a text pattern with the
 * expressions of its sources. A table gives the number of sources an opcode needs and its pattern;
 * OperationValue finds the entry, checks the count, then copies the pattern while replacing its
 * placeholders. Write masks and instruction modifiers play no part here.
 */
#include "platform/d3dx9/AsmOperations.h"

#include <map>

namespace plat::d3dx9 {

namespace {

// A pattern must not name a source at or above `sources`: that count is all OperationValue checks
// before it indexes the vector.
struct Operation {
    size_t sources;
    // $0, $1, $2 stand for the sources; $w0, $w1 for a source's scalar (the
    // component its swizzle puts last).
    const char* pattern;
};

const std::map<std::string, Operation>& Operations() {
    static const std::map<std::string, Operation> kOperations = {
        {"mov", {1, "$0"}},
        {"add", {2, "$0 + $1"}},
        {"sub", {2, "$0 - $1"}},
        {"mul", {2, "$0 * $1"}},
        {"mad", {3, "$0 * $1 + $2"}},
        {"dp3", {2, "vec4(dot($0.xyz, $1.xyz))"}},
        {"dp4", {2, "vec4(dot($0, $1))"}},
        {"dp2add", {3, "vec4(dot($0.xy, $1.xy) + $2.x)"}},
        {"rcp", {1, "vec4(1.0 / $w0)"}},
        {"rsq", {1, "vec4(inversesqrt(abs($w0)))"}},
        {"exp", {1, "vec4(exp2($w0))"}},
        {"expp", {1, "vec4(exp2($w0))"}},
        {"log", {1, "vec4(log2(abs($w0)))"}},
        {"logp", {1, "vec4(log2(abs($w0)))"}},
        {"pow", {2, "vec4(pow(abs($w0), $w1))"}},
        {"min", {2, "min($0, $1)"}},
        {"max", {2, "max($0, $1)"}},
        {"slt", {2, "vec4(lessThan($0, $1))"}},
        {"sge", {2, "vec4(greaterThanEqual($0, $1))"}},
        {"frc", {1, "fract($0)"}},
        {"abs", {1, "abs($0)"}},
        {"nrm", {1, "($0 * inversesqrt(dot($0.xyz, $0.xyz)))"}},
        {"crs", {2, "vec4(cross($0.xyz, $1.xyz), 0.0)"}},
        {"lrp", {3, "mix($2, $1, $0)"}},
        {"cmp", {3, "mix($2, $1, vec4(greaterThanEqual($0, vec4(0.0))))"}},
        {"cnd", {3, "mix($2, $1, vec4(greaterThan($0, vec4(0.5))))"}},
        {"sincos", {1, "vec4(cos($w0), sin($w0), 0.0, 0.0)"}},
        {"dst", {2, "vec4(1.0, $0.y * $1.y, $0.z, $1.w)"}},
        {"lit",
         {1, "vec4(1.0, max($0.x, 0.0), $0.x > 0.0 ? pow(max($0.y, 0.0), clamp($0.w, "
             "-128.0, 128.0)) : 0.0, 1.0)"}},
        {"texcrd", {1, "$0"}},
    };
    return kOperations;
}

} // namespace

// On failure `value` is left as it was; sources beyond the needed count are ignored. Patterns such
// as "$0 + $1" give no outer parentheses, so a caller that embeds the result in a larger
// expression must add them.
bool OperationValue(const std::string& op, const std::vector<std::string>& s, std::string& value) {
    const auto found = Operations().find(op);
    if (found == Operations().end() || s.size() < found->second.sources) {
        return false;
    }
    value.clear();
    for (const char* p = found->second.pattern; *p; ++p) {
        if (*p != '$') {
            value += *p;
            continue;
        }
        const bool scalar = p[1] == 'w';
        // Moves to the digit; the loop's ++p then passes it. With "(r0.xxxx)" as source 0, "$w0"
        // becomes "(r0.xxxx).w", which is r0.x.
        p += scalar ? 2 : 1;
        const std::string& source = s[static_cast<size_t>(*p - '0')];
        value += scalar ? source + ".w" : source;
    }
    return true;
}

} // namespace plat::d3dx9
