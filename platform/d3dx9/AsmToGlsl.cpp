#include "platform/d3dx9/AsmToGlsl.h"

#include "platform/d3dx9/AsmOperations.h"
#include "platform/d3dx9/GlslStageGlue.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace plat::d3dx9 {

namespace {

constexpr const char* kComponents = "xyzw";

const std::map<std::string, std::string> kVertexUsages = {
    {"position", "POSITION"},   {"normal", "NORMAL"},         {"color", "COLOR"},
    {"texcoord", "TEXCOORD"},   {"blendweight", "BLENDWEIGHT"}, {"blendindices", "BLENDINDICES"},
    {"tangent", "TANGENT"},     {"binormal", "BINORMAL"}};

// The attribute slots of the device's vertex layouts.
int Slot(const std::string& semantic) {
    static const std::map<std::string, int> kSlots = {
        {"POSITION0", 0},     {"NORMAL0", 1},        {"COLOR0", 2},   {"COLOR1", 3},
        {"BLENDWEIGHT0", 12}, {"BLENDINDICES0", 13}, {"TANGENT0", 14}, {"BINORMAL0", 15}};
    const auto found = kSlots.find(semantic);
    if (found != kSlots.end()) {
        return found->second;
    }
    if (semantic.size() == 9 && semantic.starts_with("TEXCOORD") && semantic[8] <= '7') {
        return 4 + semantic[8] - '0';
    }
    return -1;
}

std::string Mask(uint8_t mask) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        if ((mask >> i) & 1u) {
            out += kComponents[i];
        }
    }
    return out;
}

class Emitter {
public:
    explicit Emitter(const AsmProgram& p) : p_(p), legacyPixel_(p.pixel && p.major == 1) {}

    bool Run(CompiledShader& out, std::string& errors) {
        for (const AsmDefinition& d : p_.definitions) {
            defined_[d.reg] = d.value;
        }
        if (!Declarations()) {
            errors = ": error: " + error_;
            return false;
        }
        for (const AsmInstruction& in : p_.instructions) {
            if (!Instruction(in)) {
                errors = "(" + std::to_string(in.line) + "): error: " + error_;
                return false;
            }
        }
        if (legacyPixel_) { // the colour is what r0 holds at the end
            temps_.insert(0);
            Interface("COLOR0", false);
        }
        out.code.version =
            (p_.pixel ? 0xFFFF0000u : 0xFFFE0000u) | static_cast<DWORD>(p_.major << 8 | p_.minor);
        out.code.glsl = Text();
        out.code.samplers = samplers_;
        if (constants_ > 0) {
            out.code.blockBytes = constants_ * 16;
            out.code.constants.push_back({0, 0, constants_ * 16, 0});
        }
        if (!AddStageGlue(out.code.glsl, p_.pixel, variables_, errors)) {
            errors = ": " + errors;
            return false;
        }
        return true;
    }

private:
    bool Fail(const std::string& what) {
        error_ = what;
        return false;
    }

    void Interface(const std::string& semantic, bool input) {
        const std::string name = StageVariableName(semantic, input);
        if (std::none_of(variables_.begin(), variables_.end(),
                         [&](const StageVariable& v) { return v.name == name; })) {
            variables_.push_back({semantic, name, 4, input});
        }
    }

    bool Declarations() {
        for (const AsmDeclaration& d : p_.declarations) {
            if (d.reg.file == 's') {
                samplerKinds_[d.reg.index] = d.usage;
                continue;
            }
            std::string semantic;
            if (!p_.pixel && d.reg.file == 'v' && kVertexUsages.count(d.usage)) {
                semantic = kVertexUsages.at(d.usage) + std::to_string(d.usageIndex);
                if (Slot(semantic) < 0) {
                    return Fail("vertex input '" + semantic + "' is not supported");
                }
            } else if (p_.pixel && (d.reg.file == 't' || d.reg.file == 'v')) {
                semantic = (d.reg.file == 't' ? "TEXCOORD" : "COLOR") + std::to_string(d.reg.index);
            } else {
                continue; // output declarations and the like name nothing new
            }
            inputs_[d.reg.file * 100 + d.reg.index] = StageVariableName(semantic, true);
            Interface(semantic, true);
        }
        return true;
    }

    std::string Constant(const AsmRegister& reg) {
        if (reg.relative) {
            constants_ = p_.pixel ? 224 : 256;
            return "qv_c.c[clamp(a0.x + " + std::to_string(reg.index) + ", 0, " +
                   std::to_string(constants_ - 1) + ")]";
        }
        const auto def = defined_.find(reg.index);
        if (def != defined_.end()) {
            std::ostringstream v;
            v << "vec4(" << def->second[0] << ", " << def->second[1] << ", " << def->second[2]
              << ", " << def->second[3] << ")";
            return v.str();
        }
        constants_ = std::max<uint32_t>(constants_, static_cast<uint32_t>(reg.index) + 1);
        return "qv_c.c[" + std::to_string(reg.index) + "]";
    }

