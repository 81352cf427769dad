// The statements of an assembly shader's instructions and the whole text.
#include "platform/d3dx9/AsmOperations.h"
#include "platform/d3dx9/AsmToGlsl.h"

#include <algorithm>

namespace plat::d3dx9 {

// Bit 0 is x and bit 3 is w, so a mask of 5 gives "xz".
std::string Mask(uint8_t mask) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        if ((mask >> i) & 1u) {
            out += "xyzw"[i];
        }
    }
    return out;
}

// Turns an instruction into the expression for its result, without modifiers or destination, which
// Instruction adds. Matrix and sampling forms come first, then the older addressing forms, and
// whatever remains goes to OperationValue.
bool AsmToGlsl::Value(const AsmInstruction& in, const std::vector<std::string>& s, std::string& v) {
    // Number of rows, then components per row. The names put the width first: m4x3 takes three
    // rows of four, m3x4 four rows of three.
    static const std::map<std::string, std::pair<int, int>> kMatrices = {
        {"m4x4", {4, 4}}, {"m4x3", {3, 4}}, {"m3x4", {4, 3}}, {"m3x3", {3, 3}}, {"m3x2", {2, 3}}};
    if (const auto m = kMatrices.find(in.op); m != kMatrices.end() && in.sources.size() == 2) {
        const auto [rows, width] = m->second;
        v = "vec4(";
        // Components past the last row are 0.0, so m3x2 yields two dot products followed by two
        // zeros. An empty text from Row marks a row that cannot be read.
        for (int k = 0; k < 4; ++k) {
            const std::string row = k < rows ? Row(in.sources[1], k) : "";
            if (k < rows && row.empty()) {
                return Fail("matrix rows cannot be read here");
            }
            v += k >= rows    ? "0.0"
                 : width == 4 ? "dot(" + s[0] + ", " + row + ")"
                              : "dot(" + s[0] + ".xyz, " + row + ".xyz)";
            v += k < 3 ? ", " : ")";
        }
        return true;
    }
    // In this form the destination's number picks both the coordinate set and the sampler: a tex
    // to t2 samples stage 2 at TEXCOORD2.
    if (in.op == "tex" && legacyPixel_) {
        Interface("TEXCOORD" + std::to_string(in.dest.reg.index), true);
        return Sample(in, in.dest.reg.index,
                      StageVariableName("TEXCOORD" + std::to_string(in.dest.reg.index), true), v);
    }
    if (in.op == "texcoord" && legacyPixel_) {
        const std::string n = std::to_string(in.dest.reg.index);
        Interface("TEXCOORD" + n, true);
        // The coordinates are held to 0 to 1 and w is set to 1, so the fourth coordinate does not
        // reach the register.
        v = "vec4(clamp(" + StageVariableName("TEXCOORD" + n, true) + ".xyz, 0.0, 1.0), 1.0)";
        return true;
    }
    if (in.op == "texld" || in.op == "texldp" || in.op == "texldb") {
        // ps_1_4 samples the stage of its destination; ps_2_0 names the sampler.
        const bool named = p_.major >= 2;
        if (s.empty() || (named && (in.sources.size() < 2 || in.sources[1].reg.file != 's'))) {
            return Fail("'" + in.op + "' needs a coordinate and a sampler");
        }
        return Sample(in, named ? in.sources[1].reg.index : in.dest.reg.index, s[0], v);
    }
    bool addressing = false;
    // Addressing succeeds without handling instructions that are not its own, and those go on to
    // OperationValue. For the ones it handles, the result here depends on whether it left an
    // expression in v.
    if (!Addressing(in, s, v, addressing) || addressing) {
        return addressing && !v.empty();
    }
    if (!OperationValue(in.op, s, v)) {
        return Fail("instruction '" + in.op + "' is not supported");
    }
    return true;
}

