/*
 * Drives the translation of a parsed program to GLSL and turns registers into GLSL names. Run
 * loads the def values, then the declarations, then translates the instructions in order. Looking
 * up a register also records what it needs, such as temporaries, the size of the constant block,
 * samplers and stage variables. Run therefore builds the text, the metadata and the glue only
 * after the last instruction.
 */
#include "platform/d3dx9/AsmToGlsl.h"

#include <algorithm>

namespace plat::d3dx9 {

namespace {

constexpr const char* kComponents = "xyzw";

// A vertex input with a usage not listed here gets no entry in inputs_, so reading its register
// fails.
const std::map<std::string, std::string> kVertexUsages = {
    {"position", "POSITION"}, {"normal", "NORMAL"},           {"color", "COLOR"},
    {"texcoord", "TEXCOORD"}, {"blendweight", "BLENDWEIGHT"}, {"blendindices", "BLENDINDICES"},
    {"tangent", "TANGENT"},   {"binormal", "BINORMAL"}};

} // namespace

bool AsmToGlsl::Run(CompiledShader& out, std::string& errors) {
    // Must come before the instructions, because Constant puts these values in place of uniform
    // reads. A later def of the same register replaces an earlier one.
    for (const AsmDefinition& d : p_.definitions) {
        defined_[d.reg] = d.value;
    }
    if (!Declarations()) {
        // Declarations carry no line number, so the message starts with the bare colon.
        errors = ": error: " + error_;
        return false;
    }
    for (const AsmInstruction& in : p_.instructions) {
        if (!Instruction(in)) {
            errors = "(" + std::to_string(in.line) + "): error: " + error_;
            return false;
        }
    }
    // Checked only now because a label may be defined after the call that names it.
    for (const auto& [label, line] : calls_) {
        if (functions_.count(label) == 0) {
            errors = "(" + std::to_string(line) + "): error: label l" + std::to_string(label) +
                     " is not defined";
            return false;
        }
    }
    if (!blocks_.empty()) {
        errors = "(" + std::to_string(blocks_.back().line) + "): error: '" + blocks_.back().op +
                 "' is not closed";
        return false;
    }
    if (legacyPixel_) { // the colour is what r0 holds at the end
        // Makes r0 known as a temporary even if no instruction touched it.
        temps_.insert(0);
        Interface("COLOR0", false);
    }
    // The high word tells the stage, the low word the version: ps_2_x, held as 2 and 1, gives
    // 0xFFFF0201.
    out.code.version =
        (p_.pixel ? 0xFFFF0000u : 0xFFFE0000u) | static_cast<DWORD>(p_.major << 8 | p_.minor);
    out.code.glsl = Text();
    out.code.samplers = samplers_;
    for (const auto& [n, kind] : samplerKinds_) {
        // The bit is set only for a sampler that was also sampled; a recorded kind alone is not
        // enough.
        out.code.volumeOrCube |= kind == kVolumeOrCube && ((samplers_ >> n) & 1u) ? 1u << n : 0u;
    }
    if (constants_ > 0) {
        // A register takes 16 bytes: if c9 is the highest one read, constants_ is 10 and the block
        // has 160 bytes.
        out.code.blockBytes = constants_ * 16;
        out.code.constants.push_back({0, 0, constants_ * 16, 0});
    }
    // Comes last because it needs the complete list of stage variables.
    if (!AddStageGlue(out.code.glsl, p_.pixel, variables_, errors)) {
        errors = ": " + errors;
        return false;
    }
    return true;
}

bool AsmToGlsl::Fail(const std::string& what) {
    error_ = what;
    return false;
}

// Register lookups may call this repeatedly; a name already listed is not added again.
void AsmToGlsl::Interface(const std::string& semantic, bool input) {
    const std::string name = StageVariableName(semantic, input);
    if (std::none_of(variables_.begin(), variables_.end(),
                     [&](const StageVariable& v) { return v.name == name; })) {
        variables_.push_back({semantic, name, 4, input});
    }
}

bool AsmToGlsl::Declarations() {
    for (const AsmDeclaration& d : p_.declarations) {
        if (d.reg.file == 's') {
            samplerKinds_[d.reg.index] = d.usage;
            continue;
        }
        std::string semantic;
        if (!p_.pixel && d.reg.file == 'v' && kVertexUsages.count(d.usage)) {
            semantic = kVertexUsages.at(d.usage) + std::to_string(d.usageIndex);
            if (AttributeSlotOf(semantic) < 0) {
                return Fail("vertex input '" + semantic + "' is not supported");
            }
        } else if (p_.pixel && (d.reg.file == 't' || d.reg.file == 'v')) {
            // In a pixel shader the register number, not the declared usage, picks the semantic:
            // t3 is TEXCOORD3 and v1 is COLOR1.
            semantic = (d.reg.file == 't' ? "TEXCOORD" : "COLOR") + std::to_string(d.reg.index);
        } else {
            continue; // output declarations and the like name nothing new
        }
        // The key joins file letter and index, so v3 is 118 * 100 + 3 = 11803 and t3 is 11603.
        // Variable must build it the same way.
        inputs_[d.reg.file * 100 + d.reg.index] = StageVariableName(semantic, true);
        Interface(semantic, true);
    }
    return true;
}

// Returns "" with error_ set on failure; Source passes that message on.
std::string AsmToGlsl::Constant(const AsmRegister& reg) {
    if (reg.relative) {
        if (reg.byLoop && !InLoop()) {
            error_ = "aL is read outside a loop";
            return "";
        }
        // The index is known only when the shader runs, so the block must cover the stage's full
        // register range.
        constants_ = p_.pixel ? 224 : 256;
        relative_ = true;
        return std::string("qv_relative(") + (reg.byLoop ? "aL" : "a0.x") + " + " +
               std::to_string(reg.index) + ")";
    }
    const auto def = defined_.find(reg.index);
    if (def != defined_.end()) {
        return Defined(def->second);
    }
    // Reached only by registers without a def, so constants replaced by literals do not enlarge
    // the block.
    constants_ = std::max<uint32_t>(constants_, static_cast<uint32_t>(reg.index) + 1);
    return "qv_c.c[" + std::to_string(reg.index) + "]";
}

// Whole numbers print without a decimal point, 1.0f as "1", which a vec4 constructor accepts.
std::string AsmToGlsl::Defined(const std::array<float, 4>& value) {
    std::ostringstream v;
    v << "vec4(" << value[0] << ", " << value[1] << ", " << value[2] << ", " << value[3] << ")";
    return v.str();
}

// The variable a register reads or writes; "" for one the stage lacks.
std::string AsmToGlsl::Variable(const AsmRegister& reg, bool write) {
    const std::string n = std::to_string(reg.index);
    switch (reg.file) {
    case 'r':
        // Reads and writes alike mark the register as used.
        temps_.insert(reg.index);
        return "r" + n;
    case 'c':
        return write ? "" : Constant(reg);
    case 'a':
        // A read wraps a0 so that it acts as a vec4 like other registers; a write needs the bare
        // name, since a constructor call cannot be assigned to.
        return write ? "a0" : "vec4(a0)";
    case 't':
        if (legacyPixel_) {
            // The offset of 100 keeps t registers apart from r registers in the shared set.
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
        // Declared inputs can be read but not written, so a write gives "".
        const auto found = inputs_.find(reg.file * 100 + reg.index);
        return found != inputs_.end() && !write ? found->second : "";
    }
    case 'o':
        return Output(reg);
    default:
        return "";
    }
}

std::string AsmToGlsl::Output(const AsmRegister& reg) {
    static const std::map<std::string, std::string> kOutputs = {
        {"pos", "POSITION"}, {"d", "COLOR"}, {"t", "TEXCOORD"}, {"fog", "FOG"},
        {"pts", "PSIZE"},    {"c", "COLOR"}, {"depth", "DEPTH"}};
    const auto found = kOutputs.find(reg.outputName);
    // Colour and depth outputs belong to pixel shaders, the rest to vertex shaders; a mismatch
    // gives "". Both oD1 and oC1 map to COLOR1, each in its own stage.
    const bool pixelOutput = reg.outputName == "c" || reg.outputName == "depth";
    if (found == kOutputs.end() || pixelOutput != p_.pixel) {
        return "";
    }
    const std::string semantic = found->second + std::to_string(reg.index);
    Interface(semantic, false);
    return StageVariableName(semantic, false);
}

// Applies the swizzle, then the modifier, then the sign: r0 with swizzle xxxx, bx2 and negate
// gives "(-(2.0 * (r0.xxxx - 0.5)))". The outer parentheses let callers append ".w" or insert the
// text into a pattern. The modifiers dz and dw fail here.
bool AsmToGlsl::Source(const AsmSource& s, std::string& out) {
    out = Variable(s.reg, false);
    if (out.empty()) {
        return Fail(error_.empty() ? "register cannot be read here" : error_);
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
std::string AsmToGlsl::Row(const AsmSource& s, int k) {
    // Works on a copy, leaving the instruction unchanged. Row 2 of c4 is c6; with relative
    // addressing the offset grows instead. The source's swizzle and modifier are not applied.
    AsmRegister reg = s.reg;
    reg.index += k;
    return Variable(reg, false);
}

bool AsmToGlsl::Sample(const AsmInstruction& in, int sampler, const std::string& coord,
                       std::string& v) {
    // Has to precede the shift and the name built from the number.
    if (sampler < 0 || sampler >= 16) {
        return Fail("bad sampler register");
    }
    samplers_ |= 1u << sampler;
    // An undeclared sampler gets an empty kind here and is sampled with two coordinates.
    const std::string& kind = samplerKinds_[sampler];
    const std::string s = "qv_s" + std::to_string(sampler);
    const bool three = kind == "cube" || kind == "volume" || kind == kVolumeOrCube;
    const std::string c = three ? coord + ".xyz" : coord + ".xy";
    // texldp divides the coordinate by its w; texldb passes w as the bias argument of texture().
    if (in.op == "texldp") {
        v = "texture(" + s + ", " + c + " / " + coord + ".w)";
    } else if (in.op == "texldb") {
        v = "texture(" + s + ", " + c + ", " + coord + ".w)";
    } else {
        v = "texture(" + s + ", " + c + ")";
    }
    return true;
}

bool TranslateAsm(const AsmProgram& program, CompiledShader& out, std::string& errors) {
    return AsmToGlsl(program).Run(out, errors);
}

} // namespace plat::d3dx9