    // The variable a register reads or writes; "" for one the stage lacks.
    std::string Variable(const AsmRegister& reg, bool write) {
        const std::string n = std::to_string(reg.index);
        switch (reg.file) {
        case 'r':
            temps_.insert(reg.index);
            return "r" + n;
        case 'c':
            return write ? "" : Constant(reg);
        case 'a':
            return write ? "a0" : "vec4(a0)";
        case 't':
            if (legacyPixel_) {
                temps_.insert(100 + reg.index);
                Interface("TEXCOORD" + n, true);
                return "t" + n;
            }
            [[fallthrough]];
        case 'v': {
            if (legacyPixel_ && reg.file == 'v' && reg.index < 2) {
                Interface("COLOR" + n, true);
                return StageVariableName("COLOR" + n, true);
            }
            const auto found = inputs_.find(reg.file * 100 + reg.index);
            return found != inputs_.end() && !write ? found->second : "";
        }
        case 'o':
            return Output(reg);
        default:
            return "";
        }
    }

    std::string Output(const AsmRegister& reg) {
        static const std::map<std::string, std::string> kOutputs = {
            {"pos", "POSITION"}, {"d", "COLOR"}, {"t", "TEXCOORD"}, {"fog", "FOG"},
            {"pts", "PSIZE"},    {"c", "COLOR"}, {"depth", "DEPTH"}};
        const auto found = kOutputs.find(reg.outputName);
        const bool pixelOutput = reg.outputName == "c" || reg.outputName == "depth";
        if (found == kOutputs.end() || pixelOutput != p_.pixel) {
            return "";
        }
        const std::string semantic = found->second + std::to_string(reg.index);
        Interface(semantic, false);
        return StageVariableName(semantic, false);
    }

    bool Source(const AsmSource& s, std::string& out) {
        out = Variable(s.reg, false);
        if (out.empty()) {
            return Fail("register cannot be read here");
        }
        if (s.swizzle != std::array<uint8_t, 4>{0, 1, 2, 3}) {
            out += ".";
            for (uint8_t c : s.swizzle) {
                out += kComponents[c];
            }
        }
        if (s.modifier == "bias") {
            out = "(" + out + " - 0.5)";
        } else if (s.modifier == "bx2") {
            out = "(2.0 * (" + out + " - 0.5))";
        } else if (s.modifier == "x2") {
            out = "(2.0 * " + out + ")";
        } else if (s.modifier == "comp") {
            out = "(1.0 - " + out + ")";
        } else if (s.modifier == "abs") {
            out = "abs(" + out + ")";
        } else if (!s.modifier.empty()) {
            return Fail("source modifier '" + s.modifier + "' is not supported");
        }
        out = s.negate ? "(-" + out + ")" : "(" + out + ")";
        return true;
    }

    // A row of a matrix instruction: the register `k` after the source's.
    std::string Row(const AsmSource& s, int k) {
        AsmRegister reg = s.reg;
        reg.index += k;
        return Variable(reg, false);
    }

    bool Sample(const AsmInstruction& in, int sampler, const std::string& coord, std::string& v) {
        if (sampler < 0 || sampler >= 16) {
            return Fail("bad sampler register");
        }
        samplers_ |= 1u << sampler;
        const std::string& kind = samplerKinds_[sampler];
        const std::string s = "qv_s" + std::to_string(sampler);
        const std::string c = kind == "cube" || kind == "volume" ? coord + ".xyz" : coord + ".xy";
        if (in.op == "texldp") {
            v = "texture(" + s + ", " + c + " / " + coord + ".w)";
        } else if (in.op == "texldb") {
            v = "texture(" + s + ", " + c + ", " + coord + ".w)";
        } else {
            v = "texture(" + s + ", " + c + ")";
        }
        return true;
    }

    bool Value(const AsmInstruction& in, const std::vector<std::string>& s, std::string& v);
    bool Instruction(const AsmInstruction& in);
    std::string Text() const;

    const AsmProgram& p_;
    bool legacyPixel_;
    std::map<int, std::array<float, 4>> defined_;
    std::map<int, std::string> inputs_;
    std::map<int, std::string> samplerKinds_;
    std::set<int> temps_;
    std::vector<StageVariable> variables_;
    std::ostringstream body_;
    uint32_t constants_ = 0;
    uint32_t samplers_ = 0;
    std::string error_;
};