// Writes the GLSL for one instruction. Predicates are checked first, then calls and flow get their
// turn, and only then are the sources read, since flow instructions interpret their operands
// themselves.
bool AsmToGlsl::Instruction(const AsmInstruction& in) {
    if (in.op == "nop") {
        return true;
    }
    if (in.predicate && !Predicable(in)) {
        return false;
    }
    bool flow = false;
    // If Call takes the instruction, flow is already true and Flow is skipped, so its reset of the
    // flag cannot undo that.
    const bool ok = Call(in, flow) && (flow || Flow(in, flow));
    if (flow || !ok) {
        return ok;
    }
    std::vector<std::string> s(in.sources.size());
    for (size_t i = 0; i < in.sources.size(); ++i) {
        // A sampler has no value as an expression. Its slot stays empty so that s keeps the same
        // indices as in.sources.
        const bool sampler = in.sources[i].reg.file == 's';
        if (!sampler && !Source(in.sources[i], s[i])) {
            return false;
        }
    }
    if (in.op == "texkill") {
        if (s.empty()) {
            return Fail("'texkill' needs a register");
        }
        *out_ << "    if (any(lessThan(" << s[0] << ".xyz, vec3(0.0)))) discard;\n";
        return true;
    }
    if (in.op == "setp") {
        return SetPredicate(in, s);
    }
    std::string v;
    if (!Value(in, s, v)) {
        return false;
    }
    // Scales are applied here and sat is left for afterwards, whatever their order in the list:
    // 0.6 with x2 and sat becomes 1.2 and then 1.0. pp and centroid are accepted but change
    // nothing in the text.
    for (const std::string& m : in.modifiers) {
        static const std::map<std::string, const char*> kScales = {
            {"x2", "2.0 * "}, {"x4", "4.0 * "},  {"x8", "8.0 * "},
            {"d2", "0.5 * "}, {"d4", "0.25 * "}, {"d8", "0.125 * "}};
        if (kScales.count(m)) {
            v = std::string("(") + kScales.at(m) + "(" + v + "))";
        } else if (m != "sat" && m != "pp" && m != "centroid") {
            return Fail("instruction modifier '" + m + "' is not supported");
        }
    }
    if (std::find(in.modifiers.begin(), in.modifiers.end(), "sat") != in.modifiers.end()) {
        v = "clamp(" + v + ", 0.0, 1.0)";
    }
    const std::string dest = Variable(in.dest.reg, true);
    if (dest.empty()) {
        return Fail("register cannot be written here");
    }
    const std::string mask = in.dest.mask == 0xF ? "" : "." + Mask(in.dest.mask);
    std::string predicate;
    if (in.predicate) {
        if (dest == "a0" || !PredicateVector(*in.predicate, predicate)) {
            return dest != "a0" ? false : Fail("a0 cannot be written under a predicate");
        }
        // mix with a bvec4 takes the new value where the predicate is true and keeps the old one
        // elsewhere. a0 is refused above because it is an ivec4 and does not fit this form.
        v = "mix(" + dest + ", vec4(" + v + "), " + predicate + ")";
    }
    if (dest == "a0") { // mova rounds, the older mov to a0 floors
        *out_ << "    a0" << mask << " = ivec4(" << (in.op == "mova" ? "round(" : "floor(") << v
              << "))" << mask << ";\n";
    } else {
        *out_ << "    " << dest << mask << " = (" << v << ")" << mask << ";\n";
    }
    return true;
}

// Writes the helper for constant reads with a computed index. Constants defined in the shader are
// answered by literals, as a plain read of the uniform block would give the device's value
// instead. The index is clamped to the block's size first.
std::string AsmToGlsl::RelativeFunction() const {
    if (!relative_) {
        return "";
    }
    std::ostringstream f;
    f << "vec4 qv_relative(int i)\n{\n    i = clamp(i, 0, " << constants_ - 1 << ");\n";
    for (const auto& [reg, value] : defined_) {
        // After the clamp, i cannot reach a register past the end, so a test for it would never
        // match.
        if (reg < static_cast<int>(constants_)) {
            f << "    if (i == " << reg << ") return " << Defined(value) << ";\n";
        }
    }
    f << "    return qv_c.c[i];\n}\n";
    return f.str();
}

// Assembles the shader from what translation has gathered, so it must run after the last
// instruction: the marks for uniforms, samplers, temporaries and p0 are set along the way.
std::string AsmToGlsl::Text() const {
    std::ostringstream t;
    t << "#version 330\n";
    if (constants_ > 0) {
        // Under std140 an array of vec4 has a stride of 16 bytes, so c[n] lines up with four
        // floats per register.
        t << "layout(std140) uniform " << (p_.pixel ? "qv_PixelConstants" : "qv_VertexConstants")
          << "\n{\n    vec4 c[" << constants_ << "];\n} qv_c;\n";
    }
    const std::string stage = p_.pixel ? "qv_p" : "qv_v";
    if (integers_) {
        t << "uniform ivec4 " << stage << "i[16];\n";
    }
    if (flags_) {
        t << "uniform int " << stage << "b[16];\n";
    }
    if (bumped_) {
        t << "uniform vec4 uBumpMatrix[8];\nuniform vec2 uBumpLuminance[8];\n";
    }
    for (int n = 0; n < 16; ++n) {
        if ((samplers_ >> n) & 1u) {
            const auto kind = samplerKinds_.find(n);
            const std::string k = kind == samplerKinds_.end() ? "" : kind->second;
            // The kind is settled when the GLSL is compiled: defining QV_VOLUME with the stage
            // number selects sampler3D, otherwise it is a cube map.
            if (k == kVolumeOrCube) {
                t << "#ifdef QV_VOLUME" << n << "\nuniform sampler3D qv_s" << n
                  << ";\n#else\nuniform samplerCube qv_s" << n << ";\n#endif\n";
                continue;
            }
            t << "uniform "
              << (k == "cube"     ? "samplerCube"
                  : k == "volume" ? "sampler3D"
                                  : "sampler2D")
              << " qv_s" << n << ";\n";
        }
    }
    for (const StageVariable& v : variables_) {
        const int slot = v.input && !p_.pixel ? AttributeSlotOf(v.semantic) : -1;
        // The slot of a pixel output is the last digit of its semantic, so COLOR1 goes to location
        // 1.
        const bool colour = !v.input && p_.pixel && v.semantic.starts_with("COLOR");
        if (slot >= 0 || colour) {
            t << "layout(location = " << (colour ? v.semantic.back() - '0' : slot) << ") ";
        }
        t << (v.input ? "in" : "out") << " vec4 " << v.name << ";\n";
    }
    // Registers are globals, for the labels' functions to share.
    t << "\nivec4 a0;\n" << (predicates_ ? "bvec4 p0 = bvec4(false);\n" : "");
    // One set holds both register files, with 100 added for t registers: 102 is t2, 2 is r2.
    for (const int n : temps_) {
        t << "vec4 " << (n >= 100 ? "t" : "r") << n % 100 << ";\n";
    }
    t << RelativeFunction();
    // Declared ahead so that main and the label functions can call one another whatever their
    // order in the text.
    for (const auto& [label, text] : functions_) {
        t << "void qv_l" << label << "();\n";
    }
    t << "\nvoid main()\n{\n    a0 = ivec4(0);\n";
    for (const int n : temps_) {
        const bool texture = n >= 100;
        const std::string name = (texture ? "t" : "r") + std::to_string(n % 100);
        // A t register starts with its interpolated coordinates, so a read before a write to it
        // sees those; r registers start at zero.
        t << "    " << name << " = "
          << (texture ? StageVariableName("TEXCOORD" + std::to_string(n % 100), true) : "vec4(0.0)")
          << ";\n";
    }
    // Outputs the shader leaves unwritten would be undefined in GLSL, so they get a value before
    // the body runs.
    for (const StageVariable& v : variables_) {
        if (!v.input) {
            t << "    " << v.name << " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        }
    }
    t << body_.str();
    // These shaders return their colour in r0, so it is copied after the body has finished with
    // it.
    if (legacyPixel_) {
        t << "    " << StageVariableName("COLOR0", false) << " = r0;\n";
    }
    t << "}\n";
    for (const auto& [label, text] : functions_) {
        t << "\nvoid qv_l" << label << "()\n{\n" << text.str() << "}\n";
    }
    return t.str();
}

} // namespace plat::d3dx9