bool Emitter::Value(const AsmInstruction& in, const std::vector<std::string>& s, std::string& v) {
    static const std::map<std::string, std::pair<int, int>> kMatrices = {
        {"m4x4", {4, 4}}, {"m4x3", {3, 4}}, {"m3x4", {4, 3}}, {"m3x3", {3, 3}}, {"m3x2", {2, 3}}};
    if (const auto m = kMatrices.find(in.op); m != kMatrices.end() && in.sources.size() == 2) {
        const auto [rows, width] = m->second;
        v = "vec4(";
        for (int k = 0; k < 4; ++k) {
            const std::string row = k < rows ? Row(in.sources[1], k) : "";
            if (k < rows && row.empty()) {
                return Fail("matrix rows cannot be read here");
            }
            v += k >= rows ? "0.0"
                 : width == 4 ? "dot(" + s[0] + ", " + row + ")"
                              : "dot(" + s[0] + ".xyz, " + row + ".xyz)";
            v += k < 3 ? ", " : ")";
        }
        return true;
    }
    if (in.op == "tex" && legacyPixel_) {
        Interface("TEXCOORD" + std::to_string(in.dest.reg.index), true);
        return Sample(in, in.dest.reg.index,
                      StageVariableName("TEXCOORD" + std::to_string(in.dest.reg.index), true), v);
    }
    if (in.op == "texcoord" && legacyPixel_) {
        const std::string n = std::to_string(in.dest.reg.index);
        Interface("TEXCOORD" + n, true);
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
    if (!OperationValue(in.op, s, v)) {
        return Fail("instruction '" + in.op + "' is not supported");
    }
    return true;
}

bool Emitter::Instruction(const AsmInstruction& in) {
    if (in.op == "nop") {
        return true;
    }
    std::vector<std::string> s(in.sources.size());
    for (size_t i = 0; i < in.sources.size(); ++i) {
        const bool sampler = in.sources[i].reg.file == 's';
        if (!sampler && !Source(in.sources[i], s[i])) {
            return false;
        }
    }
    if (in.op == "texkill") {
        if (s.empty()) {
            return Fail("'texkill' needs a register");
        }
        body_ << "    if (any(lessThan(" << s[0] << ".xyz, vec3(0.0)))) discard;\n";
        return true;
    }
    std::string v;
    if (!Value(in, s, v)) {
        return false;
    }
    for (const std::string& m : in.modifiers) {
        static const std::map<std::string, const char*> kScales = {
            {"x2", "2.0 * "}, {"x4", "4.0 * "}, {"x8", "8.0 * "},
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
    if (dest == "a0") { // mova rounds, the older mov to a0 floors
        body_ << "    a0" << mask << " = ivec4(" << (in.op == "mova" ? "round(" : "floor(") << v
              << "))" << mask << ";\n";
    } else {
        body_ << "    " << dest << mask << " = (" << v << ")" << mask << ";\n";
    }
    return true;
}

std::string Emitter::Text() const {
    std::ostringstream t;
    t << "#version 330\n";
    if (constants_ > 0) {
        t << "layout(std140) uniform " << (p_.pixel ? "qv_PixelConstants" : "qv_VertexConstants")
          << "\n{\n    vec4 c[" << constants_ << "];\n} qv_c;\n";
    }
    for (int n = 0; n < 16; ++n) {
        if ((samplers_ >> n) & 1u) {
            const auto kind = samplerKinds_.find(n);
            const std::string k = kind == samplerKinds_.end() ? "" : kind->second;
            t << "uniform " << (k == "cube" ? "samplerCube" : k == "volume" ? "sampler3D" : "sampler2D")
              << " qv_s" << n << ";\n";
        }
    }
    for (const StageVariable& v : variables_) {
        const int slot = v.input && !p_.pixel ? Slot(v.semantic) : -1;
        const bool colour = !v.input && p_.pixel && v.semantic.starts_with("COLOR");
        if (slot >= 0 || colour) {
            t << "layout(location = " << (colour ? v.semantic.back() - '0' : slot) << ") ";
        }
        t << (v.input ? "in" : "out") << " vec4 " << v.name << ";\n";
    }
    t << "\nvoid main()\n{\n    ivec4 a0 = ivec4(0);\n";
    for (const int n : temps_) {
        const bool texture = n >= 100;
        const std::string name = (texture ? "t" : "r") + std::to_string(n % 100);
        t << "    vec4 " << name << " = "
          << (texture ? StageVariableName("TEXCOORD" + std::to_string(n % 100), true) : "vec4(0.0)")
          << ";\n";
    }
    for (const StageVariable& v : variables_) {
        if (!v.input) {
            t << "    " << v.name << " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        }
    }
    t << body_.str();
    if (legacyPixel_) {
        t << "    " << StageVariableName("COLOR0", false) << " = r0;\n";
    }
    t << "}\n";
    return t.str();
}

} // namespace

bool TranslateAsm(const AsmProgram& program, CompiledShader& out, std::string& errors) {
    return Emitter(program).Run(out, errors);
}

} // namespace plat::d3dx9
